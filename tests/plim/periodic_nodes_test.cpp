// Nodes outside [-0.5, 0.5): plim_check reports them, yet the transforms
// take every coordinate modulo 1, so a node whole periods out gives the
// values of the sums at it, in every dimension path and window strategy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

TEST(PeriodicNodes, NodesWholePeriodsOutGiveTheSums) {
  const std::vector<std::vector<int>> shapes = {{64}, {20, 20}, {12, 12, 12}};
  // Whole periods added to the coordinates, one of them per coordinate.
  const double periods[] = {1.0, -1.0, 2.0, -3.0, 100.0};
  for (const auto &N : shapes) {
    for (const auto &s : plimtest::strategies()) {
      SCOPED_TRACE(std::to_string(N.size()) + "-d, " + s.name);
      const unsigned flags = plimtest::kOwned | PRE_PHI_HUT | FFT_OUT_OF_PLACE | SORT_NODES |
                             OMP_BLOCKWISE_ADJOINT | s.bit;
      Plan plan(N, 40, 8, flags);
      plan.random(17);
      const std::int64_t d = plan.p.d;
      for (std::int64_t i = 0; i < d * plan.p.node_count; ++i) plan.p.x[i] += periods[i % 5];
      plim_precompute_one_psi(&plan.p);
      EXPECT_STREQ(plim_check(&plan.p), "ths->x out of range [-0.5,0.5)");

      // The rounding of a coordinate 100 periods out costs about 1e-13;
      // the linear table stops near 5e-8 at the tests' length.
      const double bound = s.bit == PRE_LIN_PSI ? 5e-8 : 3e-12;
      const std::vector<cplx> f = plan.f();
      const std::vector<cplx> fast = plan.trafo(), exact = plan.trafo_direct();
      EXPECT_LT(rel_error(fast, exact), bound);
      plan.set_f(f);
      const std::vector<cplx> fast_adj = plan.adjoint();
      plan.set_f(f);
      EXPECT_LT(rel_error(fast_adj, plan.adjoint_direct()), bound);
    }
  }
}

}  // namespace
