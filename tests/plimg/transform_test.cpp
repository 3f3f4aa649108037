// The fast transform and adjoint of the both-domains plan against its
// direct sums, the direct sums against the defining sum written here, the
// adjointness of the fast pair, and the edges: windows on grid points and
// round the wrap, the arrays the calls change, no nodes, sizes without a
// fast path, and a large bandwidth with the linear table.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "plimg/plimg_plans.hpp"

namespace {

using plimgtest::cplx;
using plimgtest::Plan;
using plimgtest::rel_l2;

// Relative l2 error of both stages at oversampling 1.5 (measured: m = 4
// about 1e-6, m = 8 about 5e-13 per dimension, more with frequency nodes
// on the edge of the range); linear interpolation in steps of 1/1024 grid
// step adds about 5e-7. The errors of the dimensions add up.
double tolerance(int m, unsigned table, int d = 1) {
  if (table == PRE_LIN_PSI || m <= 4) return 3e-6 * d;
  return 2e-12 * d;
}

struct Shape {
  const char *name;
  std::vector<int> N;
  int K, M;
  std::vector<int> cut_offs;
};

std::ostream &operator<<(std::ostream &os, const Shape &s) { return os << s.name; }

struct Table {
  unsigned bit;
  const char *name;
};

const Table kTables[] = {{0, "evaluated"},
                         {PRE_PSI, "PRE_PSI"},
                         {PRE_FULL_PSI, "PRE_FULL_PSI"},
                         {PRE_LIN_PSI, "PRE_LIN_PSI"}};

class FastAgainstDirect : public ::testing::TestWithParam<Shape> {};

TEST_P(FastAgainstDirect, EveryTableCutOffAndDeconvolution) {
  const Shape &s = GetParam();
  for (int m : s.cut_offs) {
    for (const Table &table : kTables) {
      // The inner plan's linear table takes the core's default length,
      // 10 2^24 samples per dimension at m = 8: the m = 4 plans show the path.
      if (table.bit == PRE_LIN_PSI && m > 4) continue;
      for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
        Plan plan(s.N, s.K, s.M, m, plimgtest::kOwned | table.bit | phi_hut);
        plan.random(10 + m);
        const auto f = plan.f();
        const auto fast = plan.trafo();
        const auto exact = plan.trafo_direct();
        plan.set_f(f);
        const auto fast_adjoint = plan.adjoint();
        plan.set_f(f);
        const auto exact_adjoint = plan.adjoint_direct();
        const std::string what = std::string(s.name) + " m=" + std::to_string(m) + " " +
                                 table.name + (phi_hut ? " PRE_PHI_HUT" : "");
        const double tol = tolerance(m, table.bit, static_cast<int>(s.N.size()));
        EXPECT_LT(rel_l2(fast, exact), tol) << what;
        EXPECT_LT(rel_l2(fast_adjoint, exact_adjoint), tol) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dimensions, FastAgainstDirect,
                         ::testing::Values(Shape{"d1", {64}, 40, 50, {4, 8}},
                                           Shape{"d2", {16, 12}, 30, 40, {4, 8}},
                                           Shape{"d3", {8, 8, 6}, 20, 30, {4, 8}},
                                           Shape{"d4", {4, 2, 6, 2}, 6, 8, {4}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The direct sums against the sum of the definition, phases in long double.
TEST(DirectSums, MatchTheDefiningSum) {
  for (const std::vector<int> &N : {std::vector<int>{30}, {10, 14}, {6, 4, 8}}) {
    Plan plan(N, 13, 17, 4, plimgtest::kOwned);
    plan.random(3);
    const auto f = plan.f();
    EXPECT_LT(rel_l2(plan.trafo_direct(), plimgtest::naive_trafo(plan.p)), 1e-13);
    plan.set_f(f);
    EXPECT_LT(rel_l2(plan.adjoint_direct(), plimgtest::naive_adjoint(plan.p)), 1e-13);
  }
}

// <A f_hat, g> = <f_hat, A^H g> for the fast pair: the spreading and the
// gather on the frequency side, the inner pair and the real deconvolution
// are exact transposes of each other.
TEST(FastPair, IsAdjoint) {
  for (const std::vector<int> &N : {std::vector<int>{40}, {12, 10}, {6, 8, 6}}) {
    for (unsigned table : {0u, unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}}) {
      Plan plan(N, 25, 35, 6, plimgtest::kOwned | PRE_PHI_HUT | table);
      plan.random(21);
      const auto f_hat = plan.f_hat(), g = plan.f();
      const auto Af = plan.trafo();
      plan.set_f(g);
      const auto AHg = plan.adjoint();
      const cplx lhs = plimgtest::inner(Af, g), rhs = plimgtest::inner(f_hat, AHg);
      EXPECT_LT(std::abs(lhs - rhs), 1e-13 * std::abs(lhs)) << N.size() << " " << table;
    }
  }
}

// The adjoint leaves every sample multiplied by the deconvolution factor
// of its node, so a second adjoint of the unchanged array differs.
TEST(FastAdjoint, LeavesTheSamplesDeconvolved) {
  Plan plan({20, 12}, 10, 15, 4, PLIMG_DEFAULT_FLAGS);
  plan.random(7);
  const auto f = plan.f();
  const auto first = plan.adjoint();
  const auto after = plan.f();
  for (std::size_t j = 0; j < f.size(); ++j) EXPECT_EQ(after[j], f[j] * plan.p.phi_hut_inv[j]) << j;
  const auto second = plan.adjoint();
  EXPECT_GT(rel_l2(second, first), 1e-3);
}

// The fast calls scale the space nodes in place and back: each coordinate
// is (x / sigma_t) sigma_t afterwards, and the frequency nodes are untouched.
TEST(FastCalls, GiveTheNodesBackScaledTwice) {
  Plan plan({16, 10}, 8, 12, 4, PLIMG_DEFAULT_FLAGS);
  plan.random(8);
  const std::vector<double> x(plan.p.x, plan.p.x + 24), v(plan.p.v, plan.p.v + 16);
  auto twice = [&](const std::vector<double> &y) {
    std::vector<double> out(y);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double s = plan.p.sigma[i % 2];
      out[i] = (out[i] / s) * s;
    }
    return out;
  };
  plan.trafo();
  EXPECT_EQ(std::vector<double>(plan.p.x, plan.p.x + 24), twice(x));
  EXPECT_EQ(std::vector<double>(plan.p.v, plan.p.v + 16), v);
  plan.adjoint();
  EXPECT_EQ(std::vector<double>(plan.p.x, plan.p.x + 24), twice(twice(x)));
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_LE(std::fabs(plan.p.x[i] - x[i]), 3e-16);
}

// The windows of frequency nodes on grid points and at -0.5 in one
// dimension, where the box reaches m+1 steps on one side and, at -0.5,
// wraps round the grid (aN1 = N1 + 2m); the linear table then reads its
// last sample.
TEST(FrequencyWindow, NodesOnGridPointsAndAtTheEdge) {
  for (unsigned table : {0u, unsigned{PRE_PSI}, unsigned{PRE_LIN_PSI}, unsigned{PRE_FULL_PSI}}) {
    Plan plan({32}, 6, 20, 4, plimgtest::kOwned | PRE_PHI_HUT | table);
    ASSERT_EQ(plan.p.aN1[0], plan.p.N1[0] + 8);
    plimtest::Random r(4);
    r.nodes(plan.p.x, 20);
    const double on_grid[6] = {-0.5, -7.0 / 48, -1.0 / 48, 0.0, 1.0 / 48, 23.0 / 48};
    for (int k = 0; k < 6; ++k) plan.p.v[k] = on_grid[k];
    plimg_precompute_one_psi(&plan.p);
    plan.random_data(5);
    const auto f = plan.f();
    const auto fast = plan.trafo();
    EXPECT_LT(rel_l2(fast, plan.trafo_direct()), tolerance(4, table)) << table;
    plan.set_f(f);
    const auto fast_adjoint = plan.adjoint();
    plan.set_f(f);
    EXPECT_LT(rel_l2(fast_adjoint, plan.adjoint_direct()), tolerance(4, table)) << table;
  }
}

// A bandwidth whose scale times the linear table's length leaves the
// 32-bit range (N1 K = 360000 * 7168): the table step is formed in double.
TEST(LinearTable, LargeBandwidthStaysAccurate) {
  Plan plan({240000}, 48, 40, 6, plimgtest::kOwned | PRE_LIN_PSI | PRE_PHI_HUT);
  ASSERT_GT(double(plan.p.N1[0]) * plan.p.K, 2147483647.0);
  plan.random(12);
  const auto f = plan.f();
  EXPECT_LT(rel_l2(plan.trafo(), plan.trafo_direct()), 5e-6);
  plan.set_f(f);
  const auto fast_adjoint = plan.adjoint();
  plan.set_f(f);
  EXPECT_LT(rel_l2(fast_adjoint, plan.adjoint_direct()), 5e-6);
}

// Without a precomputation the deconvolution factors are computed in the
// call, and a table that was never filled is still read inside its arrays.
TEST(FastCalls, BeforeAnyPrecomputation) {
  Plan plan({24, 8}, 9, 11, 4, plimgtest::kOwned | PRE_PHI_HUT);
  plimtest::Random r(2);
  r.nodes(plan.p.x, 22);
  r.nodes(plan.p.v, 18);
  plan.random_data(3);
  ASSERT_EQ(plan.p.phi_hut_inv, nullptr);
  const auto f = plan.f();
  EXPECT_LT(rel_l2(plan.trafo(), plan.trafo_direct()), tolerance(4, 0, 2));
  plan.set_f(f);
  const auto fast_adjoint = plan.adjoint();
  plan.set_f(f);
  EXPECT_LT(rel_l2(fast_adjoint, plan.adjoint_direct()), tolerance(4, 0, 2));

  Plan full({24, 8}, 9, 11, 4, plimgtest::kOwned | PRE_FULL_PSI);
  full.random_data(3);
  for (int i = 0; i < 22; ++i) full.p.x[i] = 0.0;
  for (int i = 0; i < 18; ++i) full.p.v[i] = 0.0;
  full.trafo();
  full.adjoint();
}

// A single precomputation of another table than the plan's does nothing.
TEST(Precomputation, OfAnotherTableDoesNothing) {
  Plan plan({16}, 10, 12, 2, plimgtest::kOwned | PRE_LIN_PSI);
  plan.random(1);
  const std::vector<double> table(plan.p.psi, plan.p.psi + plan.p.K + 1);
  plimg_precompute_psi(&plan.p);
  plimg_precompute_full_psi(&plan.p);
  EXPECT_EQ(std::vector<double>(plan.p.psi, plan.p.psi + plan.p.K + 1), table);
  plimg_precompute_phi_hut(&plan.p);  // PRE_PHI_HUT is not set
  EXPECT_EQ(plan.p.phi_hut_inv, nullptr);
}

// Without space nodes the fast transform fills the grid and runs the inner
// transform on nothing; the adjoint and the direct sums give zeros.
TEST(FastCalls, WithoutSpaceNodes) {
  Plan plan({16, 8}, 6, 0, 4, PLIMG_DEFAULT_FLAGS);
  plimtest::Random r(3);
  r.nodes(plan.p.v, 12);
  plimg_precompute_one_psi(&plan.p);
  r.complex(plan.p.f_hat, 6);
  plan.trafo();
  plan.trafo_direct();
  EXPECT_EQ(plan.adjoint(), std::vector<cplx>(6));
  r.complex(plan.p.f_hat, 6);
  EXPECT_EQ(plan.adjoint_direct(), std::vector<cplx>(6));
}

// Sizes that leave the window no room on the frequency grid (a zero scale,
// a negative cut-off), an inner oversampling N1/N not above 1 (in one
// dimension of two, or N1 = N) and a plan without dimensions give the
// direct sums.
TEST(FastCalls, WithoutRoomForTheWindowGiveTheDirectSums) {
  struct Case {
    std::vector<int> N, N1;
    int m;
  };
  for (const Case &c : {Case{{8}, {0}, 4}, Case{{8, 8}, {12, 12}, -1}, Case{{}, {}, 4},
                        Case{{8}, {8}, 4}, Case{{8, 8}, {12, 6}, 4}, Case{{16}, {10}, 2}}) {
    Plan plan(c.N, c.N1, 5, 7, c.m, plimgtest::kOwned | PRE_PHI_HUT | PRE_PSI);
    plimtest::Random r(6);
    r.nodes(plan.p.x, plan.d() * 7);
    r.nodes(plan.p.v, plan.d() * 5);
    plimg_precompute_one_psi(&plan.p);
    plan.random_data(7);
    const auto f = plan.f();
    const auto fast = plan.trafo();
    EXPECT_EQ(fast, plan.trafo_direct());
    plan.set_f(f);
    const auto fast_adjoint = plan.adjoint();
    plan.set_f(f);
    EXPECT_EQ(fast_adjoint, plan.adjoint_direct());
  }
}

// Every cut-off above the most accurate one gives at least its accuracy
// (the cut-off in effect stops there), up to cut-offs whose window would
// overflow a double (sinh(b m) at m = 1000); against the defining sums.
TEST(CutOff, LargerIsNoLessAccurate) {
  struct Case {
    std::vector<int> N;
    int K, M;
  };
  for (const Case &c : {Case{{1024}, 300, 300}, Case{{32, 32}, 300, 300}}) {
    auto error = [&](int m) {
      Plan plan(c.N, c.K, c.M, m, PLIMG_DEFAULT_FLAGS);
      plan.random(31);
      const auto exact = plimgtest::naive_trafo(plan.p);
      return rel_l2(plan.trafo(), exact);
    };
    const double at8 = error(8);
    EXPECT_LT(at8, tolerance(8, PRE_PSI, static_cast<int>(c.N.size())));
    for (int m : {9, 10, 12, 16, 1000})
      EXPECT_LE(error(m), 1.5 * at8) << c.N.size() << "-d m=" << m;
  }
}

// A bandwidth whose scale N1 is far from a power of two: the windows sit at
// the nodes' exact positions, and the result keeps the accuracy of the
// cut-off but for the rounding of the products of the nodes with the
// bandwidths (about 1e-16 N, which the direct sums share).
TEST(FastCalls, LargeBandwidthKeepsItsAccuracy) {
  for (unsigned table : {0u, unsigned{PRE_PSI}}) {
    Plan plan({1 << 16}, 200, 200, 8, plimgtest::kOwned | PRE_PHI_HUT | table);
    plan.random(41);
    const double tol = tolerance(8, table) + 2e-16 * (1 << 16);
    const auto f = plan.f();
    EXPECT_LT(rel_l2(plan.trafo(), plimgtest::naive_trafo(plan.p)), tol) << table;
    plan.set_f(f);
    const auto fast_adjoint = plan.adjoint();
    plan.set_f(f);
    EXPECT_LT(rel_l2(fast_adjoint, plimgtest::naive_adjoint(plan.p)), tol) << table;
  }
}

// A table of the frequency nodes that no precomputation has filled holds
// NaN, and the fast calls that would read it give NaN instead of numbers
// that look like results (the adjoint leaves f alone then).
TEST(FastCalls, WithoutTheirTableGiveNaN) {
  for (unsigned table : {unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}, unsigned{PRE_LIN_PSI}}) {
    Plan plan({16, 12}, 10, 20, 4, plimgtest::kOwned | PRE_PHI_HUT | table);
    EXPECT_TRUE(std::isnan(plan.p.psi[0])) << table;
    plimtest::Random r(5);
    r.nodes(plan.p.x, 40);
    r.nodes(plan.p.v, 20);
    plan.random_data(6);
    const auto f = plan.f();
    for (const cplx &z : plan.trafo()) EXPECT_TRUE(std::isnan(z.real())) << table;
    plan.set_f(f);
    for (const cplx &z : plan.adjoint()) EXPECT_TRUE(std::isnan(z.real())) << table;
    EXPECT_EQ(plan.f(), f) << table;
    // Filled, the same plan gives the sums.
    plimg_precompute_one_psi(&plan.p);
    plan.random_data(6);
    EXPECT_LT(rel_l2(plan.trafo(), plan.trafo_direct()), tolerance(4, table, 2)) << table;
  }
}

// A fast call allocates nothing: the boxes' scratch lives on the stack and
// the inner plan keeps the node order of its precomputation.
TEST(FastCalls, AllocateNothing) {
  for (unsigned table : {unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}}) {
    plimtest::AllocCounter counter;
    Plan plan({16, 12}, 10, 20, 8, plimgtest::kOwned | PRE_PHI_HUT | table);
    plan.random(9);
    const long before = counter.allocations();
    plan.trafo();
    plan.adjoint();
    EXPECT_EQ(counter.allocations(), before) << table;
  }
}

}  // namespace
