// The small routines of the triangulation: orientation and circumcircle
// signs (with the exact zeros that contraction into fused multiply-adds
// would break), the generator, list primitives, the three ways of linking
// a node in, and swaps with their optimisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "mesh.hpp"

namespace {

using tritest::build;
using tritest::Mesh;
using tritest::P3;
using tritest::Points;
using tritest::unit;

int left(const P3 &a, const P3 &b, const P3 &p) {
  return left_(&a.x, &a.y, &a.z, &b.x, &b.y, &b.z, &p.x, &p.y, &p.z);
}

TEST(Left, SignsAndClosedHemisphere) {
  const P3 e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};
  EXPECT_EQ(left(e1, e2, e3), 1);
  EXPECT_EQ(left(e1, e2, {0, 0, -1}), 0);
  EXPECT_EQ(left(e2, e1, e3), 0);
  // On the great circle through the two points: left, exactly.
  EXPECT_EQ(left(e1, e2, unit(1, 1, 0)), 1);
  EXPECT_EQ(left(e1, e2, unit(-1, 3, 0)), 1);
  EXPECT_EQ(left(e1, e2, {0, 0, -1e-300}), 0);
}

// p0 = p2 or p0 = -p2 make p2 x p0 vanish exactly in rounded arithmetic,
// so the determinant is exactly zero and p0 lies in the closed left
// hemisphere; a fused multiply-add would leave the rounding error of one
// product and a random sign.
TEST(Left, ExactZeroOnTheEndPoints) {
  std::mt19937_64 g(7);
  for (int i = 0; i < 2000; ++i) {
    const P3 a = tritest::random_unit(g), b = tritest::random_unit(g);
    const P3 minus_b{-b.x, -b.y, -b.z};
    ASSERT_EQ(left(a, b, b), 1) << i;
    ASSERT_EQ(left(a, b, minus_b), 1) << i;
  }
}

// c is b with one coordinate moved by one unit in the last place: the
// determinant is about 1e-16 times a product of order one, below the
// rounding error of its rounded evaluation. The sign must still be exact
// (checked in quadruple precision, and the cases are shown to be ones the
// rounded value gets wrong).
TEST(Left, ExactSignOneUnitOffTheGreatCircle) {
  std::mt19937_64 g(11);
  int decided = 0, rounded_wrong = 0;
  for (int i = 0; i < 4000; ++i) {
    const P3 a = tritest::random_unit(g), b = tritest::random_unit(g);
    P3 c = b;
    c.z = std::nextafter(b.z, i % 2 ? 2.0 : -2.0);
    const tritest::quad exact = tritest::qdet(a, b, c);
    if (std::fabs(static_cast<double>(exact)) < 1e-30) continue;
    ++decided;
    ASSERT_EQ(left(a, b, c), exact >= 0 ? 1 : 0) << i;
    const double rounded = a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
                           a.z * (b.x * c.y - b.y * c.x);
    rounded_wrong += (rounded >= 0) != (exact >= 0);
  }
  EXPECT_GT(decided, 3000);
  EXPECT_GT(rounded_wrong, 100);
}

int swptst(const Points &p) {
  const std::int32_t in1 = 3, in2 = 4, io1 = 1, io2 = 2;
  return swptst_(&in1, &in2, &io1, &io2, p.x.data(), p.y.data(), p.z.data());
}

Points circle_quad(const P3 &fourth) {
  // Three nodes on the circle z = 0.8, counterclockwise, then in2.
  Points p;
  p.add({0.6, 0, 0.8});
  p.add({0, 0.6, 0.8});
  p.add({-0.6, 0, 0.8});
  p.add(fourth);
  return p;
}

TEST(Swptst, StrictlyInsideOnlyAndExactTies) {
  // On the same circle: the relative z are exactly zero, the determinant
  // is exactly zero, and the arc stays.
  EXPECT_EQ(swptst(circle_quad({0, -0.6, 0.8})), 0);
  EXPECT_EQ(swptst(circle_quad(unit(0, -0.3, 0.95))), 1);
  EXPECT_EQ(swptst(circle_quad(unit(0, -0.8, 0.5))), 0);
  // The test is symmetric in the roles of the two triangles.
  Points far = circle_quad(unit(0.1, -0.2, 0.97));
  EXPECT_EQ(swptst(far), 1);
}

// Four nodes of one small circle, turned by a random rotation so that the
// rounded coordinates lie a few rounding errors off a common plane: the
// decision is the exact side of the plane of the first three.
TEST(Swptst, ExactSignNearlyCocircular) {
  std::mt19937_64 g(12);
  std::normal_distribution<double> normal;
  int rounded_wrong = 0;
  for (int i = 0; i < 2000; ++i) {
    // A random rotation from a random unit quaternion.
    double q[4];
    double norm = 0;
    for (double &v : q) {
      v = normal(g);
      norm += v * v;
    }
    for (double &v : q) v /= std::sqrt(norm);
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    auto turn = [&](const P3 &v) {
      return P3{r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
                r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
    };
    Points p;
    for (const P3 &v : {P3{0.6, 0, 0.8}, P3{0, 0.6, 0.8}, P3{-0.6, 0, 0.8}, P3{0, -0.6, 0.8}}) {
      p.add(turn(v));
    }
    const tritest::quad side = tritest::beyond_plane(p[1], p[2], p[3], p[4]);
    if (std::fabs(static_cast<double>(side)) < 1e-30) continue;  // beyond quadruple precision
    ASSERT_EQ(swptst(p), side > 0 ? 1 : 0) << i;
    const P3 d1{p.x[0] - p.x[1], p.y[0] - p.y[1], p.z[0] - p.z[1]},
        d2{p.x[3] - p.x[1], p.y[3] - p.y[1], p.z[3] - p.z[1]},
        d3{p.x[2] - p.x[1], p.y[2] - p.y[1], p.z[2] - p.z[1]};
    const double rounded = d1.x * (d2.y * d3.z - d2.z * d3.y) + d1.y * (d2.z * d3.x - d2.x * d3.z) +
                           d1.z * (d2.x * d3.y - d2.y * d3.x);
    rounded_wrong += (rounded > 0) != (side > 0);
  }
  EXPECT_GT(rounded_wrong, 50);
}

TEST(Jrand, SequenceFromSeedsAndRange) {
  // Reference values formed by the generator's definition in Python.
  std::int32_t ix = 1, iy = 2, iz = 3;
  struct Draw {
    std::int32_t n, value, ix, iy, iz;
  };
  const Draw draws[] = {{100, 4, 171, 344, 510},
                        {100, 78, 29241, 28861, 26054},
                        {100, 6, 5826, 24051, 2022},
                        {7, 6, 27638, 15020, 10187},
                        {1000000, 490363, 4134, 7345, 3379},
                        {1, 1, 10727, 20753, 28616}};
  for (const Draw &d : draws) {
    EXPECT_EQ(jrand_(&d.n, &ix, &iy, &iz), d.value);
    EXPECT_EQ(ix, d.ix);
    EXPECT_EQ(iy, d.iy);
    EXPECT_EQ(iz, d.iz);
  }
  const std::int32_t one = 1, ten = 10;
  std::vector<int> seen(11, 0);
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t before = ix;
    EXPECT_EQ(jrand_(&one, &ix, &iy, &iz), 1);
    EXPECT_NE(ix, before);
    const std::int32_t v = jrand_(&ten, &ix, &iy, &iz);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 10);
    ++seen[v];
  }
  for (int v = 1; v <= 10; ++v) EXPECT_GT(seen[v], 100) << v;
  const double x = -0.125;
  EXPECT_EQ(store_(&x), x);
}

// Node 3 left of the arc from node 1 to node 2: the triangle (1, 2, 3).
Points octant() {
  Points p;
  p.add({1, 0, 0});
  p.add({0, 1, 0});
  p.add({0, 0, 1});
  return p;
}

// A three-node mesh with room for a fourth node.
Mesh octant_mesh() {
  Points p = octant();
  p.add(unit(1, 1, 1));
  Mesh room = tritest::with_room(build(p, 3), 4);
  room.n = 4;  // checked with the fourth node linked in
  return room;
}

TEST(Lists, LookupCountAndInsert) {
  Mesh m = octant_mesh();
  ASSERT_EQ(m.status, 0);
  const std::int32_t lpl = m.last_of(1);  // node 1: (2, -3) at entries 1, 2
  auto find = [&](std::int32_t nb) { return lstptr_(&lpl, &nb, m.nbr.data(), m.next.data()); };
  EXPECT_EQ(find(2), 1);
  EXPECT_EQ(find(3), 2);  // the last neighbour (stored as -3): lpl itself
  EXPECT_EQ(find(-3), 2);
  EXPECT_EQ(find(4), 2);  // no neighbour: lpl
  EXPECT_EQ(nbcnt_(&lpl, m.next.data()), 2);
  const std::int32_t k = 4, lp = 1;
  insert_(&k, &lp, m.nbr.data(), m.next.data(), &m.free);
  EXPECT_EQ(m.free, 8);
  EXPECT_EQ(m.list(1), (std::vector<std::int32_t>{2, 4, -3}));
  EXPECT_EQ(nbcnt_(&lpl, m.next.data()), 3);
}

struct Linked {
  std::vector<std::int32_t> nbr, next, last;
  std::int32_t free;
};

void expect_arrays(const Mesh &m, const Linked &want) {
  const std::size_t used = static_cast<std::size_t>(want.free - 1);
  EXPECT_EQ(std::vector<std::int32_t>(m.nbr.begin(), m.nbr.begin() + used), want.nbr);
  EXPECT_EQ(std::vector<std::int32_t>(m.next.begin(), m.next.begin() + used), want.next);
  EXPECT_EQ(m.last, want.last);
  EXPECT_EQ(m.free, want.free);
}

TEST(Link, InteriorNode) {
  Mesh m = octant_mesh();
  const std::int32_t k = 4, i1 = 1, i2 = 2, i3 = 3;
  intadd_(&k, &i1, &i2, &i3, m.nbr.data(), m.next.data(), m.last.data(), &m.free);
  expect_arrays(m, {{2, -3, 3, -1, 1, -2, 4, 4, 4, 1, 2, 3},
                    {7, 1, 8, 3, 9, 5, 2, 4, 6, 11, 12, 10},
                    {2, 4, 6, 12},
                    13});
  Points p = octant();
  p.add(unit(1, 1, 1));
  EXPECT_TRUE(tritest::valid_structure(p, m));
}

TEST(Link, OutsideOneBoundaryArc) {
  // Node 4 sees only the arc from node 1 to node 2: rightmost 2, leftmost 1.
  Mesh m = octant_mesh();
  const std::int32_t k = 4, i1 = 2, i2 = 1;
  bdyadd_(&k, &i1, &i2, m.nbr.data(), m.next.data(), m.last.data(), &m.free);
  EXPECT_EQ(m.free, 11);
  EXPECT_EQ(m.list(1), (std::vector<std::int32_t>{4, 2, -3}));
  EXPECT_EQ(m.list(2), (std::vector<std::int32_t>{3, 1, -4}));
  EXPECT_EQ(m.list(3), (std::vector<std::int32_t>{1, -2}));
  EXPECT_EQ(m.list(4), (std::vector<std::int32_t>{2, -1}));
  Points p = octant();
  p.add(unit(1, 1, -1));
  EXPECT_TRUE(tritest::valid_structure(p, m));
}

TEST(Link, SeeingTheWholeBoundary) {
  Mesh m = octant_mesh();
  const std::int32_t k = 4, b = 1;
  covsph_(&k, &b, m.nbr.data(), m.next.data(), m.last.data(), &m.free);
  expect_arrays(m, {{2, 3, 3, 1, 1, 2, 4, 1, 4, 3, 4, 2},
                    {2, 7, 4, 11, 6, 9, 1, 10, 5, 12, 3, 8},
                    {2, 4, 6, 12},
                    13});
  Points p = octant();
  p.add(unit(-1, -1, -1));
  EXPECT_TRUE(tritest::valid_structure(p, m));
  EXPECT_EQ(m.boundary_count(), 0);
}

// A covering triangulation of random nodes and one of its arcs io1-io2 with
// the triangles (io1, io2, in1) and (io2, io1, in2).
struct ArcSite {
  std::int32_t io1, io2, in1, in2;
};

ArcSite some_arc(const Mesh &m, int io1) {
  const auto l = m.neighbours(io1);
  return {io1, l[0], l[1], l.back()};
}

TEST(Swap, ReplacesTheDiagonal) {
  const Points p = tritest::uniform_points(40, 3);
  Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  const ArcSite s = some_arc(m, 5);
  ASSERT_FALSE(m.adjacent(s.in1, s.in2));
  const std::int32_t free_before = m.free;
  std::int32_t lp21 = -1;
  swap_(&s.in1, &s.in2, &s.io1, &s.io2, m.nbr.data(), m.next.data(), m.last.data(), &lp21);
  EXPECT_EQ(m.free, free_before);
  EXPECT_TRUE(m.adjacent(s.in1, s.in2));
  EXPECT_TRUE(m.adjacent(s.in2, s.in1));
  EXPECT_FALSE(m.adjacent(s.io1, s.io2));
  EXPECT_FALSE(m.adjacent(s.io2, s.io1));
  ASSERT_GE(lp21, 1);
  EXPECT_EQ(m.nbr_at(lp21), s.in1);
  // in1 sits between io2 and io1 in in2's list.
  const auto l = m.neighbours(s.in2);
  const auto at = std::find(l.begin(), l.end(), s.in1) - l.begin();
  const auto n = static_cast<std::ptrdiff_t>(l.size());
  EXPECT_EQ(l[(at + n - 1) % n], s.io2);
  EXPECT_EQ(l[(at + 1) % n], s.io1);
  EXPECT_TRUE(tritest::valid_structure(p, m));
  EXPECT_FALSE(tritest::locally_delaunay(p, m));
}

TEST(Swap, OuterNodesAlreadyJoined) {
  // Node 4 inside (1, 2, 3): across the arc 1-4 lie 3 and 2, which are
  // joined by a boundary arc.
  Mesh m = octant_mesh();
  const std::int32_t k = 4, i1 = 1, i2 = 2, i3 = 3;
  intadd_(&k, &i1, &i2, &i3, m.nbr.data(), m.next.data(), m.last.data(), &m.free);
  const Mesh before = m;
  const std::int32_t in1 = 3, in2 = 2, io1 = 1, io2 = 4;
  std::int32_t lp21 = -1;
  swap_(&in1, &in2, &io1, &io2, m.nbr.data(), m.next.data(), m.last.data(), &lp21);
  EXPECT_EQ(lp21, 0);
  EXPECT_EQ(m.nbr, before.nbr);
  EXPECT_EQ(m.next, before.next);
  EXPECT_EQ(m.last, before.last);
}

struct OptimRun {
  std::int32_t status, nit;
  std::vector<std::int32_t> arcs;
};

OptimRun optim(const Points &p, Mesh &m, std::int32_t na, std::int32_t nit,
               std::vector<std::int32_t> arcs) {
  arcs.resize(std::max<std::size_t>(arcs.size(), 1));
  std::int32_t status = -1;
  optim_(p.x.data(), p.y.data(), p.z.data(), &na, m.nbr.data(), m.next.data(), m.last.data(), &nit,
         arcs.data(), &status);
  return {status, nit, arcs};
}

TEST(Optim, ArgumentsAndMissingArc) {
  const Points p = tritest::uniform_points(20, 5);
  Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  const ArcSite s = some_arc(m, 1);
  const OptimRun no_passes = optim(p, m, 1, 0, {s.io1, s.io2});
  EXPECT_EQ(no_passes.status, 2);
  EXPECT_EQ(no_passes.nit, 0);
  const OptimRun negative = optim(p, m, -1, 3, {});
  EXPECT_EQ(negative.status, 2);
  EXPECT_EQ(negative.nit, 0);
  const OptimRun empty = optim(p, m, 0, 5, {});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.nit, 0);
  // A Delaunay arc: one pass, nothing to swap.
  const OptimRun settled = optim(p, m, 1, 5, {s.io1, s.io2});
  EXPECT_EQ(settled.status, 0);
  EXPECT_EQ(settled.nit, 1);
  EXPECT_EQ(settled.arcs, (std::vector<std::int32_t>{s.io1, s.io2}));
  ASSERT_FALSE(m.adjacent(s.in1, s.in2));
  EXPECT_EQ(optim(p, m, 1, 5, {s.in1, s.in2}).status, 3);
}

TEST(Optim, SwapsBackAndCountsPasses) {
  const Points p = tritest::uniform_points(60, 8);
  Mesh delaunay = build(p);
  ASSERT_EQ(delaunay.status, 0);
  const ArcSite s = some_arc(delaunay, 9);
  std::int32_t lp21 = 0;
  swap_(&s.in1, &s.in2, &s.io1, &s.io2, delaunay.nbr.data(), delaunay.next.data(),
        delaunay.last.data(), &lp21);
  ASSERT_GT(lp21, 0);
  ASSERT_FALSE(tritest::locally_delaunay(p, delaunay));
  // One pass swaps the arc back; the pass that would show nothing is left
  // is over the limit.
  Mesh once = delaunay;
  const OptimRun limited = optim(p, once, 1, 1, {s.in1, s.in2});
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.nit, 1);
  EXPECT_TRUE(once.adjacent(s.io1, s.io2));
  Mesh twice = delaunay;
  const OptimRun done = optim(p, twice, 1, 2, {s.in1, s.in2});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.nit, 2);
  const std::set<std::int32_t> ends(done.arcs.begin(), done.arcs.end());
  EXPECT_EQ(ends, (std::set<std::int32_t>{s.io1, s.io2}));
  EXPECT_TRUE(tritest::valid_structure(p, twice));
  EXPECT_TRUE(tritest::locally_delaunay(p, twice));
}

TEST(Optim, NewArcPresentAlready) {
  // Node 4 at the centre of the triangle (1, 2, 3) but linked in as if it
  // saw the whole boundary: every pair of nodes is joined, and the arc 1-2
  // fails the circumcircle test against node 4.
  Mesh m = octant_mesh();
  Points p = octant();
  p.add(unit(1, 1, 1));
  const std::int32_t k = 4, b = 1;
  covsph_(&k, &b, m.nbr.data(), m.next.data(), m.last.data(), &m.free);
  const OptimRun run = optim(p, m, 1, 3, {1, 2});
  EXPECT_EQ(run.status, 4);
}

}  // namespace
