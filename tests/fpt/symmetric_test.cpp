// FPT_SYMMETRIC keeps half of the node values of parity-symmetric steps;
// for associated Legendre recurrences its results equal those of full
// storage, for every order and for thresholds down to 0, where even the
// lowest blocks of high orders are stabilised (their shifted recurrences
// have no parity below the order and keep full storage).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpt/recurrences.hpp"

namespace {

using namespace fpttest;

class SymmetricStorage : public ::testing::TestWithParam<double> {};

TEST_P(SymmetricStorage, EqualsFullStorageForEveryOrder) {
  const double threshold = GetParam();
  const int t = 6, N = 1 << t;
  Set full(fpt_init(N + 1, t, 0)), half(fpt_init(N + 1, t, FPT_SYMMETRIC));
  std::vector<Recurrence> rec(N + 1);
  for (int m = 0; m <= N; ++m) {
    rec[m] = make_recurrence(Kind::associated, N, m);
    for (fpt_plan_set *set : {full.get(), half.get()})
      fpt_precompute(set, m, rec[m].alpha.data(), rec[m].beta.data(), rec[m].gamma.data(), m,
                     threshold);
  }
  double worst = 0;
  for (int m = 0; m <= N; ++m) {
    for (int k_end : {N, 50, 17}) {
      if (k_end < m) continue;
      SCOPED_TRACE("order " + std::to_string(m) + ", k_end " + std::to_string(k_end));
      const int count = k_end - m + 1;
      const std::vector<cplx> a = random_complex(count, m + 7 * k_end);
      const std::vector<cplx> v = random_complex(k_end + 1, m + 11 * k_end);
      Values x(a), y(v), yf(k_end + 1), yh(k_end + 1), xf(count), xh(count);
      fpt_trafo(full.get(), m, x.get(), yf.get(), k_end, 0);
      fpt_trafo(half.get(), m, x.get(), yh.get(), k_end, 0);
      fpt_transposed(full.get(), m, xf.get(), y.get(), k_end, 0);
      fpt_transposed(half.get(), m, xh.get(), y.get(), k_end, 0);
      worst = std::max({worst, rel_max(yh.vec(), yf.vec()), rel_max(xh.vec(), xf.vec())});
    }
  }
  EXPECT_LT(worst, threshold > 10 ? 1e-10 : 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, SymmetricStorage,
                         ::testing::Values(1000.0, 10.0, 2.0, 1.0, 0.0), [](const auto &info) {
                           return "threshold" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
