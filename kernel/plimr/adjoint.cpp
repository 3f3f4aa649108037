// SO(3) adjoint: the transposed steps of the transform in reverse order.
// One 3-d core adjoint gives the grid; per pair (k, m) its row is
// multiplied by the transposed sine step (odd k + m), folded onto the
// Chebyshev coefficients in cos(x1) and taken through the transposed
// polynomial stage to the degrees l.
#include "fpt/set.hpp"
#include "plimr/pairs.hpp"
#include "plimr/plimr.hpp"
#include "plimr/rows.hpp"

namespace plim::so3 {
namespace {

// N <= 0: the sum of the samples is the one coefficient (none for N < 0).
void adjoint_constant(plimr_plan &p) {
  if (p.bandwidth != 0 || !p.f_hat || !p.f) return;
  double re = 0.0, im = 0.0;
  for (i64 j = 0; j < p.node_count; ++j) {
    re += p.f[j][0];
    im += p.f[j][1];
  }
  const double s = degree_factor(p.flags, 0, 0, 0);
  p.f_hat[0][0] = re * s;
  p.f_hat[0][1] = im * s;
}

// Transpose of the sine step, conjugated as the adjoint is: A_q =
// (-i/2)(R_{q+1} - R_{q-1}), with R_{-(N+1)} the row's first value and
// nothing above frequency N. A[0] is never read afterwards.
void sine_step_adjoint(fftw_complex *A, const fftw_complex *R, i64 N) {
  minus_half_i(A[0], R[1][0], R[1][1]);
  for (i64 c = 1; c <= 2 * N; ++c)
    minus_half_i(A[c], R[c + 1][0] - R[c - 1][0], R[c + 1][1] - R[c - 1][1]);
  half_i(A[2 * N + 1], R[2 * N][0], R[2 * N][1]);
}

// Transpose of the cosine row: frequencies +-i fold onto c_i.
void fold_row(fftw_complex *c, const fftw_complex *R, i64 N) {
  c[0][0] = R[N + 1][0];
  c[0][1] = R[N + 1][1];
  for (i64 i = 1; i <= N; ++i) {
    c[i][0] = (R[N + 1 - i][0] + R[N + 1 + i][0]) / 2;
    c[i][1] = (R[N + 1 - i][1] + R[N + 1 + i][1]) / 2;
  }
}

}  // namespace

void adjoint(plimr_plan &p) {
  const i64 N = p.bandwidth;
  if (N <= 0) return adjoint_constant(p);
  if (!usable(p)) return;
  if (rotations_unset(p)) return mark_no_result(p.f_hat, coefficient_count(N));
  plim_plan &core = p.core_plan;
  copy_row(core.f, p.f, p.node_count);
  core_adjoint(core, p.flags);
  for_each_pair(p, [&](const PairRows &r, i64 k, i64 m) {
    const fftw_complex *R = core_row(core, N, k, m);
    if (odd_pair(k, m)) {
      sine_step_adjoint(r.aux, R, N);
      R = r.aux;
    }
    fftw_complex *w = r.coeffs;
    fold_row(w, R, N);
    poly_transposed(w, w, *p.poly_set, N, k, m, p.flags, r.workspace());
    const i64 L = first_degree(k, m);
    fftw_complex *out = p.f_hat + pair_position(N, k, m);
    for (i64 l = L; l <= N; ++l) {
      const double s = degree_factor(p.flags, l, k, m);
      out[l - L][0] = w[l][0] * s;
      out[l - L][1] = w[l][1] * s;
    }
  });
}

}  // namespace plim::so3

extern "C" void plimr_adjoint(plimr_plan *plan) { plim::so3::adjoint(*plan); }
