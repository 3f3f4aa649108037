// Construction of the Delaunay triangulation (trmesh_, addnod_) and point
// location (trfind_), checked against the independent tests of mesh.hpp:
// the convex-hull faces by brute force for small sets, the Euler counts
// and the local circumcircle test for large ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mesh.hpp"

namespace {

using tritest::build;
using tritest::Mesh;
using tritest::P3;
using tritest::Points;
using tritest::qdet;
using tritest::unit;

struct BuildCase {
  // Also becomes the test name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  // A generator rather than the points themselves, so a large set is built only when its test
  // calls it.
  std::function<Points()> points;
  bool brute_force;        // compare with the hull faces
  double orientation_tol;  // slack for clockwise triangles
  bool boundary;           // the points lie in an open hemisphere
};

std::ostream &operator<<(std::ostream &os, const BuildCase &c) { return os << c.name; }

// Brute force is kept to the sets of 10, 30 and 40 points; the larger ones and the grid use the
// local circumcircle test. Only the cap sets expect a boundary.
const BuildCase kBuildCases[] = {
    {"uniform10", [] { return tritest::uniform_points(10, 1); }, true, 0, false},
    {"uniform40", [] { return tritest::uniform_points(40, 2); }, true, 0, false},
    {"uniform1000", [] { return tritest::uniform_points(1000, 3); }, false, 0, false},
    {"uniform100000", [] { return tritest::uniform_points(100000, 4); }, false, 0, false},
    {"cap30", [] { return tritest::cap_points(30, 0.5, 5); }, true, 0, true},
    {"cap3000", [] { return tritest::cap_points(3000, 1.2, 6); }, false, 0, true},
    {"tinycap500", [] { return tritest::cap_points(500, 1e-4, 7); }, false, 0, true},
    {"grid", [] { return tritest::grid_points(9, 16); }, false, 0, false},
    {"nearduplicates_1e9", [] { return tritest::near_duplicate_points(600, 1e-9, 8); }, false, 0,
     false},
    {"nearduplicates_1e13", [] { return tritest::near_duplicate_points(600, 1e-13, 9); }, false, 0,
     false},
};

class Build : public ::testing::TestWithParam<BuildCase> {};

TEST_P(Build, DelaunayTriangulationOfTheHull) {
  const BuildCase &c = GetParam();
  const Points p = c.points();
  const Mesh m = build(p);
  // Fatal, because the checks below walk the linked lists, which hold a full triangulation only
  // when the status is 0.
  ASSERT_EQ(m.status, 0);
  ASSERT_TRUE(tritest::valid_structure(p, m, c.orientation_tol));
  EXPECT_EQ(m.boundary_count() > 0, c.boundary);
  if (c.brute_force) {
    EXPECT_TRUE(tritest::hull_faces(p, m));
  } else {
    EXPECT_TRUE(tritest::locally_delaunay(p, m));
  }
}

INSTANTIATE_TEST_SUITE_P(PointSets, Build, ::testing::ValuesIn(kBuildCases),
                         [](const auto &info) { return info.param.name; });

TEST(Build, ThreeNodesInBothOrientations) {
  Points left;  // node 3 left of the arc from node 1 to node 2
  left.add({1, 0, 0});
  left.add({0, 1, 0});
  left.add({0, 0, 1});
  const Mesh a = build(left);
  EXPECT_EQ(a.status, 0);
  // Lists are 1-based and circular. For node 1, last is 2 and next at entry 2 is 1, so its list
  // starts at entry 1: neighbour 2, then 3. The minus sign marks the last neighbour of a boundary
  // node, and with a single triangle all three nodes are on the boundary. Six entries are used, so
  // the first free one is 7.
  EXPECT_EQ(a.nbr, (std::vector<std::int32_t>{2, -3, 3, -1, 1, -2}));
  EXPECT_EQ(a.next, (std::vector<std::int32_t>{2, 1, 4, 3, 6, 5}));
  EXPECT_EQ(a.last, (std::vector<std::int32_t>{2, 4, 6}));
  EXPECT_EQ(a.free, 7);

  Points right = left;
  // Mirroring node 3 puts it right of the arc from 1 to 2, so the counterclockwise order reverses:
  // each node's two neighbours swap places while the sign stays on the second entry.
  right.z[2] = -1;
  const Mesh b = build(right);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.nbr, (std::vector<std::int32_t>{3, -2, 1, -3, 2, -1}));
  EXPECT_EQ(b.last, (std::vector<std::int32_t>{2, 4, 6}));
  EXPECT_EQ(b.free, 7);
}

TEST(Build, RegularTetrahedron) {
  Points p;
  p.add(unit(1, 1, 1));
  p.add(unit(1, -1, -1));
  p.add(unit(-1, 1, -1));
  p.add(unit(-1, -1, 1));
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(m.boundary_count(), 0);
  EXPECT_EQ(m.triangles().size(), 4u);
  // Each of the four nodes has the other three as neighbours, which fills 4 * 3 = 12 entries and
  // leaves 13 as the first free one.
  EXPECT_EQ(m.free, 13);
  EXPECT_TRUE(tritest::valid_structure(p, m));
  EXPECT_TRUE(tritest::hull_faces(p, m));
}

// The triangles as sets of the points' positions in `order`: triangle
// (a, b, c) of a mesh built from the permuted points is (order[a-1], ...),
// turned so that its smallest number comes first.
std::set<std::array<int, 3>> triangles_of(const Mesh &m, const std::vector<int> &order) {
  std::set<std::array<int, 3>> out;
  for (const auto &t : m.triangles()) {
    std::array<int, 3> u = {order[t[0] - 1], order[t[1] - 1], order[t[2] - 1]};
    std::rotate(u.begin(), std::min_element(u.begin(), u.end()), u.end());
    out.insert(u);
  }
  return out;
}

Points permuted(const Points &p, const std::vector<int> &order) {
  Points q;
  for (const int k : order) q.add(p[k]);
  return q;
}

// Orders of 1..n: the identity, by a key of the points, or shuffled.
std::vector<int> identity(int n) {
  std::vector<int> order(n);
  for (int k = 1; k <= n; ++k) order[k - 1] = k;
  return order;
}

template <class Key>
std::vector<int> sorted_by(const Points &p, Key key) {
  std::vector<int> order = identity(p.n());
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(p[a]) < key(p[b]); });
  return order;
}

std::vector<int> shuffled(int n, std::uint64_t seed) {
  std::vector<int> order = identity(n);
  std::shuffle(order.begin(), order.end(), std::mt19937_64(seed));
  return order;
}

// Orders a caller meets: sorted along an axis, in rings (latitude bands,
// by longitude within a band), reversed, shuffled.
std::vector<std::pair<std::string, std::vector<int>>> orders_of(const Points &p) {
  std::vector<int> reversed = identity(p.n());
  std::reverse(reversed.begin(), reversed.end());
  return {{"sorted by z", sorted_by(p, [](const P3 &v) { return v.z; })},
          {"sorted by x", sorted_by(p, [](const P3 &v) { return v.x; })},
          {"rings", sorted_by(p,
                              [](const P3 &v) {
                                return std::floor(std::asin(v.z) * 40) * 10 + std::atan2(v.y, v.x);
                              })},
          {"reversed", reversed},
          {"shuffled", shuffled(p.n(), 5)}};
}

// Points in general position: the Delaunay triangulation is unique, and
// so must be the triangles, whatever the order the points come in.
TEST(Build, SameTrianglesInEveryOrderOfTheInput) {
  const std::pair<std::string, Points> sets[] = {
      {"uniform", tritest::uniform_points(20000, 31)},
      {"cap", tritest::cap_points(5000, 0.8, 32)},
      {"cluster of 1e-3 rad", tritest::cap_points(5000, 1e-3, 33)},
  };
  for (const auto &[name, p] : sets) {
    const Mesh given = build(p);
    ASSERT_EQ(given.status, 0) << name;
    ASSERT_TRUE(tritest::valid_structure(p, given)) << name;
    ASSERT_TRUE(tritest::locally_delaunay(p, given)) << name;
    const auto expected = triangles_of(given, identity(p.n()));
    for (const auto &[how, order] : orders_of(p)) {
      const Points q = permuted(p, order);
      const Mesh m = build(q);
      ASSERT_EQ(m.status, 0) << name << ", " << how;
      EXPECT_TRUE(tritest::valid_structure(q, m)) << name << ", " << how;
      EXPECT_EQ(m.free, given.free) << name << ", " << how;
      EXPECT_TRUE(triangles_of(m, order) == expected) << name << ", " << how;
    }
  }
}

// A latitude-longitude grid has four nodes on one circle in every cell, up
// to the rounding of their coordinates, which decides the circle tests:
// every arc must pass them, decided without rounding, in every order.
TEST(Build, GridPassesTheExactCircleTestInEveryOrder) {
  for (const auto &[nlat, nlon] : {std::pair<int, int>{9, 16}, {30, 61}}) {
    const Points p = tritest::grid_points(nlat, nlon);
    for (const auto &[how, order] : orders_of(p)) {
      const Points q = permuted(p, order);
      const Mesh m = build(q);
      ASSERT_EQ(m.status, 0) << how;
      EXPECT_TRUE(tritest::valid_structure(q, m)) << how;
      EXPECT_EQ(m.boundary_count(), 0) << how;
      EXPECT_TRUE(tritest::locally_delaunay(q, m, -1)) << nlat << "x" << nlon << ", " << how;
    }
  }
}

// The statuses of the failure table. Where a later node fails, the arrays
// hold the triangulation of the nodes before it.
struct Failure {
  std::string name;
  std::function<Points()> points;
  // n is passed to build apart from the points, so a row can ask for a count that does not match
  // them, such as -4 with three points.
  std::int32_t n, status;
  int valid_prefix;  // 0: nothing to check
};

std::ostream &operator<<(std::ostream &os, const Failure &f) { return os << f.name; }

// Replaces node k, counted from 1 as in the triangulation, while the coordinate vectors count from
// 0. The set is taken by value, so the caller's copy stays as it was.
Points with(Points p, int k, const P3 &v) {
  p.x[k - 1] = v.x;
  p.y[k - 1] = v.y;
  p.z[k - 1] = v.z;
  return p;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const Failure kFailures[] = {
    {"none", [] { return Points{}; }, 0, -1, 0},
    {"two", [] { return tritest::uniform_points(2, 1); }, 2, -1, 0},
    {"negative", [] { return tritest::uniform_points(3, 1); }, -4, -1, 0},
    {"equator",
     [] {
       Points p = tritest::uniform_points(8, 2);
       p = with(p, 1, {1, 0, 0});
       p = with(p, 2, {0, 1, 0});
       return with(p, 3, unit(-1, -2, 0));
     },
     8, -2, 0},
    {"second_equals_first",
     [] {
       const Points p = tritest::uniform_points(6, 3);
       return with(p, 2, p[1]);
     },
     6, -2, 0},
    {"third_equals_first",
     [] {
       const Points p = tritest::uniform_points(6, 3);
       return with(p, 3, p[1]);
     },
     6, -2, 0},
    {"nan_first_three",
     [] {
       return with(tritest::uniform_points(6, 4), 2, {kNaN, 0, 1});
     },
     6, -2, 0},
    {"infinite_first_three",
     [] {
       return with(tritest::uniform_points(6, 4), 3, {0, -kInf, 0});
     },
     6, -2, 0},
    {"nan_later",
     [] {
       return with(tritest::uniform_points(12, 5), 7, {0, kNaN, 0});
     },
     12, -2, 6},
    {"infinite_later",
     [] {
       return with(tritest::uniform_points(12, 6), 5, {kInf, 0, 0});
     },
     12, -2, 4},
    {"fourth_equals_second",
     [] {
       const Points p = tritest::uniform_points(4, 7);
       return with(p, 4, p[2]);
     },
     4, 2, 3},
    {"eighth_equals_third",
     [] {
       const Points p = tritest::uniform_points(20, 8);
       return with(p, 8, p[3]);
     },
     20, 3, 7},
};

class Fails : public ::testing::TestWithParam<Failure> {};

TEST_P(Fails, WithTheStatusOfTheTable) {
  const Failure &f = GetParam();
  const Points p = f.points();
  const Mesh m = build(p, f.n);
  EXPECT_EQ(m.status, f.status);
  if (f.valid_prefix > 0) {
    Mesh prefix = m;
    // Lowering n on a copy makes the checks treat the arrays as a complete triangulation of the
    // nodes before the failing one.
    prefix.n = f.valid_prefix;
    EXPECT_TRUE(tritest::valid_structure(p, prefix));
    // A prefix of three is a single triangle and gets the structure check only.
    if (f.valid_prefix >= 4) {
      EXPECT_TRUE(tritest::hull_faces(p, prefix));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, Fails, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return info.param.name; });

// A node that repeats an earlier one ends the construction: the arrays
// hold exactly the triangulation of the nodes before it, the one built of
// those nodes alone, and the status is the earlier node. It is the first
// such node by position that counts, and a node with a non-finite
// coordinate before it ends the construction first.
struct Repeat {
  std::string name;
  std::function<Points()> points;
  std::int32_t status;
  int prefix;  // the nodes triangulated
};

std::ostream &operator<<(std::ostream &os, const Repeat &r) { return os << r.name; }

// Nodes within `radius` of the north pole, and three far from it: a cell
// of the bounding box holds many of them.
Points dense_cell(int n, double radius, std::uint64_t seed) {
  Points p;
  p.add(unit(1, 0, -1));
  p.add(unit(-1, 1, -1));
  p.add(unit(-1, -1, -1));
  const Points c = tritest::cap_points(n - 3, radius, seed);
  for (int k = 1; k <= c.n(); ++k) p.add(c[k]);
  return p;
}

const Repeat kRepeats[] = {
    {"middle",
     [] {
       const Points p = tritest::uniform_points(3000, 41);
       return with(p, 1500, p[17]);
     },
     17, 1499},
    {"first_by_position",
     [] {
       Points p = tritest::uniform_points(3000, 42);
       p = with(p, 2000, p[3]);
       return with(p, 1200, p[900]);
     },
     900, 1199},
    {"three_copies",
     [] {
       Points p = tritest::uniform_points(2000, 43);
       p = with(p, 1800, p[600]);
       return with(p, 1100, p[600]);
     },
     600, 1099},
    {"signed_zeros",
     [] {
       Points p = tritest::uniform_points(1000, 44);
       p = with(p, 300, {0.0, 0.0, 1.0});
       return with(p, 800, {-0.0, -0.0, 1.0});
     },
     300, 799},
    {"in_a_dense_cell",
     [] {
       const Points p = dense_cell(3000, 1e-4, 45);
       return with(p, 2500, p[700]);
     },
     700, 2499},
    {"nan_before_repeat",
     [] {
       Points p = tritest::uniform_points(2000, 46);
       p = with(p, 1000, p[5]);
       return with(p, 400, {0, kNaN, 1});
     },
     -2, 399},
    {"repeat_before_nan",
     [] {
       Points p = tritest::uniform_points(2000, 47);
       p = with(p, 1000, {kInf, 0, 0});
       return with(p, 400, p[5]);
     },
     5, 399},
    {"last",
     [] {
       const Points p = tritest::cap_points(500, 0.5, 48);
       return with(p, 500, p[499]);
     },
     499, 499},
};

class Repeats : public ::testing::TestWithParam<Repeat> {};

TEST_P(Repeats, LeaveTheTriangulationOfTheNodesBefore) {
  const Repeat &r = GetParam();
  const Points p = r.points();
  Mesh m = build(p);
  EXPECT_EQ(m.status, r.status);
  const Mesh alone = build(p, r.prefix);
  ASSERT_EQ(alone.status, 0);
  m.n = r.prefix;
  ASSERT_TRUE(tritest::valid_structure(p, m));
  EXPECT_EQ(m.free, alone.free);
  EXPECT_TRUE(triangles_of(m, identity(r.prefix)) == triangles_of(alone, identity(r.prefix)));
  EXPECT_TRUE(tritest::locally_delaunay(p, m));
}

INSTANTIATE_TEST_SUITE_P(Nodes, Repeats, ::testing::ValuesIn(kRepeats),
                         [](const auto &info) { return info.param.name; });

// Adds nodes one at a time to a triangulation of the first ones.
TEST(Addnod, NodeByNodeAndRejections) {
  const Points p = tritest::uniform_points(200, 11);
  Mesh m = build(p, 20);
  ASSERT_EQ(m.status, 0);
  // The arrays must be sized for the final node count.
  Mesh grown = tritest::with_room(m, 200);
  for (std::int32_t k = 21; k <= 200; ++k) {
    const std::int32_t start = k % 3 == 0 ? 0 : k / 2;  // default k-1, or a far node
    std::int32_t status = -9;
    addnod_(&start, &k, p.x.data(), p.y.data(), p.z.data(), grown.nbr.data(), grown.next.data(),
            grown.last.data(), &grown.free, &status);
    ASSERT_EQ(status, 0) << k;
  }
  grown.n = 200;
  EXPECT_TRUE(tritest::valid_structure(p, grown));
  EXPECT_TRUE(tritest::locally_delaunay(p, grown));
  EXPECT_TRUE(triangles_of(grown, identity(200)) == triangles_of(build(p), identity(200)));

  // A node that coincides with node 17 is reported and not added.
  Points q = p;
  q = with(q, 150, p[17]);
  Mesh room = tritest::with_room(build(q, 149), 150);
  const Mesh before = room;
  const std::int32_t k = 150, start = 1;
  std::int32_t status = -9;
  addnod_(&start, &k, q.x.data(), q.y.data(), q.z.data(), room.nbr.data(), room.next.data(),
          room.last.data(), &room.free, &status);
  EXPECT_EQ(status, 17);
  EXPECT_EQ(room.nbr, before.nbr);
  EXPECT_EQ(room.free, before.free);
  const std::int32_t three = 3;
  addnod_(&start, &three, q.x.data(), q.y.data(), q.z.data(), room.nbr.data(), room.next.data(),
          room.last.data(), &room.free, &status);
  EXPECT_EQ(status, -1);
}

struct Located {
  // The starting values show what trfind_ wrote: -7 cannot be a barycentric coordinate, and -1 is
  // neither a node number nor the 0 that reports no node.
  double b[3] = {-7, -7, -7};
  std::int32_t i[3] = {-1, -1, -1};
};

Located locate(const Points &p, const Mesh &m, const P3 &q, std::int32_t start) {
  Located out;
  const double v[3] = {q.x, q.y, q.z};
  const std::int32_t n = m.n;
  trfind_(&start, v, &n, p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(),
          m.last.data(), &out.b[0], &out.b[1], &out.b[2], &out.i[0], &out.i[1], &out.i[2]);
  return out;
}

double dot3(const P3 &a, const P3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// (a, b, c) is a triangle of the mesh, counterclockwise, in any rotation.
bool is_triangle(const Mesh &m, int a, int b, int c) {
  const auto l = m.list(a);
  for (std::size_t i = 0; i < l.size(); ++i) {
    // Consecutive neighbours of a are the other two corners of a triangle. The second is taken by
    // absolute value because a boundary node's last neighbour is negative. The first is not, so
    // the wrap from that last neighbour back to the first is no triangle: with the list 2, -3 of
    // node 1, (1, 2, 3) is found and (1, 3, 2) is not.
    if (l[i] == b && std::abs(l[(i + 1) % l.size()]) == c) return true;
  }
  return false;
}

TEST(Trfind, TriangleAndBarycentricCoordinates) {
  const Points p = tritest::uniform_points(500, 12);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  std::mt19937_64 g(13);
  for (int trial = 0; trial < 2000; ++trial) {
    // The first 100 queries are nodes themselves, which must come back as a corner of the triangle
    // found; the rest are random directions.
    const P3 q = trial < 100 ? p[trial + 1] : tritest::random_unit(g);
    const std::int32_t start = trial % 4 == 0 ? 0 : 1 + trial % m.n;
    const Located r = locate(p, m, q, start);
    ASSERT_NE(r.i[2], 0) << trial;
    ASSERT_TRUE(is_triangle(m, r.i[0], r.i[1], r.i[2])) << trial;
    const P3 a = p[r.i[0]], b = p[r.i[1]], c = p[r.i[2]];
    for (double w : r.b) ASSERT_GE(w, 0.0);
    // b1 a + b2 b + b3 c points along q.
    const long double sx = r.b[0] * a.x + r.b[1] * b.x + r.b[2] * c.x,
                      sy = r.b[0] * a.y + r.b[1] * b.y + r.b[2] * c.y,
                      sz = r.b[0] * a.z + r.b[1] * b.z + r.b[2] * c.z;
    // The coordinates are not scaled to give a unit vector, so only the direction of the sum is
    // compared with q.
    const long double norm = std::sqrt(sx * sx + sy * sy + sz * sz);
    ASSERT_GT(norm, 0);
    const long double cosine = (sx * q.x + sy * q.y + sz * q.z) / norm;
    // The cosine is flat near 1: a tolerance of 1e-12 allows an angle of about 1.4e-6.
    EXPECT_NEAR(static_cast<double>(cosine), 1.0, 1e-12) << trial;
    if (trial < 100) {
      EXPECT_TRUE(r.i[0] == trial + 1 || r.i[1] == trial + 1 || r.i[2] == trial + 1);
    }
  }
}

TEST(Trfind, RandomStartGivesTheSameTriangle) {
  const Points p = tritest::uniform_points(300, 14);
  const Mesh m = build(p);
  std::mt19937_64 g(15);
  for (int trial = 0; trial < 50; ++trial) {
    const P3 q = tritest::random_unit(g);
    const Located a = locate(p, m, q, 0), b = locate(p, m, q, 0);
    std::vector<int> ta(a.i, a.i + 3), tb(b.i, b.i + 3);
    // The same triangle may be reported from any corner. Rotating the smallest index to the front,
    // as 7, 2, 5 to 2, 5, 7, removes that freedom but keeps the orientation, which sorting would
    // lose.
    std::rotate(ta.begin(), std::min_element(ta.begin(), ta.end()), ta.end());
    std::rotate(tb.begin(), std::min_element(tb.begin(), tb.end()), tb.end());
    EXPECT_EQ(ta, tb);
  }
}

// Far starts are replaced by a nearer node before the walk: the answer
// stays that of the walk, the one triangle that holds the point (or, out
// of the hull, the first and last boundary nodes it sees), from a far
// node, from a near one and without a start.
TEST(Trfind, SameAnswerFromEveryStart) {
  const std::pair<Points, Points> sets[] = {
      {tritest::uniform_points(20000, 61), tritest::uniform_points(300, 62)},
      {tritest::cap_points(5000, 1e-3, 63), tritest::cap_points(300, 1.2e-3, 64)},
      {tritest::cap_points(3000, 0.8, 65), tritest::uniform_points(300, 66)},
  };
  for (const auto &[p, queries] : sets) {
    const Mesh m = build(p);
    ASSERT_EQ(m.status, 0);
    for (int q = 1; q <= queries.n(); ++q) {
      const P3 v = queries[q];
      int nearest = 1;
      for (int k = 2; k <= p.n(); ++k) {
        if (dot3(p[k], v) > dot3(p[nearest], v)) nearest = k;
      }
      const Located first = locate(p, m, v, nearest);
      ASSERT_NE(first.i[0], 0);
      // A point that sees every boundary node gets any one of them.
      const auto canonical = [&](const Located &r) {
        std::vector<int> t(r.i, r.i + 3);
        if (t[2] != 0) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        if (t[2] == 0 && t[0] == t[1] && m.boundary(t[0])) t = {-1, -1, 0};
        return t;
      };
      for (const std::int32_t start : {0, 1, m.n, 1 + (q * 7919) % m.n}) {
        EXPECT_EQ(canonical(locate(p, m, v, start)), canonical(first)) << q << " from " << start;
      }
    }
  }
}

// Outside a regional triangulation: the boundary arcs from i2 forwards to
// i1 are exactly the ones that q lies strictly right of.
TEST(Trfind, OutsideTheHullSeesBoundaryNodes) {
  const Points p = tritest::cap_points(200, 0.7, 16);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  std::mt19937_64 g(17);
  int outside = 0, everything = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const P3 q = tritest::random_unit(g);
    const Located r = locate(p, m, q, 1 + trial % m.n);
    ASSERT_NE(r.i[0], 0);
    // A third index of 0 with a nonzero first one means q lies outside; queries inside are skipped
    // here.
    if (r.i[2] != 0) continue;
    ++outside;
    EXPECT_EQ(r.b[0], -7);  // not written
    // The boundary, counterclockwise.
    int b0 = 1;
    while (!m.boundary(b0)) ++b0;
    std::vector<int> ring{b0};
    // The first neighbour of a boundary node is the next boundary node counterclockwise, so
    // following it closes the ring.
    for (int v = m.neighbours(b0).front(); v != b0; v = m.neighbours(v).front()) ring.push_back(v);
    const int nb = static_cast<int>(ring.size());
    std::vector<bool> seen(nb);
    for (int i = 0; i < nb; ++i) {
      // Arc i runs from ring[i] to ring[i + 1], wrapping at the end. A negative determinant puts q
      // strictly right of it; zero does not count as seen.
      seen[i] = qdet(p[ring[i]], p[ring[(i + 1) % nb]], q) < 0;
    }
    // Equal indices mean that every arc is visible. The general check cannot express this, since
    // its span would be 0 and it would expect none.
    if (r.i[0] == r.i[1]) {
      ++everything;
      EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
      continue;
    }
    const int from = static_cast<int>(std::find(ring.begin(), ring.end(), r.i[1]) - ring.begin());
    const int to = static_cast<int>(std::find(ring.begin(), ring.end(), r.i[0]) - ring.begin());
    // find returns the end for a node that is not on the ring, which gives nb here, so these two
    // lines also check that both results are boundary nodes.
    ASSERT_LT(from, nb);
    ASSERT_LT(to, nb);
    for (int i = 0; i < nb; ++i) {
      // Positions are taken modulo the ring length, since the visible run may pass its end. With
      // nb = 10, from = 8 and to = 2 the span is 4: arcs 8, 9, 0 and 1 are seen, and arc 2 at
      // offset 4 is not.
      const int offset = (i - from + nb) % nb, span = (to - from + nb) % nb;
      EXPECT_EQ(seen[i], offset < span) << "arc " << i << " trial " << trial;
    }
  }
  // Keeps the loop from passing without having tested enough outside queries.
  EXPECT_GT(outside, 100);
  // The antipode of the cap's centre sees every boundary node.
  const Located far = locate(p, m, {0, 0, -1}, 3);
  EXPECT_EQ(far.i[2], 0);
  EXPECT_EQ(far.i[0], far.i[1]);
  EXPECT_NE(far.i[0], 0);
  (void)everything;
}

TEST(Trfind, CannotLocate) {
  // Three nodes on the equator linked as a triangle, and a point on the
  // same great circle: every determinant is exactly zero.
  Points p;
  p.add({1, 0, 0});
  p.add({0, 1, 0});
  p.add({-1, 0, 0});
  Mesh m(3);
  // Linked by hand, because build rejects three first nodes on one great circle with status -2.
  m.nbr = {2, -3, 3, -1, 1, -2};
  m.next = {2, 1, 4, 3, 6, 5};
  m.last = {2, 4, 6};
  m.free = 7;
  const Located collinear = locate(p, m, {0, -1, 0}, 1);
  // All three indices 0 mean that no location was found, unlike a point outside, where only the
  // third is 0.
  EXPECT_EQ(std::vector<int>(collinear.i, collinear.i + 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(collinear.b[0], -7);

  const Points q = tritest::uniform_points(50, 18);
  const Mesh valid = build(q);
  for (const P3 &bad : {P3{kNaN, 0, 0}, P3{0, 0, kInf}, P3{-kInf, kInf, 0}}) {
    const Located r = locate(q, valid, bad, 0);
    EXPECT_EQ(std::vector<int>(r.i, r.i + 3), (std::vector<int>{0, 0, 0}));
  }
  Mesh two = valid;
  // Only the count is invalid; the arrays still describe all 50 nodes, and the query is a node of
  // the mesh.
  two.n = 2;
  const Located r = locate(q, two, q[1], 1);
  EXPECT_EQ(r.i[0], 0);
}

}  // namespace
