// The window of the cosine and sine transforms keeps its accuracy where the
// sizes leave the usual range: cut-offs far above 8, and the default grids,
// whose period 2(n - 1) (cosine) is not a power of two, at bandwidths up to
// 2^16, where a rounded product P x would centre the window beside its node.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/cutoffs.hpp"
#include "trig_plans.hpp"

namespace {

using plimtest::rel_error;
using plimtest::Trig;
using plimtest::TrigPlan;

template <class P>
class TrigWindowAccuracy : public ::testing::Test {};
TYPED_TEST_SUITE(TrigWindowAccuracy, plimtest::TrigKinds);

// Every cut-off from 8 to 500 gives at least the accuracy of m = 8, in the
// transform and the adjoint, for every strategy and both forms of the
// deconvolution, against sums in long double.
TYPED_TEST(TrigWindowAccuracy, LargeCutOffsAreAsAccurateAsEight) {
  using Api = Trig<TypeParam>;
  const std::vector<int> N = {1024};
  const int M = 120, C = Api::odd ? 1023 : 1024;
  plimtest::Random r(5);
  std::vector<double> x(M), f_hat(C), f(M);
  for (auto &v : x) v = r.uniform(0.0, 0.5);
  x[0] = 0.0;
  x[1] = 0.49999999999;
  r.real(f_hat.data(), C);
  r.real(f.data(), M);
  const auto exact = plimtest::naive_trig_trafo(Api::odd, N, M, x.data(), f_hat.data());
  const auto exact_adj = plimtest::naive_trig_adjoint(Api::odd, N, M, x.data(), f.data());
  for (const auto &s : plimtest::trig_strategies()) {
    for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
      const std::string what = std::string(s.name) + (phi_hut ? " PRE_PHI_HUT" : "");
      const auto eight = plimtest::expect_large_cutoffs_as_accurate(
          [&](int m) {
            TrigPlan<TypeParam> plan(N, M, m,
                                     plimtest::kTrigOwned | FFT_OUT_OF_PLACE | s.bit | phi_hut);
            std::copy(x.begin(), x.end(), plan.p.x);
            Api::precompute_one_psi(&plan.p);
            plan.set_f_hat(f_hat);
            const double e = rel_error(plan.trafo(), exact);
            plan.set_f(f);
            return std::make_pair(e, rel_error(plan.adjoint(), exact_adj));
          },
          what);
      const double ceiling = s.bit == PRE_LIN_PSI ? 5e-7 : 2e-14;
      EXPECT_LT(eight.first, ceiling) << s.name;
      EXPECT_LT(eight.second, ceiling) << s.name;
    }
  }
}

// Default plans, nodes uniform in [0, 0.5), only the lowest coefficient
// set: every sample is 1 (cosine) or sin(2 pi x) (sine) to rounding, at
// every bandwidth and wherever the node lies.
TYPED_TEST(TrigWindowAccuracy, DefaultGridsKeepTheLowestFrequencyExact) {
  using Api = Trig<TypeParam>;
  for (int N : {256, 4096, 65536}) {
    const int M = 3 * N;
    TypeParam p{};
    Api::init_1d(&p, N, M);
    plimtest::Random r(N);
    for (int j = 0; j < M; ++j) p.x[j] = r.uniform(0.0, 0.5);
    p.x[0] = 0.49999999999;
    Api::precompute_one_psi(&p);
    for (int k = 0; k < p.coefficient_count; ++k) p.f_hat[k] = k == 0 ? 1.0 : 0.0;
    Api::trafo(&p);
    double worst = 0.0;
    for (int j = 0; j < M; ++j) {
      const long double a = 6.283185307179586476925286766559L * p.x[j];
      const double want = Api::odd ? double(std::sin(a)) : 1.0;
      worst = std::max(worst, std::fabs(p.f[j] - want));
    }
    EXPECT_LT(worst, 2e-14) << "N = " << N;
    Api::finalize(&p);
  }
}

// Random coefficients and samples at the largest of these bandwidths on
// the default grid, against sums in long double: the accuracy of m = 8.
TYPED_TEST(TrigWindowAccuracy, DefaultGridAtTwoToTheSixteenAgainstTheSums) {
  using Api = Trig<TypeParam>;
  const int N = 65536, M = 40;
  TypeParam p{};
  Api::init_1d(&p, N, M);
  plimtest::Random r(3);
  for (int j = 0; j < M; ++j) p.x[j] = r.uniform(0.0, 0.5);
  p.x[0] = 0.49999999999;
  Api::precompute_one_psi(&p);
  const int C = static_cast<int>(p.coefficient_count);
  std::vector<double> f_hat(C), f(M);
  r.real(f_hat.data(), C);
  r.real(f.data(), M);
  const std::vector<int> NN = {N};
  std::copy(f_hat.begin(), f_hat.end(), p.f_hat);
  Api::trafo(&p);
  const std::vector<double> fast(p.f, p.f + M);
  EXPECT_LT(rel_error(fast, plimtest::naive_trig_trafo(Api::odd, NN, M, p.x, f_hat.data())), 2e-14);
  std::copy(f.begin(), f.end(), p.f);
  Api::adjoint(&p);
  const std::vector<double> fast_adj(p.f_hat, p.f_hat + C);
  EXPECT_LT(rel_error(fast_adj, plimtest::naive_trig_adjoint(Api::odd, NN, M, p.x, f.data())),
            2e-14);
  Api::finalize(&p);
}

// A guru grid whose period is three times a power of two (P = 3 2^14,
// sigma = 3), for both kinds: the same accuracy against the sums.
TYPED_TEST(TrigWindowAccuracy, GuruPeriodOfThreeTimesAPowerOfTwo) {
  using Api = Trig<TypeParam>;
  const int N = 8192, P = 3 * 16384, M = 60;
  const int n = Api::odd ? P / 2 - 1 : P / 2 + 1;
  ASSERT_EQ(2 * Api::top(n), P);
  TrigPlan<TypeParam> plan({N}, M, {n}, 8, plimtest::kTrigOwned | FFT_OUT_OF_PLACE | PRE_PSI);
  plimtest::Random r(9);
  for (int j = 0; j < M; ++j) plan.p.x[j] = r.uniform(0.0, 0.5);
  plan.p.x[0] = 0.49999999999;
  Api::precompute_one_psi(&plan.p);
  const int C = static_cast<int>(plan.p.coefficient_count);
  std::vector<double> f_hat(C), f(M);
  r.real(f_hat.data(), C);
  r.real(f.data(), M);
  plan.set_f_hat(f_hat);
  EXPECT_LT(
      rel_error(plan.trafo(), plimtest::naive_trig_trafo(Api::odd, {N}, M, plan.p.x, f_hat.data())),
      1e-14);
  plan.set_f(f);
  EXPECT_LT(
      rel_error(plan.adjoint(), plimtest::naive_trig_adjoint(Api::odd, {N}, M, plan.p.x, f.data())),
      1e-14);
}

}  // namespace
