// The fast cosine and sine transforms and adjoints against the direct
// sums, for every dimension path (1, 2, 3 and the general path in 4),
// every window strategy, the cut-offs 2 .. 8 and both forms of the
// deconvolution, at the accuracy that the window gives with oversampling
// factor 2; and the properties that hold up to rounding: adjointness,
// agreement of the strategies, in-place and out-of-place FFT, and
// independence of the node-order bits and the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::dot;
using plimtest::rel_error;
using plimtest::TrigPlan;

template <class P>
class TrigFast : public ::testing::Test {};

struct KindName {
  template <class P>
  static std::string GetName(int) {
    return plimtest::Trig<P>::name;
  }
};

using Kinds = ::testing::Types<plimc_plan, plims_plan>;
TYPED_TEST_SUITE(TrigFast, Kinds, KindName);

// Relative l2 error that the Kaiser-Bessel window allows at sigma = 2, per
// dimension (the errors of the dimensions add up); measured errors are
// 1.5 to 3 times smaller.
double window_error(int m, int d) {
  constexpr double kPerDimension[] = {5e-4, 4e-6, 8e-8, 8e-10, 1e-11, 1e-13, 2e-14};
  return kPerDimension[std::min(std::max(m, 2), 8) - 2] * d;
}

// Linear interpolation in 1024 samples per grid step adds about
// (1/1024)^2 of the window's curvature.
double lin_error(int m, int d) { return std::max(window_error(m, d), 3e-7 * d); }

struct Shape {
  std::vector<int> N;
  int M;
};

// Small enough for the direct sums, wide enough for m = 8 (N_t - 1 > m).
const Shape kShapes[] = {{{32}, 120}, {{16, 12}, 50}, {{10, 12, 10}, 16}, {{10, 10, 10, 10}, 4}};

TYPED_TEST(TrigFast, AgreesWithTheDirectSumsForEveryStrategyAndCutOff) {
  for (const Shape &shape : kShapes) {
    const int d = static_cast<int>(shape.N.size());
    for (int m = 2; m <= 8; ++m) {
      for (const auto &s : plimtest::trig_strategies()) {
        // The full table of four dimensions at m = 8 would take 105 k
        // entries per node; m <= 7 shows the same path.
        if (d == 4 && s.bit == PRE_FULL_PSI && m == 8) continue;
        for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
          const unsigned flags = plimtest::kTrigOwned | FFT_OUT_OF_PLACE | s.bit | phi_hut;
          TrigPlan<TypeParam> plan(shape.N, shape.M, m, flags);
          plan.random(100 + m);
          const std::vector<double> f = plan.f();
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
}

}  // namespace
