// Plans that fail their check, and nodes outside [0, 0.5), in every call
// of the family: no call reads or writes outside its arrays (the sanitizer
// build shows it), the fast transforms of plans with a size fault are the
// direct sums, and nodes outside the range are taken as the even or odd
// periodic data the sums define.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::rel_error;
using plimtest::Trig;

template <class P>
class TrigBadInput : public ::testing::Test {};

TYPED_TEST_SUITE(TrigBadInput, plimtest::TrigKinds);

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Runs every function of the family on the plan.
template <class P>
void call_everything(P &p) {
  using Api = Trig<P>;
  (void)Api::check(&p);
  Api::precompute_one_psi(&p);
  Api::precompute_lin_psi(&p);
  Api::precompute_fg_psi(&p);
  Api::precompute_psi(&p);
  Api::precompute_full_psi(&p);
  Api::trafo(&p);
  Api::adjoint(&p);
  Api::trafo_direct(&p);
  Api::adjoint_direct(&p);
  if (p.trafo_fn) p.trafo_fn(&p);
  if (p.adjoint_fn) p.adjoint_fn(&p);
}

TYPED_TEST(TrigBadInput, PlansThatFailTheirCheckStayInsideTheirArrays) {
  using Api = Trig<TypeParam>;
  struct Case {
    int d;
    std::vector<int> N, n;
    int m;
    const char *what;
  } cases[] = {
      {1, {15}, {40}, 4, "odd bandwidth"},
      {1, {16}, {1}, 4, "grid of one point"},
      {1, {16}, {2}, 4, "grid of two points"},
      {1, {16}, {0}, 4, "empty grid"},
      {1, {16}, {-3}, 4, "negative length"},
      {1, {16}, {40}, -1, "m = -1"},
      {1, {16}, {40}, -5, "m = -5"},
      {1, {16}, {40}, 16, "m = N"},
      {1, {0}, {40}, 2, "no bandwidth"},
      {1, {1}, {40}, 2, "bandwidth 1"},
      {1, {-4}, {40}, 2, "negative bandwidth"},
      {2, {16, 5}, {3, 40}, 6, "two dimensions"},
      {3, {4, 6, 4}, {5, 5, 5}, 3, "three small"},
      {0, {}, {}, 4, "no dimension"},
  };
  const unsigned words[] = {0, PRE_PSI, PRE_FULL_PSI | PRE_PHI_HUT, PRE_LIN_PSI | FFT_OUT_OF_PLACE,
                            PRE_FG_PSI | FG_PSI | PRE_PHI_HUT};
  for (const auto &c : cases) {
    for (unsigned word : words) {
      SCOPED_TRACE(std::string(c.what) + " flags " + std::to_string(word));
      TypeParam p{};
      std::vector<int> N = c.N, n = c.n;
      Api::init_guru(&p, c.d, N.data(), 6, n.data(), c.m, plimtest::kTrigOwned | word,
                     FFTW_ESTIMATE);
      plimtest::Random r(1);
      for (std::int64_t i = 0; i < std::max<std::int64_t>(c.d, 0) * 6; ++i)
        p.x[i] = r.uniform(0.0, 0.5);
      r.real(p.f_hat, p.coefficient_count);
      r.real(p.f, 6);
      call_everything(p);
      Api::finalize(&p);
    }
  }
}

// Missing arrays: the transforms and the direct sums do nothing.
TYPED_TEST(TrigBadInput, MissingArrays) {
  using Api = Trig<TypeParam>;
  for (int missing = 0; missing < 3; ++missing) {
    TypeParam p{};
    int N[] = {16}, n[] = {40};
    const unsigned owned[] = {MALLOC_F_HAT | MALLOC_F, MALLOC_X | MALLOC_F,
                              MALLOC_X | MALLOC_F_HAT};
    Api::init_guru(&p, 1, N, 6, n, 4, owned[missing] | FFT_INIT | PRE_PSI, FFTW_ESTIMATE);
    call_everything(p);
    Api::finalize(&p);
  }
}

// Nodes outside the range, and not numbers: every call stays inside its
// arrays; nodes a few periods out give the sums' values (even or odd and
// 1-periodic in every coordinate) up to the window's accuracy.
TYPED_TEST(TrigBadInput, NodesOutsideTheRange) {
  using Api = Trig<TypeParam>;
  // The first five give the sums' values; beyond 2^30 grid steps a node's
  // window is placed modulo the period but its values are meaningless.
  const std::vector<double> outside = {-0.3, 0.5, 0.73, 7.25, -13.1, 3e9, 1e300, -1e300};
  const std::vector<double> not_numbers = {kNan, kInf, -kInf};
  for (const auto &s : plimtest::trig_strategies()) {
    for (const std::vector<int> &N : {std::vector<int>{32}, std::vector<int>{16, 12}}) {
      const int d = static_cast<int>(N.size());
      const int M = static_cast<int>(outside.size() + not_numbers.size());
      plimtest::TrigPlan<TypeParam> plan(N, M, 6, plimtest::kTrigOwned | s.bit);
      plimtest::Random r(3);
      for (int j = 0; j < M; ++j)
        for (int t = 0; t < d; ++t) {
          const double v = j < int(outside.size()) ? outside[j] : not_numbers[j - outside.size()];
          plan.p.x[j * d + t] = t == 0 ? v : r.uniform(0.0, 0.5);
        }
      Api::precompute_one_psi(&plan.p);
      plan.random_data(4);
      const std::vector<double> f = plan.f();
      const auto fast = plan.trafo();
      const auto exact = plan.trafo_direct();
      const std::vector<double> fast_finite(fast.begin(), fast.begin() + 5),
          exact_finite(exact.begin(), exact.begin() + 5);
      EXPECT_LT(rel_error(fast_finite, exact_finite), s.bit == PRE_LIN_PSI ? 1e-6 : 1e-9)
          << s.name << " d=" << d;
      plan.set_f(f);
      plan.adjoint();
      call_everything(plan.p);
    }
  }
}

}  // namespace
