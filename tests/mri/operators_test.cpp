// The magnetic-resonance operators against the model sum on the ranges of
// t and w where each form is valid, against an exact re-implementation of
// their algorithms where the core plan takes its direct path, and the
// adjointness of each fast pair.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "mri/mri_plans.hpp"

namespace {

using mritest::cplx;
using mritest::Form;
using mritest::Plan;
using mritest::Sizes;
using plimtest::rel_l2;

struct ModelCase {
  const char *name;
  Form form;
  Sizes sizes;
  double tolerance;
};

std::ostream &operator<<(std::ostream &os, const ModelCase &c) { return os << c.name; }

class AgainstTheModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(AgainstTheModel, TransformAndAdjoint) {
  const ModelCase &c = GetParam();
  Plan plan(c.form, c.sizes);
  plan.random(17);
  const auto f = plan.f();
  const auto model = plan.model_trafo();
  EXPECT_LT(rel_l2(plan.trafo(), model), c.tolerance);
  plan.set_f(f);
  const auto model_adjoint = plan.model_adjoint();
  EXPECT_LT(rel_l2(plan.adjoint(), model_adjoint), c.tolerance);
}

// The time window's error beside the core's at oversampling 2, measured:
// about 1e-7 at m = 4 and 2e-11 at m = 6 (sigma3 = 2), 3e-10 at m = 6 with
// sigma3 = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Forms, AgainstTheModel,
    ::testing::Values(ModelCase{"inh_2d1d_m4", Form::k2d1d, {12, 12, 32, 50, 4, 2.0}, 1e-6},
                      ModelCase{"inh_2d1d_m6", Form::k2d1d, {12, 10, 48, 50, 6, 2.0}, 2e-10},
                      ModelCase{"inh_2d1d_sigma3_1p5", Form::k2d1d, {8, 8, 40, 40, 6, 1.5}, 3e-9},
                      ModelCase{"inh_3d_m4", Form::k3d, {12, 12, 32, 50, 4, 2.0}, 1e-6},
                      ModelCase{"inh_3d_m6", Form::k3d, {12, 10, 48, 50, 6, 2.0}, 2e-10},
                      ModelCase{"inh_3d_sigma3_1p5", Form::k3d, {8, 8, 40, 40, 6, 1.5}, 3e-9}),
    [](const auto &info) { return std::string(info.param.name); });

// Cut-off m = 4 on a 4 x 4 image fails the core's fast-path test (m < N_t),
// so the core computes its direct sums and the operators must equal, to
// rounding, their own algorithms with those sums.
struct ExactCase {
  const char *name;
  Form form;
  int N3;
};

std::ostream &operator<<(std::ostream &os, const ExactCase &c) { return os << c.name; }

class WithTheCoresDirectSums : public ::testing::TestWithParam<ExactCase> {
 protected:
  // Nodes anywhere in the core's range, times and field-map values across
  // [-0.5, 0.5); one node and one pixel exactly m/N3 from a segment centre
  // or grid plane (weight 0: the window's test is strict), one pixel at 0.
  void fill(Plan &plan) {
    plan.random(23);
    plimtest::Random r(24);
    for (int j = 0; j < plan.M(); ++j) plan.time(j) = r.uniform(-0.5, 0.5);
    for (int k = 0; k < plan.K(); ++k) plan.w()[k] = r.uniform(-0.5, 0.5);
    plan.w()[0] = 0.0;
    if (plan.N3() == 16) {
      plan.time(1) = 0.375;  // 0.25 = m/N3 from l = 2
      plan.w()[1] = 0.375;
    }
    plim_precompute_one_psi(&plan.core());
  }
};

std::vector<cplx> core_sum(int d, const int *N, int M, const double *x,
                           const std::vector<cplx> &c) {
  std::vector<fftw_complex> a(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) plimtest::put(a[i], c[i]);
  return plimtest::naive_trafo(d, N, M, x, a.data());
}

std::vector<cplx> core_adjoint(int d, const int *N, int M, const double *x,
                               const std::vector<cplx> &c) {
  std::vector<fftw_complex> a(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) plimtest::put(a[i], c[i]);
  return plimtest::naive_adjoint(d, N, M, x, a.data());
}

TEST_P(WithTheCoresDirectSums, EqualTheSegmentOrPlaneAlgorithm) {
  const ExactCase &c = GetParam();
  const int m = 4, N3 = c.N3, M = 30, K = 16, half = N3 / 2;
  Plan plan(c.form, Sizes{4, 4, N3, M, m, 2.0});
  fill(plan);
  const mritest::Window win(m, N3, 2.0);
  const double *x = plan.core().x;
  const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
  std::vector<double> t(M), w(plan.w(), plan.w() + K);
  for (int j = 0; j < M; ++j) t[j] = plan.time(j);
  const double two_pi = 2 * mritest::kPi;
  std::vector<cplx> want(M), want_adjoint(K);

  if (c.form == Form::k2d1d) {
    const int N[2] = {4, 4};
    for (int l = -half; l <= half; ++l) {
      std::vector<cplx> g(K), h(M);
      for (int k = 0; k < K; ++k)
        g[k] = f_hat[k] * std::polar(1.0, -two_pi * l * w[k]) / win.phi_hut(w[k]);
      const auto F = core_sum(2, N, M, x, g);
      for (int j = 0; j < M; ++j) {
        want[j] += win.phi(t[j] - double(l) / N3) * F[j];
        h[j] = f[j] * win.phi(t[j] - double(l) / N3);
      }
      const auto G = core_adjoint(2, N, M, x, h);
      for (int k = 0; k < K; ++k) want_adjoint[k] += G[k] * std::polar(1.0, two_pi * l * w[k]);
    }
    for (int k = 0; k < K; ++k) want_adjoint[k] /= win.phi_hut(w[k]);
  } else {
    const int N[3] = {4, 4, N3};
    std::vector<cplx> grid(K * N3);  // planes l = -(N3/2) .. N3 - N3/2 - 1
    for (int k = 0; k < K; ++k)
      for (int l = -half; l < N3 - half; ++l)
        grid[k * N3 + l + half] = f_hat[k] * win.phi(w[k] - double(l) / N3);
    const auto F = core_sum(3, N, M, x, grid);
    std::vector<cplx> h(M);
    for (int j = 0; j < M; ++j) {
      want[j] = F[j] / win.phi_hut(t[j]);
      h[j] = f[j] / win.phi_hut(t[j]);
    }
    const auto G = core_adjoint(3, N, M, x, h);
    for (int k = 0; k < K; ++k)
      for (int l = -half; l < N3 - half; ++l)
        want_adjoint[k] += G[k * N3 + l + half] * win.phi(w[k] - double(l) / N3);
    // A grid left from elsewhere must not leak into the transform.
    for (int i = 0; i < K * N3; ++i) plan.core().f_hat[i][0] = plan.core().f_hat[i][1] = 1e3;
  }
  EXPECT_LT(rel_l2(plan.trafo(), want), 1e-13);
  plan.set_f(f);
  EXPECT_LT(rel_l2(plan.adjoint(), want_adjoint), 1e-13);
}

INSTANTIATE_TEST_SUITE_P(Forms, WithTheCoresDirectSums,
                         ::testing::Values(ExactCase{"inh_2d1d_N3_16", Form::k2d1d, 16},
                                           ExactCase{"inh_2d1d_N3_15", Form::k2d1d, 15},
                                           ExactCase{"inh_2d1d_N3_4", Form::k2d1d, 4},
                                           ExactCase{"inh_3d_N3_16", Form::k3d, 16},
                                           ExactCase{"inh_3d_N3_15", Form::k3d, 15},
                                           ExactCase{"inh_3d_N3_4", Form::k3d, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

// <A f_hat, g> = <f_hat, A^H g>: the segment weights, the modulations and
// PHI_HUT3, or the plane weights and the time factors, enter both
// directions alike around an adjoint core pair.
TEST(FastPairs, AreAdjoint) {
  for (Form form : {Form::k2d1d, Form::k3d}) {
    Plan plan(form, Sizes{12, 10, 32, 40, 4, 2.0});
    plan.random(5);
    const auto f_hat = plan.f_hat(), g = plan.f();
    const auto Af = plan.trafo();
    plan.set_f(g);
    const auto AHg = plan.adjoint();
    const cplx lhs = plimtest::inner(Af, g), rhs = plimtest::inner(f_hat, AHg);
    EXPECT_LT(std::abs(lhs - rhs), 1e-13 * std::abs(lhs)) << (form == Form::k3d);
  }
}

}  // namespace
