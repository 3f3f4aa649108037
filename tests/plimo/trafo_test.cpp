// The fast spherical transform and adjoint against the direct forms, at
// several bandwidths, stabilisation thresholds (larger thresholds leave
// more of the cascade unstabilised; the ones here keep it accurate) and
// stage choices; the fast pair as exact adjoints; bandwidths that take the
// direct forms; independence of the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "sphere_plan.hpp"

namespace {

using spheretest::cplx;
using spheretest::Plan;
using spheretest::Precomputed;

struct FastCase {
  int N;
  double threshold;
  unsigned flags;
};

std::string Name(const FastCase &c) {
  std::string s = "N" + std::to_string(c.N) + "_threshold" +
                  std::to_string(static_cast<long long>(c.threshold));
  if (c.flags & PLIMO_ORTHONORMAL) s += "_orthonormal";
  if (c.flags & PLIMO_DIRECT_POLY) s += "_direct_poly";
  if (c.flags & PLIMO_DIRECT_CORE) s += "_direct_core";
  return s;
}

void PrintTo(const FastCase &c, std::ostream *os) { *os << Name(c); }

class FastAgainstDirect : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastAgainstDirect, TransformAndAdjoint) {
  const FastCase c = GetParam();
  Precomputed wisdom(c.N, c.threshold);
  const int M = c.N <= 16 ? 300 : 800;
  Plan plan(c.N, M, PLIMO_DEFAULT_FLAGS | c.flags);
  plan.random(11 + c.N);
  const auto f_hat = plan.f_hat(), f = plan.f();

  const auto exact = plan.trafo(plimo_trafo_direct, f_hat);
  const auto fast = plan.trafo(plimo_trafo, f_hat);
  EXPECT_LT(spheretest::rel_error(fast, exact), 1e-10);

  const auto exact_adj = spheretest::used(plan.adjoint(plimo_adjoint_direct, f), c.N);
  const auto fast_adj = spheretest::used(plan.adjoint(plimo_adjoint, f), c.N);
  EXPECT_LT(spheretest::rel_error(fast_adj, exact_adj), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    Bandwidths, FastAgainstDirect,
    ::testing::Values(FastCase{8, 1000, 0}, FastCase{8, 1, 0}, FastCase{16, 1000, 0},
                      FastCase{16, 10, PLIMO_ORTHONORMAL}, FastCase{64, 1000, 0},
                      FastCase{64, 10, 0}, FastCase{128, 1000, PLIMO_ORTHONORMAL},
                      FastCase{128, 100, 0}, FastCase{128, 1, 0},
                      FastCase{16, 1000, PLIMO_DIRECT_POLY}, FastCase{16, 1000, PLIMO_DIRECT_CORE},
                      FastCase{16, 1000, PLIMO_DIRECT_CORE | PLIMO_DIRECT_POLY}),
    [](const auto &info) { return Name(info.param); });

// <A a, b> = <a, A^H b> over the coefficients |n| <= k <= N, for the fast
// pair with each choice of stages: the conversions are the conjugate
// transposes of each other and the polynomial stage its own transpose.
TEST(FastTransform, IsTheAdjointOfTheFastAdjoint) {
  const int N = 24;
  Precomputed wisdom(N);
  for (unsigned extra : {0u, unsigned{PLIMO_ORTHONORMAL}, unsigned{PLIMO_DIRECT_POLY},
                         unsigned{PLIMO_DIRECT_CORE}}) {
    Plan plan(N, 200, PLIMO_DEFAULT_FLAGS | PLIMO_ZERO_UNUSED | extra);
    plan.random(5);
    const auto a = plan.f_hat(), b = plan.f();
    const auto Aa = plan.trafo(plimo_trafo, a);
    const auto Ahb = plan.adjoint(plimo_adjoint, b);
    cplx lhs = 0.0, rhs = 0.0;
    double scale = 0.0;
    for (std::size_t j = 0; j < b.size(); ++j) lhs += std::conj(Aa[j]) * b[j];
    for (std::size_t i = 0; i < a.size(); ++i) {
      rhs += std::conj(a[i]) * Ahb[i];
      scale += std::abs(a[i]) * std::abs(Ahb[i]);
    }
    EXPECT_LT(std::abs(lhs - rhs), 1e-13 * scale) << extra;
  }
}

// Up to bandwidth 4 the fast forms are the direct forms, to the bit.
TEST(FastTransform, SmallBandwidthsTakeTheDirectForms) {
  Precomputed wisdom(8);
  for (int N : {1, 2, 3, 4}) {
    Plan plan(N, 40, PLIMO_DEFAULT_FLAGS | PLIMO_ZERO_UNUSED);
    plan.random(N);
    const auto f_hat = plan.f_hat(), f = plan.f();
    EXPECT_EQ(plan.trafo(plimo_trafo, f_hat), plan.trafo(plimo_trafo_direct, f_hat)) << N;
    EXPECT_EQ(plan.adjoint(plimo_adjoint, f), plan.adjoint(plimo_adjoint_direct, f)) << N;
  }
}

// A plan without a core plan computes its fast forms directly.
TEST(FastTransform, DirectOnlyPlanSumsDirectly) {
  Precomputed wisdom(16);
  Plan plan(10, 50, PLIMO_DEFAULT_FLAGS | PLIMO_DIRECT_ONLY);
  plan.random(8);
  const auto f_hat = plan.f_hat(), f = plan.f();
  EXPECT_EQ(plan.trafo(plimo_trafo, f_hat), plan.trafo(plimo_trafo_direct, f_hat));
  EXPECT_EQ(plan.adjoint(plimo_adjoint, f), plan.adjoint(plimo_adjoint_direct, f));
}

// Without shared tables every thread's set keeps copies of its rows; the
// fast forms (with either polynomial stage) give the same bits. Of the
// caller's set flags only the stabilisation choice is taken: leaving out
// the fast or the direct part, or borrowing rows that are freed, would
// break one of the stages.
TEST(FastTransform, SetsWithoutSharedTables) {
  const int N = 20;
  for (unsigned poly : {0u, unsigned{PLIMO_DIRECT_POLY}}) {
    Plan plan(N, 120, PLIMO_DEFAULT_FLAGS | poly);
    plan.random(13);
    const auto f_hat = plan.f_hat(), f = plan.f();
    std::vector<cplx> trafo, adjoint;
    {
      Precomputed wisdom(N);
      trafo = plan.trafo(plimo_trafo, f_hat);
      adjoint = spheretest::used(plan.adjoint(plimo_adjoint, f), N);
    }
    for (unsigned fpt_flags : {0u, unsigned{FPT_DIRECT_ONLY | FPT_FAST_ONLY | FPT_BORROW_COEFFS}}) {
      Precomputed wisdom(N, 1000.0, PLIMO_FAST_ONLY, fpt_flags);
      EXPECT_EQ(plan.trafo(plimo_trafo, f_hat), trafo) << poly << " " << fpt_flags;
      EXPECT_EQ(spheretest::used(plan.adjoint(plimo_adjoint, f), N), adjoint)
          << poly << " " << fpt_flags;
    }
  }
}

// At bandwidths between powers of two the fast forms are as accurate as at
// the power of two above, within a factor of two. Node values of the
// cascade steps taken as by-products of Clenshaw sums lost a factor of
// five there (the errors of the top coefficients of the polynomial stage,
// largest near the poles).
TEST(FastTransform, PolynomialStageBetweenPowersOfTwo) {
  const int M = 400;
  Precomputed wisdom(512);
  std::map<int, double> error;
  for (int N : {200, 256, 300, 384, 450, 512}) {
    Plan plan(N, M);
    plan.random(31 + N);
    // The errors of the top coefficients gather near the poles, where the
    // factor of P_1 = 1 - x that the cascade ends with is large: half of
    // the nodes lie within 0.02 turns of one.
    for (int j = 0; j < M / 2; ++j) plan.p.x[2 * j + 1] = j % 2 ? 0.5 - 0.0025 * j : 0.0025 * j;
    plimo_precompute_x(&plan.p);
    const auto f_hat = plan.f_hat(), f = plan.f();
    const double e_trafo = spheretest::rel_error(plan.trafo(plimo_trafo, f_hat),
                                                 plan.trafo(plimo_trafo_direct, f_hat));
    const double e_adjoint =
        spheretest::rel_error(spheretest::used(plan.adjoint(plimo_adjoint, f), N),
                              spheretest::used(plan.adjoint(plimo_adjoint_direct, f), N));
    error[N] = std::max(e_trafo, e_adjoint);
  }
  for (int N : {200, 300, 384, 450}) {
    const int above = N <= 256 ? 256 : 512;
    EXPECT_LT(error[N], 2.0 * error[above]) << "N " << N << " against " << above;
  }
  for (const auto &e : error) EXPECT_LT(e.second, 1e-11) << "N " << e.first;
}

// Unstabilised sets stay accurate at a moderate bandwidth.
TEST(FastTransform, UnstabilisedSets) {
  const int N = 16;
  Precomputed wisdom(N, 1000.0, 0, FPT_UNSTABILIZED);
  Plan plan(N, 150);
  plan.random(17);
  const auto f_hat = plan.f_hat();
  const auto exact = plan.trafo(plimo_trafo_direct, f_hat);
  EXPECT_LT(spheretest::rel_error(plan.trafo(plimo_trafo, f_hat), exact), 1e-10);
}

// The polynomial stage runs on the sets of the precomputation, whatever
// the thread count at the call; precomputed and run on one thread or on
// eight, the results agree to rounding.
TEST(FastTransform, IndependentOfTheThreadCount) {
  const int N = 40, M = 500;
  std::vector<cplx> trafo[2], adjoint[2];
  for (int i = 0; i < 2; ++i) {
    spheretest::Threads threads(i == 0 ? 1 : 8);
    Precomputed wisdom(N);
    Plan plan(N, M);
    plan.random(21);
    const auto f_hat = plan.f_hat(), f = plan.f();
    trafo[i] = plan.trafo(plimo_trafo, f_hat);
    adjoint[i] = spheretest::used(plan.adjoint(plimo_adjoint, f), N);
  }
  EXPECT_LT(spheretest::rel_error(trafo[1], trafo[0]), 1e-14);
  EXPECT_LT(spheretest::rel_error(adjoint[1], adjoint[0]), 1e-14);
}

}  // namespace
