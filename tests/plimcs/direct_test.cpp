// The direct cosine and sine sums against a naive sum written from the
// definitions, the small cases whose values can be written down, and
// their adjointness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::rel_error;
using plimtest::Trig;
using plimtest::TrigPlan;

// Plans get nodes and data, run trafo_direct and adjoint_direct, and have the results compared
// with independently computed values. The typed tests run for each plan type in TrigKinds, while
// the plain ones name the cosine or sine plan they need. The transform reads f_hat and overwrites
// f, the adjoint goes the other way, so data needed later is copied or set again between the
// calls.
template <class P>
class TrigDirect : public ::testing::Test {};

TYPED_TEST_SUITE(TrigDirect, plimtest::TrigKinds);

TYPED_TEST(TrigDirect, AgreesWithTheNaiveSums) {
  const bool odd = Trig<TypeParam>::odd;
  // Sizes such as 37, or 2 with cut-off 2, would fail the plan check, but the direct sums have no
  // such limits.
  const std::vector<std::vector<int>> shapes = {{37}, {6, 9}, {4, 5, 6}, {3, 4, 2, 3}};
  for (const auto &N : shapes) {
    TrigPlan<TypeParam> plan(N, 23, 2, plimtest::kTrigOwned);
    plan.random(11);
    const std::int64_t M = plan.p.node_count;
    const auto f = plan.trafo_direct();
    // The naive sum has to run before adjoint_direct, which overwrites the f_hat it reads.
    const auto f_naive = plimtest::naive_trig_trafo(odd, N, M, plan.p.x, plan.p.f_hat);
    EXPECT_LT(rel_error(f, f_naive), 1e-14) << ::testing::PrintToString(N);
    const auto f_hat = plan.adjoint_direct();
    const auto f_hat_naive = plimtest::naive_trig_adjoint(odd, N, M, plan.p.x, plan.p.f);
    EXPECT_LT(rel_error(f_hat, f_hat_naive), 1e-14) << ::testing::PrintToString(N);
  }
}

TYPED_TEST(TrigDirect, TransformAndAdjointAreTransposes) {
  TrigPlan<TypeParam> plan({7, 8}, 19, 2, plimtest::kTrigOwned);
  plan.random(5);
  const std::vector<double> a = plan.f_hat(), c = plan.f();
  const std::vector<double> Aa = plan.trafo_direct();
  // The transform has replaced f by Aa, so c is put back; otherwise the adjoint would be applied
  // to Aa and the two products would not match.
  plan.set_f(c);
  const std::vector<double> Atc = plan.adjoint_direct();
  EXPECT_NEAR(plimtest::dot(c, Aa), plimtest::dot(a, Atc), 1e-13 * std::fabs(plimtest::dot(c, Aa)));
}

TEST(TrigDirect, CasesWrittenOut) {
  const double x[] = {0.0, 0.1, 0.23, 0.37, 0.4999};
  {
    // Cosine, d = 1, only f_hat[0] = 1: every sample is 1.
    TrigPlan<plimc_plan> c({9}, 5, 2, plimtest::kTrigOwned);
    std::copy(x, x + 5, c.p.x);
    c.set_f_hat(std::vector<double>(9, 0.0));
    c.p.f_hat[0] = 1;
    // Exact equality holds because cos(0) is 1 and all other terms are multiplied by zero.
    for (double v : c.trafo_direct()) EXPECT_EQ(v, 1.0);
  }
  {
    // Cosine, d = 2, bandwidths (2, 2).
    TrigPlan<plimc_plan> c({2, 2}, 2, 2, plimtest::kTrigOwned);
    const double nodes[] = {0.1, 0.3, 0.45, 0.05};
    std::copy(nodes, nodes + 4, c.p.x);
    // The last dimension runs fastest: -2.0 belongs to frequencies (0,1) and so to c1, 0.25 to
    // (1,0) and so to c0.
    c.set_f_hat({1.5, -2.0, 0.25, 3.0});
    const auto f = c.trafo_direct();
    for (int j = 0; j < 2; ++j) {
      const double c0 = std::cos(2 * M_PI * nodes[2 * j]),
                   c1 = std::cos(2 * M_PI * nodes[2 * j + 1]);
      EXPECT_NEAR(f[j], 1.5 - 2.0 * c1 + 0.25 * c0 + 3.0 * c0 * c1, 1e-15) << j;
    }
  }
  {
    // Sine, d = 2, bandwidths (3, 3): frequency pairs (1,1), (1,2), (2,1),
    // (2,2) in this order.
    TrigPlan<plims_plan> s({3, 3}, 2, 2, plimtest::kTrigOwned);
    const double nodes[] = {0.1, 0.3, 0.45, 0.05};
    std::copy(nodes, nodes + 4, s.p.x);
    // Sine frequencies start at 1, so a bandwidth of 3 leaves 2 per dimension and 2 * 2 = 4
    // coefficients.
    ASSERT_EQ(s.p.coefficient_count, 4);
    s.set_f_hat({1.5, -2.0, 0.25, 3.0});
    const auto f = s.trafo_direct();
    for (int j = 0; j < 2; ++j) {
      const double y = nodes[2 * j], z = nodes[2 * j + 1];
      const auto S = [](int k, double v) { return std::sin(2 * M_PI * k * v); };
      EXPECT_NEAR(f[j],
                  1.5 * S(1, y) * S(1, z) - 2.0 * S(1, y) * S(2, z) + 0.25 * S(2, y) * S(1, z) +
                      3.0 * S(2, y) * S(2, z),
                  1e-15)
          << j;
    }
  }
  {
    // Sine at a node with a coordinate 0: every term vanishes.
    TrigPlan<plims_plan> s({6, 5}, 3, 2, plimtest::kTrigOwned);
    // The nodes are (0, 0.2), (0.3, 0) and (0.2, 0.3). The third has no zero coordinate and shows
    // that the sum is not simply zero everywhere.
    const double nodes[] = {0.0, 0.2, 0.3, 0.0, 0.2, 0.3};
    std::copy(nodes, nodes + 6, s.p.x);
    // (6-1) * (5-1) = 20 coefficients.
    s.set_f_hat(std::vector<double>(20, 1.0));
    const auto f = s.trafo_direct();
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(f[1], 0.0);
    EXPECT_NE(f[2], 0.0);
  }
}

// A sine plan with bandwidth 1 in a dimension has no coefficient: the
// transform clears f and the adjoint writes nothing.
TEST(TrigDirect, SineWithoutCoefficients) {
  TrigPlan<plims_plan> s({6, 1}, 4, 2, plimtest::kTrigOwned);
  ASSERT_EQ(s.p.coefficient_count, 0);
  for (int i = 0; i < 8; ++i) s.p.x[i] = 0.05 * i;
  // Nonzero samples, so that the zeros read afterwards must come from the transform.
  s.set_f({1, 2, 3, 4});
  for (double v : s.trafo_direct()) EXPECT_EQ(v, 0.0);
  s.set_f({1, 2, 3, 4});
  EXPECT_TRUE(s.adjoint_direct().empty());
}

}  // namespace
