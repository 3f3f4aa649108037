// How the solvers treat the plan header and their own arrays: the header
// holds the plan's arrays again after every call, each step costs one
// transform and one adjoint, each array is allocated and released once
// (also for flag words with several methods), and a plan that replaces the
// arrays it is lent during a call leaves nothing leaked, freed twice or
// read after free.
#include <gtest/gtest.h>

#include <vector>

#include "solver/dense_plan.hpp"

namespace {

using namespace soltest;

constexpr int64_t kRows = 20, kCols = 7;

constexpr unsigned kWD = SOLVER_WEIGHTS | SOLVER_DAMPING;
constexpr unsigned kAllMethods =
    SOLVER_LANDWEBER | SOLVER_STEEPEST_DESCENT | SOLVER_CGNR | SOLVER_CGNE;

// Flag words: each method plain and with weights and damping, and words
// with several method bits, whose steps run every block that is set.
const unsigned kFlagWords[] = {SOLVER_LANDWEBER,
                               SOLVER_LANDWEBER | SOLVER_LANDWEBER_NORMS | kWD,
                               SOLVER_STEEPEST_DESCENT,
                               SOLVER_STEEPEST_DESCENT | kWD,
                               SOLVER_CGNR,
                               SOLVER_CGNR | kWD,
                               SOLVER_CGNE,
                               SOLVER_CGNE | kWD,
                               SOLVER_LANDWEBER | SOLVER_CGNE,
                               SOLVER_STEEPEST_DESCENT | SOLVER_CGNR | kWD,
                               kAllMethods | SOLVER_LANDWEBER_NORMS | kWD};

// The arrays init allocates for a flag word: samples, residual, solution
// and direction always, normal_residual of its own for CGNR,
// direction_image for steepest descent and CGNR, weights and damping.
long expected_arrays(unsigned flags) {
  return 4 + !!(flags & SOLVER_CGNR) + !!(flags & (SOLVER_STEEPEST_DESCENT | SOLVER_CGNR)) +
         !!(flags & SOLVER_WEIGHTS) + !!(flags & SOLVER_DAMPING);
}

template <class K>
class SolverHeader : public ::testing::Test {};
using Kinds = ::testing::Types<RealKind, ComplexKind>;
TYPED_TEST_SUITE(SolverHeader, Kinds);

TYPED_TEST(SolverHeader, EachArrayOnceAndTheHeaderRestoredAfterEveryCall) {
  using K = TypeParam;
  const Vec<K> y = random_vec<K>(kRows, 1), f0 = random_vec<K>(kCols, 2);
  for (unsigned flags : kFlagWords) {
    SCOPED_TRACE(flags);
    plimtest::AllocCounter counter;
    {
      DensePlan<K> plan(kRows, kCols, 3);
      auto *h = plan.header();
      const auto own_f_hat = h->f_hat;
      const auto own_f = h->f;
      const long before = counter.allocations();
      Solve<K> run(h, flags, y, f0, positive(kRows, 4), positive(kCols, 5), 0.01);
      EXPECT_EQ(counter.allocations() - before, expected_arrays(flags));
      auto &s = run.s;
      EXPECT_EQ(s.normal_residual == s.direction, !(flags & SOLVER_CGNR));
      EXPECT_EQ(s.direction_image != nullptr,
                bool(flags & (SOLVER_STEEPEST_DESCENT | SOLVER_CGNR)));
      EXPECT_EQ(s.weights != nullptr, bool(flags & SOLVER_WEIGHTS));
      EXPECT_EQ(s.damping != nullptr, bool(flags & SOLVER_DAMPING));

      run.before_loop();
      EXPECT_EQ(h->f_hat, own_f_hat);
      EXPECT_EQ(h->f, own_f);
      EXPECT_EQ(plan.trafo_calls, 1);
      EXPECT_EQ(plan.adjoint_calls, 1);
      const int blocks = __builtin_popcount(flags & kAllMethods);
      for (int it = 1; it <= 3; ++it) {
        run.step();
        EXPECT_EQ(h->f_hat, own_f_hat);
        EXPECT_EQ(h->f, own_f);
        EXPECT_EQ(plan.trafo_calls, 1 + it * blocks);
        EXPECT_EQ(plan.adjoint_calls, 1 + it * blocks);
      }
      const long frees_before = counter.frees();
      run.finalize();
      EXPECT_EQ(counter.frees() - frees_before, expected_arrays(flags));
      EXPECT_EQ(h->f_hat, own_f_hat);
      EXPECT_EQ(h->f, own_f);
    }
    EXPECT_EQ(counter.outstanding(), 0);
  }
}

TYPED_TEST(SolverHeader, PlanReplacingItsArraysLeavesNoLeakAndSameIterates) {
  using K = TypeParam;
  const Vec<K> y = random_vec<K>(kRows, 11), f0 = random_vec<K>(kCols, 12);
  const std::vector<double> w = positive(kRows, 13), d = positive(kCols, 14);
  for (unsigned flags : kFlagWords) {
    SCOPED_TRACE(flags);
    plimtest::AllocCounter counter;
    {
      // Same matrix twice: one plan writes into the arrays it is given, the
      // other frees each array it is given and installs a fresh one.
      DensePlan<K> keeping(kRows, kCols, 15), replacing(kRows, kCols, 15, true);
      Solve<K> a(keeping.header(), flags, y, f0, w, d, 0.01);
      Solve<K> b(replacing.header(), flags, y, f0, w, d, 0.01);
      a.before_loop();
      b.before_loop();
      for (int it = 0; it < 4; ++it) {
        a.step();
        b.step();
        // Every state array must still be live and hold what the keeping
        // plan's solver holds: the adopted arrays carry the results.
        EXPECT_EQ(b.solution(), a.solution());
        EXPECT_EQ(b.normal_residual(), a.normal_residual());
        EXPECT_EQ(b.direction(), a.direction());
        EXPECT_EQ(read<K>(b.s.residual, kRows), read<K>(a.s.residual, kRows));
        EXPECT_EQ(b.s.residual_norm2, a.s.residual_norm2);
        EXPECT_EQ(b.s.normal_residual_norm2, a.s.normal_residual_norm2);
        EXPECT_EQ(b.s.normal_residual == b.s.direction, !(flags & SOLVER_CGNR));
        if (b.s.direction_image) {
          EXPECT_EQ(read<K>(b.s.direction_image, kRows), read<K>(a.s.direction_image, kRows));
        }
      }
      a.finalize();
      b.finalize();
    }
    EXPECT_EQ(counter.outstanding(), 0);
  }
}

}  // namespace
