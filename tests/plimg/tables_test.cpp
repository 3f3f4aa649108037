// The window tables of the frequency nodes and the deconvolution factors
// of the space nodes, value by value against the window written here at
// the nodes' exact positions N1 v (not the rounded products):
// which integers each box holds (a node at an integer position reaches
// m+1 steps below it when negative, above it otherwise), where they sit on
// the frequency grid (wrapping round its end for a node at -0.5), and the
// samples of the linear table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plimg/plimg_plans.hpp"

namespace {

constexpr double kPi = 3.141592653589793;

// The Kaiser-Bessel window at y grid steps, in long double.
double window(long double y, long double m, long double b) {
  constexpr long double kPiL = 3.14159265358979323846264338327950288L;
  const long double s = m * m - y * y;
  if (s > 0) return double(std::sinh(b * std::sqrt(s)) / (kPiL * std::sqrt(s)));
  if (s < 0) return double(std::sin(b * std::sqrt(-s)) / (kPiL * std::sqrt(-s)));
  return double(b / kPiL);
}

// The grid position c = N1 v of a frequency node, exactly (a 32-bit integer
// times a double fits the 64 bits of a long double's significand), and the
// distance of a box point l from it.
long double position(int N1, double v) { return static_cast<long double>(N1) * v; }
long double distance(int N1, double v, int l) { return position(N1, v) - l; }

// Relative, or absolute near the zeros of the window's oscillating tail
// (at m+1 steps, sin(b 3) for m = 4 and b = 4 pi / 3 cancels to 1e-16):
// there within a few units of the window's largest value `scale` (the
// product of the factors' largest values for the full table), as the
// window's polynomial form gives them.
void expect_close(double got, double want, const char *what, int i, double scale = 1.0) {
  EXPECT_NEAR(got, want, 1e-14 * std::fabs(want) + 1e-15 * scale) << what << " " << i;
}

// The window's largest value, at distance 0.
double peak(double m, double b) { return window(0, m, b); }

// N = 16: N1 = 24, aN1 = 32 at m = 4, b = 4 pi / 3.
TEST(Tables, PrePsiHoldsTheWindowOfEachBox) {
  plimgtest::Plan plan({16}, 5, 3, 4, plimgtest::kOwned | PRE_PSI);
  ASSERT_EQ(plan.p.aN1[0], 32);
  struct Node {
    double v;
    int first;  // first integer of the box
  };
  const Node nodes[5] = {{-0.5, -17},  // c = -12: -12 - 4 - 1
                         {3.0 / 24, -1},
                         {-2.5 / 24, -7},
                         {2.5 / 24, -2},
                         {-3.0 / 24, -8}};
  for (int k = 0; k < 5; ++k) plan.p.v[k] = nodes[k].v;
  plimtest::Random(1).nodes(plan.p.x, 3);
  plimg_precompute_one_psi(&plan.p);
  const double b = 4.0 * kPi / 3.0;
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 10; ++i)
      expect_close(plan.p.psi[k * 10 + i],
                   window(distance(24, nodes[k].v, nodes[k].first + i), 4, b), "psi", k * 10 + i);
}

// A scale N1 = 1.5e6, far from a power of two: the rounded product N1 v
// lies up to 1e-10 steps from the node, the table holds the window at the
// node's exact position.
TEST(Tables, PrePsiSitsAtTheExactPosition) {
  plimgtest::Plan plan({1000000}, 3, 2, 4, plimgtest::kOwned | PRE_PSI);
  ASSERT_EQ(plan.p.N1[0], 1500000);
  const double v[3] = {0.3123456789012345, -0.4111111111111111, 0.0987654321};
  for (int k = 0; k < 3; ++k) plan.p.v[k] = v[k];
  plimtest::Random(1).nodes(plan.p.x, 2);
  plimg_precompute_one_psi(&plan.p);
  const double b = plan.p.b[0];
  for (int k = 0; k < 3; ++k) {
    const int first = static_cast<int>(std::floor(position(1500000, v[k]))) - 4;
    for (int i = 0; i < 10; ++i)
      expect_close(plan.p.psi[k * 10 + i], window(distance(1500000, v[k], first + i), 4, b), "psi",
                   k * 10 + i, 10 * peak(4, b));
  }
}

// Two dimensions, N = {16, 8}: N1 = {24, 12}, aN1 = {32, 20} at m = 4.
TEST(Tables, FullTableHoldsProductsAndGridIndicesInOdometerOrder) {
  plimgtest::Plan plan({16, 8}, 2, 3, 4, plimgtest::kOwned | PRE_FULL_PSI);
  ASSERT_EQ(plan.p.aN1[0], 32);
  ASSERT_EQ(plan.p.aN1[1], 20);
  const double v[2][2] = {{-0.5, 3.0 / 12}, {0.3, -0.41}};
  for (int k = 0; k < 2; ++k)
    for (int t = 0; t < 2; ++t) plan.p.v[2 * k + t] = v[k][t];
  plimtest::Random(2).nodes(plan.p.x, 6);
  plimg_precompute_one_psi(&plan.p);
  const int N1[2] = {24, 12}, aN1[2] = {32, 20};
  const double b[2] = {(2.0 - 16.0 / 24.0) * kPi, (2.0 - 8.0 / 12.0) * kPi};
  for (int k = 0; k < 2; ++k) {
    int u[2];
    for (int t = 0; t < 2; ++t) {
      const long double c = position(N1[t], v[k][t]);
      u[t] = static_cast<int>(std::floor(c)) - 4 - (c < 0 && c == std::floor(c) ? 1 : 0);
    }
    if (k == 0) {
      EXPECT_EQ(u[0], -17);
      EXPECT_EQ(u[1], -1);
    }
    EXPECT_EQ(plan.p.psi_count[k], 100);
    for (int i0 = 0; i0 < 10; ++i0)
      for (int i1 = 0; i1 < 10; ++i1) {
        const int e = k * 100 + i0 * 10 + i1;
        const int l0 = u[0] + i0, l1 = u[1] + i1;
        const int p0 = ((l0 + aN1[0] / 2) % aN1[0] + aN1[0]) % aN1[0];
        const int p1 = ((l1 + aN1[1] / 2) % aN1[1] + aN1[1]) % aN1[1];
        EXPECT_EQ(plan.p.psi_grid_index[e], p0 * aN1[1] + p1) << e;
        expect_close(plan.p.psi[e],
                     window(distance(N1[0], v[k][0], l0), 4, b[0]) *
                         window(distance(N1[1], v[k][1], l1), 4, b[1]),
                     "full", e, peak(4, b[0]) * peak(4, b[1]));
      }
  }
  // The box of v = -0.5 starts on the last grid point: aN1 = N1 + 2m.
  EXPECT_EQ(plan.p.psi_grid_index[0] / 20, 31);
}

TEST(Tables, LinearTableSamplesTheWindowUpToMPlusOneSteps) {
  plimgtest::Plan plan({16, 10}, 2, 2, 4, plimgtest::kOwned | PRE_LIN_PSI);
  ASSERT_EQ(plan.p.K, 5 * 1024);
  plimtest::Random(3).nodes(plan.p.x, 4);
  plimtest::Random(4).nodes(plan.p.v, 4);
  plimg_precompute_one_psi(&plan.p);
  const int K = plan.p.K;
  for (int t = 0; t < 2; ++t) {
    const double b = plan.p.b[t];
    const double *row = plan.p.psi + t * (K + 1);
    for (int i : {0, 1, 1000, 4096, 4097, K})
      expect_close(row[i], window(i * (5.0 / K), 4, b), "lin", i);
    EXPECT_DOUBLE_EQ(row[4096], b / kPi);  // distance exactly m
  }
}

// phi_hut_inv[j] = prod_t 1 / I0(m sqrt(b_t^2 - (2 pi N_t x_jt / N1_t)^2)).
TEST(Tables, DeconvolutionFactorsOfTheSpaceNodes) {
  plimgtest::Plan plan({16, 10}, 3, 6, 6, PLIMG_DEFAULT_FLAGS);
  plan.random_nodes(5);
  for (int j = 0; j < 6; ++j) {
    double want = 1.0;
    for (int t = 0; t < 2; ++t) {
      const double w = 2 * kPi * plan.p.N[t] * plan.p.x[2 * j + t] / plan.p.N1[t];
      const double b = plan.p.b[t];
      want /= std::cyl_bessel_i(0.0, 6.0 * std::sqrt(b * b - w * w));
    }
    EXPECT_NEAR(plan.p.phi_hut_inv[j], want, 1e-13 * want) << j;
  }
}

// The same factors for plans of thousands of nodes, whose factors come from
// a piecewise polynomial in x^2 (a hundred or so sizes of frequency grid
// per band, m from 2 to 12): within a few units of the factor itself, like
// the formula, against I0 in long double at the nodes' coordinates; nodes
// on the edges of the valid range, at 0 and outside it among them. A table
// and a call without it use the same factors: their transforms agree bit
// for bit.
TEST(Tables, DeconvolutionFactorsOfManyNodes) {
  struct Case {
    std::vector<int> N, N1;
    int m;
  };
  const Case cases[] = {{{256, 256}, {384, 384}, 8},
                        {{4096}, {6144}, 6},
                        {{1000}, {1500}, 4},
                        {{100}, {400}, 12},
                        {{100}, {110}, 8},
                        {{50}, {52}, 3},
                        {{64, 30, 8}, {96, 40, 16}, 2}};
  for (const Case &c : cases) {
    const int d = static_cast<int>(c.N.size()), M = 6000 / d;
    plimgtest::Plan plan(c.N, c.N1, 5, M, c.m, PLIMG_DEFAULT_FLAGS);
    plimgtest::Plan evaluated(c.N, c.N1, 5, M, c.m, plimgtest::kOwned | PRE_PSI);
    plimtest::Random r(31);
    r.nodes(plan.p.x, d * M);
    r.nodes(plan.p.v, d * 5);
    const double edges[] = {-0.5, 0.5, 0.0, -0.0, 0.4999999999999999, 1e-300, 0.7, -0.93};
    for (int j = 0; j < 8; ++j) plan.p.x[j * d + j % d] = edges[j];
    for (int e = 0; e < d * M; ++e) evaluated.p.x[e] = plan.p.x[e];
    for (int e = 0; e < d * 5; ++e) evaluated.p.v[e] = plan.p.v[e];
    plimg_precompute_one_psi(&plan.p);
    plimg_precompute_one_psi(&evaluated.p);
    // (The cut-off in effect: at most 8 but in two dimensions.)
    const int cut = std::min(c.m, 8);
    double worst = 0;
    for (int j = 0; j < M; ++j) {
      long double want = 1;
      for (int t = 0; t < d; ++t) {
        const long double w = 2 * 3.14159265358979323846264338327950288L * plan.p.N[t] *
                              plan.p.x[j * d + t] / plan.p.N1[t];
        const long double b = plan.p.b[t];
        want /= std::cyl_bessel_il(0.0L, cut * std::sqrt(b * b - w * w));
      }
      worst = std::max(worst, double(std::fabs((plan.p.phi_hut_inv[j] - want) / want)));
    }
    EXPECT_LT(worst, 2e-14) << d << "-d N1 " << c.N1[0] << " m " << c.m;
    plan.random_data(32);
    evaluated.set_f_hat(plan.f_hat());
    EXPECT_EQ(evaluated.trafo(), plan.trafo()) << d << "-d N1 " << c.N1[0] << " m " << c.m;
  }
}

}  // namespace
