// What the plan flags do to the arrays (PLIMO_KEEP_F_HAT,
// PLIMO_ZERO_UNUSED); the NaN outputs of every transform when the
// process-wide precomputation is missing, too small, or lacks the part the
// transform needs; the silent returns when an array is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sphere_plan.hpp"

namespace {

using spheretest::cplx;
using spheretest::Plan;
using spheretest::Precomputed;

using Transform = void (*)(plimo_plan *);

TEST(SphereFlags, KeepFHatLeavesTheInputUnchanged) {
  Precomputed wisdom(16);
  for (auto trafo : {plimo_trafo, plimo_trafo_direct}) {
    Plan keep(12, 60, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT | PLIMO_ORTHONORMAL);
    Plan overwrite(12, 60, PLIMO_DEFAULT_FLAGS | PLIMO_ORTHONORMAL);
    keep.random(2);
    overwrite.random(2);
    const auto f_hat = keep.f_hat();
    trafo(&keep.p);
    trafo(&overwrite.p);
    EXPECT_EQ(keep.f_hat(), f_hat);
    EXPECT_NE(overwrite.f_hat(), f_hat);
    EXPECT_EQ(keep.f(), overwrite.f());
  }
}

// The fast adjoint leaves working values outside |n| <= k <= N unless
// PLIMO_ZERO_UNUSED clears them; the coefficients are the same.
TEST(SphereFlags, ZeroUnusedClearsWhatHoldsNoCoefficient) {
  const int N = 10, side = 2 * N + 2;
  Precomputed wisdom(N);
  Plan plain(N, 80), zeroed(N, 80, PLIMO_DEFAULT_FLAGS | PLIMO_ZERO_UNUSED);
  plain.random(4);
  zeroed.random(4);
  plimo_adjoint(&plain.p);
  plimo_adjoint(&zeroed.p);
  const auto a = plain.f_hat(), b = zeroed.f_hat();
  EXPECT_EQ(spheretest::used(a, N), spheretest::used(b, N));
  bool plain_has_values = false;
  for (int n = -N; n <= N + 1; ++n)
    for (int col = 0; col < N + 1 + std::abs(n); ++col) {
      const std::int64_t i = std::int64_t{side} * (N + 1 - n) + col;
      EXPECT_EQ(b[i], cplx(0.0)) << n << " " << col;
      plain_has_values |= a[i] != cplx(0.0);
    }
  EXPECT_TRUE(plain_has_values);
}

// A state of the precomputation, and which of the four transforms (fast
// transform, fast adjoint, direct transform, direct adjoint) then compute
// their result; the others set every output value to NaN.
struct GuardCase {
  std::string name;
  int degree;  // -1: no precomputation
  unsigned flags;
  int N;
  bool computes[4];
};

// Output values (f of a transform, f_hat of an adjoint) that are NaN.
std::size_t nan_values(const std::vector<cplx> &v) {
  std::size_t c = 0;
  for (const cplx &z : v) c += std::isnan(z.real()) && std::isnan(z.imag());
  return c;
}

std::ostream &operator<<(std::ostream &os, const GuardCase &c) { return os << c.name; }

class SphereGuards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SphereGuards, TransformsComputeOnlyWithWhatTheyNeed) {
  const GuardCase c = GetParam();
  plimo_forget();
  if (c.degree >= 0) plimo_precompute(c.degree, 1000.0, c.flags, 0);
  const Transform fns[4] = {plimo_trafo, plimo_adjoint, plimo_trafo_direct, plimo_adjoint_direct};
  for (int i = 0; i < 4; ++i) {
    Plan plan(c.N, 25);
    plan.random(9);
    const bool forward = i % 2 == 0;
    fns[i](&plan.p);
    const auto out = forward ? plan.f() : plan.f_hat();
    EXPECT_EQ(nan_values(out), c.computes[i] ? 0u : out.size()) << "transform " << i;
  }
  plimo_forget();
}

INSTANTIATE_TEST_SUITE_P(
    States, SphereGuards,
    ::testing::Values(
        GuardCase{"never_precomputed", -1, 0, 6, {false, false, false, false}},
        GuardCase{"bandwidth_beyond_degree", 4, 0, 5, {false, false, false, false}},
        GuardCase{"covered", 5, 0, 8, {true, true, true, true}},
        GuardCase{"direct_only", 8, PLIMO_DIRECT_ONLY, 6, {false, false, true, true}},
        GuardCase{"direct_only_small", 8, PLIMO_DIRECT_ONLY, 3, {false, false, true, true}},
        GuardCase{"fast_only", 8, PLIMO_FAST_ONLY, 6, {true, true, false, false}},
        GuardCase{"fast_only_small", 8, PLIMO_FAST_ONLY, 3, {false, false, false, false}}),
    [](const auto &info) { return info.param.name; });

// After plimo_forget every transform gives NaN; a larger precomputation
// then covers a larger bandwidth.
TEST(SphereGuards, ForgetThenPrecomputeLarger) {
  plimo_forget();
  plimo_precompute(8, 1000.0, 0, 0);
  Plan plan(12, 30);
  plan.random(6);
  const auto f_hat = plan.f_hat();
  plimo_trafo(&plan.p);
  EXPECT_EQ(nan_values(plan.f()), 30u);
  // A second precomputation while ready changes nothing.
  plimo_precompute(16, 1000.0, 0, 0);
  plan.set_f_hat(f_hat);
  plimo_trafo(&plan.p);
  EXPECT_EQ(nan_values(plan.f()), 30u);
  plimo_forget();
  plimo_forget();
  plimo_precompute(16, 1000.0, 0, 0);
  const auto exact = plan.trafo(plimo_trafo_direct, f_hat);
  EXPECT_LT(spheretest::rel_error(plan.trafo(plimo_trafo, f_hat), exact), 1e-10);
  plimo_forget();
  for (auto fn : {plimo_trafo, plimo_trafo_direct}) {
    plan.set_f_hat(f_hat);
    fn(&plan.p);
    EXPECT_EQ(nan_values(plan.f()), 30u);
  }
  for (auto fn : {plimo_adjoint, plimo_adjoint_direct}) {
    plan.set_f(exact);
    fn(&plan.p);
    EXPECT_EQ(nan_values(plan.f_hat()), plan.f_hat().size());
  }
}

// A missing array makes every transform return without work.
TEST(SphereGuards, MissingArrays) {
  Precomputed wisdom(8);
  for (int N : {3, 8}) {
    std::vector<fftw_complex> f_hat((2 * N + 2) * (2 * N + 2)), f(5);
    std::vector<double> x(10, 0.25);
    for (auto &v : f) v[0] = v[1] = 3.0;
    for (auto &v : f_hat) v[0] = v[1] = 2.0;
    plimo_plan p;
    plimo_init_advanced(&p, N, 5, PLIMO_KEEP_F_HAT);
    p.f_hat = f_hat.data();
    p.f = f.data();
    p.x = x.data();
    plimo_precompute_x(&p);
    const Transform fns[4] = {plimo_trafo, plimo_adjoint, plimo_trafo_direct, plimo_adjoint_direct};
    for (auto fn : fns) {
      p.f_hat = nullptr;
      fn(&p);
      p.f_hat = f_hat.data();
      p.f = nullptr;
      fn(&p);
      p.f = f.data();
      p.x = nullptr;
      fn(&p);
      p.x = x.data();
    }
    for (auto &v : f) EXPECT_EQ(v[0], 3.0);
    for (auto &v : f_hat) EXPECT_EQ(v[0], 2.0);
    plimo_finalize(&p);
  }
}

}  // namespace
