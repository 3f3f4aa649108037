// The adjoint repeats bit for bit on a fixed team, in every dimension, with
// every window strategy and whether the plan sorts its nodes or not: each
// grid point belongs to one thread, which adds its contributions in the
// walk's order (over the plan's sorted nodes, or an order of the call's
// own). Nodes crowd into a corner of the grid, so that many windows overlap
// and a spreading by atomic additions would add in a different order from
// run to run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;

bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0);
}

struct Shape {
  const char *name;
  std::vector<int> N;
  int M, m;
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

class AdjointRepeat : public testing::TestWithParam<Shape> {};

TEST_P(AdjointRepeat, EveryStrategyAndOrderGivesTheSameBitsTwice) {
  const Shape &s = GetParam();
  const int d = static_cast<int>(s.N.size());
  plimtest::Threads team(4);
  const unsigned orders[] = {SORT_NODES | OMP_BLOCKWISE_ADJOINT, SORT_NODES, 0u};
  for (const auto &strategy : plimtest::strategies())
    for (unsigned order : orders) {
      if (strategy.bit == PRE_FULL_PSI && d > 3) continue;  // 8^4 entries a node: too large
      const std::string what = std::string(strategy.name) +
                               (order & SORT_NODES ? " sorted" : " unsorted") +
                               (order & OMP_BLOCKWISE_ADJOINT ? " blockwise" : "");
      Plan plan(s.N, s.M, s.m,
                plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | order | strategy.bit);
      plimtest::Random r(17);
      // Half the nodes within a few grid steps of one point.
      for (int j = 0; j < s.M; ++j)
        for (int t = 0; t < d; ++t)
          plan.p.x[j * d + t] = j % 2 ? r.uniform(-0.5, 0.5) : r.uniform(0.1, 0.1 + 4.0 / s.N[t]);
      plim_precompute_one_psi(&plan.p);
      plan.random_data(3);
      const std::vector<cplx> f = plan.f();
      std::vector<cplx> first;
      for (int run = 0; run < 4; ++run) {
        plan.set_f(f);
        const std::vector<cplx> now = plan.adjoint();
        if (run == 0)
          first = now;
        else
          EXPECT_TRUE(same_bits(first, now)) << what << " run " << run;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdjointRepeat,
                         testing::Values(Shape{"OneDimension", {512}, 20000, 5},
                                         Shape{"TwoDimensions", {64, 48}, 20000, 4},
                                         Shape{"ThreeDimensions", {16, 16, 12}, 10000, 3},
                                         Shape{"FourDimensions", {12, 12, 12, 12}, 5000, 3}),
                         [](const testing::TestParamInfo<Shape> &info) { return info.param.name; });

// A plan without SORT_NODES orders its nodes for the call where that pays
// (the spreading on more than one thread, the gather on a grid beyond the
// caches): its transform is the sorted plan's to the bit (every sample is
// summed alone, in window order), its adjoint the same sums in another
// order of additions.
class CallOrder : public testing::TestWithParam<Shape> {};

TEST_P(CallOrder, UnsortedPlanAgreesWithTheSortedOne) {
  const Shape &s = GetParam();
  plimtest::Threads team(4);
  for (unsigned strategy : {unsigned{PRE_PSI}, 0u}) {
    const unsigned base = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | strategy;
    Plan sorted(s.N, s.M, s.m, base | SORT_NODES | OMP_BLOCKWISE_ADJOINT);
    Plan unsorted(s.N, s.M, s.m, base);
    sorted.random(21);
    unsorted.copy_from(sorted);
    EXPECT_TRUE(same_bits(sorted.trafo(), unsorted.trafo())) << strategy;
    EXPECT_LT(plimtest::rel_error(unsorted.adjoint(), sorted.adjoint()), 1e-14) << strategy;
  }
}

INSTANTIATE_TEST_SUITE_P(LargeGrids, CallOrder,
                         testing::Values(Shape{"OneDimension", {1 << 18}, 60000, 5},
                                         Shape{"TwoDimensions", {512, 256}, 60000, 4},
                                         Shape{"ThreeDimensions", {64, 64, 32}, 30000, 3}),
                         [](const testing::TestParamInfo<Shape> &info) { return info.param.name; });

// A plan without a node table sorts its nodes at every call unless they
// are still in order: one node moved between two calls, far in the grid,
// is found, and the blockwise adjoint still reaches every grid point.
TEST(SortEachCall, OneMovedNodeIsSortedAgain) {
  plimtest::Threads team(4);
  for (unsigned strategy : {0u, unsigned{FG_PSI}, unsigned{PRE_LIN_PSI}}) {
    Plan plan({32, 24}, 3000, 4,
              plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | SORT_NODES |
                  OMP_BLOCKWISE_ADJOINT | strategy);
    plan.random(5);
    const std::vector<cplx> f = plan.f();
    plan.adjoint();
    for (int j : {0, 1500, 2999}) {
      plan.p.x[2 * j] = plan.p.x[2 * j] < 0 ? plan.p.x[2 * j] + 0.5 : plan.p.x[2 * j] - 0.5;
      plan.set_f(f);
      const std::vector<cplx> fast = plan.adjoint();
      EXPECT_LT(plimtest::rel_error(fast, plan.adjoint_direct()), 1e-6)
          << strategy << " node " << j;
    }
  }
}

// Every node moved inside its grid cell between two calls keeps its key and
// its place in the order, yet its window changes: the calls must see the
// new nodes (the plans without a node table at the call, those with one at
// their next precomputation), whatever the order and the node loops keep of
// the old ones.
TEST(SortEachCall, NodesMovedInsideTheirCellsAreSeen) {
  plimtest::Threads team(4);
  const std::vector<std::vector<int>> shapes = {{64}, {32, 24}, {12, 16, 10}};
  for (const auto &N : shapes)
    for (unsigned strategy : {0u, unsigned{FG_PSI}, unsigned{PRE_LIN_PSI}, unsigned{PRE_PSI}}) {
      const int d = static_cast<int>(N.size());
      Plan plan(N, 3000, 4,
                plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | SORT_NODES |
                    OMP_BLOCKWISE_ADJOINT | strategy);
      plan.random(9);
      const std::vector<cplx> f = plan.f(), f_hat = plan.f_hat();
      plan.trafo();
      plan.adjoint();
      for (int j = 0; j < 3000; ++j)
        for (int t = 0; t < d; ++t) {
          double &x = plan.p.x[j * d + t];
          const double n = plan.p.n[t], cell = std::floor(n * x);
          x = (cell + 0.25 + 0.5 * (n * x - cell)) / n;
        }
      if (strategy == PRE_PSI) plim_precompute_one_psi(&plan.p);
      const std::string what = std::to_string(d) + "-d strategy " + std::to_string(strategy);
      plan.set_f_hat(f_hat);
      const std::vector<cplx> fast = plan.trafo();
      EXPECT_LT(plimtest::rel_error(fast, plan.trafo_direct()), 1e-6) << what;
      plan.set_f(f);
      const std::vector<cplx> fast_adjoint = plan.adjoint();
      EXPECT_LT(plimtest::rel_error(fast_adjoint, plan.adjoint_direct()), 1e-6) << what;
    }
}

}  // namespace
