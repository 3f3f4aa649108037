// The solvers over real core plans in one and two dimensions: from random
// nodes, CGNR reaches the least-squares fit that the dense normal
// equations of the exact exponentials give, plain, with Voronoi weights
// and with Fejer damping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/dense_plan.hpp"

namespace {

using namespace soltest;
using K = ComplexKind;

// The exact operator: a(j, k) = exp(-2 pi i k . x_j), coefficients in the
// core order (row-major, frequency k_t at k_t + N_t/2), phases in long
// double.
std::vector<cplx> exact_matrix(int d, const int *N, int64_t M, const double *x) {
  const long double two_pi = 6.283185307179586476925286766559L;
  int64_t count = 1;
  for (int t = 0; t < d; ++t) count *= N[t];
  std::vector<cplx> a(static_cast<std::size_t>(M * count));
  for (int64_t j = 0; j < M; ++j) {
    for (int64_t p = 0; p < count; ++p) {
      long double phase = 0;
      int64_t rest = p;
      for (int t = d - 1; t >= 0; --t) {
        phase += static_cast<long double>(rest % N[t] - N[t] / 2) * x[j * d + t];
        rest /= N[t];
      }
      a[j * count + p] = cplx(double(std::cos(two_pi * phase)), double(-std::sin(two_pi * phase)));
    }
  }
  return a;
}

// Fejer damping of every coefficient, the product over the dimensions.
std::vector<double> fejer(int d, const int *N) {
  int64_t count = 1;
  for (int t = 0; t < d; ++t) count *= N[t];
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int64_t p = 0; p < count; ++p) {
    double v = 1;
    int64_t rest = p;
    for (int t = d - 1; t >= 0; --t) {
      v *= plim_modified_fejer(N[t], rest % N[t] - N[t] / 2);
      rest /= N[t];
    }
    out[p] = v;
  }
  return out;
}

struct CoreCase {
  const char *name;
  unsigned flags;
};

// Runs CGNR over the plan from a zero start and compares with the
// least-squares solution of the exact operator. CG reaches it in about as
// many steps as there are coefficients; iterated far beyond, with the
// normal residual at rounding level, its step lengths become quotients of
// rounding errors and the iterate drifts off again (as textbook CGLS does),
// so the run stops a quarter beyond the coefficient count.
void expect_least_squares(plim_plan &plan, int d, const int *N, const std::vector<double> &w,
                          const std::vector<double> &damp, unsigned flags) {
  const int steps = int(plan.coefficient_count + plan.coefficient_count / 4);
  const int64_t M = plan.node_count, count = plan.coefficient_count;
  const std::vector<cplx> a = exact_matrix(d, N, M, plan.x);
  const Vec<K> y = random_vec<K>(M, 7);
  const std::vector<double> wused = (flags & SOLVER_WEIGHTS) ? w : std::vector<double>{};
  const Vec<K> ref = least_squares<K>(
      M, count, [&](int64_t j, int64_t k) { return a[j * count + k]; }, wused, y);

  auto *h = reinterpret_cast<plan_header_complex *>(&plan);
  fftw_complex *const own_f_hat = plan.f_hat, *const own_f = plan.f;
  Solve<K> run(h, SOLVER_CGNR | flags, y, Vec<K>(count), w, damp);
  run.before_loop();
  double last = run.s.residual_norm2;
  for (int it = 0; it < steps; ++it) {
    run.step();
    EXPECT_LE(run.s.residual_norm2, last * (1 + 1e-9)) << "step " << it;
    last = run.s.residual_norm2;
  }
  EXPECT_LT(rel_err(run.solution(), ref), 1e-8);
  EXPECT_EQ(plan.f_hat, own_f_hat);
  EXPECT_EQ(plan.f, own_f);
}

const CoreCase kCases[] = {{"plain", 0},
                           {"weights", SOLVER_WEIGHTS},
                           {"weights and damping", SOLVER_WEIGHTS | SOLVER_DAMPING}};

TEST(SolverOverCorePlan, OneDimensionReachesLeastSquares) {
  const int N[] = {16};
  const int M = 48;
  for (const CoreCase &c : kCases) {
    SCOPED_TRACE(c.name);
    plim_plan plan;
    plim_init_1d(&plan, N[0], M);
    plimtest::Random(3).nodes(plan.x, M);
    std::sort(plan.x, plan.x + M);  // the Voronoi weights need ascending nodes
    plim_precompute_one_psi(&plan);
    std::vector<double> w(M);
    plim_voronoi_weights_1d(w.data(), plan.x, M);
    expect_least_squares(plan, 1, N, w, fejer(1, N), c.flags);
    plim_finalize(&plan);
  }
}

TEST(SolverOverCorePlan, TwoDimensionsReachesLeastSquares) {
  const int N[] = {8, 8};
  const int M = 200;
  for (const CoreCase &c : kCases) {
    SCOPED_TRACE(c.name);
    // A cut-off below the bandwidth and a fourfold grid, so that the fast
    // path runs (the default cut-off 8 would fall back to the direct sums).
    int n[] = {32, 32};
    plim_plan plan;
    plim_init_guru(&plan, 2, const_cast<int *>(N), M, n, 6, PLIM_DEFAULT_FLAGS,
                   PLIM_DEFAULT_FFTW_FLAGS);
    plimtest::Random(4).nodes(plan.x, 2 * M);
    plim_precompute_one_psi(&plan);
    // Weights: the area of each node's cell in a coarse 10 x 10 partition,
    // shared by the nodes that fall into it (a density compensation).
    std::vector<int> cell(M), in_cell(100);
    for (int j = 0; j < M; ++j) {
      const int c0 = std::min(9, int((plan.x[2 * j] + 0.5) * 10));
      const int c1 = std::min(9, int((plan.x[2 * j + 1] + 0.5) * 10));
      cell[j] = c0 * 10 + c1;
      ++in_cell[cell[j]];
    }
    std::vector<double> w(M);
    for (int j = 0; j < M; ++j) w[j] = 0.01 / in_cell[cell[j]];
    expect_least_squares(plan, 2, N, w, fejer(2, N), c.flags);
    plim_finalize(&plan);
  }
}

}  // namespace
