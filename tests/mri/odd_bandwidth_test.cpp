// The 3d operators with an odd time bandwidth N3 use every grid plane of
// the core's bandwidth N3, l = -(N3/2) .. N3 - N3/2 - 1, the top one
// included: a field map at the top of the range where the form is valid is
// as accurate as at its bottom and as with an even N3.
#include <gtest/gtest.h>

#include <string>

#include "mri/mri_plans.hpp"

namespace {

using mritest::Form;
using mritest::Plan;
using mritest::Sizes;
using plimtest::rel_l2;

struct Case {
  int N3;
  double sign;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << "N3 = " << c.N3 << (c.sign > 0 ? ", w > 0" : ", w < 0");
}

class OddTimeBandwidth : public ::testing::TestWithParam<Case> {};

// 8 x 8 image, m = 6, sigma3 = 2, every field-map value at
// 0.95 (1/2 - m/N3) with either sign: the model's accuracy at m = 6 (about
// 1e-11; without the top plane, 3e-8 for N3 = 15).
TEST_P(OddTimeBandwidth, TopPlaneIsUsed) {
  const Case c = GetParam();
  Plan plan(Form::k3d, Sizes{8, 8, c.N3, 40, 6, 2.0});
  plan.random(31);
  for (int k = 0; k < plan.K(); ++k) plan.w()[k] = c.sign * 0.95 * plan.spread_range();
  const auto f = plan.f();
  const auto model = plan.model_trafo();
  EXPECT_LT(rel_l2(plan.trafo(), model), 2e-10);
  plan.set_f(f);
  const auto model_adjoint = plan.model_adjoint();
  EXPECT_LT(rel_l2(plan.adjoint(), model_adjoint), 2e-10);
}

INSTANTIATE_TEST_SUITE_P(Signs, OddTimeBandwidth,
                         ::testing::Values(Case{15, 1.0}, Case{15, -1.0}, Case{17, 1.0},
                                           Case{17, -1.0}, Case{16, 1.0}, Case{16, -1.0}),
                         [](const auto &info) {
                           return "N3_" + std::to_string(info.param.N3) +
                                  (info.param.sign > 0 ? "_up" : "_down");
                         });

}  // namespace
