// The fast transform's decisions and invariants: the fallback to the
// direct sums, the independence of the node order, the arrays read afresh
// at every call, and the allocations a call makes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

constexpr unsigned kPlain = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI;

// Plans that fail the fast-path test give exactly the direct sums, through
// the general entry and through the exported dimension paths.
struct Fallback {
  const char *name;
  std::vector<int> N, n;
  int m;
};

void PrintTo(const Fallback &c, std::ostream *os) { *os << c.name; }

class FallbackToDirect : public ::testing::TestWithParam<Fallback> {};

TEST_P(FallbackToDirect, BitIdenticalToTheDirectSums) {
  const Fallback &c = GetParam();
  Plan plan(c.N, 9, c.n, c.m, kPlain | SORT_NODES | OMP_BLOCKWISE_ADJOINT);
  plan.random(6);
  const std::vector<cplx> f = plan.f(), f_hat = plan.f_hat();
  const std::vector<cplx> direct = plan.trafo_direct();
  plan.set_f(f);
  const std::vector<cplx> direct_adj = plan.adjoint_direct();
  using Fn = void (*)(plim_plan *);
  const Fn trafos[] = {plim_trafo, plim_trafo_1d, plim_trafo_2d, plim_trafo_3d};
  const Fn adjoints[] = {plim_adjoint, plim_adjoint_1d, plim_adjoint_2d, plim_adjoint_3d};
  const std::size_t own = c.N.size() <= 3 ? c.N.size() : 0;
  for (std::size_t k : {std::size_t{0}, own}) {
    plan.set_f_hat(f_hat);
    trafos[k](&plan.p);
    EXPECT_EQ(plan.f(), direct) << k;
    plan.set_f(f);
    adjoints[k](&plan.p);
    EXPECT_EQ(plan.f_hat(), direct_adj) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackToDirect,
    ::testing::Values(Fallback{"CutOffNotBelowBandwidth", {8}, {16}, 8},
                      Fallback{"WindowAsWideAsGrid", {10}, {18}, 8},
                      Fallback{"GridCoarserThanIndexSet", {16}, {12}, 2},
                      Fallback{"NegativeCutOff", {8}, {16}, -1},
                      // Sizes that plim_check reports: an odd bandwidth, no oversampling.
                      Fallback{"OddBandwidth", {15}, {32}, 3},
                      Fallback{"OddBandwidthOf33", {33}, {128}, 6},
                      Fallback{"OddBandwidthsIn2d", {17, 19}, {64, 64}, 4},
                      Fallback{"OddThirdBandwidth", {8, 8, 7}, {16, 16, 16}, 2},
                      Fallback{"OddFourthBandwidth", {6, 6, 6, 5}, {12, 12, 12, 12}, 2},
                      Fallback{"GridAsFineAsIndexSet", {16}, {16}, 2},
                      Fallback{"SecondGridAsFineAsIndexSet", {16, 12}, {32, 12}, 2},
                      Fallback{"SecondDimensionFails", {16, 8}, {32, 16}, 8},
                      Fallback{"ThirdDimensionFails", {16, 16, 8}, {32, 32, 16}, 8},
                      Fallback{"FourthDimensionFails", {6, 6, 6, 2}, {12, 12, 12, 8}, 2},
                      Fallback{"NoDimension", {}, {}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// A dimension path handed a plan of another dimension runs the plan's own
// path.
TEST(FastTransform, DimensionPathsFollowThePlansDimension) {
  Plan plan({12, 16}, 30, 3, kPlain | SORT_NODES | OMP_BLOCKWISE_ADJOINT);
  plan.random(8);
  const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
  const std::vector<cplx> want = plan.trafo();
  plan.set_f(f);
  const std::vector<cplx> want_adj = plan.adjoint();
  using Fn = void (*)(plim_plan *);
  for (Fn trafo : {plim_trafo_1d, plim_trafo_3d}) {
    plan.set_f_hat(f_hat);
    trafo(&plan.p);
    EXPECT_EQ(plan.f(), want);
  }
  for (Fn adjoint : {plim_adjoint_1d, plim_adjoint_3d}) {
    plan.set_f(f);
    adjoint(&plan.p);
    EXPECT_EQ(plan.f_hat(), want_adj);
  }
}

// One more grid point than the window needs passes the test.
TEST(FastTransform, TakesTheFastPathJustAboveTheLimit) {
  Plan plan({10}, 9, {19}, 8, kPlain);
  plan.random(1);
  const std::vector<cplx> f_hat = plan.f_hat();
  plan.trafo();
  EXPECT_EQ(plan.p.g, plan.p.g_buf);  // only the fast path sets the working pointers
  plan.set_f_hat(f_hat);
  EXPECT_LT(rel_error(plan.trafo(), plan.trafo_direct()), 1e-9);
}

// Without its FFT plans a plan computes the direct sums.
TEST(FastTransform, MissingFftPlanGivesTheDirectSums) {
  Plan plan({16, 16}, 9, 2, kPlain);
  plan.random(2);
  const std::vector<cplx> f_hat = plan.f_hat();
  const std::vector<cplx> direct = plan.trafo_direct();
  fftw_plan saved = plan.p.fft_forward_plan;
  plan.p.fft_forward_plan = nullptr;
  plan.set_f_hat(f_hat);
  EXPECT_EQ(plan.trafo(), direct);
  plan.p.fft_forward_plan = saved;
}

// Each sample is summed by one thread in window order, so the node order
// does not change a single bit of the transform.
TEST(FastTransform, SortingTheNodesLeavesTheResultBitIdentical) {
  for (const auto &N : std::vector<std::vector<int>>{{48}, {16, 20}, {8, 10, 12}, {6, 8, 6, 6}}) {
    for (const auto &s : plimtest::strategies()) {
      Plan sorted(N, 80, 3, plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES | s.bit);
      Plan unsorted(N, 80, 3, plimtest::kOwned | FFT_OUT_OF_PLACE | s.bit);
      sorted.random(12);
      unsorted.copy_from(sorted);
      EXPECT_EQ(sorted.trafo(), unsorted.trafo()) << N.size() << " " << s.name;
    }
  }
}

// The first set bit decides: FG_PSI before PRE_LIN_PSI, any table before
// FG_PSI.
TEST(FastTransform, FirstStrategyBitWins) {
  Plan both({32}, 40, 4, plimtest::kOwned | FFT_OUT_OF_PLACE | FG_PSI | PRE_LIN_PSI);
  Plan fg({32}, 40, 4, plimtest::kOwned | FFT_OUT_OF_PLACE | FG_PSI);
  both.random(4);
  fg.copy_from(both);
  EXPECT_EQ(both.trafo(), fg.trafo());
  Plan table({32}, 40, 4, plimtest::kOwned | FFT_OUT_OF_PLACE | FG_PSI | PRE_PSI);
  Plan psi({32}, 40, 4, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PSI);
  table.copy_from(both);
  psi.copy_from(both);
  EXPECT_EQ(table.trafo(), psi.trafo());
}

// The transform reads f_hat and writes f through the plan's pointers at
// every call, as the solvers expect when they lend their own arrays.
TEST(FastTransform, ReadsTheArraysOfThePlanAtEveryCall) {
  Plan plan({16, 16}, 20, 3, kPlain | SORT_NODES | OMP_BLOCKWISE_ADJOINT);
  plan.random(7);
  const std::vector<cplx> own = plan.trafo();
  std::vector<fftw_complex> f_hat(plan.p.coefficient_count), f(plan.p.node_count);
  for (std::size_t k = 0; k < f_hat.size(); ++k)
    f_hat[k][0] = plan.p.f_hat[k][0], f_hat[k][1] = plan.p.f_hat[k][1];
  fftw_complex *saved_f_hat = plan.p.f_hat, *saved_f = plan.p.f;
  plan.p.f_hat = f_hat.data();
  plan.p.f = f.data();
  plim_trafo(&plan.p);
  for (std::size_t j = 0; j < f.size(); ++j) EXPECT_EQ(plimtest::get(f[j]), own[j]);
  plim_adjoint(&plan.p);
  plan.p.f_hat = saved_f_hat;
  plan.p.f = saved_f;
  plan.set_f(own);
  const std::vector<cplx> adj = plan.adjoint();
  for (std::size_t k = 0; k < f_hat.size(); ++k) EXPECT_EQ(plimtest::get(f_hat[k]), adj[k]);
}

// No node: the transform still runs and the adjoint gives zero.
TEST(FastTransform, NoNodes) {
  for (const auto &N : std::vector<std::vector<int>>{{16}, {8, 8}, {8, 8, 8}, {6, 6, 6, 6}}) {
    Plan plan(N, 0, 2, kPlain | SORT_NODES | OMP_BLOCKWISE_ADJOINT);
    plan.random(1);
    plan.trafo();
    for (const cplx &v : plan.adjoint()) EXPECT_EQ(v, cplx(0.0));
  }
}

// The transform clears only the grid points its deconvolution does not
// write; after an adjoint (which leaves the backward FFT's values in the
// whole grid, and in place the forward FFT's too) it gives the same bits
// as before it, whatever the oversampling of each dimension.
TEST(FastTransform, ClearsTheGridOutsideTheIndexSetAtEveryCall) {
  struct Sizes {
    std::vector<int> N, n;
  };
  const Sizes sizes[] = {{{16}, {48}},
                         {{12, 16}, {32, 20}},
                         {{8, 10, 6}, {16, 32, 14}},
                         {{6, 6, 6, 6}, {12, 14, 12, 16}}};
  for (const Sizes &z : sizes) {
    for (unsigned place : {0u, unsigned{FFT_OUT_OF_PLACE}}) {
      Plan plan(z.N, 40, z.n, 2, kPlain | place);
      plan.random(9);
      const std::vector<cplx> f_hat = plan.f_hat();
      const std::vector<cplx> first = plan.trafo();
      plan.adjoint();
      plan.set_f_hat(f_hat);
      const std::string what = std::to_string(z.N.size()) + (place ? " out of place" : " in place");
      EXPECT_EQ(plan.trafo(), first) << what;
      EXPECT_LT(rel_error(first, plan.trafo_direct()), 1e-2) << what;
    }
  }
}

// A call allocates nothing: the strategies without a node table sort at the
// first call after the nodes changed, in the plan's own room (node_indices
// under SORT_NODES, the private order beside the grid without it).
TEST(FastTransform, AllocatesNothing) {
  for (const auto &N : std::vector<std::vector<int>>{{32}, {12, 16}, {8, 8, 10}, {6, 6, 6, 6}}) {
    for (const auto &s : plimtest::strategies()) {
      for (unsigned sort : {0u, unsigned{SORT_NODES | OMP_BLOCKWISE_ADJOINT}}) {
        Plan plan(N, 50, 4, plimtest::kOwned | FFT_OUT_OF_PLACE | sort | s.bit);
        plan.random(3);
        plimtest::AllocCounter counter;
        plim_trafo(&plan.p);
        plim_adjoint(&plan.p);
        const std::string what = std::to_string(N.size()) + " " + s.name + (sort ? " sorted" : "");
        EXPECT_EQ(counter.allocations(), 0) << what;
        EXPECT_EQ(counter.frees(), 0) << what;
      }
    }
  }
}

}  // namespace
