// The pieces of the spreading without a plan: window runs, the block
// partition and its key ranges, the search and walk over sorted keys, and
// the per-node additions on small grids against a naive modulo form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "plim/blockwise.hpp"
#include "plim/gather.hpp"
#include "plim/spread.hpp"
#include "plim/window_runs.hpp"

namespace {

using plim::fast::Block;
using plim::fast::block_partition;
using std::int64_t;

// ---------------------------------------------------------------- runs

TEST(WindowRuns, RunsVisitEveryWindowPointOnceInWindowOrder) {
  for (int64_t n : {7, 8, 13}) {
    for (int64_t width : {2, 4, 6}) {
      if (width >= n) continue;
      for (int64_t start = 0; start < n; ++start) {
        for (int64_t lo = 0; lo < n; ++lo) {
          for (int64_t hi = lo; hi < n; ++hi) {
            std::vector<std::pair<int64_t, int64_t>> seen;  // (grid, window index)
            const int64_t first = plim::fast::first_run(start, width, n);
            plim::fast::for_each_run(start, first, width, lo, hi,
                                     [&](int64_t g0, int64_t l0, int64_t count) {
                                       for (int64_t i = 0; i < count; ++i)
                                         seen.push_back({g0 + i, l0 + i});
                                     });
            std::vector<std::pair<int64_t, int64_t>> want;
            for (int64_t l = 0; l < width; ++l) {
              const int64_t g = (start + l) % n;
              if (g >= lo && g <= hi) want.push_back({g, l});
            }
            // Run 1 precedes the wrapped run 2: window order.
            ASSERT_EQ(seen, want) << "n=" << n << " start=" << start << " lo=" << lo;
          }
        }
      }
    }
  }
}

TEST(WindowRuns, GridStartIsTheNonNegativeRemainder) {
  for (int64_t n : {1, 5, 32}) {
    for (int64_t u = -3 * n - 2; u <= 3 * n + 2; ++u)
      EXPECT_EQ(plim::fast::grid_start(u, n), ((u % n) + n) % n) << u << " " << n;
  }
}

// ------------------------------------------------------ block partition

struct BlockCase {
  int64_t n0, rest, m, T, i;
  Block want;
};

TEST(BlockPartition, Cases) {
  const BlockCase cases[] = {
      // One thread owns every row and walks every key.
      {16, 3, 2, 1, 0, {0, 15, 0, 47, -1, -1}},
      // Ten rows over three threads: the first takes the remainder.
      {10, 1, 1, 3, 0, {0, 3, 0, 3, 7, 9}},
      {10, 1, 1, 3, 1, {4, 6, 1, 6, -1, -1}},
      {10, 1, 1, 3, 2, {7, 9, 4, 9, -1, -1}},
      // The worked example: n0 = 16, m = 2, four threads.
      {16, 1, 2, 4, 0, {0, 3, 0, 3, 11, 15}},
      {16, 1, 2, 4, 3, {12, 15, 7, 15, -1, -1}},
      // Block plus the 2m+1 rows before it cover everything: one range.
      {8, 3, 2, 2, 0, {0, 3, 0, 23, -1, -1}},
      // Range B adjacent to range A: both kept.
      {10, 1, 2, 2, 0, {0, 4, 0, 4, 5, 9}},
      // More threads than rows: one row each, the rest nothing.
      {4, 5, 1, 6, 3, {3, 3, 0, 19, -1, -1}},
      {4, 5, 1, 6, 4, {-1, -1, -1, -1, -1, -1}},
      {4, 5, 1, 6, 5, {-1, -1, -1, -1, -1, -1}},
  };
  for (const BlockCase &c : cases) {
    const Block b = block_partition(c.n0, c.rest, c.m, c.T, c.i);
    const std::array<int64_t, 6> got{b.first_row, b.last_row, b.a_lower,
                                     b.a_upper,   b.b_lower,  b.b_upper};
    const std::array<int64_t, 6> want{c.want.first_row, c.want.last_row, c.want.a_lower,
                                      c.want.a_upper,   c.want.b_lower,  c.want.b_upper};
    EXPECT_EQ(got, want) << "n0=" << c.n0 << " m=" << c.m << " T=" << c.T << " i=" << c.i;
  }
}

TEST(BlockPartition, RowsTileTheFirstDimensionForAnyTeam) {
  for (int64_t n0 : {5, 16, 37}) {
    for (int64_t T = 1; T <= 45; T += 4) {
      int64_t next = 0;
      for (int64_t i = 0; i < T; ++i) {
        const Block b = block_partition(n0, 1, 1, T, i);
        if (b.first_row < 0) continue;
        EXPECT_EQ(b.first_row, next);
        next = b.last_row + 1;
      }
      EXPECT_EQ(next, n0);
    }
  }
}

// ---------------------------------------------------- walk over the keys

std::vector<int64_t> walked(const std::vector<node_index_pair> &ni, int64_t lo, int64_t hi) {
  std::vector<int64_t> out;
  plim::fast::for_each_node_in_keys(ni.data(), static_cast<int64_t>(ni.size()), lo, hi,
                                    [&](int64_t j) { out.push_back(j); });
  return out;
}

TEST(KeyWalk, VisitsExactlyTheNodesOfTheRangeInKeyOrder) {
  std::mt19937_64 gen(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int64_t M = trial % 9;  // includes 0 and 1
    std::vector<node_index_pair> ni(static_cast<std::size_t>(M));
    for (int64_t j = 0; j < M; ++j) ni[j] = {static_cast<int64_t>(gen() % 12), j};
    // Node numbers ascend, so ordering by (key, node) is the stable order.
    std::sort(ni.begin(), ni.end(), [](const node_index_pair &a, const node_index_pair &b) {
      return a.key != b.key ? a.key < b.key : a.node < b.node;
    });
    const int64_t lo = static_cast<int64_t>(gen() % 13);
    const int64_t hi = lo + static_cast<int64_t>(gen() % 6);
    std::vector<int64_t> want;
    for (const node_index_pair &e : ni)
      if (e.key >= lo && e.key <= hi) want.push_back(e.node);
    EXPECT_EQ(walked(ni, lo, hi), want) << "M=" << M << " range " << lo << ".." << hi;
  }
}

TEST(KeyWalk, EqualKeysAndEdges) {
  const std::vector<node_index_pair> ni = {{2, 4}, {5, 0}, {5, 1}, {5, 3}, {9, 2}};
  EXPECT_EQ(walked(ni, 5, 5), (std::vector<int64_t>{0, 1, 3}));
  EXPECT_EQ(walked(ni, 3, 9), (std::vector<int64_t>{0, 1, 3, 2}));
  EXPECT_EQ(walked(ni, 10, 20), std::vector<int64_t>{});
  EXPECT_EQ(walked(ni, -1, -1), std::vector<int64_t>{});  // an absent range
  EXPECT_EQ(walked({}, 0, 100), std::vector<int64_t>{});
  EXPECT_EQ(walked({{7, 0}}, 0, 6), std::vector<int64_t>{});
  EXPECT_EQ(walked({{7, 0}}, 7, 7), std::vector<int64_t>{0});
}

// ------------------------------------------------- per-node additions

// A small d-dimensional grid with nodes given by their first window points
// and window values. Values are dyadic so that every sum is exact and the
// forms can be compared bit for bit whatever their order of additions.
template <int D>
struct SmallGrid {
  std::array<int64_t, D> n;
  int64_t m;
  struct Node {
    std::array<int64_t, D> start;
    std::array<std::vector<double>, D> w;
    double fr, fi;
  };
  std::vector<Node> nodes;

  int64_t width() const { return 2 * m + 2; }
  int64_t grid_size() const {
    int64_t s = 1;
    for (int64_t v : n) s *= v;
    return s;
  }
  int64_t key(const Node &nd) const {
    int64_t k = 0;
    for (int t = 0; t < D; ++t) k = k * n[t] + nd.start[t];
    return k;
  }
  plim::fast::NodeWindow<D> window(const Node &nd) const {
    plim::fast::NodeWindow<D> nw;
    nw.width = width();
    nw.n = n.data();
    for (int t = 0; t < D; ++t) {
      nw.start[t] = nd.start[t];
      nw.first[t] = plim::fast::first_run(nd.start[t], width(), n[t]);
      nw.w[t] = nd.w[t].data();
    }
    return nw;
  }
  // The per-node addition of the library, rows of dimension 0 clipped:
  // the rows of the traversal handed to the spreading kernel of the width.
  void spread(double *grid, const Node &nd, int64_t lo, int64_t hi) const {
    auto nw = window(nd);
    std::vector<double> doubled(2 * width());
    plim::fast::double_last(nw, doubled.data());
    std::vector<plim::fast::GatherRow> rows;
    plim::fast::for_each_row(nw, lo, hi, [&](int64_t base, double P) {
      rows.push_back({2 * base, P});
    });
    const bool one = D == 1;
    const plim::fast::LastDim last{nw.start[D - 1], nw.first[D - 1],         width(),
                                   one ? lo : 0,    one ? hi : n[D - 1] - 1, doubled.data()};
    const auto kernel = plim::fast::spread_kernel<(D > 1)>(m);
    kernel(grid, rows.data(), static_cast<int64_t>(rows.size()), last,
           plim::fast::Pair{nd.fr, nd.fi});
  }
  // The naive form: every window point by its multi-index, modulo n.
  std::vector<double> naive() const {
    std::vector<double> g(2 * grid_size(), 0.0);
    for (const Node &nd : nodes) {
      const int64_t L = [&] {
        int64_t s = 1;
        for (int t = 0; t < D; ++t) s *= width();
        return s;
      }();
      for (int64_t e = 0; e < L; ++e) {
        int64_t rem = e, q = 0;
        std::array<int64_t, D> l{};
        for (int t = D - 1; t >= 0; --t) l[t] = rem % width(), rem /= width();
        double v = nd.w[0][l[0]];
        for (int t = 1; t < D; ++t) v *= nd.w[t][l[t]];
        for (int t = 0; t < D; ++t) q = q * n[t] + (nd.start[t] + l[t]) % n[t];
        g[2 * q] += v * nd.fr;
        g[2 * q + 1] += v * nd.fi;
      }
    }
    return g;
  }
  // One thread: every node over every row.
  std::vector<double> alone() const {
    std::vector<double> g(2 * grid_size(), 0.0);
    double *grid = g.data();
    for (const Node &nd : nodes) spread(grid, nd, 0, n[0] - 1);
    return g;
  }
  // Every thread of a team of T in turn, each over its own block, the nodes
  // ordered by their keys shifted right by `shift` (the coarse keys of a
  // call's own order).
  std::vector<double> blockwise(int64_t T, int shift = 0) const {
    std::vector<double> g(2 * grid_size(), 0.0);
    double *grid = g.data();
    std::vector<node_index_pair> ni;
    for (std::size_t j = 0; j < nodes.size(); ++j)
      ni.push_back({key(nodes[j]) >> shift, int64_t(j)});
    // Node numbers ascend, so ordering by (key, node) is the stable order.
    std::sort(ni.begin(), ni.end(), [](const node_index_pair &a, const node_index_pair &b) {
      return a.key != b.key ? a.key < b.key : a.node < b.node;
    });
    const int64_t rest = grid_size() / n[0];
    for (int64_t i = 0; i < T; ++i) {
      const Block bl = plim::fast::coarse_block(block_partition(n[0], rest, m, T, i), shift);
      plim::fast::for_each_node_of_block(bl, ni.data(), int64_t(ni.size()), [&](int64_t j) {
        spread(grid, nodes[j], bl.first_row, bl.last_row);
      });
    }
    return g;
  }
};

template <int D>
SmallGrid<D> random_setup(std::array<int64_t, D> n, int64_t m, int count, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  SmallGrid<D> s{n, m, {}};
  auto dyadic = [&] { return static_cast<double>(static_cast<int>(gen() % 9) - 4) / 4.0; };
  for (int j = 0; j < count; ++j) {
    typename SmallGrid<D>::Node nd;
    for (int t = 0; t < D; ++t) {
      // Every first point of dimension 0 in turn, so that windows wrap
      // after one row, start at row 0 and end at the last row.
      nd.start[t] = t == 0 ? j % n[0] : static_cast<int64_t>(gen() % n[t]);
      nd.w[t].resize(2 * m + 2);
      for (double &v : nd.w[t]) v = dyadic();
    }
    nd.fr = dyadic();
    nd.fi = dyadic();
    s.nodes.push_back(nd);
  }
  return s;
}

template <int D>
void check_additions(const SmallGrid<D> &s) {
  const std::vector<double> want = s.naive();
  EXPECT_EQ(s.alone(), want);
  for (int64_t T : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{8}, s.n[0] + 3})
    for (int shift : {0, 1, 2, 3, 5, 12})
      EXPECT_EQ(s.blockwise(T, shift), want) << "T=" << T << " shift=" << shift;
}

TEST(PerNodeAdditions, OneDimension) {
  check_additions(random_setup<1>({16}, 2, 40, 1));
  check_additions(random_setup<1>({7}, 2, 9, 2));  // windows almost the whole grid
}

TEST(PerNodeAdditions, TwoDimensions) {
  check_additions(random_setup<2>({12, 9}, 2, 30, 3));
  check_additions(random_setup<2>({5, 6}, 1, 12, 4));
}

TEST(PerNodeAdditions, ThreeDimensions) { check_additions(random_setup<3>({8, 6, 7}, 1, 20, 5)); }

// The general traversal (dimension at run time) lists the same rows as the
// traversal of a fixed dimension.
TEST(PerNodeAdditions, GeneralDimensionListsTheSameRows) {
  const SmallGrid<3> s = random_setup<3>({8, 6, 7}, 1, 10, 6);
  for (const auto &nd : s.nodes) {
    auto fixed = s.window(nd);
    std::array<int64_t, 6> runs{};
    std::array<const double *, 3> rows{};
    plim::fast::NodeWindow<0> nw;
    nw.d = 3;
    nw.width = s.width();
    nw.n = s.n.data();
    nw.start = runs.data();
    nw.first = runs.data() + 3;
    nw.w = rows.data();
    for (int t = 0; t < 3; ++t) {
      nw.start[t] = fixed.start[t];
      nw.first[t] = fixed.first[t];
      nw.w[t] = fixed.w[t];
    }
    std::vector<std::pair<int64_t, double>> a, b;
    plim::fast::for_each_row(nw, 2, 5, [&](int64_t base, double P) { a.push_back({base, P}); });
    plim::fast::for_each_row(fixed, 2, 5, [&](int64_t base, double P) { b.push_back({base, P}); });
    EXPECT_EQ(a, b);
  }
}

// The general gather's row kernel gives each node the sum of its window in
// window order, bit for bit, rows wrapped round the end of the last
// dimension included.
template <int D>
void check_gather(const SmallGrid<D> &s) {
  std::vector<double> g(2 * s.grid_size());
  std::mt19937_64 gen(9);
  for (double &v : g) v = std::uniform_real_distribution<double>(-1, 1)(gen);
  int wrapped = 0;
  for (const auto &nd : s.nodes) {
    double re = 0.0, im = 0.0;
    const int64_t L = [&] {
      int64_t c = 1;
      for (int t = 0; t < D; ++t) c *= s.width();
      return c;
    }();
    for (int64_t e = 0; e < L; ++e) {
      int64_t rem = e, q = 0;
      std::array<int64_t, D> l{};
      for (int t = D - 1; t >= 0; --t) l[t] = rem % s.width(), rem /= s.width();
      double v = nd.w[0][l[0]];
      for (int t = 1; t < D; ++t) v *= nd.w[t][l[t]];
      for (int t = 0; t < D; ++t) q = q * s.n[t] + (nd.start[t] + l[t]) % s.n[t];
      re += g[2 * q] * v;
      im += v * g[2 * q + 1];
    }
    auto nw = s.window(nd);
    wrapped += nw.first[D - 1] < nw.width;
    std::vector<double> doubled(2 * s.width());
    std::vector<int64_t> col(s.width());
    plim::fast::prepare_last(nw, doubled.data(), col.data());
    const plim::fast::GatherLast last{doubled.data(), col.data()};
    const auto kernel = plim::fast::gather_kernel<(D > 1)>(s.m);
    plim::fast::Pair sum = {0.0, 0.0};
    plim::fast::for_each_row(nw, 0, s.n[0] - 1, [&](int64_t base, double P) {
      const plim::fast::GatherRow row{2 * base, P};
      kernel(g.data(), &row, 1, s.width(), last, &sum);
    });
    EXPECT_EQ(sum[0], re);
    EXPECT_EQ(sum[1], im);
  }
  EXPECT_GT(wrapped, 0) << "the case needs windows that wrap in the last dimension";
}

TEST(PerNodeAdditions, GatherSumsTheWindowInWindowOrder) {
  check_gather(random_setup<1>({9}, 2, 20, 8));
  check_gather(random_setup<2>({9, 10}, 2, 24, 8));
  check_gather(random_setup<3>({8, 7, 9}, 1, 30, 10));  // a width of its own at run time
}

}  // namespace
