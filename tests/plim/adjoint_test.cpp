// The fast adjoint: adjointness to the fast transform for every strategy,
// a cleared output, and odd bandwidths. (The blockwise spreading on teams
// of several threads: adjoint_teams_internal_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

constexpr unsigned kSorted = plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES | PRE_PHI_HUT;

// <A f_hat, f> = <f_hat, A^H f> with both sides from the same plan.
TEST(FastAdjoint, IsTheAdjointOfTheFastTransform) {
  const std::vector<std::vector<int>> shapes = {{40}, {16, 12}, {10, 8, 12}, {8, 8, 8, 8}};
  for (const auto &N : shapes) {
    for (const auto &s : plimtest::strategies()) {
      for (unsigned blockwise : {0u, unsigned{OMP_BLOCKWISE_ADJOINT}}) {
        Plan plan(N, 25, 3, kSorted | blockwise | s.bit);
        plan.random(21);
        const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
        const std::vector<cplx> Af = plan.trafo();
        plan.set_f(f);
        const std::vector<cplx> AHf = plan.adjoint();
        const cplx lhs = plimtest::dot(f, Af), rhs = plimtest::dot(AHf, f_hat);
        EXPECT_LT(std::abs(lhs - rhs), 1e-12 * std::abs(lhs))
            << "d=" << N.size() << " " << s.name << (blockwise ? " blockwise" : "");
      }
    }
  }
}

// Spreading starts from a cleared grid: leftovers of a transform or of an
// earlier adjoint do not leak into the result, and f_hat is overwritten.
TEST(FastAdjoint, OverwritesItsOutputAndIgnoresOldGrids) {
  Plan plan({12, 10}, 30, 3, kSorted | OMP_BLOCKWISE_ADJOINT | PRE_PSI);
  plan.random(2);
  const std::vector<cplx> f = plan.f();
  const std::vector<cplx> first = plan.adjoint();
  plan.trafo();
  plan.set_f(f);
  for (std::int64_t k = 0; k < plan.p.coefficient_count; ++k) plan.p.f_hat[k][0] = 1e300;
  EXPECT_EQ(plan.adjoint(), first);
}

// A plan with an odd bandwidth fails the check, but its adjoint still
// writes every coefficient: nothing of what f_hat held before survives.
TEST(FastAdjoint, OddBandwidthLeavesNoStaleCoefficient) {
  const std::vector<std::vector<int>> shapes = {{15}, {15, 12}, {12, 9, 10}};
  for (const auto &N : shapes) {
    const std::vector<int> n(N.size(), 32);
    Plan plan(N, 20, n, 3, kSorted | OMP_BLOCKWISE_ADJOINT | PRE_PSI);
    plan.random(5);
    for (std::int64_t k = 0; k < plan.p.coefficient_count; ++k)
      plan.p.f_hat[k][0] = plan.p.f_hat[k][1] = 777.0;
    plim_adjoint(&plan.p);
    for (std::int64_t k = 0; k < plan.p.coefficient_count; ++k)
      ASSERT_NE(plan.p.f_hat[k][0], 777.0) << "d=" << N.size() << " k=" << k;
  }
}

}  // namespace
