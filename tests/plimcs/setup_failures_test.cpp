// Cosine and sine plans whose set-up meets a failing allocation hook, and
// plans whose window table was never filled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "trig_plans.hpp"

namespace {

using plimtest::FailingAllocator;
using plimtest::rel_error;
using plimtest::Trig;
using plimtest::TrigPlan;

template <class P>
class TrigSetupFailures : public ::testing::Test {};
TYPED_TEST_SUITE(TrigSetupFailures, plimtest::TrigKinds);

bool all_nan(const std::vector<double> &v) {
  for (double a : v)
    if (!std::isnan(a)) return false;
  return !v.empty();
}

// Without the precomputation every table strategy gives NaN in every
// sample and coefficient (numbers that pass for results would be wrong);
// the precomputation makes the plan a working one.
TYPED_TEST(TrigSetupFailures, MissingPrecomputationGivesNaN) {
  using Api = Trig<TypeParam>;
  for (const std::vector<int> &N : {std::vector<int>{32}, std::vector<int>{16, 16}}) {
    for (unsigned bit :
         {unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}, unsigned{PRE_FG_PSI}, unsigned{PRE_LIN_PSI}}) {
      const std::string what = std::to_string(N.size()) + "-d, bit " + std::to_string(bit);
      TrigPlan<TypeParam> plan(N, 30, 4, plimtest::kTrigOwned | FFT_OUT_OF_PLACE | bit);
      plimtest::Random r(3);
      for (std::int64_t i = 0; i < plan.p.d * 30; ++i) plan.p.x[i] = r.uniform(0.0, 0.5);
      plan.random_data(4);
      const std::vector<double> f_hat = plan.f_hat(), f = plan.f();
      EXPECT_TRUE(all_nan(plan.trafo())) << what;
      plan.set_f(f);
      EXPECT_TRUE(all_nan(plan.adjoint())) << what;
      plan.set_f_hat(f_hat);
      const auto exact = plan.trafo_direct();
      plan.set_f(f);
      const auto exact_adj = plan.adjoint_direct();
      Api::precompute_one_psi(&plan.p);
      plan.set_f_hat(f_hat);
      EXPECT_LT(rel_error(plan.trafo(), exact), 2e-6) << what;
      plan.set_f(f);
      EXPECT_LT(rel_error(plan.adjoint(), exact_adj), 2e-6) << what;
    }
  }
}

// For every block at which the hook may start failing: set-up from a
// record full of garbage writes through no null block, every call stays
// inside its arrays, a plan that got its arrays gives the sums, and
// release returns every block served.
TYPED_TEST(TrigSetupFailures, EveryBlockMayFail) {
  using Api = Trig<TypeParam>;
  constexpr unsigned kOwned = plimtest::kTrigOwned;
  const struct {
    int d;
    unsigned flags;
  } cases[] = {{1, PLIM_DEFAULT_FLAGS_1D},
               {2, PLIM_DEFAULT_FLAGS_1D | SORT_NODES},
               {2, kOwned | PRE_FULL_PSI | PRE_PHI_HUT},
               {1, kOwned | PRE_LIN_PSI | FFT_OUT_OF_PLACE},
               {2, kOwned | PRE_FG_PSI | PRE_PHI_HUT},
               {3, kOwned | FG_PSI}};
  constexpr int M = 12;
  for (const auto &c : cases) {
    std::vector<int> N(c.d, 16), n(c.d, 33);
    const auto set_up = [&](TypeParam &p) {
      Api::init_guru(&p, c.d, N.data(), M, n.data(), 4, c.flags, FFTW_ESTIMATE);
    };
    const auto write = [&](TypeParam &p) {
      plimtest::Random r(8);
      std::vector<double> x(c.d * M), f_hat(p.coefficient_count > 0 ? p.coefficient_count : 0),
          f(M);
      for (double &v : x) v = r.uniform(0.0, 0.5);
      r.real(f_hat.data(), static_cast<std::int64_t>(f_hat.size()));
      r.real(f.data(), M);
      if (p.x) std::copy(x.begin(), x.end(), p.x);
      if (p.f_hat) std::copy(f_hat.begin(), f_hat.end(), p.f_hat);
      if (p.f) std::copy(f.begin(), f.end(), p.f);
    };
    long blocks = 0;
    std::vector<double> want_f, want_f_hat;
    {
      FailingAllocator all;
      TypeParam p{};
      set_up(p);
      blocks = all.served();
      write(p);
      Api::trafo_direct(&p);
      want_f.assign(p.f, p.f + M);
      write(p);
      Api::adjoint_direct(&p);
      want_f_hat.assign(p.f_hat, p.f_hat + p.coefficient_count);
      Api::finalize(&p);
    }
    ASSERT_GT(blocks, 5);
    for (long k = 0; k <= blocks; ++k) {
      SCOPED_TRACE(std::to_string(c.d) + "-d, flags " + std::to_string(c.flags) +
                   ", failing from block " + std::to_string(k));
      FailingAllocator hook(k);
      TypeParam p;
      std::memset(static_cast<void *>(&p), 0xab, sizeof p);
      set_up(p);
      EXPECT_EQ(hook.refused() > 0, k < blocks);
      write(p);
      Api::precompute_one_psi(&p);
      Api::check(&p);
      const bool computes = p.x && p.f && p.f_hat && p.N && p.n;
      Api::trafo(&p);
      if (computes) {
        EXPECT_LT(rel_error(std::vector<double>(p.f, p.f + M), want_f), 1e-5);
      }
      write(p);
      Api::adjoint(&p);
      if (computes) {
        EXPECT_LT(
            rel_error(std::vector<double>(p.f_hat, p.f_hat + p.coefficient_count), want_f_hat),
            1e-5);
      }
      Api::trafo_direct(&p);
      Api::adjoint_direct(&p);
      Api::finalize(&p);
      EXPECT_EQ(hook.live(), 0);
      Api::precompute_one_psi(&p);
      Api::trafo(&p);
      Api::adjoint(&p);
      Api::trafo_direct(&p);
      Api::finalize(&p);
    }
  }
}

}  // namespace
