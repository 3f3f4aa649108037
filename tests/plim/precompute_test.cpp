// Window tables and the node sort: every table entry against the
// Kaiser-Bessel window evaluated here in long double, the grid positions of
// the support, the sort keys and the sorted order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

// Found by argument-dependent lookup from the vector comparisons below.
static bool operator==(const node_index_pair &a, const node_index_pair &b) {
  return a.key == b.key && a.node == b.node;
}

namespace {

constexpr long double kPiL = 3.14159265358979323846264338327950288L;
constexpr unsigned kOwnArrays = MALLOC_X | MALLOC_F_HAT | MALLOC_F;

// The window in grid units at distance y: sinh(b r)/(pi r) with
// r = sqrt(m^2 - y^2) inside the cut-off, sin(b r)/(pi r) with
// r = sqrt(y^2 - m^2) outside, b/pi on it.
long double window_ref(long double y, long double m, long double b) {
  const long double s = m * m - y * y;
  if (s > 0) return std::sinh(b * std::sqrt(s)) / (kPiL * std::sqrt(s));
  if (s < 0) return std::sin(b * std::sqrt(-s)) / (kPiL * std::sqrt(-s));
  return b / kPiL;
}

// Absolute below 1, relative above: the window runs from O(1) at the edges
// to about 1e15 in the middle.
void expect_window(double got, long double want, const std::string &where) {
  const double w = static_cast<double>(want);
  EXPECT_NEAR(got, w, 1e-11 * std::max(1.0, std::fabs(w))) << where;
}

// First support point of a node coordinate, as the window defines it.
std::int64_t first(double x, std::int64_t n, std::int64_t m) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(n) * x)) - m;
}

std::int64_t position(std::int64_t l, std::int64_t n) { return ((l % n) + n) % n; }

struct Geometry {
  std::vector<int> N, n;
  int m;
};

const Geometry kGeometries[] = {{{16}, {32}, 8},
                                {{12}, {27}, 3},
                                {{8, 6}, {16, 13}, 2},
                                {{4, 6, 8}, {10, 12, 16}, 2},
                                {{4, 2, 4, 2}, {8, 6, 8, 6}, 1}};

// Random nodes and the coordinates where the support is most delicate: the
// left end of the range, the origin, and the last double below 0.5.
std::vector<double> nodes(int d, int M, std::uint64_t seed) {
  std::vector<double> x(static_cast<std::size_t>(d) * M);
  plimtest::Random rng(seed);
  rng.nodes(x.data(), d * M);
  const double special[] = {-0.5, 0.0, std::nextafter(0.5, 0.0), 0.25};
  for (int s = 0; s < 4 && s < M; ++s)
    for (int t = 0; t < d; ++t) x[s * d + t] = special[(s + t) % 4];
  return x;
}

class Tables : public ::testing::Test {
 protected:
  void make(const Geometry &g, int M, unsigned flags, int K = 0) {
    d_ = static_cast<int>(g.N.size());
    M_ = M;
    std::vector<int> N = g.N, n = g.n;
    plim_init_lin(&p_, d_, N.data(), M, n.data(), g.m, K, flags | kOwnArrays, 0x41);
    x_ = nodes(d_, M, 99 + d_);
    std::copy(x_.begin(), x_.end(), p_.x);
    made_ = true;
  }
  void TearDown() override {
    if (made_) plim_finalize(&p_);
  }
  std::string where(int j, int t, std::int64_t i) const {
    return "node " + std::to_string(j) + ", dim " + std::to_string(t) + ", point " +
           std::to_string(i);
  }

  plim_plan p_{};
  int d_ = 0, M_ = 0;
  bool made_ = false;
  std::vector<double> x_;
};

TEST_F(Tables, PrePsiHoldsTheWindowOfEachSupportPoint) {
  for (unsigned sort : {0u, SORT_NODES}) {
    for (const auto &g : kGeometries) {
      make(g, 9, PRE_PSI | sort);
      plim_precompute_psi(&p_);
      const std::int64_t W = 2 * p_.m + 2;
      // Rows stay in the nodes' own numbering, sorted or not.
      for (int j = 0; j < M_; ++j)
        for (int t = 0; t < d_; ++t) {
          const double x = x_[j * d_ + t];
          const std::int64_t n = p_.n[t], u = first(x, n, p_.m);
          for (std::int64_t i = 0; i < W; ++i) {
            const long double y = static_cast<long double>(x) * n - (u + i);
            expect_window(p_.psi[(j * d_ + t) * W + i], window_ref(y, p_.m, p_.b[t]),
                          where(j, t, i));
          }
        }
      plim_finalize(&p_);
      made_ = false;
    }
  }
}

// At x = 0 on a grid whose length is a power of two the support starts
// exactly m steps away, and the distances m and -m hit the branch s = 0.
TEST_F(Tables, OriginOnAPowerOfTwoGridReachesTheCutOffExactly) {
  make({{16}, {32}, 8}, 2, PRE_PSI);
  p_.x[0] = 0.0;
  plim_precompute_one_psi(&p_);
  const double edge = p_.b[0] * 0.3183098861837907;
  EXPECT_EQ(p_.psi[0], edge);
  EXPECT_EQ(p_.psi[2 * 8], edge);
  EXPECT_GT(p_.psi[8], p_.psi[7]);  // the peak sits at distance 0
}

TEST_F(Tables, PreFgPsiHoldsTheTwoFactors) {
  for (const auto &g : kGeometries) {
    make(g, 7, PRE_FG_PSI | SORT_NODES);
    plim_precompute_fg_psi(&p_);
    for (int j = 0; j < M_; ++j)
      for (int t = 0; t < d_; ++t) {
        const double x = x_[j * d_ + t];
        const std::int64_t n = p_.n[t], u = first(x, n, p_.m);
        const long double c = static_cast<long double>(x) * n - u;
        const double *v = &p_.psi[2 * (j * d_ + t)];
        expect_window(v[0], window_ref(c, p_.m, p_.b[t]), where(j, t, 0));
        const long double E = std::exp(2 * c / static_cast<long double>(p_.b[t]));
        EXPECT_NEAR(v[1] / static_cast<double>(E), 1.0, 1e-13) << where(j, t, 1);
      }
    plim_finalize(&p_);
    made_ = false;
  }
}

TEST_F(Tables, PreLinPsiSamplesTheWindowUpToMPlusTwoSteps) {
  for (const auto &g : kGeometries) {
    const int K = 10 * (g.m + 2);
    make(g, 3, PRE_LIN_PSI, K);
    ASSERT_EQ(p_.K, K);
    plim_precompute_lin_psi(&p_);
    for (int t = 0; t < d_; ++t)
      for (int j = 0; j <= K; ++j) {
        const long double y = static_cast<long double>(j) * (g.m + 2) / K;
        expect_window(p_.psi[t * (K + 1) + j], window_ref(y, p_.m, p_.b[t]), where(-1, t, j));
      }
    plim_finalize(&p_);
    made_ = false;
  }
}

TEST_F(Tables, PreFullPsiHoldsProductsAndGridIndices) {
  for (unsigned sort : {0u, SORT_NODES}) {
    for (const auto &g : kGeometries) {
      make(g, 5, PRE_FULL_PSI | sort);
      plim_precompute_one_psi(&p_);
      const std::int64_t W = 2 * p_.m + 2;
      std::int64_t L = 1;
      for (int t = 0; t < d_; ++t) L *= W;
      for (int j = 0; j < M_; ++j) {
        EXPECT_EQ(p_.psi_count[j], L);
        std::vector<std::int64_t> u(d_);
        for (int t = 0; t < d_; ++t) u[t] = first(x_[j * d_ + t], p_.n[t], p_.m);
        // Support point e: digits i_t of e in base W, the last dimension
        // least significant.
        for (std::int64_t e = 0; e < L; ++e) {
          std::int64_t rest = e, index = 0, stride = 1;
          long double product = 1;
          for (int t = d_ - 1; t >= 0; --t) {
            const std::int64_t i = rest % W;
            rest /= W;
            const long double y = static_cast<long double>(x_[j * d_ + t]) * p_.n[t] - (u[t] + i);
            product *= window_ref(y, p_.m, p_.b[t]);
            index += position(u[t] + i, p_.n[t]) * stride;
            stride *= p_.n[t];
          }
          const std::string at = where(j, -1, e);
          expect_window(p_.psi[j * L + e], product, at);
          ASSERT_EQ(p_.psi_grid_index[j * L + e], index) << at;
        }
      }
      plim_finalize(&p_);
      made_ = false;
    }
  }
}

// n = 32, m = 8: x = -0.5 starts at u = -24 and covers grid positions
// 8 .. 25; x = 0 starts at u = -8 and wraps: 24 .. 31, then 0 .. 9.
TEST_F(Tables, SupportPositionsWrapRoundTheGrid) {
  make({{16}, {32}, 8}, 2, PRE_FULL_PSI);
  p_.x[0] = -0.5;
  p_.x[1] = 0.0;
  plim_precompute_full_psi(&p_);
  std::vector<std::int64_t> left(p_.psi_grid_index, p_.psi_grid_index + 18),
      origin(p_.psi_grid_index + 18, p_.psi_grid_index + 36), want_left, want_origin;
  for (int l = 8; l <= 25; ++l) want_left.push_back(l);
  for (int l = 24; l <= 31; ++l) want_origin.push_back(l);
  for (int l = 0; l <= 9; ++l) want_origin.push_back(l);
  EXPECT_EQ(left, want_left);
  EXPECT_EQ(origin, want_origin);
}

// A single precomputation fills only the table that the plan holds; the
// others return without sorting or writing.
TEST_F(Tables, SinglePrecomputationsTouchOnlyTheirOwnTable) {
  using Fill = void (*)(plim_plan *);
  struct Single {
    unsigned bit;
    Fill fill;
  } singles[] = {{PRE_LIN_PSI, plim_precompute_lin_psi},
                 {PRE_FG_PSI, plim_precompute_fg_psi},
                 {PRE_PSI, plim_precompute_psi},
                 {PRE_FULL_PSI, plim_precompute_full_psi}};
  const Geometry g{{8, 8}, {16, 16}, 2};
  for (const auto &own : singles) {
    make(g, 6, own.bit | SORT_NODES, 40);
    const std::int64_t length = own.bit == PRE_LIN_PSI  ? 41 * 2
                                : own.bit == PRE_FG_PSI ? 2 * 2 * 6
                                : own.bit == PRE_PSI    ? 2 * 6 * 6
                                                        : 36 * 6;
    std::fill(p_.psi, p_.psi + length, -7.0);
    for (const auto &other : singles) {
      if (other.bit == own.bit) continue;
      other.fill(&p_);
      EXPECT_EQ(std::count(p_.psi, p_.psi + length, -7.0), length)
          << "table " << own.bit << ", called " << other.bit;
      for (int j = 0; j < 6; ++j) EXPECT_EQ(p_.node_indices[j].key, 0);
    }
    own.fill(&p_);
    EXPECT_EQ(std::count(p_.psi, p_.psi + length, -7.0), 0) << "table " << own.bit;
    plim_finalize(&p_);
    made_ = false;
  }
}

TEST_F(Tables, NothingToPrecomputeWithoutATable) {
  make({{8, 8}, {16, 16}, 2}, 4, PRE_PHI_HUT | SORT_NODES);
  plim_precompute_one_psi(&p_);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(p_.node_indices[j].key, 0);
    EXPECT_EQ(p_.node_indices[j].node, j);
  }
}

// The sort key is the row-major grid index of a node's first support
// point; the sort is stable.
class Sort : public Tables {
 protected:
  std::vector<node_index_pair> sorted(const Geometry &g, const std::vector<double> &x) {
    const int d = static_cast<int>(g.N.size());
    const int M = static_cast<int>(x.size()) / d;
    make(g, M, PRE_PSI | SORT_NODES);
    std::copy(x.begin(), x.end(), p_.x);
    x_ = x;
    plim_precompute_one_psi(&p_);
    return {p_.node_indices, p_.node_indices + M};
  }
};

TEST_F(Sort, KeysOfOneDimensionAndEqualKeysInInputOrder) {
  // n = 32, m = 8: x = 0 gives key 24, x = -0.5 key 8, x = 0.49 key 7;
  // 0.001 and 0.002 share the key of 0.
  const auto got = sorted({{16}, {32}, 8}, {0.0, -0.5, 0.49, 0.001, -0.5, 0.002});
  const std::vector<node_index_pair> want = {{7, 2}, {8, 1}, {8, 4}, {24, 0}, {24, 3}, {24, 5}};
  EXPECT_EQ(got, want);
}

TEST_F(Sort, KeysOfAGridOfFortyEightPoints) {
  // u = floor(48 x) - 8 modulo 48: 0.1 -> 44, 0.42 -> 12, -0.49 -> 16,
  // -0.3 -> 25.
  const auto got = sorted({{16}, {48}, 8}, {0.1, 0.42, -0.49, -0.3});
  const std::vector<node_index_pair> want = {{12, 1}, {16, 2}, {25, 3}, {44, 0}};
  EXPECT_EQ(got, want);
}

// On a 32 x 32 grid keys reach bit 9: 670 and 158 agree in their nine
// lower bits, so only a sort that sees bit 9 orders them.
TEST_F(Sort, KeysUseEveryBitOfTheGridIndex) {
  const auto got = sorted({{16, 16}, {32, 32}, 8}, {-0.1, 0.2, 0.39, 0.2});
  const std::vector<node_index_pair> want = {{158, 1}, {670, 0}};
  EXPECT_EQ(got, want);
}

TEST_F(Sort, MatchesAStableSortOfIndependentKeys) {
  const Geometry g{{8, 4, 6}, {16, 8, 12}, 2};
  const int d = 3, M = 300;
  std::vector<double> x = nodes(d, M, 5);
  // Repeated nodes make equal keys.
  for (int j = 200; j < M; ++j)
    for (int t = 0; t < d; ++t) x[j * d + t] = x[(j % 7) * d + t];
  std::vector<node_index_pair> want(M);
  for (int j = 0; j < M; ++j) {
    std::int64_t key = 0;
    for (int t = 0; t < d; ++t)
      key = key * g.n[t] + position(first(x[j * d + t], g.n[t], g.m), g.n[t]);
    want[j] = {key, j};
  }
  std::stable_sort(
      want.begin(), want.end(),
      [](const node_index_pair &a, const node_index_pair &b) { return a.key < b.key; });
  EXPECT_EQ(sorted(g, x), want);
}

}  // namespace
