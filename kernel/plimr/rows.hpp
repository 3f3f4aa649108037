// The rows of the core grid that the SO(3) transform and adjoint exchange
// with the polynomial stage. The row of pair (k, m) holds the Fourier
// coefficients in x1 of frequencies -(N+1)..N at positions 0..2N+1: a
// cosine series sum_i c_i cos(i x1) for even k + m, the same times
// sin(x1) for odd k + m.
#pragma once

#include <cstring>

#include "plim/core.hpp"
#include "plimr/plimr.hpp"

namespace plim::so3 {

constexpr i64 row_length(i64 N) { return 2 * N + 2; }

inline fftw_complex *core_row(plim_plan &c, i64 N, i64 k, i64 m) {
  const i64 B = row_length(N);
  return c.f_hat + ((k + N + 1) * B + (m + N + 1)) * B;
}

inline void copy_row(fftw_complex *to, const fftw_complex *from, i64 count) {
  if (count > 0) std::memcpy(to, from, sizeof(fftw_complex) * static_cast<std::size_t>(count));
}

// (i/2) z and (-i/2) z.
inline void half_i(fftw_complex out, double re, double im) {
  out[0] = -0.5 * im;
  out[1] = 0.5 * re;
}
inline void minus_half_i(fftw_complex out, double re, double im) {
  out[0] = 0.5 * im;
  out[1] = -0.5 * re;
}

inline bool odd_pair(i64 k, i64 m) { return (k + m) % 2 != 0; }

// The core stage, fast or by the direct sums as the flags say.
inline void core_trafo(plim_plan &c, std::uint32_t flags) {
  (flags & PLIMR_DIRECT_CORE) ? core::trafo_direct(c) : core::trafo(c);
}
inline void core_adjoint(plim_plan &c, std::uint32_t flags) {
  (flags & PLIMR_DIRECT_CORE) ? core::adjoint_direct(c) : core::adjoint(c);
}

}  // namespace plim::so3
