// The window tables of the frequency nodes and the deconvolution factors
// of the space nodes, value by value against the window written here:
// which integers each box holds (a node at an integer position reaches
// m+1 steps below it when negative, above it otherwise), where they sit on
// the frequency grid (wrapping round its end for a node at -0.5), and the
// samples of the linear table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plimg/plimg_plans.hpp"

namespace {

constexpr double kPi = 3.141592653589793;

// The Kaiser-Bessel window at y grid steps.
double window(double y, double m, double b) {
  const double s = m * m - y * y;
  if (s > 0) return std::sinh(b * std::sqrt(s)) / (kPi * std::sqrt(s));
  if (s < 0) return std::sin(b * std::sqrt(-s)) / (kPi * std::sqrt(-s));
  return b / kPi;
}

// The distance N1 v - l of integer l from a node v in grid steps, exact to
// one rounding (the product of a double and a small integer is exact in
// long double).
double distance(double v, int l, int N1) {
  return static_cast<double>(static_cast<long double>(N1) * v - l);
}

// Relative, or absolute near the zeros of the window's oscillating tail
// (at m+1 steps, sin(b 3) for m = 4 and b = 4 pi / 3 cancels to 1e-16).
void expect_close(double got, double want, const char *what, int i) {
  EXPECT_NEAR(got, want, 1e-14 * std::fabs(want) + 1e-15) << what << " " << i;
}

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
                   window(distance(nodes[k].v, nodes[k].first + i, 24), 4.0, b), "psi", k * 10 + i);
}

// Two dimensions, N = {16, 8}: N1 = {24, 12}, aN1 = {32, 20} at m = 4.
TEST(Tables, FullTableHoldsProductsAndGridIndicesInOdometerOrder) {
  plimgtest::Plan plan({16, 8}, 2, 3, 4, plimgtest::kOwned | PRE_FULL_PSI);
  ASSERT_EQ(plan.p.aN1[0], 32);
  ASSERT_EQ(plan.p.aN1[1], 20);
  const double v[2][2] = {{-0.5, 2.0 / 12}, {0.3, -0.41}};
  for (int k = 0; k < 2; ++k)
    for (int t = 0; t < 2; ++t) plan.p.v[2 * k + t] = v[k][t];
  plimtest::Random(2).nodes(plan.p.x, 6);
  plimg_precompute_one_psi(&plan.p);
  const int N1[2] = {24, 12}, aN1[2] = {32, 20};
  const double b[2] = {(2.0 - 16.0 / 24.0) * kPi, (2.0 - 8.0 / 12.0) * kPi};
  for (int k = 0; k < 2; ++k) {
    int u[2];
    for (int t = 0; t < 2; ++t) {
      const double c = N1[t] * v[k][t];
      u[t] = static_cast<int>(std::floor(c)) - 4 - (c < 0 && c == std::floor(c) ? 1 : 0);
    }
    if (k == 0) {
      EXPECT_EQ(u[0], -17);
      EXPECT_EQ(u[1], -2);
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
                     window(distance(v[k][0], l0, N1[0]), 4.0, b[0]) *
                         window(distance(v[k][1], l1, N1[1]), 4.0, b[1]),
                     "full", e);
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
      expect_close(row[i], window(i * (5.0 / K), 4.0, b), "lin", i);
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

}  // namespace
