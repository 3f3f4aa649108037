// Inversion of the spherical transform by CGNR through the plan header:
// samples on a Gauss-Legendre grid in cos(theta) times an equispaced grid in
// phi, weighted by the quadrature weights, determine the coefficients; the
// adjoint's PLIMO_ZERO_UNUSED keeps the entries without a coefficient at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sphere_plan.hpp"

namespace {

using spheretest::cplx;
using spheretest::Plan;
using spheretest::Precomputed;

// Gauss-Legendre nodes and weights on [-1, 1] by Newton's iteration on P_q.
void gauss_legendre(int q, std::vector<double> &x, std::vector<double> &w) {
  x.resize(q);
  w.resize(q);
  for (int i = 0; i < q; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (q + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= q; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = q * (z * p1 - p0) / (z * z - 1.0);
      const double step = p1 / dp;
      z -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    x[i] = z;
    w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

// With the quadrature exact for every product of two functions of
// bandwidth N, A^H W A is diagonal with the N+1 values 4 pi / (2k+1): CG
// reaches the solution in N+1 steps.
TEST(SphereSolver, CgnrWithQuadratureWeightsRecoversTheCoefficients) {
  const int N = 12, rings = N + 1, meridians = 2 * N + 2, M = rings * meridians;
  Precomputed wisdom(N);
  Plan plan(N, M, PLIMO_DEFAULT_FLAGS | PLIMO_ZERO_UNUSED);

  std::vector<double> z, gw, weights(M);
  gauss_legendre(rings, z, gw);
  for (int i = 0; i < rings; ++i)
    for (int l = 0; l < meridians; ++l) {
      const int j = i * meridians + l;
      plan.p.x[2 * j] = static_cast<double>(l) / meridians - 0.5;
      plan.p.x[2 * j + 1] = std::acos(z[i]) / (2.0 * M_PI);
      weights[j] = gw[i] * 2.0 * M_PI / meridians;
    }
  plimo_precompute_x(&plan.p);

  plimtest::Random rng(31);
  std::vector<fftw_complex> truth(plan.count());
  spheretest::random_coefficients(rng, truth.data(), N);
  const auto samples = spheretest::trafo(N, M, plan.p.x, truth.data());

  solver_state_complex state;
  solver_init_advanced_complex(&state, reinterpret_cast<plan_header_complex *>(&plan.p),
                               SOLVER_CGNR | SOLVER_WEIGHTS);
  for (int j = 0; j < M; ++j) {
    state.weights[j] = weights[j];
    plimtest::put(state.samples[j], samples[j]);
  }
  for (std::int64_t i = 0; i < plan.count(); ++i) state.solution[i][0] = state.solution[i][1] = 0;
  solver_before_loop_complex(&state);
  for (int step = 0; step < N + 4; ++step) solver_loop_one_step_complex(&state);

  EXPECT_LT(
      spheretest::rel_error(spheretest::used(state.solution, N), spheretest::used(truth.data(), N)),
      1e-9);
  // Nothing outside |n| <= k <= N ever enters the iterate.
  const auto all = spheretest::values(state.solution, plan.count()),
             expected = spheretest::values(truth.data(), plan.count());
  for (std::int64_t i = 0; i < plan.count(); ++i)
    if (expected[i] == cplx(0.0)) {
      EXPECT_EQ(all[i], cplx(0.0)) << i;
    }
  EXPECT_LT(state.residual_norm2, 1e-16 * M);
  solver_finalize_complex(&state);
}

}  // namespace
