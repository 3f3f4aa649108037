// The two constructions behind trmesh_: the one in an order of its own
// finds the nodes it can triangulate before it builds (so that it never
// has to leave the work to the other), and both give the same triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "mesh.hpp"
#include "triangulation/triangulation.hpp"

namespace {

using tritest::Mesh;
using tritest::Points;

plim::tri::Nodes nodes_of(const Points &p) { return {p.x.data(), p.y.data(), p.z.data()}; }

Points with(Points p, int k, const tritest::P3 &v) {
  p.x[k - 1] = v.x;
  p.y[k - 1] = v.y;
  p.z[k - 1] = v.z;
  return p;
}

// Nodes within 1e-4 of the north pole, all in one cell of the bounding box
// that three far nodes make large.
Points dense_cell(int n) {
  Points p;
  p.add(tritest::unit(1, 0, -1));
  p.add(tritest::unit(-1, 1, -1));
  p.add(tritest::unit(-1, -1, -1));
  const Points c = tritest::cap_points(n - 3, 1e-4, 51);
  for (int k = 1; k <= c.n(); ++k) p.add(c[k]);
  return p;
}

struct Case {
  std::string name;
  Points points;
  std::int32_t count, status;
};

std::vector<Case> cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Points u = tritest::uniform_points(3000, 52);
  const Points d = dense_cell(3000);
  return {
      {"uniform", u, 3000, 0},
      {"repeat", with(with(u, 2000, u[3]), 1200, u[900]), 1199, 900},
      {"signed_zeros", with(with(u, 300, {0.0, 0.0, 1.0}), 800, {-0.0, -0.0, 1.0}), 799, 300},
      {"dense_cell", d, 3000, 0},
      {"repeat_in_a_dense_cell", with(with(d, 2500, d[700]), 2900, d[10]), 2499, 700},
      {"nan", with(with(u, 1000, u[5]), 400, {0, nan, 1}), 399, -2},
      {"fourth", with(u, 4, u[2]), 3, 2},
  };
}

TEST(InsertionOrder, NodesBeforeTheFirstThatCannotBePlaced) {
  for (const Case &c : cases()) {
    const auto order = plim::tri::insertion_order(c.points.n(), nodes_of(c.points));
    EXPECT_EQ(order.count, c.count) << c.name;
    EXPECT_EQ(order.status, c.status) << c.name;
    // Both lists are permutations of their ranges, with 1, 2, 3 first.
    for (const auto *list : {&order.node, &order.sequence}) {
      ASSERT_EQ(list->size(), static_cast<std::size_t>(order.count)) << c.name;
      std::vector<std::int32_t> sorted(list->begin(), list->end());
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::int32_t> range(sorted.size());
      std::iota(range.begin(), range.end(), 1);
      EXPECT_EQ(sorted, range) << c.name;
      EXPECT_EQ(std::vector<std::int32_t>(list->begin(), list->begin() + std::min(3, order.count)),
                (std::vector<std::int32_t>{1, 2, 3}))
          << c.name;
    }
  }
}

// Triangles as sorted triples of node numbers, each turned to put its
// smallest number first.
std::set<std::array<int, 3>> triangles(const Mesh &m) {
  const auto t = m.triangles();
  return {t.begin(), t.end()};
}

TEST(Constructions, SameTrianglesAndStatuses) {
  for (const Case &c : cases()) {
    const Points &p = c.points;
    const int n = p.n();
    Mesh spread(n), in_order(n);
    std::vector<std::int32_t> near_node(n), near_next(n);
    std::vector<double> near_dist(n);
    const plim::tri::Lists a(spread.nbr.data(), spread.next.data(), spread.last.data());
    const plim::tri::Lists b(in_order.nbr.data(), in_order.next.data(), in_order.last.data());
    ASSERT_EQ(plim::tri::first_triangle(nodes_of(p), a, spread.free), 0);
    ASSERT_EQ(plim::tri::first_triangle(nodes_of(p), b, in_order.free), 0);
    EXPECT_EQ(plim::tri::trmesh_spread(n, nodes_of(p), a, spread.free), c.status) << c.name;
    EXPECT_EQ(plim::tri::trmesh_in_order(n, nodes_of(p), b, in_order.free,
                                         plim::tri::Ones<std::int32_t>(near_node.data()),
                                         plim::tri::Ones<std::int32_t>(near_next.data()),
                                         plim::tri::Ones<double>(near_dist.data())),
              c.status)
        << c.name;
    spread.n = in_order.n = c.count;
    EXPECT_TRUE(tritest::valid_structure(p, spread)) << c.name;
    EXPECT_TRUE(tritest::valid_structure(p, in_order)) << c.name;
    EXPECT_TRUE(triangles(spread) == triangles(in_order)) << c.name;
  }
}

}  // namespace
