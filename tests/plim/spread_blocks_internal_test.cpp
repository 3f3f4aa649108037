// The spreading by thread blocks of rows on whole teams, with nodes on
// every row of the first dimension, so that windows start on either side
// of every block edge and round the end of the grid: blocks of about two
// windows, uneven blocks, more threads than a window's rows allow, and in
// one dimension enough nodes per thread that its rows are cleared in
// several pieces as the walk comes to them. Against the spreading on one
// thread, the direct sum, and itself on a second run; for every window
// strategy of the node kernels and every order (the plan's sort with and
// without OMP_BLOCKWISE_ADJOINT, the order beside the grid), on the node
// kernels of every instruction set the processor has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "plim/node_kernels_table.hpp"
#include "util/util.hpp"
#include "whole_teams.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;
using plimtest::Threads;
using plimtest::WholeTeams;

struct OnceCase {
  const char *name;
  std::vector<int> N, n;
  int m, threads;
  int M = 0;  // 0: four nodes a row of the first dimension and 50 more
};

void PrintTo(const OnceCase &c, std::ostream *os) { *os << c.name; }

class SpreadBlocks : public ::testing::TestWithParam<OnceCase> {};

// Nodes on a lattice four times finer than the grid in the first
// dimension (every row starts windows, and some sit on the row's edge),
// random in the others, then random ones (or a finer lattice, for more
// nodes than four a row).
void lattice_nodes(Plan &plan, int n0) {
  const int d = static_cast<int>(plan.p.d), M = static_cast<int>(plan.p.node_count);
  plimtest::Random r(11);
  for (int j = 0; j < M; ++j)
    for (int t = 0; t < d; ++t)
      plan.p.x[j * d + t] = t != 0       ? r.uniform(-0.5, 0.5)
                            : M > 8 * n0 ? -0.5 + j / static_cast<double>(M)
                            : j < 4 * n0 ? -0.5 + j / (4.0 * n0)
                                         : r.uniform(-0.5, 0.5);
}

TEST_P(SpreadBlocks, EveryNodeAddsItsWholeWindow) {
  WholeTeams whole;
  const OnceCase &c = GetParam();
  const int M = c.M > 0 ? c.M : 4 * c.n[0] + 50;
  constexpr unsigned kBase = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT;
  const unsigned words[] = {SORT_NODES | OMP_BLOCKWISE_ADJOINT, SORT_NODES, 0u};
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level)
    for (const auto &s : plimtest::strategies()) {
      if (s.bit == PRE_FULL_PSI) continue;  // spread from its table in its own way
      plim::fast::select_node_kernels(level);
      Plan atomic(c.N, M, c.n, c.m, kBase | s.bit);
      lattice_nodes(atomic, c.n[0]);
      plim_precompute_one_psi(&atomic.p);
      atomic.random_data(5);
      std::vector<cplx> want;
      {
        Threads one(1);
        want = atomic.adjoint();
      }
      const std::vector<cplx> direct = atomic.adjoint_direct();
      for (unsigned word : words) {
        Plan plan(c.N, M, c.n, c.m, kBase | word | s.bit);
        plan.copy_from(atomic);
        const std::vector<cplx> f = plan.f();
        Threads team(c.threads);
        const std::vector<cplx> got = plan.adjoint();
        const std::string what =
            std::string(s.name) + " word " + std::to_string(word) + " set " + std::to_string(level);
        EXPECT_LT(rel_error(got, want), 1e-14) << what;
        EXPECT_LT(rel_error(got, direct), 1e-3) << what;
        plan.set_f(f);
        const std::vector<cplx> again = plan.adjoint();
        EXPECT_EQ(0, std::memcmp(got.data(), again.data(), got.size() * sizeof(cplx))) << what;
      }
    }
}

// m = 3: a window of 8 rows, an overhang of 7.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SpreadBlocks,
    ::testing::Values(OnceCase{"OneDimensionTwoBlocksOfFourteen", {14}, {28}, 3, 2},
                      OnceCase{"OneDimensionThreeBlocksOfFourteen", {20}, {42}, 3, 3},
                      OnceCase{"OneDimensionUnevenBlocks", {22}, {44}, 3, 3},
                      OnceCase{"OneDimensionBlocksTooSmall", {20}, {40}, 3, 3},
                      OnceCase{"OneDimensionSevenBlocks", {64}, {128}, 3, 7},
                      OnceCase{"TwoDimensionsTwoBlocksOfFourteen", {14, 10}, {28, 20}, 3, 2},
                      OnceCase{"TwoDimensionsFourBlocks", {32, 8}, {64, 16}, 3, 4},
                      OnceCase{"TwoDimensionsUnevenBlocks", {30, 12}, {61, 24}, 3, 4},
                      OnceCase{"TwoDimensionsWideWindow", {40, 20}, {80, 40}, 8, 2},
                      OnceCase{"OneDimensionClearedInPieces", {512}, {1024}, 3, 3, 40000},
                      OnceCase{"OneDimensionPiecesOnSevenThreads", {200}, {500}, 5, 7, 60001}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
