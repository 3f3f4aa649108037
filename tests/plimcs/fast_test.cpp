// The fast cosine and sine transforms and adjoints against the direct
// sums, for every dimension path (1, 2, 3 and the general path in 4),
// every window strategy, the cut-offs 2 .. 8 and both forms of the
// deconvolution, at the accuracy that the window gives with oversampling
// factor 2; and the properties that hold up to rounding: adjointness,
// agreement of the strategies, in-place and out-of-place FFT, and
// independence of the node-order bits and the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::dot;
using plimtest::rel_error;
using plimtest::TrigPlan;

template <class P>
class TrigFast : public ::testing::Test {};

TYPED_TEST_SUITE(TrigFast, plimtest::TrigKinds);

// Relative l2 error that the Kaiser-Bessel window allows at sigma = 2, per
// dimension (the errors of the dimensions add up); measured errors are
// 1.5 to 3 times smaller.
double window_error(int m, int d) {
  constexpr double kPerDimension[] = {5e-4, 4e-6, 8e-8, 8e-10, 1e-11, 1e-13, 2e-14};
  return kPerDimension[std::min(std::max(m, 2), 8) - 2] * d;
}

// Linear interpolation in 1024 samples per grid step adds about
// (1/1024)^2 of the window's curvature.
double lin_error(int m, int d) { return std::max(window_error(m, d), 3e-7 * d); }

struct Shape {
  std::vector<int> N;
  int M;
};

// Small enough for the direct sums, wide enough for m = 8 (N_t - 1 > m).
const Shape kShapes[] = {{{32}, 120}, {{16, 12}, 50}, {{10, 12, 10}, 16}, {{10, 10, 10, 10}, 4}};

TYPED_TEST(TrigFast, AgreesWithTheDirectSumsForEveryStrategyAndCutOff) {
  for (const Shape &shape : kShapes) {
    const int d = static_cast<int>(shape.N.size());
    for (int m = 2; m <= 8; ++m) {
      for (const auto &s : plimtest::trig_strategies()) {
        // The full table of four dimensions at m = 8 would take 105 k
        // entries per node; m <= 7 shows the same path.
        if (d == 4 && s.bit == PRE_FULL_PSI && m == 8) continue;
        for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
          const unsigned flags = plimtest::kTrigOwned | FFT_OUT_OF_PLACE | s.bit | phi_hut;
          TrigPlan<TypeParam> plan(shape.N, shape.M, m, flags);
          plan.random(100 + m);
          const std::vector<double> f = plan.f();
          const auto fast = plan.trafo();
          const auto exact = plan.trafo_direct();
          plan.set_f(f);
          const auto fast_adj = plan.adjoint();
          const auto exact_adj = plan.adjoint_direct();
          const double tol = s.bit == PRE_LIN_PSI ? lin_error(m, d) : window_error(m, d);
          const std::string what = "d=" + std::to_string(d) + " m=" + std::to_string(m) + " " +
                                   s.name + (phi_hut ? " PRE_PHI_HUT" : "");
          EXPECT_LT(rel_error(fast, exact), tol) << what;
          EXPECT_LT(rel_error(fast_adj, exact_adj), tol) << what;
        }
      }
    }
  }
}

// sum_j c_j (A a)_j = sum_k a_k (A^T c)_k for the fast pair, for every
// strategy: the factors of the deconvolution and the cosine adjoint's
// weights at the inner grid points make the fast operator's matrix one.
TYPED_TEST(TrigFast, FastTransformAndAdjointAreTransposes) {
  for (const Shape &shape : {Shape{{32}, 60}, Shape{{16, 12}, 30}, Shape{{10, 12, 10}, 9}}) {
    for (const auto &s : plimtest::trig_strategies()) {
      TrigPlan<TypeParam> plan(shape.N, shape.M, 5, plimtest::kTrigOwned | s.bit);
      plan.random(21);
      const std::vector<double> a = plan.f_hat(), c = plan.f();
      const double lhs = dot(c, plan.trafo());
      plan.set_f(c);
      const double rhs = dot(a, plan.adjoint());
      EXPECT_NEAR(lhs, rhs, 1e-13 * std::fabs(lhs)) << s.name << " d=" << shape.N.size();
    }
  }
}

// The table strategies read the values that the evaluated window gives;
// the linear table differs by its interpolation error.
TYPED_TEST(TrigFast, StrategiesAgreeToRounding) {
  const std::vector<int> N = {16, 12};
  std::vector<double> ref_f, ref_f_hat;
  for (const auto &s : plimtest::trig_strategies()) {
    TrigPlan<TypeParam> plan(N, 40, 6, plimtest::kTrigOwned | PRE_PHI_HUT | s.bit);
    plan.random(8);
    const std::vector<double> f = plan.f();
    const auto fast = plan.trafo();
    plan.set_f(f);
    const auto fast_adj = plan.adjoint();
    if (ref_f.empty()) {
      ref_f = fast;
      ref_f_hat = fast_adj;
      continue;
    }
    const double tol = s.bit == PRE_LIN_PSI ? 1e-6 : 1e-14;
    EXPECT_LT(rel_error(fast, ref_f), tol) << s.name;
    EXPECT_LT(rel_error(fast_adj, ref_f_hat), tol) << s.name;
  }
}

// Bits that change nothing here: the FFT in place or out of place, the
// node-order bits, and the thread count (each sample and grid value is
// summed in node order by one thread).
TYPED_TEST(TrigFast, SameBitsInPlaceSortedAndOnAnyTeam) {
  for (const auto &s : plimtest::trig_strategies()) {
    for (const std::vector<int> &N : {std::vector<int>{64}, std::vector<int>{20, 16}}) {
      const unsigned base = plimtest::kTrigOwned | PRE_PHI_HUT | s.bit;
      std::vector<double> f_ref, f_hat_ref;
      const unsigned variants[] = {base | FFT_OUT_OF_PLACE, base, base | SORT_NODES,
                                   base | OMP_BLOCKWISE_ADJOINT};
      for (unsigned flags : variants) {
        for (int threads : {1, 3, 7}) {
          const int saved = omp_get_max_threads();
          omp_set_num_threads(threads);
          // Enough nodes that the loops take a team.
          TrigPlan<TypeParam> plan(N, 4000, 6, flags);
          plan.random(4);
          const std::vector<double> f = plan.f();
          const auto fast = plan.trafo();
          plan.set_f(f);
          const auto fast_adj = plan.adjoint();
          omp_set_num_threads(saved);
          if (f_ref.empty()) {
            f_ref = fast;
            f_hat_ref = fast_adj;
            continue;
          }
          const std::string what = std::string(s.name) + " d=" + std::to_string(N.size()) +
                                   " flags=" + std::to_string(flags) +
                                   " threads=" + std::to_string(threads);
          EXPECT_EQ(fast, f_ref) << what;
          EXPECT_EQ(fast_adj, f_hat_ref) << what;
        }
      }
    }
  }
}

TYPED_TEST(TrigFast, ZeroInZeroOut) {
  TrigPlan<TypeParam> plan({16, 12}, 30, 6, plimtest::kTrigOwned | PRE_PSI);
  plan.random(2);
  plan.set_f_hat(std::vector<double>(plan.p.coefficient_count, 0.0));
  for (double v : plan.trafo()) EXPECT_EQ(v, 0.0);
  plan.set_f(std::vector<double>(30, 0.0));
  for (double v : plan.adjoint()) EXPECT_EQ(v, 0.0);
}

// A window wider than the grid (2m+2 > n_t) still takes the fast path:
// it bounces between the two ends of the grid as often as needed.
TYPED_TEST(TrigFast, WindowWiderThanTheGrid) {
  using Api = plimtest::Trig<TypeParam>;
  for (const auto &s : plimtest::trig_strategies()) {
    // N = 10, m = 8, n = 12 (cosine) / 10 (sine): sigma 1.1 and 1.1.
    const int n = Api::odd ? 10 : 12;
    TrigPlan<TypeParam> plan({10}, 25, {n}, 8, plimtest::kTrigOwned | s.bit);
    plan.random(6);
    ASSERT_EQ(Api::check(&plan.p), nullptr);
    const std::vector<double> a = plan.f_hat(), c = plan.f();
    const auto fast = plan.trafo();
    const auto exact = plan.trafo_direct();
    EXPECT_LT(rel_error(fast, exact), 1e-5) << s.name;
    plan.set_f(c);
    const double rhs = dot(a, plan.adjoint());
    // At sigma = 1.1 the window's values span 11 orders of magnitude.
    EXPECT_NEAR(dot(c, fast), rhs, 1e-10 * std::fabs(rhs)) << s.name;
  }
}

// Where the check reports a size fault, or the plan has no FFT plan, the
// transforms are the direct sums, to the bit.
TYPED_TEST(TrigFast, SizeFaultsGiveTheDirectSums) {
  using Api = plimtest::Trig<TypeParam>;
  struct Case {
    std::vector<int> N, n;
    int m;
    unsigned flags;
    const char *what;
  } cases[] = {
      {{15}, {60}, 4, plimtest::kTrigOwned | PRE_PSI, "odd bandwidth"},
      {{16, 17}, {60, 60}, 4, plimtest::kTrigOwned | PRE_PSI, "odd bandwidth in d = 2"},
      {{16}, {15}, 4, plimtest::kTrigOwned | PRE_PSI, "sigma below 1"},
      {{16}, {60}, 15, plimtest::kTrigOwned | PRE_PSI, "cut-off"},
      {{16}, {60}, -1, plimtest::kTrigOwned, "negative cut-off"},
      {{16}, {60}, 4, MALLOC_X | MALLOC_F | MALLOC_F_HAT | PRE_PSI, "no FFT plan"},
  };
  for (const auto &c : cases) {
    TrigPlan<TypeParam> plan(c.N, 17, c.n, c.m, c.flags);
    plimtest::Random r(9);
    for (std::int64_t i = 0; i < plan.p.d * 17; ++i) plan.p.x[i] = r.uniform(0.0, 0.5);
    Api::precompute_one_psi(&plan.p);
    plan.random_data(10);
    const std::vector<double> f = plan.f();
    const auto fast = plan.trafo();
    EXPECT_EQ(fast, plan.trafo_direct()) << c.what;
    plan.set_f(f);
    const auto fast_adj = plan.adjoint();
    plan.set_f(f);
    EXPECT_EQ(fast_adj, plan.adjoint_direct()) << c.what;
  }
}

// The full table's spreading finds every node's runs in the rows of each
// thread, also for nodes whose first window point lies on an end of the
// grid (0 or 1/2, where the sine's run has weight 0 and grid row 0).
TYPED_TEST(TrigFast, FullTableSpreadingOnAnyTeam) {
  using Api = plimtest::Trig<TypeParam>;
  const int N = 24, n = Api::sigma2_length(N), m = 2, top = Api::top(n), P = 2 * top;
  std::vector<std::vector<double>> results;
  for (int threads : {1, 4, 7}) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    TrigPlan<TypeParam> plan({N, N}, 3000, m, plimtest::kTrigOwned | PRE_FULL_PSI);
    plimtest::Random r(12);
    for (std::int64_t i = 0; i < 2 * 3000; ++i) plan.p.x[i] = r.uniform(0.0, 0.5);
    // First window points on 1/2 and on 0 in the first dimension, on
    // either side of the period.
    const double ends[] = {double(top + m) / P, double(m) / P, double(P + top + m) / P, -1.0};
    for (int j = 0; j < 4; ++j) plan.p.x[2 * j] = ends[j];
    Api::precompute_one_psi(&plan.p);
    plan.random_data(13);
    results.push_back(plan.adjoint());
    if (threads == 1) {
      plan.random_data(13);
      EXPECT_LT(rel_error(results.back(), plan.adjoint_direct()), window_error(m, 2));
    }
    omp_set_num_threads(saved);
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
}

}  // namespace
