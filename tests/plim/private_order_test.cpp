// A plan without SORT_NODES keeps a node order of its own beside its grid
// and runs the calls of a sorted plan over it: the transform and the
// adjoint give the sorted plan's bits (the adjoint near the direct sums),
// node_indices stays null, and new nodes (or nodes moved inside their grid
// cells) are sorted again where the strategy says (the node tables'
// precomputation, or the next call). A plan whose grids and FFT plans the
// caller made has no room for that order: its calls order the nodes for
// themselves and give the same results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

constexpr unsigned kSorted = SORT_NODES | OMP_BLOCKWISE_ADJOINT;

struct Case {
  const char *name;
  std::vector<int> N;
  int M, m;
  unsigned bit;  // window strategy
  double tolerance;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Enough window points in each case for a team of several threads (2^15
// points a thread), so that the spreading is blockwise.
const Case kCases[] = {
    {"PrePsi1d", {64}, 20000, 4, PRE_PSI, 1e-6},
    {"Evaluated1d", {64}, 20000, 5, 0, 1e-7},
    {"FgPsi1d", {48}, 20000, 4, FG_PSI, 1e-6},
    {"Evaluated2d", {16, 20}, 3000, 4, 0, 1e-6},
    {"PreFgPsi2d", {16, 16}, 3000, 4, PRE_FG_PSI, 1e-6},
    {"PreLinPsi2d", {12, 16}, 3000, 4, PRE_LIN_PSI, 1e-5},
    {"Evaluated3d", {8, 8, 10}, 1000, 3, 0, 1e-4},
    {"PreFullPsi3d", {8, 8, 8}, 1000, 3, PRE_FULL_PSI, 1e-4},
    {"PrePsi4d", {6, 6, 6, 6}, 300, 2, PRE_PSI, 2e-3},
};

constexpr unsigned kWord = plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT;

// Each node moved by a small fraction of a grid step (same cells mostly,
// other windows); a table plan precomputes again, as after any change.
void nudge_nodes(Plan &plan) {
  for (std::int64_t i = 0; i < plan.p.d * plan.p.node_count; ++i) {
    double &x = plan.p.x[i];
    x = x + 1e-3 / 32.0 < 0.5 ? x + 1e-3 / 32.0 : x;
  }
  plim_precompute_one_psi(&plan.p);
}

class PrivateOrder : public ::testing::TestWithParam<Case> {};

TEST_P(PrivateOrder, CallsOfASortedPlan) {
  const Case &c = GetParam();
  plimtest::Threads team(4);
  Plan sorted(c.N, c.M, c.m, kWord | kSorted | c.bit);
  Plan own(c.N, c.M, c.m, kWord | c.bit);
  EXPECT_EQ(own.p.node_indices, nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == 0) sorted.random(31);
    if (round == 1) sorted.random_nodes(32);
    if (round == 2) nudge_nodes(sorted);
    own.copy_from(sorted);
    const std::vector<cplx> f = own.f(), f_hat = own.f_hat();
    EXPECT_EQ(own.trafo(), sorted.trafo());
    const std::vector<cplx> direct = own.trafo_direct();
    own.set_f_hat(f_hat);
    EXPECT_LT(rel_error(own.trafo(), direct), c.tolerance);
    own.set_f(f);
    const std::vector<cplx> adjoint = own.adjoint();
    own.set_f(f);
    EXPECT_EQ(own.adjoint(), adjoint);
    // The same order and the same blocks as the sorted plan's.
    sorted.set_f(f);
    EXPECT_EQ(sorted.adjoint(), adjoint);
    own.set_f(f);
    EXPECT_LT(rel_error(adjoint, own.adjoint_direct()), c.tolerance);
  }
  EXPECT_EQ(own.p.node_indices, nullptr);
}

// Grids and FFT plans of the caller's (no FFT_INIT): the call's own order.
TEST_P(PrivateOrder, CallerGridsOrderEachCall) {
  const Case &c = GetParam();
  plimtest::Threads team(4);
  Plan sorted(c.N, c.M, c.m, kWord | kSorted | c.bit);
  Plan own(c.N, c.M, c.m, (kWord & ~unsigned{FFT_INIT}) | c.bit);
  sorted.random(41);
  own.copy_from(sorted);
  const std::int64_t G = sorted.p.grid_point_count;
  fftw_complex *a = fftw_alloc_complex(G), *b = fftw_alloc_complex(G);
  std::vector<int> n(sorted.p.n, sorted.p.n + sorted.p.d);
  own.p.g_hat_buf = a;
  own.p.g_buf = b;
  own.p.fft_forward_plan =
      fftw_plan_dft(own.p.d, n.data(), a, b, FFTW_FORWARD, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  own.p.fft_backward_plan =
      fftw_plan_dft(own.p.d, n.data(), b, a, FFTW_BACKWARD, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  const std::vector<cplx> f = own.f();
  EXPECT_EQ(own.trafo(), sorted.trafo());
  {
    // The spreading on a team orders the nodes for itself: one block.
    plimtest::AllocCounter counter;
    own.set_f(f);
    own.adjoint();
    EXPECT_EQ(counter.allocations(), 1);
    EXPECT_EQ(counter.frees(), 1);
  }
  own.set_f(f);
  const std::vector<cplx> adjoint = own.adjoint();
  own.set_f(f);
  EXPECT_LT(rel_error(adjoint, own.adjoint_direct()), c.tolerance);
  fftw_destroy_plan(own.p.fft_forward_plan);
  fftw_destroy_plan(own.p.fft_backward_plan);
  fftw_free(a);
  fftw_free(b);
}

INSTANTIATE_TEST_SUITE_P(Strategies, PrivateOrder, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
