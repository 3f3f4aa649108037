// Removal of neighbours, boundary arcs and nodes, and forced arcs: the
// result is checked with the independent tests of mesh.hpp (structure,
// counts, hull faces or the local circumcircle test), the statuses with
// the failure tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "mesh.hpp"

namespace {

using tritest::build;
using tritest::Mesh;
using tritest::P3;
using tritest::Points;
using tritest::qdet;
using tritest::unit;

std::int32_t delnb(Mesh &m, std::int32_t c0, std::int32_t nb, std::int32_t n) {
  std::int32_t hole = 99;
  delnb_(&c0, &nb, &n, m.nbr.data(), m.next.data(), m.last.data(), &m.free, &hole);
  return hole;
}

std::int32_t delarc(Mesh &m, std::int32_t io1, std::int32_t io2) {
  std::int32_t status = 99;
  const std::int32_t n = m.n;
  delarc_(&n, &io1, &io2, m.nbr.data(), m.next.data(), m.last.data(), &m.free, &status);
  return status;
}

// Deletes node k of (p, m), both updated; lwk in and out.
std::int32_t delnod(Points &p, Mesh &m, std::int32_t k, std::int32_t &lwk,
                    std::vector<std::int32_t> &arcs) {
  std::int32_t status = 99, n = m.n;
  arcs.resize(2 * static_cast<std::size_t>(std::max(lwk, 1)));
  delnod_(&k, &n, p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(), m.last.data(),
          &m.free, &lwk, arcs.data(), &status);
  if (n != m.n) {
    m.n = n;
    p.x.resize(n);
    p.y.resize(n);
    p.z.resize(n);
  }
  return status;
}

TEST(Delnb, ArgumentsAndMissingNeighbour) {
  const Points p = tritest::uniform_points(30, 1);
  Mesh m = build(p);
  const Mesh before = m;
  EXPECT_EQ(delnb(m, 0, 2, 30), -1);
  EXPECT_EQ(delnb(m, 1, 31, 30), -1);
  EXPECT_EQ(delnb(m, 1, 2, 2), -1);
  int stranger = 2;
  while (m.adjacent(1, stranger)) ++stranger;
  EXPECT_EQ(delnb(m, 1, stranger, 30), -2);
  EXPECT_EQ(m.nbr, before.nbr);
  EXPECT_EQ(m.next, before.next);
  EXPECT_EQ(m.last, before.last);
  EXPECT_EQ(m.free, before.free);
}

// Every list but c0's is the same sequence of neighbours as before, and
// c0's has lost nb.
void expect_only_removed(const Mesh &before, const Mesh &after, int c0, int nb) {
  EXPECT_EQ(after.free, before.free - 1);
  for (int k = 1; k <= before.n; ++k) {
    auto want = before.neighbours(k);
    if (k == c0) want.erase(std::find(want.begin(), want.end(), nb));
    auto got = after.neighbours(k);
    // The same circle, possibly starting elsewhere.
    ASSERT_EQ(got.size(), want.size()) << k;
    if (!got.empty()) {
      std::rotate(got.begin(), std::find(got.begin(), got.end(), want.front()), got.end());
    }
    EXPECT_EQ(got, want) << k;
  }
}

TEST(Delnb, InteriorNodeLosingABoundaryNeighbour) {
  const Points p = tritest::cap_points(80, 0.6, 2);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  int tried_last = 0, tried_middle = 0;
  for (int c0 = 1; c0 <= m.n; ++c0) {
    if (m.boundary(c0)) continue;
    const auto l = m.neighbours(c0);
    for (std::size_t i = 0; i < l.size(); ++i) {
      const int nb = l[i];
      if (!m.boundary(nb)) continue;
      const bool last = i + 1 == l.size();
      if (last ? tried_last++ : tried_middle++) continue;  // one of each
      Mesh after = m;
      const std::int32_t hole = delnb(after, c0, nb, m.n);
      EXPECT_GE(hole, 1);
      EXPECT_LT(hole, m.free);
      expect_only_removed(m, after, c0, nb);
      // c0 is a boundary node now, its last neighbour the one before nb.
      ASSERT_TRUE(after.boundary(c0));
      EXPECT_EQ(-after.nbr_at(after.last_of(c0)), l[(i + l.size() - 1) % l.size()]);
    }
  }
  EXPECT_GT(tried_last, 0);
  EXPECT_GT(tried_middle, 0);
}

TEST(Delarc, StatusesAndBothOrientations) {
  const Points p = tritest::cap_points(60, 0.5, 3);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  // A boundary arc b -> next whose opposite node is interior.
  int b = 1;
  while (!m.boundary(b)) ++b;
  int from = 0, to = 0;
  for (int v = b, steps = 0; steps < m.n; ++steps) {
    const int w = m.neighbours(v).front();
    const int opposite = m.neighbours(v)[1];
    if (!m.boundary(opposite)) {
      from = v;
      to = w;
      break;
    }
    v = w;
  }
  ASSERT_NE(from, 0);
  for (const bool backwards : {false, true}) {
    Mesh after = m;
    EXPECT_EQ(backwards ? delarc(after, to, from) : delarc(after, from, to), 0);
    EXPECT_FALSE(after.adjacent(from, to));
    EXPECT_EQ(after.boundary_count(), m.boundary_count() + 1);
    EXPECT_EQ(after.triangles().size(), m.triangles().size() - 1);
    EXPECT_TRUE(tritest::valid_structure(p, after));
  }
  Mesh copy = m;
  EXPECT_EQ(delarc(copy, from, from), 1);
  EXPECT_EQ(delarc(copy, 0, to), 1);
  EXPECT_EQ(delarc(copy, from, m.n + 1), 1);
  int inner = 1;
  while (m.boundary(inner)) ++inner;
  EXPECT_EQ(delarc(copy, inner, m.neighbours(inner).front()), 2);
  EXPECT_EQ(copy.nbr, m.nbr);
  Mesh three = build(p, 3);
  three.n = 3;
  EXPECT_EQ(delarc(three, 1, 2), 1);  // n < 4

  // Four nodes, all on the boundary: node 4 outside the arc 1-2 of the
  // triangle (1, 2, 3).
  Points q;
  q.add({1, 0, 0});
  q.add({0, 1, 0});
  q.add({0, 0, 1});
  q.add(unit(1, 1, -1));
  Mesh four = build(q);
  ASSERT_EQ(four.status, 0);
  ASSERT_EQ(four.boundary_count(), 4);
  EXPECT_EQ(delarc(four, 3, 1), 3);
}

// Deleting random nodes one by one keeps the Delaunay triangulation of the
// rest: the hull faces by brute force once few nodes are left, the local
// test before. A covering triangulation of uniform nodes keeps covering:
// no hole is made.
struct Deletions {
  const char *name;
  bool cap;
  int n, keep;
};

std::ostream &operator<<(std::ostream &os, const Deletions &d) { return os << d.name; }

class DeleteNodes : public ::testing::TestWithParam<Deletions> {};

TEST_P(DeleteNodes, DelaunayTriangulationOfTheRest) {
  const Deletions &d = GetParam();
  Points p = d.cap ? tritest::cap_points(d.n, 0.8, 4) : tritest::uniform_points(d.n, 4);
  Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  std::vector<P3> reference;
  for (int k = 1; k <= m.n; ++k) reference.push_back(p[k]);
  std::mt19937_64 g(5);
  std::vector<std::int32_t> arcs;
  while (m.n > d.keep) {
    const std::int32_t k = 1 + static_cast<std::int32_t>(g() % m.n);
    const int degree = static_cast<int>(m.neighbours(k).size()) + (m.boundary(k) ? 1 : 0);
    std::int32_t lwk = 100;
    ASSERT_EQ(delnod(p, m, k, lwk, arcs), 0) << "node " << k << " of " << m.n + 1;
    EXPECT_EQ(lwk, degree - 3);
    reference.erase(reference.begin() + (k - 1));
    // The arcs made: valid arcs first, then (0, 0).
    bool zeros = false;
    for (int c = 0; c < lwk; ++c) {
      const int a = arcs[2 * c], b = arcs[2 * c + 1];
      if (a == 0 && b == 0) {
        zeros = true;
        continue;
      }
      EXPECT_FALSE(zeros);
      EXPECT_TRUE(m.adjacent(a, b));
    }
    for (int i = 0; i < m.n; ++i) {
      ASSERT_EQ(p.x[i], reference[i].x);
      ASSERT_EQ(p.z[i], reference[i].z);
    }
    ASSERT_TRUE(tritest::valid_structure(p, m)) << m.n;
    if (m.n <= 40) {
      ASSERT_TRUE(tritest::hull_faces(p, m)) << m.n;
    } else {
      ASSERT_TRUE(tritest::locally_delaunay(p, m)) << m.n;
    }
    if (!d.cap) {
      EXPECT_EQ(m.boundary_count(), 0) << m.n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, DeleteNodes,
                         ::testing::Values(Deletions{"uniform", false, 400, 12},
                                           Deletions{"cap", true, 150, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Delnod, EdgeCasesAndStatuses) {
  // The last node: no coordinates move.
  Points p = tritest::uniform_points(50, 6);
  Mesh m = build(p);
  std::vector<std::int32_t> arcs;
  const Points before = p;
  std::int32_t lwk = 20;
  EXPECT_EQ(delnod(p, m, 50, lwk, arcs), 0);
  EXPECT_EQ(m.n, 49);
  EXPECT_EQ(p.x, std::vector<double>(before.x.begin(), before.x.end() - 1));
  EXPECT_TRUE(tritest::locally_delaunay(p, m));

  // A degree-5 node with no room for the arcs: status 2, the size needed,
  // nothing changed.
  Points q = tritest::uniform_points(60, 7);
  Mesh mq = build(q);
  int k5 = 1;
  while (mq.neighbours(k5).size() != 5) ++k5;
  const Mesh unchanged = mq;
  lwk = 0;
  EXPECT_EQ(delnod(q, mq, k5, lwk, arcs), 2);
  EXPECT_EQ(lwk, 2);
  EXPECT_EQ(mq.nbr, unchanged.nbr);
  EXPECT_EQ(mq.n, 60);

  for (const std::int32_t k : {0, 61}) {
    lwk = 5;
    EXPECT_EQ(delnod(q, mq, k, lwk, arcs), 1);
    EXPECT_EQ(lwk, 5);
  }
  lwk = -1;
  EXPECT_EQ(delnod(q, mq, 3, lwk, arcs), 1);
  Points few = tritest::uniform_points(3, 8);
  Mesh three = build(few);
  lwk = 5;
  EXPECT_EQ(delnod(few, three, 1, lwk, arcs), 1);  // n < 4

  // Node 1 of a regular tetrahedron: the triangle of the other three, all
  // boundary nodes, renumbered 1 to 3.
  Points t;
  t.add(unit(1, 1, 1));
  t.add(unit(1, -1, -1));
  t.add(unit(-1, 1, -1));
  t.add(unit(-1, -1, 1));
  Mesh tm = build(t);
  ASSERT_EQ(tm.status, 0);
  lwk = 0;
  EXPECT_EQ(delnod(t, tm, 1, lwk, arcs), 0);
  EXPECT_EQ(lwk, 0);
  EXPECT_EQ(tm.n, 3);
  EXPECT_EQ(tm.free, 7);
  EXPECT_EQ(tm.boundary_count(), 3);
  EXPECT_TRUE(tritest::valid_structure(t, tm));
  EXPECT_EQ(t[1].x, unit(1, -1, -1).x);
}

// Arcs of `m` that cross the great-circle arc from a to b (not at an end),
// counted by quadruple-precision orientations.
int crossing_arcs(const Points &p, const Mesh &m, int a, int b) {
  int count = 0;
  for (int u = 1; u <= m.n; ++u) {
    for (int v : m.neighbours(u)) {
      if (v < u || u == a || u == b || v == a || v == b) continue;
      const bool split_ab = (qdet(p[a], p[b], p[u]) > 0) != (qdet(p[a], p[b], p[v]) > 0);
      const bool split_uv = (qdet(p[u], p[v], p[a]) > 0) != (qdet(p[u], p[v], p[b]) > 0);
      const P3 mab{p[a].x + p[b].x, p[a].y + p[b].y, p[a].z + p[b].z};
      const P3 muv{p[u].x + p[v].x, p[u].y + p[v].y, p[u].z + p[v].z};
      const bool same_side = mab.x * muv.x + mab.y * muv.y + mab.z * muv.z > 0;
      count += split_ab && split_uv && same_side;
    }
  }
  return count;
}

std::int32_t edge(const Points &p, Mesh &m, std::int32_t in1, std::int32_t in2, std::int32_t &lwk,
                  std::vector<std::int32_t> &arcs) {
  arcs.assign(2 * static_cast<std::size_t>(std::max(lwk, 1)), -7);
  std::int32_t status = 99;
  edge_(&in1, &in2, p.x.data(), p.y.data(), p.z.data(), &lwk, arcs.data(), m.nbr.data(),
        m.next.data(), m.last.data(), &status);
  return status;
}

TEST(Edge, ForcesTheArcOptimalElsewhere) {
  const Points p = tritest::uniform_points(400, 9);
  const Mesh m = build(p);
  std::mt19937_64 g(10);
  std::vector<std::int32_t> arcs;
  int forced = 0;
  while (forced < 40) {
    const int a = 1 + static_cast<int>(g() % m.n), b = 1 + static_cast<int>(g() % m.n);
    const P3 pa = p[a], pb = p[b];
    if (a == b || m.adjacent(a, b) || pa.x * pb.x + pa.y * pb.y + pa.z * pb.z < 0.6) continue;
    ++forced;
    const int crossing = crossing_arcs(p, m, a, b);
    Mesh e = m;
    std::int32_t lwk = 200;
    const std::int32_t status = edge(p, e, a, b, lwk, arcs);
    ASSERT_EQ(status, 0) << a << "-" << b;
    EXPECT_EQ(lwk, crossing);
    EXPECT_TRUE(e.adjacent(a, b));
    EXPECT_TRUE(tritest::valid_structure(p, e));
    EXPECT_TRUE(tritest::locally_delaunay(p, e, 1e-13, {a, b}));
    // Left arcs, (0, 0), right arcs.
    int zero = -1;
    for (int c = 0; c < lwk; ++c) {
      const int u = arcs[2 * c], v = arcs[2 * c + 1];
      if (u == 0 && v == 0) {
        EXPECT_EQ(zero, -1);
        zero = c;
        continue;
      }
      EXPECT_TRUE(e.adjacent(u, v));
      const int off = (u == a || u == b) ? v : u;
      EXPECT_EQ(qdet(pa, pb, p[off]) > 0, zero < 0) << "column " << c;
    }
    EXPECT_GE(zero, 0);

    // Too few columns: status 2, nothing changed.
    Mesh small = m;
    std::int32_t few = crossing - 1;
    EXPECT_EQ(edge(p, small, a, b, few, arcs), 2);
    EXPECT_EQ(few, crossing - 1);
    EXPECT_EQ(small.nbr, m.nbr);
  }
}

TEST(Edge, StatusesOfTheTable) {
  const Points p = tritest::uniform_points(50, 11);
  Mesh m = build(p);
  std::vector<std::int32_t> arcs;
  const int b = m.neighbours(1).front();
  std::int32_t lwk = 5;
  EXPECT_EQ(edge(p, m, 1, b, lwk, arcs), 0);  // already an arc
  EXPECT_EQ(lwk, 5);
  const Mesh before = m;
  lwk = 5;
  EXPECT_EQ(edge(p, m, 0, 2, lwk, arcs), 1);
  EXPECT_EQ(edge(p, m, 2, 2, lwk, arcs), 1);
  lwk = -1;
  EXPECT_EQ(edge(p, m, 1, 5, lwk, arcs), 1);
  EXPECT_EQ(m.nbr, before.nbr);

  // Nodes exactly on the meridian y = 0: the arc between the two outer
  // ones runs through the middle one.
  Points q = tritest::grid_points(5, 8);  // node 1 the pole, meridians at 45 degrees
  Mesh g = build(q);
  ASSERT_EQ(g.status, 0);
  // Grid nodes on longitude 0 are 2, 10, 18, ...: latitudes 60, 30, 0, ...
  ASSERT_EQ(q.y[1], 0.0);
  ASSERT_EQ(q.y[9], 0.0);
  ASSERT_EQ(q.y[17], 0.0);
  ASSERT_FALSE(g.adjacent(2, 18));
  lwk = 50;
  EXPECT_EQ(edge(q, g, 2, 18, lwk, arcs), 3);
}

}  // namespace
