// Rows of the coefficient grid between the Chebyshev coefficients of the
// polynomial stage and the Fourier coefficients in theta of the core
// stage. Row n holds c_0..c_N at columns N+1..2N+1; F(k), the coefficient
// of e^{-2 pi i k theta}, k = -N..N, sits at column N+1+k.
//
// With t = 2 pi theta and x = cos t, order n contributes
//   even n:  sum_k c_k T_k(x)        = sum_k c_k cos(k t),
//   odd n:   sin t sum_k c_k T_k(x)  = sum_k s_k sin(k t),
//            s_k = (c'_{k-1} - c_{k+1}) / 2, c'_0 = 2 c_0, c'_k = c_k,
// since sin t cos(k t) = (sin((k+1) t) - sin((k-1) t)) / 2. (For odd n the
// polynomial part has degree below N, so c_N adds no sin((N+1) t).) A
// cosine splits evenly between F(k) and F(-k); sin(k t) is
// (i/2) e^{-ikt} - (i/2) e^{ikt}. The adjoint forms are the conjugate
// transposes, so that the fast adjoint is the adjoint of the fast
// transform.
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::plimo {

// v := (i/4) d, w := -(i/4) d.
inline void quarter_i(fftw_complex &v, fftw_complex &w, double dre, double dim) {
  v[0] = -0.25 * dim;
  v[1] = 0.25 * dre;
  w[0] = 0.25 * dim;
  w[1] = -0.25 * dre;
}

// Chebyshev coefficients to Fourier coefficients, in place; row points to
// column 0 of the row.
inline void chebyshev_to_fourier(fftw_complex *row, std::int64_t N, bool odd) {
  fftw_complex *F = row + N + 1;  // F[k] for k = -N..N; c_k = F[k] on entry
  row[0][0] = row[0][1] = 0.0;
  if (!odd) {
    for (std::int64_t k = 1; k <= N; ++k) {
      F[k][0] *= 0.5;
      F[k][1] *= 0.5;
      F[-k][0] = F[k][0];
      F[-k][1] = F[k][1];
    }
    return;
  }
  F[0][0] *= 2.0;
  F[0][1] *= 2.0;
  // Downwards, keeping c_{k+1} from before it was overwritten.
  double up_re = F[N][0], up_im = F[N][1];  // c_{k+1} for k = N-1
  quarter_i(F[N], F[-N], F[N - 1][0], F[N - 1][1]);
  for (std::int64_t k = N - 1; k >= 1; --k) {
    const double ck_re = F[k][0], ck_im = F[k][1];
    quarter_i(F[k], F[-k], F[k - 1][0] - up_re, F[k - 1][1] - up_im);
    up_re = ck_re;
    up_im = ck_im;
  }
  F[0][0] = F[0][1] = 0.0;
}

// Fourier coefficients to Chebyshev coefficients: the conjugate transpose
// of chebyshev_to_fourier, in place.
inline void fourier_to_chebyshev(fftw_complex *row, std::int64_t N, bool odd) {
  fftw_complex *F = row + N + 1;
  if (!odd) {
    for (std::int64_t k = 1; k <= N; ++k) {
      F[k][0] = (F[k][0] + F[-k][0]) / 2.0;
      F[k][1] = (F[k][1] + F[-k][1]) / 2.0;
    }
    return;
  }
  // D(k) = F(k) - F(-k) into column N+1+k.
  for (std::int64_t k = 1; k <= N; ++k) {
    F[k][0] -= F[-k][0];
    F[k][1] -= F[-k][1];
  }
  // c_0 = -(i/2) D(1); c_k = -(i/4)(D(k+1) - D(k-1)), D(0) = 0;
  // c_N = (i/4) D(N-1). Upwards, keeping D(k-1) from before it was
  // overwritten. -(i/4) (a + ib) = b/4 - i a/4.
  double down_re = 0.0, down_im = 0.0;  // D(k-1) for k = 1
  F[0][0] = 0.5 * F[1][1];
  F[0][1] = -0.5 * F[1][0];
  for (std::int64_t k = 1; k < N; ++k) {
    const double d_re = F[k + 1][0] - down_re, d_im = F[k + 1][1] - down_im;
    down_re = F[k][0];
    down_im = F[k][1];
    F[k][0] = 0.25 * d_im;
    F[k][1] = -0.25 * d_re;
  }
  // (i/4) D(N-1) = -D_im/4 + i D_re/4.
  F[N][0] = -0.25 * down_im;
  F[N][1] = 0.25 * down_re;
}

}  // namespace plim::plimo
