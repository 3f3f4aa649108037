// The real solvers invert the cosine and sine transforms: CGNR over the
// fast plan, through its header, recovers the coefficients from three
// samples per coefficient taken at random nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::rel_error;
using plimtest::Trig;

template <class P>
class TrigSolver : public ::testing::Test {};

TYPED_TEST_SUITE(TrigSolver, plimtest::TrigKinds);

TYPED_TEST(TrigSolver, CgnrRecoversTheCoefficients) {
  for (const std::vector<int> &N : {std::vector<int>{40}, std::vector<int>{12, 14}}) {
    std::int64_t count = 1;
    for (int v : N) count *= v - (Trig<TypeParam>::odd ? 1 : 0);
    plimtest::TrigPlan<TypeParam> sampled(N, static_cast<int>(3 * count), 8,
                                          plimtest::kTrigOwned | PRE_PSI);
    sampled.random(31);
    const std::vector<double> truth = sampled.f_hat();
    // The samples are the exact sums; the fast plan inverts them.
    const std::vector<double> y = sampled.trafo_direct();

    solver_state_double s{};
    solver_init_advanced_double(&s, reinterpret_cast<plan_header_double *>(&sampled.p),
                                SOLVER_CGNR);
    std::copy(y.begin(), y.end(), s.samples);
    std::fill(s.solution, s.solution + count, 0.0);
    solver_before_loop_double(&s);
    // CG needs at most `count` steps in exact arithmetic; here 40 to 90
    // reach the rounding level.
    for (int step = 0; step < 100; ++step) solver_loop_one_step_double(&s);
    const std::vector<double> got(s.solution, s.solution + count);
    EXPECT_LT(rel_error(got, truth), 1e-8) << ::testing::PrintToString(N);
    solver_finalize_double(&s);
  }
}

}  // namespace
