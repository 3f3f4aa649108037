// The solvers over the 2d1d operators, which replace a header array at
// every call: CGNR recovers an image from its samples, and every method
// runs its steps on the arrays the operators hand back (the sanitizer
// build checks that nothing is freed twice or read after release).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mri/mri_plans.hpp"

namespace {

using mritest::Form;
using mritest::Plan;
using mritest::Sizes;

// 36 pixels, 200 samples: an operator of full column rank.
const Sizes kSizes{6, 6, 16, 200, 4, 2.0};

struct Outcome {
  double start, end;
  std::vector<mritest::cplx> solution;
};

Outcome solve(unsigned method, int steps, const std::vector<mritest::cplx> &samples) {
  Plan plan(Form::k2d1d, kSizes);
  plan.random(41);
  solver_state_complex s;
  solver_init_advanced_complex(&s, &plan.header(), method);
  for (int j = 0; j < plan.M(); ++j) plimtest::put(s.samples[j], samples[j]);
  for (int k = 0; k < plan.K(); ++k) s.solution[k][0] = s.solution[k][1] = 0.0;
  s.alpha = 0.5 / plan.M();  // Landweber: below 2 / ||A||^2, ||A||^2 about M
  solver_before_loop_complex(&s);
  Outcome r{s.residual_norm2, 0.0, {}};
  for (int i = 0; i < steps; ++i) solver_loop_one_step_complex(&s);
  r.end = s.residual_norm2;
  for (int k = 0; k < plan.K(); ++k) r.solution.push_back(plimtest::get(s.solution[k]));
  solver_finalize_complex(&s);
  return r;
}

std::vector<mritest::cplx> samples_of(std::vector<mritest::cplx> *image) {
  Plan plan(Form::k2d1d, kSizes);
  plan.random(41);
  *image = plan.f_hat();
  return plan.trafo();
}

TEST(Solver, CgnrRecoversTheImage) {
  std::vector<mritest::cplx> image;
  const auto samples = samples_of(&image);
  const Outcome r = solve(SOLVER_CGNR, 40, samples);
  EXPECT_LT(r.end, 1e-20 * r.start);
  EXPECT_LT(plimtest::rel_l2(r.solution, image), 1e-8);
}

TEST(Solver, EveryMethodStepsOnTheReplacedArrays) {
  std::vector<mritest::cplx> image;
  const auto samples = samples_of(&image);
  for (unsigned method :
       {SOLVER_LANDWEBER | SOLVER_LANDWEBER_NORMS, unsigned{SOLVER_STEEPEST_DESCENT},
        unsigned{SOLVER_CGNR}, unsigned{SOLVER_CGNE}}) {
    const Outcome r = solve(method, 8, samples);
    EXPECT_TRUE(std::isfinite(r.end)) << method;
    if (method != SOLVER_CGNE) {
      EXPECT_LT(r.end, r.start) << method;
    }
  }
}

}  // namespace
