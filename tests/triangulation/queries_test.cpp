// Questions to a triangulation: nearest nodes against brute force, the
// boundary and triangle lists against the lists themselves, Voronoi
// vertices against their defining property, areas, intersections,
// point-in-region tests against a planar winding number, coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "mesh.hpp"

namespace {

using tritest::build;
using tritest::Mesh;
using tritest::P3;
using tritest::Points;
using tritest::qdet;
using tritest::unit;

// For unit vectors this is the cosine of the arc between them, so a larger value means a nearer
// node; the tests below rank by it without calling acos.
double dot(const P3 &a, const P3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// node is a 1-based index, with 0 for a refused call; arc is the angular distance in radians.
struct Nearest {
  std::int32_t node;
  double arc;
};

Nearest nearnd(const Points &p, const Mesh &m, const P3 &q, std::int32_t start) {
  const double v[3] = {q.x, q.y, q.z};
  const std::int32_t n = m.n;
  // Start values that no successful search returns, so an output left unwritten fails the checks.
  Nearest r{-1, -7};
  r.node = nearnd_(v, &start, &n, p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(),
                   m.last.data(), &r.arc);
  return r;
}

// Compares cosines, not indices, so either of two equally near nodes passes.
void expect_nearest(const Points &p, const Nearest &r, const P3 &q) {
  double best = -2;
  for (int k = 1; k <= p.n(); ++k) best = std::max(best, dot(q, p[k]));
  // Stops before p[r.node] is read with 0 or -1. The ASSERT leaves this helper only; the calling
  // test goes on.
  ASSERT_GE(r.node, 1);
  EXPECT_NEAR(dot(q, p[r.node]), best, 1e-15);
  // Rounding can lift the dot product of two unit vectors slightly above 1, where acos would give
  // NaN; hence the cap.
  EXPECT_NEAR(r.arc, std::acos(std::min(1.0, dot(q, p[r.node]))), 1e-12);
}

TEST(Nearnd, AgainstBruteForce) {
  const Points p = tritest::uniform_points(600, 1);
  const Mesh m = build(p);
  std::mt19937_64 g(2);
  for (int trial = 0; trial < 1500; ++trial) {
    const P3 q = tritest::random_unit(g);
    // A third of the searches pass 0, which is no node, as the start; the others run through the
    // nodes, e.g. trial 601 starts at 1 + 601 % 600 = 2.
    expect_nearest(p, nearnd(p, m, q, trial % 3 == 0 ? 0 : 1 + trial % m.n), q);
  }
  // A query equal to a node must return that node with an arc of exactly zero, not one of rounding
  // size.
  for (int k : {1, 77, 600}) {
    const Nearest r = nearnd(p, m, p[k], 5);
    EXPECT_EQ(r.node, k);
    EXPECT_EQ(r.arc, 0.0);
  }
  Mesh two = m;
  // Only the count changes; the arrays stay full size, so the result 0 comes from having fewer
  // than three nodes.
  two.n = 2;
  EXPECT_EQ(nearnd(p, two, p[1], 1).node, 0);
}

// Many nodes and one start for every query, far from most of them: the
// search starts nearer, and finds the nearest node all the same.
TEST(Nearnd, ManyNodesFromOneStart) {
  const std::pair<Points, Points> sets[] = {
      {tritest::uniform_points(30000, 23), tritest::uniform_points(2000, 24)},
      {tritest::cap_points(10000, 1e-3, 25), tritest::cap_points(1000, 2e-3, 26)},
      {tritest::cap_points(10000, 0.6, 27), tritest::uniform_points(1000, 28)},
  };
  for (const auto &[p, queries] : sets) {
    const Mesh m = build(p);
    ASSERT_EQ(m.status, 0);
    for (int q = 1; q <= queries.n(); ++q)
      expect_nearest(p, nearnd(p, m, queries[q], 1), queries[q]);
  }
}

// Outside a regional triangulation, near it and far from it (the antipode
// of its centre sees every boundary node). The caps have few boundary
// nodes, which the search's list holds without growing.
TEST(Nearnd, FarOutsideARegion) {
  for (const auto &[n, radius] : {std::pair<int, double>{60, 0.3}, {120, 0.9}, {12, 1.4}}) {
    const Points p = tritest::cap_points(n, radius, 3 + n);
    const Mesh m = build(p);
    ASSERT_EQ(m.status, 0);
    ASSERT_LE(m.boundary_count(), 24);
    std::mt19937_64 g(4);
    for (int trial = 0; trial < 800; ++trial) {
      const P3 q = trial == 0 ? P3{0, 0, -1} : tritest::random_unit(g);
      expect_nearest(p, nearnd(p, m, q, 1 + trial % n), q);
    }
  }
}

// A cap reaching nearly to the equator: many query points below it see
// every boundary node, and the nearest node can lie behind any boundary
// arc, the one from the last visible node back to the first included.
TEST(Nearnd, OutsideAWideCapSeeingTheWholeBoundary) {
  const Points p = tritest::cap_points(100, std::acos(0.05), 19);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  std::mt19937_64 g(20);
  for (int trial = 0; trial < 2000; ++trial) {
    const P3 q = tritest::random_unit(g);
    expect_nearest(p, nearnd(p, m, q, 1 + trial % m.n), q);
  }
}

// Far more visible boundary nodes than a fixed list of candidates holds:
// 300 nodes round a small circle near the equator (off it by far less than
// the circle departs from the great circle through two neighbours, so that
// every one is a boundary node, and yet no four are cocircular) and
// interior nodes above them. The nearest node to a point below is any of
// the ring.
TEST(Nearnd, HundredsOfVisibleBoundaryNodes) {
  std::mt19937_64 g(21);
  std::uniform_real_distribution<double> u(-1, 1);
  Points p;
  for (int j = 0; j < 300; ++j) {
    const double lon = 2 * M_PI * (j + 0.3 * u(g)) / 300;
    p.add(tritest::from_angles(0.1 + 1e-8 * u(g), lon));
  }
  const Points inner = tritest::cap_points(200, 1.2, 22);
  for (int k = 1; k <= inner.n(); ++k) p.add(inner[k]);
  const Mesh m = build(p);
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ(m.boundary_count(), 300);
  for (int trial = 0; trial < 600; ++trial) {
    // Below the ring, at every longitude; from the south pole all 300 are
    // nearly equally near.
    const P3 q =
        trial == 0 ? P3{0, 0, -1} : tritest::from_angles(-0.3 - 1.2 * (u(g) + 1) / 2, M_PI * u(g));
    expect_nearest(p, nearnd(p, m, q, 1 + trial % m.n), q);
  }
}

TEST(Getnp, NodesInOrderOfDistance) {
  const Points p = tritest::uniform_points(300, 5);
  Mesh m = build(p);
  const std::vector<std::int32_t> last = m.last;
  for (const int centre : {1, 150}) {
    std::vector<int> order;
    for (int k = 1; k <= m.n; ++k) order.push_back(k);
    // Descending cosine is ascending distance, so the centre itself, with cosine 1, sorts to the
    // front.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return dot(p[a], p[centre]) > dot(p[b], p[centre]); });
    ASSERT_EQ(order[0], centre);
    std::vector<std::int32_t> npts(40);
    npts[0] = centre;
    // The list grows by one node per call: entries 1 to l-1 are input and entry l is output. A
    // wrong answer would therefore also spoil the calls after it.
    for (std::int32_t l = 2; l <= 40; ++l) {
      double df = 0;
      std::int32_t status = 99;
      getnp_(p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(), m.last.data(), &l,
             npts.data(), &df, &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(npts[l - 1], order[l - 1]) << l;
      // df is the negative cosine of the distance, which increases with distance from -1 at the
      // centre to 1 at its antipode.
      EXPECT_EQ(df, -dot(p[npts[l - 1]], p[centre]));
      EXPECT_EQ(m.last, last);  // restored
    }
  }
  // With l = 1 there is no room for a result after the centre. status starts at 0 here, so the 1
  // must come from the call.
  std::int32_t one = 1, status = 0, pts[2] = {1, 0};
  double df = 0;
  getnp_(p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(), m.last.data(), &one, pts,
         &df, &status);
  EXPECT_EQ(status, 1);

  // Every node listed already (a node twice too): no candidate.
  Points t;
  t.add(unit(1, 1, 1));
  t.add(unit(1, -1, -1));
  t.add(unit(-1, 1, -1));
  t.add(unit(-1, -1, 1));
  Mesh tm = build(t);
  // The first five entries are input and name all four nodes, node 1 twice. The -5 marks the place
  // that must be overwritten with 0.
  std::int32_t all[6] = {2, 1, 3, 4, 1, -5};
  const std::int32_t six = 6;
  getnp_(t.x.data(), t.y.data(), t.z.data(), tm.nbr.data(), tm.next.data(), tm.last.data(), &six,
         all, &df, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(all[5], 0);
  // 2 lies above any negative cosine, so it cannot be mistaken for a distance.
  EXPECT_EQ(df, 2.0);
  // Listing node 1 twice must not leave the links altered.
  EXPECT_TRUE(tritest::valid_structure(t, tm));
}

struct Boundary {
  std::vector<std::int32_t> nodes;
  std::int32_t nb = -1, na = -1, nt = -1;
};

Boundary bnodes(const Mesh &m) {
  Boundary b;
  // Sized for the case that all nodes are on the boundary, and at least 1 so that there is storage
  // to point to. Just the first nb entries are read by the tests.
  b.nodes.assign(std::max(m.n, 1), -1);
  const std::int32_t n = m.n;
  bnodes_(&n, m.nbr.data(), m.next.data(), m.last.data(), b.nodes.data(), &b.nb, &b.na, &b.nt);
  return b;
}

TEST(Bnodes, CountsAndOrder) {
  const Mesh covering = build(tritest::uniform_points(100, 6));
  Boundary b = bnodes(covering);
  EXPECT_EQ(b.nb, 0);
  // Euler's formula for a triangulation of the whole sphere: 3n - 6 arcs and 2n - 4 triangles,
  // here 294 and 196.
  EXPECT_EQ(b.na, 3 * 100 - 6);
  EXPECT_EQ(b.nt, 2 * 100 - 4);

  Points o;
  o.add({1, 0, 0});
  o.add({0, 1, 0});
  o.add({0, 0, 1});
  b = bnodes(build(o));
  EXPECT_EQ(b.nb, 3);
  EXPECT_EQ(b.nt, 1);
  EXPECT_EQ(b.na, 3);
  EXPECT_EQ(std::vector<std::int32_t>(b.nodes.begin(), b.nodes.begin() + 3),
            (std::vector<std::int32_t>{1, 2, 3}));

  const Mesh cap = build(tritest::cap_points(300, 0.7, 7));
  b = bnodes(cap);
  EXPECT_EQ(b.nb, cap.boundary_count());
  EXPECT_EQ(b.nt, static_cast<std::int32_t>(cap.triangles().size()));
  // Euler's formula for a region without holes: arcs = triangles + nodes - 1. The octant above
  // gives 1 + 3 - 1 = 3.
  EXPECT_EQ(b.na, b.nt + cap.n - 1);
  for (int i = 0; i < b.nb; ++i) {
    // A boundary node's neighbour list starts with the next boundary node counterclockwise, so the
    // first neighbours chain the boundary together; the modulus closes it from the last node to
    // the first.
    EXPECT_EQ(cap.neighbours(b.nodes[i]).front(), b.nodes[(i + 1) % b.nb]);
  }
  int smallest = 1;
  while (!cap.boundary(smallest)) ++smallest;
  EXPECT_EQ(b.nodes[0], smallest);
}

struct TriangleList {
  std::int32_t status = 99, nt = -1, nrow = 9;
  std::vector<std::int32_t> ltri;
  std::array<std::int32_t, 9> row(int t) const {  // rows past nrow read as 0
    std::array<std::int32_t, 9> r{};
    // Triangles lie one after another, nrow entries each, and t counts from 1: with nrow = 6,
    // triangle 3 starts at offset 12.
    std::copy(ltri.begin() + nrow * (t - 1), ltri.begin() + nrow * t, r.begin());
    return r;
  }
};

TriangleList trlist(const Mesh &m, std::int32_t nrow) {
  TriangleList t;
  // An invalid nrow still goes to trlist_ unchanged, but the stride kept for row() is then 9.
  t.nrow = nrow == 6 ? 6 : 9;
  // 2n triangles of 9 entries is more than the largest possible list of 2n - 4 triangles.
  t.ltri.assign(9 * static_cast<std::size_t>(std::max(2 * m.n, 1)), -1);
  const std::int32_t n = m.n;
  trlist_(&n, m.nbr.data(), m.next.data(), m.last.data(), &nrow, &t.nt, t.ltri.data(), &t.status);
  return t;
}

TEST(Trlist, RowsOfOneTriangleAndErrors) {
  Points o;
  o.add({1, 0, 0});
  o.add({0, 1, 0});
  o.add({0, 0, 1});
  const Mesh m = build(o);
  TriangleList t = trlist(m, 9);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.nt, 1);
  // Three vertices, then three zeros because no triangle lies across any side, then the arc
  // numbers.
  EXPECT_EQ(t.row(1), (std::array<std::int32_t, 9>{1, 2, 3, 0, 0, 0, 1, 2, 3}));
  for (const std::int32_t nrow : {7, 0, 10}) {
    t = trlist(m, nrow);
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.nt, 0);
  }
  Mesh two = m;
  two.n = 2;
  // 6 is a valid nrow, so status 1 can only be due to the node count.
  EXPECT_EQ(trlist(two, 6).status, 1);

  // A neighbour entry that points elsewhere: invalid structure.
  Mesh broken = build(tritest::uniform_points(30, 8));
  // Choosing between 5 and 6 makes sure that the entry really changes.
  broken.nbr[0] = broken.nbr[0] == 5 ? 6 : 5;
  t = trlist(broken, 6);
  EXPECT_EQ(t.status, 2);
  EXPECT_EQ(t.nt, 0);
}

// Neighbour rows share the side, arc numbers follow the order in which the
// second triangle of each arc (or the only one) is listed.
TEST(Trlist, NeighboursAndArcNumbers) {
  for (const bool cap : {false, true}) {
    const Mesh m = build(cap ? tritest::cap_points(250, 0.8, 9) : tritest::uniform_points(250, 9));
    const TriangleList t = trlist(m, 9);
    ASSERT_EQ(t.status, 0);
    const auto expected = m.triangles();
    ASSERT_EQ(t.nt, static_cast<std::int32_t>(expected.size()));
    int arcs = 0;
    for (int k = 1; k <= t.nt; ++k) {
      const auto r = t.row(k);
      // Rows must match m.triangles() in order and in starting vertex, not just as sets; expected
      // counts from 0 while k counts from 1.
      EXPECT_EQ(r[0], expected[k - 1][0]);
      EXPECT_EQ(r[1], expected[k - 1][1]);
      EXPECT_EQ(r[2], expected[k - 1][2]);
      for (int s = 0; s < 3; ++s) {
        const int a = r[(s + 1) % 3], b = r[(s + 2) % 3];  // the side opposite vertex s
        const int across = r[3 + s];
        if (across == 0) {
          // The triangle lies left of a -> b, so a precedes b on the boundary. A boundary node's
          // last neighbour is that predecessor, stored negative.
          EXPECT_EQ(m.nbr_at(m.last_of(b)), -a) << "boundary side " << a << "-" << b;
        } else {
          // The other triangle holds the side b -> a, and names this one.
          const auto o = t.row(across);
          // If no side matches, so ends at 3 and the assertion stops the test before o is indexed
          // with it.
          int so = 0;
          while (so < 3 && !(o[(so + 1) % 3] == b && o[(so + 2) % 3] == a)) ++so;
          ASSERT_LT(so, 3);
          EXPECT_EQ(o[3 + so], k);
          EXPECT_EQ(o[6 + so], r[6 + s]);
        }
        // Numbered when the second (or only) triangle of the arc is listed.
        if (across == 0 || across < k) {
          // An interior arc is met from both of its triangles but counted from the higher-numbered
          // one, a boundary arc from its single triangle. So arcs goes up once per arc, in listing
          // order.
          EXPECT_EQ(r[6 + s], ++arcs);
        }
      }
    }
    const int nb = m.boundary_count();
    // A region has 2n - nb - 2 triangles, and adding n - 1 gives 3n - nb - 3 arcs. For the octant
    // that is 9 - 3 - 3 = 3.
    EXPECT_EQ(arcs, nb > 0 ? 3 * m.n - nb - 3 : 3 * m.n - 6);
  }
}

// The Voronoi vertices of (p, m) by crlist_.
struct Voronoi {
  std::int32_t status = 99, nb = -1;
  // listc runs parallel to the neighbour entries: the entry at a list position is the 1-based
  // number of a Voronoi vertex. next and last are copies, since crlist_ may extend the lists of a
  // region.
  std::vector<std::int32_t> listc, next, last;
  std::int32_t free;
  std::vector<double> xc, yc, zc, rc;
  P3 centre(int k) const { return {xc[k - 1], yc[k - 1], zc[k - 1]}; }
};

Voronoi crlist(const Points &p, const Mesh &m, std::int32_t ncol) {
  Voronoi v;
  v.next = m.next;
  v.last = m.last;
  v.free = m.free;
  v.listc.assign(m.nbr.size(), 0);
  // 2n - 4 vertices for a region too, because the outside is filled with pseudo-triangles. With n
  // = 2 this would be 0, so it is raised to 1.
  const std::size_t vertices = static_cast<std::size_t>(std::max(2 * m.n - 4, 1));
  v.xc.assign(vertices, 9);
  v.yc = v.zc = v.rc = v.xc;
  // Six entries per column; ncol = 0, used for covering triangulations, still gets storage.
  std::vector<std::int32_t> ltri(6 * static_cast<std::size_t>(std::max(ncol, 1)));
  const std::int32_t n = m.n;
  crlist_(&n, &ncol, p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), v.last.data(), v.next.data(),
          &v.free, ltri.data(), v.listc.data(), &v.nb, v.xc.data(), v.yc.data(), v.zc.data(),
          v.rc.data(), &v.status);
  return v;
}

// Each Voronoi vertex is equidistant from the nodes whose regions meet
// there and no node is nearer; walking a node's circle visits the
// vertices of its region counterclockwise.
void expect_voronoi(const Points &p, const Mesh &m, const Voronoi &v) {
  const int vertices = 2 * m.n - 4;
  for (int k = 1; k <= vertices; ++k) {
    const P3 c = v.centre(k);
    EXPECT_NEAR(c.x * c.x + c.y * c.y + c.z * c.z, 1.0, 1e-14);
    double nearest = -2;
    for (int i = 1; i <= m.n; ++i) nearest = std::max(nearest, dot(c, p[i]));
    // rc is an angular radius. Equality with the largest cosine means that the nearest node lies
    // on the circle and none lies inside it.
    EXPECT_NEAR(std::cos(v.rc[k - 1]), nearest, 1e-11) << "vertex " << k;
  }
  for (int node = 1; node <= m.n; ++node) {
    std::vector<int> around;
    // The walk uses v's links, not m's, because the entries added outside the boundary exist only
    // in these copies.
    const std::int32_t lpl = v.last[node - 1];
    std::int32_t lp = lpl;
    // Starting one past the last entry and stopping on it visits the ring once; the size limit
    // ends the loop if the links never return.
    do {
      lp = v.next[lp - 1];
      around.push_back(v.listc[lp - 1]);
    } while (lp != lpl && around.size() <= v.listc.size());
    // One vertex per triangle round the node; a boundary node has, in
    // place of the gap, one or more of the pseudo-triangles.
    const int deg = static_cast<int>(m.neighbours(node).size());
    if (m.boundary(node)) {
      EXPECT_GE(static_cast<int>(around.size()), deg) << "node " << node;
    } else {
      EXPECT_EQ(static_cast<int>(around.size()), deg) << "node " << node;
    }
    for (std::size_t i = 0; i < around.size(); ++i) {
      const P3 a = v.centre(around[i]), b = v.centre(around[(i + 1) % around.size()]);
      // The node is one of the nearest to each vertex of its region.
      EXPECT_NEAR(dot(a, p[node]), std::cos(v.rc[around[i] - 1]), 1e-11);
      // Successive vertices must turn counterclockwise about the node. The small negative limit
      // admits coinciding vertices, whose determinant is zero.
      EXPECT_GT(static_cast<double>(qdet(a, b, p[node])), -1e-12) << "node " << node;
    }
  }
}

TEST(Crlist, VoronoiOfACoveringTriangulation) {
  const Points p = tritest::uniform_points(300, 10);
  const Mesh m = build(p);
  const Voronoi v = crlist(p, m, 0);
  ASSERT_EQ(v.status, 0);
  EXPECT_EQ(v.nb, 0);
  // No boundary means no gap to close, so no list entries are added.
  EXPECT_EQ(v.free, m.free);
  expect_voronoi(p, m, v);
  // Real triangles in the order of trlist_, the centre on their side.
  const TriangleList t = trlist(m, 6);
  for (int k = 1; k <= t.nt; ++k) {
    const auto r = t.row(k);
    const P3 c = v.centre(k);
    EXPECT_NEAR(dot(c, p[r[0]]), dot(c, p[r[1]]), 1e-13);
    EXPECT_NEAR(dot(c, p[r[0]]), dot(c, p[r[2]]), 1e-13);
    // The antipode of the circumcentre is also equidistant from the three nodes and would pass the
    // two checks above; the sign rules it out.
    EXPECT_GT(dot(c, p[r[0]]), 0.0);
  }
}

TEST(Crlist, RegionsClosedOutsideTheBoundary) {
  for (const auto &[n, radius] : {std::pair<int, double>{200, 0.6}, {40, 1.3}, {3, 0.5}}) {
    // Three nodes always form a single triangle, so the radius in that row is unused.
    const Points p = n == 3 ? tritest::uniform_points(3, 11) : tritest::cap_points(n, radius, n);
    const Mesh m = build(p);
    ASSERT_EQ(m.status, 0);
    const int nb = m.boundary_count();
    // Filling the outside of an nb-sided boundary takes nb - 2 triangles, so one column fewer must
    // be refused. With three nodes, 0 columns fail and 1 is enough.
    EXPECT_EQ(crlist(p, m, nb - 3).status, 2);
    const Voronoi v = crlist(p, m, nb - 2);
    ASSERT_EQ(v.status, 0);
    EXPECT_EQ(v.nb, nb);
    // 2 nb - 6 new entries: 6n - 12 in all.
    EXPECT_EQ(v.free - 1, 6 * n - 12);
    expect_voronoi(p, m, v);
  }
}

TEST(Crlist, Errors) {
  const Points p = tritest::uniform_points(3, 12);
  Mesh m = build(p);
  Mesh two = m;
  two.n = 2;
  EXPECT_EQ(crlist(p, two, 5).status, 1);
  // A triangle whose circumcentre cannot be formed: two of its nodes made
  // to coincide after the triangulation was built.
  Points q = tritest::uniform_points(8, 13);
  const Mesh e = build(q);
  ASSERT_EQ(e.status, 0);
  // Neighbours share a triangle, so moving this node onto node 1 is certain to leave a triangle
  // with two equal corners.
  const int other = e.neighbours(1).front();
  q.x[other - 1] = q.x[0];
  q.y[other - 1] = q.y[0];
  q.z[other - 1] = q.z[0];
  EXPECT_EQ(crlist(q, e, 10).status, 3);
}

TEST(Circum, OctantAndCollinear) {
  const double t1[3] = {1, 0, 0}, t2[3] = {0, 1, 0}, t3[3] = {0, 0, 1};
  double c[3] = {7, 7, 7};
  std::int32_t status = 9;
  circum_(t1, t2, t3, c, &status);
  EXPECT_EQ(status, 0);
  for (double v : c) EXPECT_NEAR(v, 1 / std::sqrt(3.0), 1e-16);
  double d[3] = {7, 7, 7};
  // A repeated point leaves no unique circle; the output must keep its 7.
  circum_(t1, t2, t1, d, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(d[0], 7);
}

double areas(const P3 &a, const P3 &b, const P3 &c) {
  const double u[3] = {a.x, a.y, a.z}, v[3] = {b.x, b.y, b.z}, w[3] = {c.x, c.y, c.z};
  return areas_(u, v, w);
}

TEST(Areas, OctantDegenerateAndTheWholeSphere) {
  // The octant is an eighth of the sphere: 4 pi / 8.
  EXPECT_NEAR(areas({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), M_PI / 2, 1e-15);
  EXPECT_EQ(areas({1, 0, 0}, {1, 0, 0}, {0, 0, 1}), 0.0);
  const P3 a = unit(1, 2, 3);
  // Antipodal corners have no unique arc between them, and the area is given as 0.
  EXPECT_EQ(areas(a, {-a.x, -a.y, -a.z}, {0, 0, 1}), 0.0);
  // A small triangle against its planar area (sides 1e-6): the sum of the
  // angles less pi keeps about three digits there.
  const P3 s1 = unit(1, 0, 0), s2 = unit(1, 1e-6, 0), s3 = unit(1, 0, 1e-6);
  EXPECT_NEAR(areas(s1, s2, s3), 0.5e-12, 1e-15);
  const Points p = tritest::uniform_points(500, 13);
  const Mesh m = build(p);
  double total = 0;
  for (const auto &t : m.triangles()) total += areas(p[t[0]], p[t[1]], p[t[2]]);
  // The triangles cover the sphere without overlap, so their areas add up to 4 pi.
  EXPECT_NEAR(total, 4 * M_PI, 1e-11);
}

TEST(Intrsc, IntersectionAndFailures) {
  const double p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
  double q[3] = {7, 7, 7};
  std::int32_t status = 9;
  // The normal of the plane x = y, which cuts the arc from p1 to p2 at its midpoint (1, 1, 0) /
  // sqrt(2).
  const double cn[3] = {1, -1, 0};
  intrsc_(p1, p2, cn, q, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(q[0], 1 / std::sqrt(2.0), 1e-16);
  EXPECT_NEAR(q[1], 1 / std::sqrt(2.0), 1e-16);
  EXPECT_EQ(q[2], 0.0);
  // This normal belongs to the great circle through p1 and p2 itself, so the circles coincide and
  // have no single intersection.
  const double parallel[3] = {0, 0, 1};
  intrsc_(p1, p2, parallel, q, &status);
  EXPECT_EQ(status, 1);
  // p1 and its antipode do not determine a great circle, which has its own status and leaves the
  // output alone.
  const double m1[3] = {-1, 0, 0}, x_normal[3] = {1, 0, 0};
  double untouched[3] = {7, 7, 7};
  intrsc_(p1, m1, x_normal, untouched, &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(untouched[0], 7);
}

// A polygon around (0, 0, 1), given by its vertices' angles and radii in
// the plane z = 1 (central projection), counterclockwise.
struct Polygon {
  // The same corners in three forms: points on the sphere, their 1-based indices in order, and
  // plane coordinates for the winding test.
  Points v;
  std::vector<std::int32_t> list;
  std::vector<std::array<double, 2>> plane;
};

Polygon star(int corners, double outer, double inner) {
  Polygon poly;
  for (int i = 0; i < corners; ++i) {
    // Even corners take the outer radius and odd ones the inner, so equal radii give a regular
    // polygon and star(10, 1.0, 0.35) a five-pointed, non-convex star.
    const double r = i % 2 ? inner : outer, a = 2 * M_PI * i / corners;
    poly.plane.push_back({r * std::cos(a), r * std::sin(a)});
    poly.v.add(unit(r * std::cos(a), r * std::sin(a), 1));
    poly.list.push_back(i + 1);
  }
  return poly;
}

// Winding number of the projection of q (in the upper hemisphere) round
// the projected polygon.
bool inside_by_winding(const Polygon &poly, const P3 &q) {
  // The polygon lies in the upper hemisphere, so a point at or below the equator is outside;
  // returning here also avoids dividing by zero.
  if (q.z <= 0) return false;
  // Central projection turns great circles into straight lines, so the spherical and the planar
  // polygon agree on what is inside.
  const double x = q.x / q.z, y = q.y / q.z;
  double angle = 0;
  const std::size_t n = poly.plane.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = poly.plane[i], b = poly.plane[(i + 1) % n];
    // atan2 of cross and dot product gives the signed angle that the side subtends at the point.
    angle += std::atan2((a[0] - x) * (b[1] - y) - (a[1] - y) * (b[0] - x),
                        (a[0] - x) * (b[0] - x) + (a[1] - y) * (b[1] - y));
  }
  // The angles sum to 2 pi in size inside and to 0 outside, so pi separates the two with ample
  // room for rounding.
  return std::fabs(angle) > M_PI;
}

std::int32_t inside(const Polygon &poly, const P3 &q, std::int32_t &status, std::int32_t lv = -1,
                    std::int32_t nv = -1) {
  const double v[3] = {q.x, q.y, q.z};
  // Negative counts stand for the polygon's real sizes, which lets a test pass wrong ones on
  // purpose.
  if (lv < 0) lv = poly.v.n();
  if (nv < 0) nv = static_cast<std::int32_t>(poly.list.size());
  return inside_(v, &lv, poly.v.x.data(), poly.v.y.data(), poly.v.z.data(), &nv, poly.list.data(),
                 &status);
}

TEST(Inside, AgainstAWindingNumber) {
  std::mt19937_64 g(14);
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  for (const Polygon &poly : {star(3, 0.5, 0.5), star(8, 0.9, 0.9), star(10, 1.0, 0.35)}) {
    int in = 0;
    for (int trial = 0; trial < 3000; ++trial) {
      // The square reaches past the largest radius, 1.0, so points fall on both sides; one in five
      // comes from the whole sphere.
      const P3 q = trial % 5 == 0 ? tritest::random_unit(g) : unit(u(g), u(g), 1);
      std::int32_t status = 9;
      const std::int32_t result = inside(poly, q, status);
      ASSERT_EQ(status, 0) << trial;
      EXPECT_EQ(result, inside_by_winding(poly, q) ? 1 : 0) << trial;
      in += result;
    }
    // Without enough inside points, a routine that always answered 0 could nearly pass.
    EXPECT_GT(in, 50);
  }
  // The centroid of a small counterclockwise triangle and its antipode.
  const Polygon tri = star(3, 0.1, 0.1);
  std::int32_t status = 9;
  EXPECT_EQ(inside(tri, {0, 0, 1}, status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(inside(tri, {0, 0, -1}, status), 0);
  EXPECT_EQ(status, 0);
}

TEST(Inside, Statuses) {
  Polygon poly = star(6, 0.5, 0.5);
  std::int32_t status = 9;
  // Two vertices make no polygon; the next call has fewer coordinates than listed vertices.
  EXPECT_EQ(inside(poly, {0, 0, 1}, status, 6, 2), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(inside(poly, {0, 0, 1}, status, 4, 6), 0);
  EXPECT_EQ(status, 1);
  // Indices run from 1 to 6, so 7 and, further down, 0 are just outside the range at either end.
  poly.list[3] = 7;
  EXPECT_EQ(inside(poly, {0, 0, 1}, status), 0);
  EXPECT_EQ(status, 2);
  poly.list[3] = 0;
  EXPECT_EQ(inside(poly, {0, 0, 1}, status), 0);
  EXPECT_EQ(status, 2);
  // The list is valid again, so status 4 is due to the zero query vector.
  poly.list[3] = 4;
  EXPECT_EQ(inside(poly, {0, 0, 0}, status), 0);
  EXPECT_EQ(status, 4);
  // A bow tie crosses itself.
  Polygon bow;
  for (const auto &[x, y] :
       {std::pair<double, double>{-0.5, -0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, 0.5}}) {
    bow.v.add(unit(x, y, 1));
  }
  // In this order sides 1-2 and 3-4 are the two diagonals, which cross at the centre.
  bow.list = {1, 2, 3, 4};
  int crossed = 0;
  std::mt19937_64 g(15);
  std::uniform_real_distribution<double> u(-0.6, 0.6);
  for (int trial = 0; trial < 200; ++trial) {
    const std::int32_t r = inside(bow, unit(u(g), u(g), 1), status);
    // The crossing need not be reported for a given query, so the test asks that some queries
    // report it and that those return 0.
    if (status == 3) {
      ++crossed;
      EXPECT_EQ(r, 0);
    }
  }
  EXPECT_GT(crossed, 0);
}

TEST(Coordinates, RoundTripAndEdges) {
  std::mt19937_64 g(16);
  // The ranges stop just short of the poles, where longitude is lost, and of longitude pi, where
  // its sign is ambiguous.
  std::uniform_real_distribution<double> lat_d(-1.5707, 1.5707), lon_d(-3.14159, 3.14159);
  const std::int32_t n = 500;
  std::vector<double> lat(n), lon(n), x(n), y(n), z(n);
  for (int k = 0; k < n; ++k) {
    lat[k] = lat_d(g);
    lon[k] = lon_d(g);
  }
  trans_(&n, lat.data(), lon.data(), x.data(), y.data(), z.data());
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(x[k] * x[k] + y[k] * y[k] + z[k] * z[k], 1.0, 1e-15);
    double la, lo, r;
    scoord_(&x[k], &y[k], &z[k], &la, &lo, &r);
    // Near the poles z hardly changes with latitude, so rounding weighs more in a latitude taken
    // from it; hence more slack than for longitude.
    EXPECT_NEAR(la, lat[k], 1e-12);
    EXPECT_NEAR(lo, lon[k], 1e-13);
    EXPECT_NEAR(r, 1.0, 1e-15);
  }
  const double zero = 0, two = 2;
  double la = 7, lo = 7, r = 7;
  // The zero vector has no direction; all three results must be 0, not NaN.
  scoord_(&zero, &zero, &zero, &la, &lo, &r);
  EXPECT_EQ(la, 0.0);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(r, 0.0);
  // Straight up the axis, longitude is undefined and given as 0, while r is the length, not 1.
  scoord_(&zero, &zero, &two, &la, &lo, &r);
  EXPECT_EQ(la, M_PI / 2);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(r, 2.0);
  const std::int32_t none = 0;
  double untouched = 7;
  // With n = 0 nothing may be written, so one variable can serve for all three outputs.
  trans_(&none, lat.data(), lon.data(), &untouched, &untouched, &untouched);
  EXPECT_EQ(untouched, 7);
}

}  // namespace
