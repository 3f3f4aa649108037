// Direct sums of the core plan, term by term with one complex exponential
// each: the exact reference of the fast paths and their fallback.
//
//   transform  f_j     = sum_k f_hat_k exp(-2 pi i k.x_j)
//   adjoint    f_hat_k = sum_j f_j     exp(+2 pi i k.x_j)
//
// Every output value is summed by one thread in a fixed order, so the
// results do not depend on the thread count.
#include <complex>
#include <cstring>

#include "plim/core.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plim/window.hpp"

namespace plim::core {
namespace {

using window::kTwoPi;

// Per-dimension state of one thread stays on the stack up to this many
// dimensions.
constexpr std::int64_t kStackDims = 16;

// z += a exp(i theta), with exp(i theta) from the complex exponential of
// the purely imaginary argument and the product written out.
inline void add_rotated(double &re, double &im, const fftw_complex a, double theta) {
  const std::complex<double> e = std::exp(std::complex<double>(0.0, theta));
  const double c = e.real(), s = e.imag();
  re += a[0] * c - a[1] * s;
  im += a[0] * s + a[1] * c;
}

void clear(fftw_complex *v, std::int64_t count) {
  if (count > 0) std::memset(v, 0, sizeof(fftw_complex) * static_cast<std::size_t>(count));
}

// f_j += sum over the coefficients, in parallel over the nodes.
void trafo_direct_sum(plim_plan &p) {
  const std::int64_t M = p.node_count, count = p.coefficient_count, d = p.d;
  const std::int64_t *N = p.N;
  const double *x = p.x;
  const fftw_complex *f_hat = p.f_hat;
  fftw_complex *f = p.f;
  const int team = team_for(count_product(non_negative(M), non_negative(count)), kTermsPerThread);

  if (d < 1) {
    // No dimension: the one coefficient has phase 0.
    for (std::int64_t j = 0; j < M; ++j) {
      f[j][0] += f_hat[0][0];
      f[j][1] += f_hat[0][1];
    }
    return;
  }

  if (d == 1) {
    const std::int64_t half = N[0] / 2;
#pragma omp parallel for schedule(static) default(none) shared(M, count, half, x, f_hat, f) \
    num_threads(team)
    for (std::int64_t j = 0; j < M; ++j) {
      double re = f[j][0], im = f[j][1];
      const double xj = x[j];
      for (std::int64_t q = 0; q < count; ++q)
        add_rotated(re, im, f_hat[q], -kTwoPi * static_cast<double>(q - half) * xj);
      f[j][0] = re;
      f[j][1] = im;
    }
    return;
  }

  // The phase sum_t k_t 2 pi x_t is kept as prefix sums P_t over the
  // dimensions; an odometer step changes the frequencies from some
  // dimension t on, and only P_{t+1} .. P_d are formed again.
#pragma omp parallel default(none) shared(M, count, d, N, x, f_hat, f) num_threads(team)
  {
    SmallBuffer<std::int64_t, kStackDims> k(d);
    SmallBuffer<double, kStackDims> s(d);
    SmallBuffer<double, kStackDims + 1> P(d + 1);
#pragma omp for schedule(static)
    for (std::int64_t j = 0; j < M; ++j) {
      P[0] = 0.0;
      for (std::int64_t t = 0; t < d; ++t) {
        s[t] = x[j * d + t] * kTwoPi;
        k[t] = N[t] / -2;
        P[t + 1] = P[t] + s[t] * static_cast<double>(k[t]);
      }
      double re = f[j][0], im = f[j][1];
      for (std::int64_t q = 0; q < count; ++q) {
        add_rotated(re, im, f_hat[q], -P[d]);
        if (q + 1 == count) break;
        // The last frequency of dimension t is N_t - N_t/2 - 1; dimension 0
        // never wraps, the loop ending first.
        std::int64_t t = d - 1;
        while (t > 0 && k[t] == N[t] - N[t] / 2 - 1) {
          k[t] = N[t] / -2;
          --t;
        }
        ++k[t];
        for (; t < d; ++t) P[t + 1] = P[t] + s[t] * static_cast<double>(k[t]);
      }
      f[j][0] = re;
      f[j][1] = im;
    }
  }
}

// f_hat_k += sum over the nodes, in parallel over the coefficients.
void adjoint_direct_sum(plim_plan &p) {
  const std::int64_t M = p.node_count, count = p.coefficient_count, d = p.d;
  const std::int64_t *N = p.N;
  const double *x = p.x;
  const fftw_complex *f = p.f;
  fftw_complex *f_hat = p.f_hat;
  const int team = team_for(count_product(non_negative(M), non_negative(count)), kTermsPerThread);

  if (d < 1) {
    double re = f_hat[0][0], im = f_hat[0][1];
    for (std::int64_t j = 0; j < M; ++j) {
      re += f[j][0];
      im += f[j][1];
    }
    f_hat[0][0] = re;
    f_hat[0][1] = im;
    return;
  }

  if (d == 1) {
    const std::int64_t half = N[0] / 2;
#pragma omp parallel for schedule(static) default(none) shared(M, count, half, x, f_hat, f) \
    num_threads(team)
    for (std::int64_t q = 0; q < count; ++q) {
      double re = f_hat[q][0], im = f_hat[q][1];
      const double k = static_cast<double>(q - half);
      for (std::int64_t j = 0; j < M; ++j) add_rotated(re, im, f[j], kTwoPi * k * x[j]);
      f_hat[q][0] = re;
      f_hat[q][1] = im;
    }
    return;
  }

#pragma omp parallel default(none) shared(M, count, d, N, x, f_hat, f) num_threads(team)
  {
    SmallBuffer<double, kStackDims> k(d);
#pragma omp for schedule(static)
    for (std::int64_t q = 0; q < count; ++q) {
      // Position q read as a mixed-radix number, the last dimension least
      // significant.
      std::int64_t e = q;
      for (std::int64_t t = d - 1; t >= 0; --t) {
        k[t] = static_cast<double>(e % N[t] - N[t] / 2);
        e /= N[t];
      }
      double re = f_hat[q][0], im = f_hat[q][1];
      for (std::int64_t j = 0; j < M; ++j) {
        double phase = 0.0;
        for (std::int64_t t = 0; t < d; ++t) phase += k[t] * (x[j * d + t] * kTwoPi);
        add_rotated(re, im, f[j], phase);
      }
      f_hat[q][0] = re;
      f_hat[q][1] = im;
    }
  }
}

}  // namespace

void trafo_direct(plim_plan &p) {
  if (!arrays_present(p)) return;
  clear(p.f, p.node_count);
  trafo_direct_sum(p);
}

void adjoint_direct(plim_plan &p) {
  if (!arrays_present(p)) return;
  clear(p.f_hat, p.coefficient_count);
  adjoint_direct_sum(p);
}

}  // namespace plim::core

extern "C" {
void plim_trafo_direct(plim_plan *p) { plim::core::trafo_direct(*p); }
void plim_adjoint_direct(plim_plan *p) { plim::core::adjoint_direct(*p); }
}
