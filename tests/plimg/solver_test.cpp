// CGNR over a both-domains plan: from samples of known coefficients, the
// iteration through the plan's header recovers them (more space nodes
// than frequency nodes, so the operator has full column rank).
#include <gtest/gtest.h>

#include <vector>

#include "plimg/plimg_plans.hpp"

namespace {

TEST(Solver, CgnrRecoversTheCoefficients) {
  for (const std::vector<int> &N : {std::vector<int>{24}, {8, 8}}) {
    plimgtest::Plan plan(N, 20, 120, 6, PLIMG_DEFAULT_FLAGS);
    plan.random(31);
    const auto truth = plan.f_hat();
    const auto samples = plan.trafo();

    solver_state_complex s;
    solver_init_advanced_complex(&s, reinterpret_cast<plan_header_complex *>(&plan.p), SOLVER_CGNR);
    for (int j = 0; j < 120; ++j) plimtest::put(s.samples[j], samples[j]);
    for (int k = 0; k < 20; ++k) s.solution[k][0] = s.solution[k][1] = 0.0;
    solver_before_loop_complex(&s);
    const double start = s.residual_norm2;
    for (int i = 0; i < 60 && s.residual_norm2 > 1e-26 * start; ++i)
      solver_loop_one_step_complex(&s);
    EXPECT_LT(s.residual_norm2, 1e-20 * start) << N.size();
    EXPECT_LT(plimtest::rel_l2(s.solution, truth), 1e-8) << N.size();
    solver_finalize_complex(&s);
  }
}

}  // namespace
