// A plan whose window table was never filled (the precomputation skipped
// after set-up): its fast transforms give NaN in every sample and every
// coefficient, through every exported path, and plim_check names the
// missing step; the precomputation then makes it a working plan. Plans
// without a table need no precomputation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::Plan;

constexpr const char *kNoPsi = "Member psi not initialized.";

struct Case {
  std::vector<int> N;
  unsigned flags;
  const char *name;
};

constexpr unsigned kBlockwise = SORT_NODES | OMP_BLOCKWISE_ADJOINT;

const Case kCases[] = {
    {{32}, PLIM_DEFAULT_FLAGS_1D, "Default1d"},
    {{16, 16}, PLIM_DEFAULT_FLAGS, "Default2d"},
    {{8, 8, 8}, PLIM_DEFAULT_FLAGS, "Default3d"},
    {{8, 8, 8, 8}, plimtest::kOwned | PRE_PSI, "Psi4d"},
    {{32}, plimtest::kOwned | PRE_FULL_PSI, "Full1d"},
    {{16, 16}, plimtest::kOwned | PRE_FULL_PSI | kBlockwise, "FullBlockwise2d"},
    {{8, 8, 8}, plimtest::kOwned | PRE_FULL_PSI, "Full3d"},
    {{32}, plimtest::kOwned | PRE_LIN_PSI, "Lin1d"},
    {{16, 16}, plimtest::kOwned | PRE_LIN_PSI | kBlockwise, "LinBlockwise2d"},
    {{32}, plimtest::kOwned | PRE_FG_PSI, "Fg1d"},
    {{16, 16}, plimtest::kOwned | PRE_FG_PSI | kBlockwise | PRE_PHI_HUT, "FgBlockwise2d"},
    {{8, 8, 8}, plimtest::kOwned | PRE_FG_PSI, "Fg3d"},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

using Path = void (*)(plim_plan *);

// The exported transform paths of a plan of d dimensions.
std::vector<std::pair<Path, Path>> paths(int d) {
  std::vector<std::pair<Path, Path>> all = {{plim_trafo, plim_adjoint}};
  if (d == 1) all.push_back({plim_trafo_1d, plim_adjoint_1d});
  if (d == 2) all.push_back({plim_trafo_2d, plim_adjoint_2d});
  if (d == 3) all.push_back({plim_trafo_3d, plim_adjoint_3d});
  return all;
}

bool all_nan(const fftw_complex *a, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i)
    if (!std::isnan(a[i][0]) || !std::isnan(a[i][1])) return false;
  return n > 0;
}

class MissingPrecompute : public ::testing::TestWithParam<Case> {};

TEST_P(MissingPrecompute, GivesNaNAndTheCheckSaysSo) {
  const Case c = GetParam();
  const int d = static_cast<int>(c.N.size());
  Plan plan(c.N, 40, Plan::twice(c.N), 4, c.flags);
  plimtest::Random r(4);
  r.nodes(plan.p.x, d * plan.p.node_count);
  plan.random_data(5);
  EXPECT_STREQ(plim_check(&plan.p), kNoPsi);
  for (const auto &[trafo, adjoint] : paths(d)) {
    plan.random_data(5);
    trafo(&plan.p);
    EXPECT_TRUE(all_nan(plan.p.f, plan.p.node_count)) << "transform";
    plan.random_data(5);
    adjoint(&plan.p);
    EXPECT_TRUE(all_nan(plan.p.f_hat, plan.p.coefficient_count)) << "adjoint";
  }
  // The direct sums need no table.
  plan.random_data(5);
  const auto exact = plan.trafo_direct();
  plan.random_data(5);
  const auto exact_adj = plan.adjoint_direct();

  plim_precompute_one_psi(&plan.p);
  EXPECT_EQ(plim_check(&plan.p), nullptr);
  for (const auto &[trafo, adjoint] : paths(d)) {
    plan.random_data(5);
    trafo(&plan.p);
    EXPECT_LT(plimtest::rel_l2(plan.p.f, exact), 1e-6);
    plan.random_data(5);
    adjoint(&plan.p);
    EXPECT_LT(plimtest::rel_l2(plan.p.f_hat, exact_adj), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, MissingPrecompute, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each single precomputation fills its own table, and so tells the check.
TEST(MissingPrecompute, SinglePrecomputationsFillTheirTables) {
  const struct {
    unsigned bit;
    Path fill;
  } tables[] = {{PRE_PSI, plim_precompute_psi},
                {PRE_FULL_PSI, plim_precompute_full_psi},
                {PRE_FG_PSI, plim_precompute_fg_psi},
                {PRE_LIN_PSI, plim_precompute_lin_psi}};
  for (const auto &t : tables) {
    Plan plan({16, 16}, 10, Plan::twice({16, 16}), 4, plimtest::kOwned | t.bit);
    plimtest::Random(8).nodes(plan.p.x, 20);
    EXPECT_STREQ(plim_check(&plan.p), kNoPsi) << t.bit;
    t.fill(&plan.p);
    EXPECT_EQ(plim_check(&plan.p), nullptr) << t.bit;
  }
}

// Without a table (the window evaluated, FG_PSI) nothing is missing.
TEST(MissingPrecompute, PlansWithoutATableNeedNoPrecomputation) {
  for (unsigned bits : {0u, unsigned{FG_PSI}, unsigned{FG_PSI | SORT_NODES}}) {
    Plan plan({16, 16}, 30, Plan::twice({16, 16}), 4, plimtest::kOwned | bits);
    plimtest::Random(6).nodes(plan.p.x, 60);
    plan.random_data(7);
    EXPECT_EQ(plim_check(&plan.p), nullptr);
    const auto exact = plan.trafo_direct();
    plan.random_data(7);
    EXPECT_LT(plimtest::rel_error(plan.trafo(), exact), 1e-6) << bits;
  }
}

}  // namespace
