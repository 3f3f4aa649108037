// The both-domains fast calls give the same bits for every thread count:
// every strategy, one to four dimensions, the node kernels' cut-offs and
// the general traversal's (m = 1), few and many space nodes, on whole teams (not sized by the work,
// so that these small plans run on all their threads). The inner core
// plan's own adjoint is repeatable up to three dimensions.
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "plimg/plimg_plans.hpp"
#include "util/util.hpp"

namespace {

using plimgtest::cplx;
using plimgtest::Plan;

class BothDomainsThreads : public ::testing::Test {
 protected:
  void SetUp() override { plim::set_teams_by_work(false); }
  void TearDown() override {
    plim::set_teams_by_work(true);
    omp_set_num_threads(threads_);
  }
  const int threads_ = omp_get_max_threads();
};

TEST_F(BothDomainsThreads, ResultsDoNotDependOnTheThreadCount) {
  struct Case {
    std::vector<int> N;
    int K, M, m;
  };
  // (The second: enough space nodes for the deconvolution factors' fit and
  // for the inner plan's table rows made from the window's polynomial.)
  const Case cases[] = {{{300}, 400, 300, 6},    {{300}, 400, 4500, 6},
                        {{40, 24}, 500, 400, 4}, {{12, 10, 8}, 300, 200, 2},
                        {{40, 30}, 300, 200, 1}, {{6, 4, 6, 4}, 60, 50, 2}};
  for (const Case &c : cases)
    for (unsigned table : {0u, unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}, unsigned{PRE_LIN_PSI}}) {
      if (table == PRE_FULL_PSI && c.N.size() > 3) continue;
      Plan plan(c.N, c.K, c.M, c.m, plimgtest::kOwned | PRE_PHI_HUT | table);
      plan.random(17);
      const auto f_hat = plan.f_hat(), f = plan.f();
      std::vector<cplx> trafo1, adjoint1;
      for (int T : {1, 2, 3, 5, 8}) {
        omp_set_num_threads(T);
        plan.set_f_hat(f_hat);
        const auto t = plan.trafo();
        plan.set_f(f);
        const auto a = plan.adjoint();
        const std::string what = std::to_string(c.N.size()) + "-d m=" + std::to_string(c.m) +
                                 " table " + std::to_string(table) + " threads " +
                                 std::to_string(T);
        if (T == 1) {
          trafo1 = t;
          adjoint1 = a;
          plan.set_f_hat(f_hat);
          EXPECT_LT(plimgtest::rel_l2(t, plan.trafo_direct()), 0.1) << what;
          continue;
        }
        EXPECT_EQ(t, trafo1) << what;
        // (In four dimensions the inner core plan's adjoint still spreads
        // with atomic additions, whose order follows the threads.)
        if (c.N.size() <= 3) {
          EXPECT_EQ(a, adjoint1) << what;
        }
      }
    }
}

}  // namespace
