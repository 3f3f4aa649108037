// Every call on a released sparse plan returns without work: the fast and
// direct forms, the copy into a full plan, the random fill and a second
// release, in two and three dimensions, with the line (and plane) plans of
// short blocks in use.
#include <gtest/gtest.h>

#include <string>

#include "plimh/sparse_fixture.hpp"
#include "support/support.hpp"

namespace {

using plimh_fixture::Options;
using plimh_fixture::SparsePlan;

struct Case {
  int d, J, m;
};

void PrintTo(const Case &c, std::ostream *os) { *os << "d" << c.d << "_J" << c.J; }

class SparseReleased : public ::testing::TestWithParam<Case> {};

TEST_P(SparseReleased, EveryCallDoesNothing) {
  const Case c = GetParam();
  plimtest::AllocCounter counter;
  {
    SparsePlan plan(plimh_fixture::options(c.d, c.J, c.m, 15));
    plan.random(2);
    plan.trafo();
    plimh_finalize(&plan.p);
    const long after_release = counter.outstanding();
    plimh_trafo(&plan.p);
    plimh_adjoint(&plan.p);
    plimh_trafo_direct(&plan.p);
    plimh_adjoint_direct(&plan.p);
    plimh_init_random_nodes_coeffs(&plan.p);
    {
      // A full plan of the right size keeps its own values.
      const int Nf = 1 << (c.J + 2);
      std::vector<int> N(c.d, Nf);
      plim_plan full{};
      plim_init(&full, c.d, N.data(), 15);
      full.f_hat[0][0] = 42.0;
      full.x[0] = 0.25;
      plimh_cp(&plan.p, &full);
      EXPECT_EQ(full.f_hat[0][0], 42.0);
      EXPECT_EQ(full.x[0], 0.25);
      plim_finalize(&full);
    }
    plimh_finalize(&plan.p);
    EXPECT_EQ(counter.outstanding(), after_release);
    EXPECT_EQ(plan.p.f, nullptr);
    EXPECT_EQ(plan.p.f_hat, nullptr);
    plan.finalized();
  }
  EXPECT_EQ(counter.outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SparseReleased,
                         ::testing::Values(Case{2, 4, 4}, Case{2, 1, 4}, Case{3, 4, 4},
                                           Case{3, 2, 2}),
                         [](const auto &info) {
                           return "d" + std::to_string(info.param.d) + "_J" +
                                  std::to_string(info.param.J);
                         });

}  // namespace
