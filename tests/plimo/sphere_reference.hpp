// Independent references for the spherical tests: the associated Legendre
// functions by the recurrence of the fully normalised functions (another
// form than the library's), and the spherical sums written term by term in
// long double.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace spheretest {

using plimtest::cplx;
using plimtest::lcplx;

// sqrt((k-n)!/(k+n)!) P_k^n(x), no Condon-Shortley phase, for k = n..N,
// from p_k = sqrt((2k+1)/2) times it, which obeys
//   p_n = sqrt((2n+1)/2 prod_{i<=n} (2i-1)/(2i)) (1-x^2)^{n/2},
//   p_{n+1} = sqrt(2n+3) x p_n,
//   p_k = a_k (x p_{k-1} - b_k p_{k-2}),
//   a_k = sqrt((4k^2-1)/(k^2-n^2)), b_k = sqrt(((k-1)^2-n^2)/(4(k-1)^2-1)).
// Entry k of the result (entries below n are 0).
inline std::vector<long double> legendre(int N, int n, long double x) {
  std::vector<long double> p(static_cast<std::size_t>(N + 1), 0.0L);
  if (n > N) return p;
  long double start = 1.0L;
  for (int i = 1; i <= n; ++i) start *= (2.0L * i - 1.0L) / (2.0L * i);
  p[n] = std::sqrt((2.0L * n + 1.0L) / 2.0L * start) * std::pow(1.0L - x * x, n / 2.0L);
  if (n + 1 <= N) p[n + 1] = std::sqrt(2.0L * n + 3.0L) * x * p[n];
  for (int k = n + 2; k <= N; ++k) {
    const long double kk = k, nn = n;
    const long double a = std::sqrt((4.0L * kk * kk - 1.0L) / (kk * kk - nn * nn));
    const long double b = std::sqrt(((kk - 1.0L) * (kk - 1.0L) - nn * nn) /
                                    (4.0L * (kk - 1.0L) * (kk - 1.0L) - 1.0L));
    p[k] = a * (x * p[k - 1] - b * p[k - 2]);
  }
  for (int k = n; k <= N; ++k) p[k] /= std::sqrt((2.0L * k + 1.0L) / 2.0L);
  return p;
}

// Position of (k, n) in the coefficient grid of bandwidth N.
inline std::int64_t at(int N, int k, int n) {
  return std::int64_t{2 * N + 2} * (N + 1 - n) + (N + 1 + k);
}

constexpr long double kTwoPiL = 6.283185307179586476925286766559L;

// Scale of degree k under PLIMO_ORTHONORMAL.
inline long double degree_scale(int k, bool orthonormal) {
  return orthonormal ? std::sqrt((2.0L * k + 1.0L) / (2.0L * kTwoPiL)) : 1.0L;
}

// f_j = sum_{|n| <= k <= N} s_k f_hat(k, n) e^{2 pi i n phi_j} P_k^{|n|}(cos 2 pi theta_j).
inline std::vector<cplx> trafo(int N, std::int64_t M, const double *x, const fftw_complex *f_hat,
                               bool orthonormal = false) {
  std::vector<cplx> f(static_cast<std::size_t>(M));
  for (std::int64_t j = 0; j < M; ++j) {
    const long double phi = x[2 * j], c = std::cos(kTwoPiL * x[2 * j + 1]);
    lcplx sum = 0.0L;
    for (int n = -N; n <= N; ++n) {
      const auto P = legendre(N, std::abs(n), c);
      const lcplx e = std::polar(1.0L, kTwoPiL * n * phi);
      for (int k = std::abs(n); k <= N; ++k) {
        const fftw_complex &v = f_hat[at(N, k, n)];
        sum += lcplx(v[0], v[1]) * e * (P[k] * degree_scale(k, orthonormal));
      }
    }
    f[j] = cplx(static_cast<double>(sum.real()), static_cast<double>(sum.imag()));
  }
  return f;
}

// f_hat(k, n) = s_k sum_j f_j e^{-2 pi i n phi_j} P_k^{|n|}(cos 2 pi theta_j), at the
// positions of the grid (other entries 0).
inline std::vector<cplx> adjoint(int N, std::int64_t M, const double *x, const fftw_complex *f,
                                 bool orthonormal = false) {
  const std::int64_t side = 2 * std::int64_t{N} + 2;
  std::vector<lcplx> acc(static_cast<std::size_t>(side * side), 0.0L);
  for (std::int64_t j = 0; j < M; ++j) {
    const long double phi = x[2 * j], c = std::cos(kTwoPiL * x[2 * j + 1]);
    for (int n = -N; n <= N; ++n) {
      const auto P = legendre(N, std::abs(n), c);
      const lcplx e = std::polar(1.0L, -kTwoPiL * n * phi) * lcplx(f[j][0], f[j][1]);
      for (int k = std::abs(n); k <= N; ++k)
        acc[at(N, k, n)] += e * (P[k] * degree_scale(k, orthonormal));
    }
  }
  std::vector<cplx> out(acc.size());
  for (std::size_t i = 0; i < acc.size(); ++i)
    out[i] = cplx(static_cast<double>(acc[i].real()), static_cast<double>(acc[i].imag()));
  return out;
}

// Nodes: phi in [-1/2, 1/2), theta in [0, 1/2].
inline void random_nodes(plimtest::Random &rng, double *x, std::int64_t M) {
  for (std::int64_t j = 0; j < M; ++j) {
    x[2 * j] = rng.uniform(-0.5, 0.5);
    x[2 * j + 1] = rng.uniform(0.0, 0.5);
  }
}

// Random coefficients at |n| <= k <= N, zeros elsewhere.
inline void random_coefficients(plimtest::Random &rng, fftw_complex *f_hat, int N) {
  const std::int64_t side = 2 * std::int64_t{N} + 2;
  for (std::int64_t i = 0; i < side * side; ++i) f_hat[i][0] = f_hat[i][1] = 0.0;
  for (int k = 0; k <= N; ++k)
    for (int n = -k; n <= k; ++n) {
      f_hat[at(N, k, n)][0] = rng.uniform(-1, 1);
      f_hat[at(N, k, n)][1] = rng.uniform(-1, 1);
    }
}

// The coefficients of a grid at |n| <= k <= N.
inline std::vector<cplx> used(const fftw_complex *f_hat, int N) {
  std::vector<cplx> out;
  for (int k = 0; k <= N; ++k)
    for (int n = -k; n <= k; ++n) out.push_back(plimtest::get(f_hat[at(N, k, n)]));
  return out;
}
inline std::vector<cplx> used(const std::vector<cplx> &f_hat, int N) {
  std::vector<cplx> out;
  for (int k = 0; k <= N; ++k)
    for (int n = -k; n <= k; ++n) out.push_back(f_hat[at(N, k, n)]);
  return out;
}

// ||a - b|| / ||b||.
inline double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return plimtest::rel_l2(a, b);
}

inline std::vector<cplx> values(const fftw_complex *v, std::int64_t n) {
  std::vector<cplx> out(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out[i] = plimtest::get(v[i]);
  return out;
}

}  // namespace spheretest
