// Small plans on teams of several threads: the blockwise adjoint against
// the atomic one for several team sizes, its exact repetition, the cases at
// the edges of the thread blocks, and the scratch of large windows once per
// thread. Teams are not sized by the work here, so that these plans run on
// the teams they ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "util/util.hpp"
#include "whole_teams.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;
using plimtest::Threads;
using plimtest::WholeTeams;

constexpr unsigned kSorted = plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES | PRE_PHI_HUT;
constexpr unsigned kPlain = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI;

// The same adjoint spread by thread blocks and by atomic additions: equal
// up to the order of the additions, for teams of 1, 2, 3, 8 threads and one
// of more threads than the first dimension has rows.
TEST(FastAdjoint, BlockwiseEqualsAtomicForAnyTeam) {
  WholeTeams whole;
  const std::vector<std::vector<int>> shapes = {{16}, {8, 20}, {8, 6, 10}};
  for (const auto &N : shapes) {
    for (const auto &s : plimtest::strategies()) {
      Plan atomic(N, 60, 2, kSorted | s.bit);
      atomic.random(5);
      const std::vector<cplx> want = atomic.adjoint();
      Plan block(N, 60, 2, kSorted | OMP_BLOCKWISE_ADJOINT | s.bit);
      block.copy_from(atomic);
      const int rows = 2 * N[0];
      for (int threads : {1, 2, 3, 8, rows + 5}) {
        Threads team(threads);
        EXPECT_LT(rel_error(block.adjoint(), want), 1e-14)
            << "d=" << N.size() << " " << s.name << " threads=" << threads;
      }
    }
  }
}

// For a fixed team the blockwise result repeats bit for bit.
TEST(FastAdjoint, BlockwiseRepeatsExactly) {
  WholeTeams whole;
  for (const auto &N : std::vector<std::vector<int>>{{64}, {32, 16}, {12, 12, 12}}) {
    for (unsigned bit : {unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}, 0u}) {
      Threads team(5);
      Plan plan(N, 300, 4, kSorted | OMP_BLOCKWISE_ADJOINT | bit);
      plan.random(8);
      const std::vector<cplx> f = plan.f();
      const std::vector<cplx> first = plan.adjoint();
      plan.set_f(f);
      EXPECT_EQ(plan.adjoint(), first) << N.size();
    }
  }
}

// Thread blocks of a one-dimensional grid of n rows: each case places nodes
// so that the windows meet a particular edge of the blocks and compares the
// blockwise adjoint with the atomic one and with the direct sum.
struct BlockEdge {
  const char *name;
  int N, n, m, threads;
  std::vector<double> x;
};

void PrintTo(const BlockEdge &c, std::ostream *os) { *os << c.name; }

class BlockEdges : public ::testing::TestWithParam<BlockEdge> {};

TEST_P(BlockEdges, BlockwiseAddsEveryContribution) {
  WholeTeams whole;
  const BlockEdge &c = GetParam();
  const int M = static_cast<int>(c.x.size());
  Plan block({c.N}, M, {c.n}, c.m, kSorted | OMP_BLOCKWISE_ADJOINT | PRE_PSI);
  Plan atomic({c.N}, M, {c.n}, c.m, kSorted | PRE_PSI);
  for (int j = 0; j < M; ++j) block.p.x[j] = atomic.p.x[j] = c.x[j];
  block.random_data(3);
  for (int j = 0; j < M; ++j)
    atomic.p.f[j][0] = block.p.f[j][0], atomic.p.f[j][1] = block.p.f[j][1];
  plim_precompute_one_psi(&block.p);
  plim_precompute_one_psi(&atomic.p);
  Threads team(c.threads);
  const std::vector<cplx> got = block.adjoint();
  EXPECT_LT(rel_error(got, atomic.adjoint()), 1e-15);
  if (M > 0) {
    EXPECT_LT(rel_error(got, block.adjoint_direct()), 1e-3);
  }
  if (M == 0) {
    for (const cplx &v : got) EXPECT_EQ(v, cplx(0.0));
  }
}

// n = 16, m = 2: a node with floor(16 x) = 1 has its first window row at
// 15 and wraps after one row; x = 0 starts at row 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockEdges,
    ::testing::Values(BlockEdge{"OneThread", 8, 16, 2, 1, {0.0, -0.5, 0.3, 0.45, -0.2}},
                      // Two threads on 8 rows: each block with the 5 rows before it covers
                      // the grid, so each thread walks one merged range.
                      BlockEdge{"MergedRanges", 4, 8, 2, 2, {0.0, -0.5, 0.2, 0.4, -0.3, 0.1}},
                      // Ten rows over two threads: range B starts right after range A.
                      BlockEdge{
                          "AdjacentRanges", 4, 10, 2, 2, {0.0, -0.45, 0.05, 0.25, 0.35, -0.15}},
                      BlockEdge{"WrapAfterOneRow", 8, 16, 2, 4, {0.07, 0.0625, 0.1249, -0.01}},
                      BlockEdge{"EqualKeys", 8, 16, 2, 3, {0.2, 0.2, 0.2, 0.21, -0.4, -0.4}},
                      BlockEdge{"WindowInsideOneBlock", 16, 32, 2, 2, {-0.25, 0.26}},
                      BlockEdge{"MoreThreadsThanRows", 8, 16, 2, 20, {0.0, -0.5, 0.3, 0.45}},
                      BlockEdge{"NoNodes", 8, 16, 2, 4, {}},
                      BlockEdge{"OneNode", 8, 16, 2, 4, {0.07}}),
    [](const auto &info) { return std::string(info.param.name); });

// A window too large for the threads' stack buffers (here m = 70 in one
// dimension) takes one heap block per thread and region, and still gives
// the right result (as accurate as the unnormalised window allows there).
TEST(FastTransform, LargeWindowsUseTheHeapOncePerThread) {
  WholeTeams whole;
  Plan plan({256}, 8, {512}, 70, kPlain);
  plan.random(5);
  const std::vector<cplx> f = plan.f();
  plimtest::Threads team(3);
  plimtest::AllocCounter counter;
  const std::vector<cplx> fast = plan.trafo();
  EXPECT_EQ(counter.allocations(), 3);
  EXPECT_EQ(counter.frees(), 3);
  EXPECT_LT(rel_error(fast, plan.trafo_direct()), 1e-5);
  plan.set_f(f);
  counter.reset();
  const std::vector<cplx> fast_adj = plan.adjoint();
  // (The blockwise spreading walks the plan's private order: no block.)
  EXPECT_EQ(counter.allocations(), 3);
  EXPECT_LT(rel_error(fast_adj, plan.adjoint_direct()), 1e-5);
}

}  // namespace
