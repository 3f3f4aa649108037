// Distinct plans on distinct host threads at once: eight threads, each
// setting up, precomputing, transforming and releasing plans of its own
// (every dimension path, several strategies, both spreadings) over and
// over, each result held against the direct sums of its own plan.
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <thread>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

struct Worst {
  double trafo = 0.0, adjoint = 0.0;
};

// The plans of host thread i: its dimension, window and spreading.
void work(int i, Worst &worst) {
  omp_set_num_threads(2);  // this thread's own teams
  const std::vector<std::vector<int>> shapes = {{64}, {20, 16}, {10, 12, 8}, {6, 8, 6, 6}};
  const unsigned windows[] = {PRE_PSI, PRE_FULL_PSI, 0u, PRE_LIN_PSI};
  const std::vector<int> &N = shapes[i % 4];
  const unsigned flags = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | windows[i / 2 % 4] |
                         (i % 2 ? SORT_NODES | OMP_BLOCKWISE_ADJOINT : 0u);
  for (int round = 0; round < 4; ++round) {
    Plan plan(N, 40, 5, flags);
    plan.random(100 * i + round);
    const std::vector<cplx> f = plan.f();
    const std::vector<cplx> fast = plan.trafo();
    worst.trafo = std::max(worst.trafo, rel_error(fast, plan.trafo_direct()));
    plan.set_f(f);
    const std::vector<cplx> fast_adj = plan.adjoint();
    worst.adjoint = std::max(worst.adjoint, rel_error(fast_adj, plan.adjoint_direct()));
  }
}

TEST(HostThreads, EightThreadsOnTheirOwnPlans) {
  constexpr int kThreads = 8;
  std::vector<Worst> worst(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i, std::ref(worst[i]));
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    // m = 5 at sigma = 2 in up to four dimensions; the interpolated table
    // of 7 * 4096 intervals adds its own 5e-8.
    const double tol = i / 2 % 4 == 3 ? 2e-7 : 5e-9;
    EXPECT_LT(worst[i].trafo, tol) << "host thread " << i;
    EXPECT_LT(worst[i].adjoint, tol) << "host thread " << i;
  }
}

}  // namespace
