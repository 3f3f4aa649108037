// The fast spherical transform and its adjoint. Per order a polynomial
// transform turns the Legendre coefficients into Chebyshev coefficients of
// the polynomial part, the row is rewritten as Fourier coefficients in
// theta, and the 2-d core plan evaluates the bivariate trigonometric
// polynomial at the nodes; the adjoint runs the conjugate transposed
// stages in reverse order. Bandwidths up to 4 take the direct forms.
#include <cmath>

#include "fpt/fpt.hpp"
#include "plim/core.hpp"
#include "plimo/convert.hpp"
#include "plimo/core_stage.hpp"
#include "plimo/direct.hpp"
#include "plimo/stage.hpp"

namespace plim::plimo {
namespace {

// The fast path's precomputation: made without PLIMO_DIRECT_ONLY and
// covering the bandwidth.
bool fast_wisdom(const plimo_plan &p) {
  return !(wisdom.precompute_flags & PLIMO_DIRECT_ONLY) && wisdom_covers(p);
}

// Small bandwidths, and plans without a core plan, are summed directly.
bool takes_direct_forms(const plimo_plan &p) {
  return p.N <= kDirectBandwidth || !has_core_plan(p) || !wisdom.set;
}

// The guards of the fast forms: true when the fast stages are to run;
// otherwise the call is done, having written the direct sums, nothing (an
// array missing), or NaN (no precomputation that serves it).
bool runs_fast_stages(plimo_plan &p, bool forward) {
  if (!arrays_present(p, forward)) return false;
  if (!fast_wisdom(p)) {
    mark_no_result(p, forward);
    return false;
  }
  if (!takes_direct_forms(p)) return stage_has_work_space(p.core_plan, p.N);
  if (has_tables())
    (forward ? trafo_direct_sum : adjoint_direct_sum)(p);
  else
    mark_no_result(p, forward);
  return false;
}

void bind_core(plimo_plan &p, fftw_complex *f_hat) {
  p.core_plan.f_hat = f_hat;
  p.core_plan.x = p.x;
  p.core_plan.f = p.f;
}

// sqrt((2k+1)/(4 pi)), the factor of degree k under PLIMO_ORTHONORMAL, as
// normalise forms it.
double degree_factor(std::int64_t k) {
  return std::sqrt((2.0 * static_cast<double>(k) + 1.0) * 0.07957747154594767);
}

}  // namespace

void trafo(plimo_plan &p) {
  if (!runs_fast_stages(p, true)) return;
  const CoefficientGrid g = grid_of(p);
  const std::int64_t N = g.N;
  // The stage reads each row's coefficients from f_hat and writes the row
  // of the working array whole (the polynomial transform reads all of its
  // input before it writes): with PLIMO_KEEP_F_HAT the working array is
  // f_hat_work and f_hat stays as it is, without a copy of the grid; the
  // normalisation scales each row as its thread takes it.
  const fftw_complex *src = p.f_hat;
  fftw_complex *f_hat = (p.flags & PLIMO_KEEP_F_HAT) ? p.f_hat_work : p.f_hat;
  p.f_hat_work = f_hat;
  bind_core(p, f_hat);

  const bool direct_poly = p.flags & PLIMO_DIRECT_POLY;
  const bool orthonormal = p.flags & PLIMO_ORTHONORMAL;
  const int k_end = p.N;
  // Row n: the coefficients k = |n|..N in, c_0..c_N out, both from column
  // N+1 on; then the row as Fourier coefficients. Rows are independent, so
  // each thread converts its own right after its transform.
  for_each_order(p.core_plan, N, k_end,
                 [&](const fpt_plan_set &set, const fpt::Workspace &ws, std::int64_t n) {
                   const int an = static_cast<int>(n < 0 ? -n : n);
                   fftw_complex *row = f_hat + g.row_start(n);
                   const fftw_complex *in = src + g.index(an, n);
                   if (orthonormal) {
                     fftw_complex *to = row + g.column(an);
                     for (std::int64_t k = an; k <= N; ++k) {
                       const double s = degree_factor(k);
                       to[k - an][0] = in[k - an][0] * s;
                       to[k - an][1] = in[k - an][1] * s;
                     }
                     in = to;
                   }
                   fftw_complex *out = row + g.column(0);
                   if (direct_poly)
                     fpt::trafo_direct(set, an, in, out, k_end, 0, ws);
                   else
                     fpt::trafo(set, an, in, out, k_end, 0, ws);
                   chebyshev_to_fourier(row, N, an % 2 != 0);
                 });
  clear(f_hat + g.row_start(N + 1), g.side());

  if (p.flags & PLIMO_DIRECT_CORE)
    core::trafo_direct(p.core_plan);
  else
    core_trafo(p.core_plan);
}

void adjoint(plimo_plan &p) {
  if (!runs_fast_stages(p, false)) return;
  const CoefficientGrid g = grid_of(p);
  const std::int64_t N = g.N;
  fftw_complex *f_hat = p.f_hat;
  bind_core(p, f_hat);
  if (p.flags & PLIMO_DIRECT_CORE)
    core::adjoint_direct(p.core_plan);
  else
    core_adjoint(p.core_plan);

  const bool direct_poly = p.flags & PLIMO_DIRECT_POLY;
  const bool orthonormal = p.flags & PLIMO_ORTHONORMAL;
  const bool zero = p.flags & PLIMO_ZERO_UNUSED;
  const int k_end = p.N;
  // Each thread normalises the row it computed, and clears its entries
  // below degree |n|.
  for_each_order(p.core_plan, N, k_end,
                 [&](const fpt_plan_set &set, const fpt::Workspace &ws, std::int64_t n) {
                   const int an = static_cast<int>(n < 0 ? -n : n);
                   fftw_complex *row = f_hat + g.row_start(n);
                   fourier_to_chebyshev(row, N, an % 2 != 0);
                   fftw_complex *out = row + g.column(an);
                   const fftw_complex *in = row + g.column(0);
                   if (direct_poly)
                     fpt::transposed_direct(set, an, out, in, k_end, 0, ws);
                   else
                     fpt::transposed(set, an, out, in, k_end, 0, ws);
                   if (orthonormal)
                     for (std::int64_t k = an; k <= N; ++k) {
                       const double s = degree_factor(k);
                       out[k - an][0] *= s;
                       out[k - an][1] *= s;
                     }
                   if (zero) clear(row, g.column(an));
                 });
  if (zero) clear(f_hat + g.row_start(N + 1), g.side());
}

}  // namespace plim::plimo

extern "C" {
void plimo_trafo(plimo_plan *p) { plim::plimo::trafo(*p); }
void plimo_adjoint(plimo_plan *p) { plim::plimo::adjoint(*p); }
}
