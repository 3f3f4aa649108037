// Internal interface of the SO(3) transform: the plan's phase files
// (set-up, precomputation, polynomial stage, transform, adjoint, release)
// share these sizes and helpers. The exported C functions are thin wrappers.
#pragma once

#include <cmath>
#include <cstdint>

#include "plim.h"

namespace plim::fpt {
struct Workspace;
}

namespace plim::so3 {

using i64 = std::int64_t;

// Coefficients of bandwidth N: the sum of (2l+1)^2 over l = 0..N.
constexpr i64 coefficient_count(i64 N) {
  return N < 0 ? 0 : (N + 1) * (4 * (N + 1) * (N + 1) - 1) / 3;
}

// Degree of the polynomial transforms: under PLIMR_DIRECT_POLY the
// bandwidth itself (at least 2, the smallest coefficient-mode length of a
// direct form), otherwise the power of two the fast cascade needs.
i64 padded_degree(i64 N, std::uint32_t flags);

// Transform of the pair (k, m) in a set of padded degree Np.
constexpr i64 pair_index(i64 Np, i64 k, i64 m) { return (k + Np) * (2 * Np + 1) + (m + Np); }

// Degree count of the pair (k, m): degrees max(|k|, |m|)..N.
constexpr i64 first_degree(i64 k, i64 m) {
  const i64 a = k < 0 ? -k : k, b = m < 0 ? -m : m;
  return a > b ? a : b;
}

// Factor of degree l under the flags: sqrt((2l+1)/2)/(2 pi) under
// PLIMR_ORTHONORMAL, negated once per rule that applies under
// PLIMR_PHASE_SIGNS. The same factor serves the transform and the adjoint.
inline double degree_factor(std::uint32_t flags, i64 l, i64 k, i64 m) {
  double s = 1.0;
  if (flags & PLIMR_ORTHONORMAL)
    s = 0.15915494309189535 * std::sqrt(static_cast<double>(2 * l + 1) * 0.5);
  if (flags & PLIMR_PHASE_SIGNS) {
    const bool flip = ((k < 0 && k % 2 != 0) != (m < 0 && m % 2 != 0)) != ((k + m) % 2 != 0);
    if (flip) s = -s;
  }
  return s;
}

// The polynomial stage of one pair: forward reads coeffs[0..N-L] (degree
// L+i at i) and writes the Chebyshev coefficients to coeffs[0..N];
// transposed reads coeffs[0..N] and writes degree l at coeffs[l], l >= L,
// and 0 below L. scratch holds padded_degree + 1 values and may be coeffs
// itself when coeffs is that long. ws is a workspace for degree
// padded_degree (null: the set's own arrays).
void poly_forward(fftw_complex *coeffs, fftw_complex *scratch, fpt_plan_set &set, i64 N, i64 k,
                  i64 m, std::uint32_t flags, const fpt::Workspace *ws);
void poly_transposed(fftw_complex *coeffs, fftw_complex *scratch, fpt_plan_set &set, i64 N, i64 k,
                     i64 m, std::uint32_t flags, const fpt::Workspace *ws);

void init(plimr_plan &p, int N, int M, unsigned flags, unsigned core_flags, int core_cutoff,
          int threshold, int fft_length);
void precompute(plimr_plan &p);
void trafo(plimr_plan &p);
void adjoint(plimr_plan &p);
void finalize(plimr_plan &p);

// The core plan has the shape set-up gave it for bandwidth N > 0 and the
// node count, and its arrays exist (none is missing after a failed
// allocation).
inline bool core_ready(const plimr_plan &p) {
  const plim_plan &c = p.core_plan;
  const i64 B = 2 * p.bandwidth + 2;
  return p.bandwidth > 0 && c.d == 3 && c.N && c.N[0] == B && c.N[1] == B && c.N[2] == B &&
         c.node_count == p.node_count && c.x && c.f_hat && c.f;
}

// The transforms of bandwidth N > 0 can run: every array they touch exists.
inline bool usable(const plimr_plan &p) {
  return core_ready(p) && p.f_hat && p.f && p.wigner_coeffs && p.cheby_coeffs && p.aux_coeffs &&
         p.poly_set;
}

// Set-up fills the core plan's nodes with NaN and plimr_precompute writes
// the rotations there: a transform before it has no result and writes NaN
// to its output (count values).
inline bool rotations_unset(const plimr_plan &p) {
  return p.core_plan.node_count > 0 && std::isnan(p.core_plan.x[0]);
}
inline void mark_no_result(fftw_complex *out, i64 count) {
  for (i64 i = 0; i < count; ++i) out[i][0] = out[i][1] = std::nan("");
}

i64 pos_n(i64 n, i64 m, i64 B);
// Position in f_hat of the lowest degree of pair (k, m), |k|, |m| <= N.
i64 pair_position(i64 N, i64 k, i64 m);

}  // namespace plim::so3
