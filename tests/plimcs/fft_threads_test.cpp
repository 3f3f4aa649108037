// The FFT library sets up its threads, and drops the planner's state, once
// per process: a cosine or sine plan made before the first core plan must
// survive that core plan's set-up. Checked in a fresh process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"
#include "util/child_process.hpp"

namespace {

using plimtest::rel_error;

template <class P>
void trig_plan_before_the_first_core_plan() {
  plimtest::TrigPlan<P> trig({64}, 50, 8, plimtest::kTrigOwned | PRE_PSI);
  plimtest::TrigPlan<P> trig_2d({20, 24}, 50, 8, plimtest::kTrigOwned | PRE_PSI);
  plim_plan core{};
  plim_init_1d(&core, 64, 10);
  for (int j = 0; j < 10; ++j) core.x[j] = 0.05 * j - 0.25;
  plim_precompute_one_psi(&core);
  for (plimtest::TrigPlan<P> *plan : {&trig, &trig_2d}) {
    plan->random(5);
    const std::vector<double> f = plan->f();
    EXPECT_LT(rel_error(plan->trafo(), plan->trafo_direct()), 1e-13);
    plan->set_f(f);
    EXPECT_LT(rel_error(plan->adjoint(), plan->adjoint_direct()), 1e-13);
  }
  plim_finalize(&core);
}

TEST(TrigFftThreadsChild, PlansMadeBeforeTheFirstCorePlan) {
  if (!plimtest::is_child_run()) GTEST_SKIP() << "runs as a child of TrigFftThreads";
  trig_plan_before_the_first_core_plan<plimc_plan>();
  trig_plan_before_the_first_core_plan<plims_plan>();
}

TEST(TrigFftThreads, PlansMadeBeforeTheFirstCorePlanKeepWorking) {
  const auto r = plimtest::run_self("TrigFftThreadsChild.PlansMadeBeforeTheFirstCorePlan",
                                    {{"OMP_NUM_THREADS", "4"}});
  EXPECT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

}  // namespace
