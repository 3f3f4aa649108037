// SO(3) transform: per pair (k, m) the degrees l go through the polynomial
// stage to Chebyshev coefficients in cos(x1), which become one row of the
// core grid; one 3-d core transform then evaluates the trivariate
// trigonometric polynomial at every rotation.
#include <cstring>

#include "fpt/set.hpp"
#include "plimr/pairs.hpp"
#include "plimr/plimr.hpp"
#include "plimr/rows.hpp"
#include "util/util.hpp"

namespace plim::so3 {
namespace {

// N <= 0: the single coefficient of degree 0 (none for N < 0) is the value
// at every rotation.
void trafo_constant(plimr_plan &p) {
  if (!p.f || (p.bandwidth == 0 && !p.f_hat)) return;
  const double s = degree_factor(p.flags, 0, 0, 0);
  for (i64 j = 0; j < p.node_count; ++j) {
    p.f[j][0] = p.bandwidth == 0 ? p.f_hat[0][0] * s : 0.0;
    p.f[j][1] = p.bandwidth == 0 ? p.f_hat[0][1] * s : 0.0;
  }
}

// Chebyshev coefficients c_0..c_N to the row: c_0 at frequency 0, c_i / 2
// at frequencies +-i.
void cosine_row(fftw_complex *R, const fftw_complex *c, i64 N) {
  R[0][0] = R[0][1] = 0.0;
  R[N + 1][0] = c[0][0];
  R[N + 1][1] = c[0][1];
  for (i64 i = 1; i <= N; ++i) {
    R[N + 1 + i][0] = R[N + 1 - i][0] = c[i][0] / 2;
    R[N + 1 + i][1] = R[N + 1 - i][1] = c[i][1] / 2;
  }
}

// Multiplies the row by sin(x1) = (e^{i x1} - e^{-i x1}) / (2i): frequency
// q takes (i/2) (A_{q-1} - A_{q+1}). A (2N+3 values) is the row padded with
// a zero at either end; the frequency -(N+1) takes -(i/2) A_{-N}, which
// keeps the step the exact transpose of the adjoint's.
void sine_step(fftw_complex *R, fftw_complex *A, i64 N) {
  A[0][0] = A[0][1] = 0.0;
  copy_row(A + 1, R + 1, 2 * N + 1);
  A[2 * N + 2][0] = A[2 * N + 2][1] = 0.0;
  minus_half_i(R[0], A[1][0], A[1][1]);
  for (i64 c = 1; c <= 2 * N + 1; ++c)
    half_i(R[c], A[c - 1][0] - A[c + 1][0], A[c - 1][1] - A[c + 1][1]);
}

// The rows of frequency -(N+1) in k or m hold no pair: zero. Every other
// row is written whole by its pair.
void clear_unused_rows(plim_plan &core, i64 N) {
  const i64 B = row_length(N);
  std::memset(core.f_hat, 0, sizeof(fftw_complex) * static_cast<std::size_t>(B * B));
  for (i64 k = -N; k <= N; ++k)
    std::memset(core_row(core, N, k, -(N + 1)), 0,
                sizeof(fftw_complex) * static_cast<std::size_t>(B));
}

}  // namespace

void trafo(plimr_plan &p) {
  const i64 N = p.bandwidth;
  if (N <= 0) return trafo_constant(p);
  if (!usable(p)) return;
  if (rotations_unset(p)) return mark_no_result(p.f, p.node_count);
  plim_plan &core = p.core_plan;
  clear_unused_rows(core, N);
  const i64 row = coefficient_row_values(p);
  for_each_pair(p, [&](const PairRows &r, i64 k, i64 m) {
    const i64 L = first_degree(k, m), n = N - L + 1;
    const fftw_complex *in = p.f_hat + pair_position(N, k, m);
    fftw_complex *w = r.coeffs;
    for (i64 i = 0; i < n; ++i) {
      const double s = degree_factor(p.flags, L + i, k, m);
      w[i][0] = in[i][0] * s;
      w[i][1] = in[i][1] * s;
    }
    std::memset(w + n, 0, sizeof(fftw_complex) * static_cast<std::size_t>(row - n));
    poly_forward(w, w, *p.poly_set, N, k, m, p.flags, r.workspace());
    // The pair's row of the grid, every value written.
    fftw_complex *R = core_row(core, N, k, m);
    cosine_row(R, w, N);
    if (odd_pair(k, m)) sine_step(R, r.aux, N);
  });
  core_trafo(core, p.flags);
  copy_row(p.f, core.f, p.node_count);
}

}  // namespace plim::so3

extern "C" void plimr_trafo(plimr_plan *plan) { plim::so3::trafo(*plan); }
