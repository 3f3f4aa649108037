// The fast transform and adjoint against the direct sums, for every
// dimension path (1, 2, 3 and the general path in 4), every window
// strategy, the cut-offs 2, 4, 6, 8 and both forms of the deconvolution,
// at the accuracy that the window gives with oversampling factor 2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::Plan;
using plimtest::rel_error;

// Relative l2 error that the Kaiser-Bessel window allows at sigma = 2, per
// dimension (the errors of the dimensions add up).
double window_error(int m, int d = 1) {
  switch (m) {
    case 2:
      return 4e-4 * d;
    case 4:
      return 6e-8 * d;
    case 6:
      return 1e-11 * d;
    default:
      return 1e-14 * d;
  }
}

// Linear interpolation in a table of 4096 steps per grid step adds about
// (1/4096)^2 of the window's curvature.
double lin_error(int m, int d) { return std::max(window_error(m, d), 5e-8); }

struct Shape {
  std::vector<int> N;
  int M;
};

// Small enough for the direct sums, wide enough for m = 8.
const Shape kShapes[] = {{{64}, 150}, {{20, 20}, 60}, {{12, 12, 12}, 20}, {{10, 10, 10, 10}, 5}};

class FastAgainstDirect : public ::testing::TestWithParam<int> {};

TEST_P(FastAgainstDirect, EveryStrategyCutOffAndDeconvolution) {
  const Shape &shape = kShapes[GetParam()];
  const int d = static_cast<int>(shape.N.size());
  for (int m : {2, 4, 6, 8}) {
    for (const auto &s : plimtest::strategies()) {
      // The full table of four dimensions at m = 8 would take 105 k
      // entries per node; m <= 6 shows the same path.
      if (d == 4 && s.bit == PRE_FULL_PSI && m == 8) continue;
      for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
        const unsigned flags = plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES |
                               OMP_BLOCKWISE_ADJOINT | s.bit | phi_hut;
        Plan plan(shape.N, shape.M, m, flags);
        plan.random(100 + m);
        const std::vector<plimtest::cplx> f_hat = plan.f_hat(), f = plan.f();
        const auto fast = plan.trafo();
        const auto exact = plan.trafo_direct();
        plan.set_f(f);
        const auto fast_adj = plan.adjoint();
        const auto exact_adj = plan.adjoint_direct();
        const double tol = s.bit == PRE_LIN_PSI ? lin_error(m, d) : window_error(m, d);
        const std::string what = "d=" + std::to_string(d) + " m=" + std::to_string(m) + " " +
                                 s.name + (phi_hut ? " PRE_PHI_HUT" : "");
        EXPECT_LT(rel_error(fast, exact), tol) << what;
        EXPECT_LT(rel_error(fast_adj, exact_adj), tol) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dimensions, FastAgainstDirect, ::testing::Values(0, 1, 2, 3),
                         [](const auto &info) {
                           return "d" + std::to_string(kShapes[info.param].N.size());
                         });

// The interpolation table may have any number of intervals, not only a
// multiple of m+2: every support point is read at its own distance.
TEST(FastAccuracy, LinearTableOfAnyLength) {
  const int m = 6;
  for (int K : {(m + 2) * 4096, (m + 2) * 4096 + 7, 30011}) {
    for (const Shape &shape : kShapes) {
      const int d = static_cast<int>(shape.N.size());
      for (unsigned sort : {0u, unsigned{SORT_NODES | OMP_BLOCKWISE_ADJOINT}}) {
        Plan plan(shape.N, shape.M, Plan::twice(shape.N), m,
                  plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_LIN_PSI | sort, K);
        plan.random(31);
        const std::vector<plimtest::cplx> f = plan.f();
        const std::string what = "d=" + std::to_string(d) + " K=" + std::to_string(K);
        EXPECT_LT(rel_error(plan.trafo(), plan.trafo_direct()), lin_error(m, d)) << what;
        plan.set_f(f);
        EXPECT_LT(rel_error(plan.adjoint(), plan.adjoint_direct()), lin_error(m, d)) << what;
      }
    }
  }
}

// The direct sums of the library against a naive sum written here, so the
// reference above is itself checked.
TEST(FastAccuracy, DirectSumsMatchANaiveSum) {
  Plan plan({6, 4}, 7, 2, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PSI);
  plan.random(3);
  const std::vector<plimtest::cplx> f = plan.f();
  const auto naive =
      plimtest::naive_trafo(2, std::vector<int>{6, 4}.data(), 7, plan.p.x, plan.p.f_hat);
  EXPECT_LT(rel_error(plan.trafo_direct(), naive), 1e-14);
  plan.set_f(f);
  const auto naive_adj =
      plimtest::naive_adjoint(2, std::vector<int>{6, 4}.data(), 7, plan.p.x, plan.p.f);
  EXPECT_LT(rel_error(plan.adjoint_direct(), naive_adj), 1e-14);
}

// Different sizes per dimension use their own strides, grids and windows.
TEST(FastAccuracy, UnequalSizesPerDimension) {
  for (const auto &s : plimtest::strategies()) {
    Plan plan({8, 16, 32}, 40, 4,
              plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES | OMP_BLOCKWISE_ADJOINT |
                  PRE_PHI_HUT | s.bit);
    plan.random(9);
    const auto f = plan.f();
    const auto fast = plan.trafo();
    EXPECT_LT(rel_error(fast, plan.trafo_direct()), window_error(4, 3)) << s.name;
    plan.set_f(f);
    const auto fast_adj = plan.adjoint();
    EXPECT_LT(rel_error(fast_adj, plan.adjoint_direct()), window_error(4, 3)) << s.name;
  }
}

// Without FFT_OUT_OF_PLACE both FFTs run in place in one grid array.
TEST(FastAccuracy, InPlaceFft) {
  for (const std::vector<int> &N : {std::vector<int>{32}, {16, 12}, {8, 8, 10}, {6, 6, 6, 6}}) {
    Plan in_place(N, 30, 2, plimtest::kOwned | PRE_PHI_HUT | PRE_PSI);
    Plan out_of_place(N, 30, 2, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI);
    ASSERT_EQ(in_place.p.g_buf, in_place.p.g_hat_buf);
    in_place.random(4);
    out_of_place.copy_from(in_place);
    const auto f = in_place.f();
    const auto a = in_place.trafo(), b = out_of_place.trafo();
    EXPECT_LT(rel_error(a, b), 1e-14) << N.size();
    EXPECT_LT(rel_error(a, in_place.trafo_direct()), window_error(2, int(N.size()))) << N.size();
    in_place.set_f(f);
    out_of_place.set_f(f);
    const auto c = in_place.adjoint(), e = out_of_place.adjoint();
    EXPECT_LT(rel_error(c, e), 1e-14) << N.size();
    EXPECT_LT(rel_error(c, in_place.adjoint_direct()), window_error(2, int(N.size()))) << N.size();
  }
}

}  // namespace
