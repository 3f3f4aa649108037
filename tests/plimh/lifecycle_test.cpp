// The sparse plan's life outside the transforms: the set-up that refuses,
// the random data with its node copies, and the release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plimh/sparse_fixture.hpp"
#include "support/support.hpp"

namespace {

using plimh_fixture::Options;
using plimh_fixture::SparsePlan;

TEST(SparseInit, ReportsTheMissingWindowAndLeavesThePlanAlone) {
  plimh_plan plan;
  std::memset(&plan, 0xA5, sizeof plan);
  unsigned char before[sizeof plan];
  std::memcpy(before, &plan, sizeof plan);
  const std::string message = "\nError in kernel/plimh_init: require GAUSSIAN window function\n";
  for (const auto &args : std::vector<std::vector<int>>{{2, 4, 100, 8, 2}, {3, 0, 0, 0, 0}}) {
    testing::internal::CaptureStderr();
    plimh_init(&plan, args[0], args[1], args[2], args[3], args[4], FULL_GRID_INDEX);
    plimh_init(&plan, args[0], args[1], args[2], args[3], args[4], 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
  }
  EXPECT_EQ(std::memcmp(before, &plan, sizeof plan), 0);
}

TEST(SparseRandom, FillsCoefficientsNodesAndTheirCopies) {
  for (int d : {2, 3}) {
    const Options o = plimh_fixture::options(d, 2, 4, 33);
    SparsePlan plan(o);
    plan.random(4);
    // The library's generator, drawn in the documented order.
    std::vector<fftw_complex> f_hat(plan.coefficients());
    std::vector<double> x(d * o.M);
    plim_srand48(4);
    plim_vrand_unit_complex(f_hat.data(), plan.coefficients());
    plim_vrand_shifted_unit_double(x.data(), d * o.M);
    for (std::int64_t i = 0; i < plan.coefficients(); ++i) {
      ASSERT_EQ(plan.p.f_hat[i][0], f_hat[i][0]);
      ASSERT_EQ(plan.p.f_hat[i][1], f_hat[i][1]);
    }
    for (int i = 0; i < d * o.M; ++i) ASSERT_EQ(plan.x()[i], x[i]);
    // Each copy's name lists the coordinates it stores, in order.
    const auto expect_copy = [&](const double *copy, std::vector<int> order) {
      for (int j = 0; j < o.M; ++j)
        for (int t = 0; t < d; ++t)
          ASSERT_EQ(copy[j * d + t], x[j * d + order[t]]) << "node " << j << " position " << t;
    };
    if (d == 2) {
      expect_copy(plan.p.x_swapped, {1, 0});
    } else {
      expect_copy(plan.p.x_102, {1, 0, 2});
      expect_copy(plan.p.x_201, {2, 0, 1});
      expect_copy(plan.p.x_120, {1, 2, 0});
      expect_copy(plan.p.x_021, {0, 2, 1});
    }
  }
}

// The solvers reach the plan through its header once a set-up stores the
// transforms there, and lend it their own arrays at every call.
TEST(SparseSolver, ConjugateGradientsThroughTheHeader) {
  const Options o = plimh_fixture::options(2, 3, 4, 600);  // 160 coefficients
  SparsePlan plan(o);
  plan.random(6);
  const std::vector<plimtest::cplx> truth = plan.f_hat();
  const std::vector<plimtest::cplx> y = plan.trafo();

  solver_state_complex s;
  solver_init_advanced_complex(&s, reinterpret_cast<plan_header_complex *>(&plan.p), SOLVER_CGNR);
  for (int j = 0; j < o.M; ++j) s.samples[j][0] = y[j].real(), s.samples[j][1] = y[j].imag();
  for (std::int64_t i = 0; i < plan.coefficients(); ++i) s.solution[i][0] = s.solution[i][1] = 0;
  solver_before_loop_complex(&s);
  const double start = s.residual_norm2;
  for (int step = 0; step < 20; ++step) solver_loop_one_step_complex(&s);
  EXPECT_LT(s.residual_norm2, 1e-14 * start);
  double err = 0, norm = 0;
  for (std::int64_t i = 0; i < plan.coefficients(); ++i) {
    err += std::norm(plimtest::cplx(s.solution[i][0], s.solution[i][1]) - truth[i]);
    norm += std::norm(truth[i]);
  }
  EXPECT_LT(std::sqrt(err / norm), 1e-6);
  solver_finalize_complex(&s);
}

struct ReleaseCase {
  int d, J, m;
  bool owns_index;
};

void PrintTo(const ReleaseCase &c, std::ostream *os) {
  *os << "d" << c.d << "_J" << c.J << "_m" << c.m << (c.owns_index ? "_owned" : "_lent");
}

class SparseRelease : public ::testing::TestWithParam<ReleaseCase> {};

// Everything the set-up took from plim_malloc comes back; every pointer
// freed or destroyed is null afterwards; an index set the plan does not own
// stays with its owner.
TEST_P(SparseRelease, BalancedAndNoDanglingPointers) {
  const ReleaseCase c = GetParam();
  plimtest::AllocCounter counter;
  {
    Options o = plimh_fixture::options(c.d, c.J, c.m, 20);
    o.plan_owns_index = c.owns_index;
    SparsePlan plan(o);
    plan.random(1);
    plan.trafo();
    plan.adjoint();
    int32_t *index = plan.p.sparse_to_full;
    const long before = counter.outstanding();
    plimh_finalize(&plan.p);
    const plimh_plan &p = plan.p;
    EXPECT_EQ(p.sparse_to_full, c.owns_index ? nullptr : index);
    EXPECT_EQ(p.f_hat, nullptr);
    EXPECT_EQ(p.f, nullptr);
    EXPECT_EQ(p.fwd_fft_plans, nullptr);
    EXPECT_EQ(p.bwd_fft_plans, nullptr);
    EXPECT_EQ(p.line_plans, nullptr);
    EXPECT_EQ(p.plane_plans, nullptr);
    EXPECT_EQ(p.x_swapped, nullptr);
    EXPECT_EQ(p.x_102, nullptr);
    EXPECT_EQ(p.x_201, nullptr);
    EXPECT_EQ(p.x_120, nullptr);
    EXPECT_EQ(p.x_021, nullptr);
    // The plan's blocks went back, the lent index set did not.
    EXPECT_GT(before, 1);
    EXPECT_EQ(counter.outstanding(), c.owns_index ? 0 : 1);
    plan.finalized();
  }
  EXPECT_EQ(counter.outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SparseRelease,
                         ::testing::Values(ReleaseCase{2, 0, 4, true}, ReleaseCase{2, 5, 8, true},
                                           ReleaseCase{2, 4, 4, false}, ReleaseCase{3, 0, 4, true},
                                           ReleaseCase{3, 4, 4, true}, ReleaseCase{3, 3, 8, false}),
                         [](const auto &info) {
                           const ReleaseCase &c = info.param;
                           return "d" + std::to_string(c.d) + "_J" + std::to_string(c.J) + "_m" +
                                  std::to_string(c.m) + (c.owns_index ? "_owned" : "_lent");
                         });

}  // namespace
