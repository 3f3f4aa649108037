// Allocation hooks that refuse every block from the k-th on, for every
// block of the process-wide precomputation and of a plan's set-up: nothing
// writes through a refused block, every transform stays inside what exists
// (it returns without work while an array is missing, or writes NaN where
// the precomputation it needs could not be made), and the releases give
// back every block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sphere_plan.hpp"

namespace {

using spheretest::Plan;
using spheretest::Precomputed;

constexpr int kM = 6;

void fill(plimo_plan &p) {
  if (p.x)
    for (int j = 0; j < kM; ++j) p.x[2 * j] = 0.1 * j - 0.3, p.x[2 * j + 1] = 0.02 * j + 0.05;
  plimo_precompute_x(&p);
  if (p.f_hat)
    for (std::int64_t i = 0; i < p.coefficient_count; ++i) p.f_hat[i][0] = p.f_hat[i][1] = 0.5;
  if (p.f)
    for (int j = 0; j < kM; ++j) p.f[j][0] = p.f[j][1] = 1.0;
}

// Every value of f after a transform: a result, or NaN throughout.
bool all_or_none_nan(const plimo_plan &p) {
  int nan = 0;
  for (int j = 0; j < kM; ++j) nan += std::isnan(p.f[j][0]);
  return nan == 0 || nan == kM;
}

TEST(SphereAllocation, FailuresOfThePrecomputation) {
  plimo_forget();
  for (int N : {3, 9}) {
    long blocks = 0;
    {
      plimtest::AllocCounter count;
      plimo_precompute(N, 1000.0, 0, 0);
      blocks = count.allocations();
      plimo_forget();
    }
    for (long k = 0; k < blocks; ++k) {
      SCOPED_TRACE("N " + std::to_string(N) + ", failing from block " + std::to_string(k));
      {
        plimtest::FailingAllocator hook(k, blocks);
        plimo_precompute(N, 1000.0, 0, 0);
        EXPECT_GT(hook.refused(), 0);
      }
      Plan plan(N, kM);
      fill(plan.p);
      for (auto fn : {plimo_trafo, plimo_trafo_direct}) {
        fn(&plan.p);
        EXPECT_TRUE(all_or_none_nan(plan.p));
      }
      plimo_adjoint(&plan.p);
      plimo_adjoint_direct(&plan.p);
      {
        plimtest::FailingAllocator served(blocks);  // counts the releases
        plimo_forget();
      }
    }
  }
}

// Every block of a plan's set-up, its own arrays and its core plan's.
TEST(SphereAllocation, FailuresOfThePlansSetUp) {
  Precomputed wisdom(9);
  for (unsigned extra : {0u, unsigned{PLIMO_KEEP_F_HAT}}) {
    long blocks = 0;
    {
      plimtest::AllocCounter count;
      plimo_plan p{};
      plimo_init_advanced(&p, 9, kM, PLIMO_DEFAULT_FLAGS | extra);
      blocks = count.allocations();
      plimo_finalize(&p);
    }
    for (long k = 0; k < blocks; ++k) {
      SCOPED_TRACE("failing from block " + std::to_string(k));
      plimtest::FailingAllocator hook(k, blocks);
      plimo_plan p{};
      plimo_init_advanced(&p, 9, kM, PLIMO_DEFAULT_FLAGS | extra);
      hook.serve_all();
      EXPECT_GT(hook.refused(), 0);
      fill(p);
      for (auto fn : {plimo_trafo, plimo_adjoint, plimo_trafo_direct, plimo_adjoint_direct}) fn(&p);
      if (p.f && p.f_hat && p.x && (!extra || p.f_hat_work)) {
        plimo_trafo_direct(&p);
        EXPECT_TRUE(all_or_none_nan(p));
      }
      plimo_finalize(&p);
      EXPECT_EQ(hook.live(), 0);
    }
  }
}

// Without plimo_precompute_x the core plan's window table was never
// filled: the fast transforms give NaN, not zeros.
TEST(SphereAllocation, TransformsBeforeTheNodePrecomputationGiveNaN) {
  Precomputed wisdom(9);
  Plan plan(9, kM);
  for (int j = 0; j < kM; ++j) plan.p.x[2 * j] = 0.1 * j - 0.3, plan.p.x[2 * j + 1] = 0.05 * j;
  for (std::int64_t i = 0; i < plan.p.coefficient_count; ++i)
    plan.p.f_hat[i][0] = plan.p.f_hat[i][1] = 0.5;
  plimo_trafo(&plan.p);
  for (int j = 0; j < kM; ++j) EXPECT_TRUE(std::isnan(plan.p.f[j][0])) << j;
}

}  // namespace
