// Direct spherical sums by the Legendre recurrence on the process-wide
// tables: the transform node by node with Clenshaw's backward recurrence
// per order, the adjoint order by order with the forward recurrence per
// node. Every output value is summed by one thread in a fixed order, so
// the results do not depend on the thread count.
//
// Order n, with x = cos(2 pi theta), has the start function
// gamma_{-1} (1 - x^2)^{|n|/2} and from degree |n| on the recurrence
// P_{k+1} = alpha_k x P_k + gamma_k P_{k-1}, P_{|n|} = 1 (beta vanishes
// there).
#include "plimo/direct.hpp"

#include <cmath>
#include <complex>
#include <cstdint>

#include "plimo/stage.hpp"

namespace plim::plimo {
namespace {

using cplx = std::complex<double>;

constexpr double kTwoPi = 6.283185307179586;

inline cplx load(const fftw_complex &v) { return {v[0], v[1]}; }
inline void store(fftw_complex &v, cplx c) {
  v[0] = c.real();
  v[1] = c.imag();
}
inline void add(fftw_complex &v, cplx c) {
  v[0] += c.real();
  v[1] += c.imag();
}

inline cplx unit(double angle) { return std::exp(cplx(0.0, angle)); }

// One order's recurrence rows, entry k at position k+1.
struct OrderRows {
  const double *alpha;
  const double *gamma;
  double start() const { return gamma[0]; }
  double a(std::int64_t k) const { return alpha[k + 1]; }
  double c(std::int64_t k) const { return gamma[k + 1]; }
};

inline OrderRows rows_of(std::int64_t order) {
  return {table_row(wisdom.alpha_table, order), table_row(wisdom.gamma_table, order)};
}

// sum_{k=|n|..N} f_hat(k, n) P_k(x) by Clenshaw's backward recurrence.
inline cplx order_sum(const fftw_complex *f_hat, const CoefficientGrid &g, std::int64_t n,
                      std::int64_t an, const OrderRows &r, double x) {
  const std::int64_t N = g.N;
  const fftw_complex *row = f_hat + g.row_start(n) + g.column(0);
  cplx b = load(row[N]), q = load(row[N - 1]);
  for (std::int64_t k = N; k >= an + 2; --k) {
    const cplx b_old = b;
    b = r.a(k - 1) * x * b + q;
    q = r.c(k - 1) * b_old + load(row[k - 2]);
  }
  if (an < N) b = r.a(an) * x * b + q;
  return b;
}

}  // namespace

void trafo_direct_sum(plimo_plan &p) {
  const CoefficientGrid g = grid_of(p);
  fftw_complex *f_hat = forward_coefficients(p);
  if (p.flags & PLIMO_ORTHONORMAL) normalise(f_hat, g);

  const std::int64_t M = p.node_count, N = g.N;
  fftw_complex *f = p.f;
  const double *xs = p.x;
  if (N == 0) {
    const fftw_complex &c = f_hat[g.index(0, 0)];
    for (std::int64_t j = 0; j < M; ++j) store(f[j], load(c));
    return;
  }

#pragma omp parallel for schedule(static) default(none) shared(M, N, g, f, f_hat, xs)
  for (std::int64_t j = 0; j < M; ++j) {
    const double phi = xs[2 * j], x = std::cos(kTwoPi * xs[2 * j + 1]);
    cplx sum = 0.0;
    for (std::int64_t n = -N; n <= N; ++n) {
      const std::int64_t an = n < 0 ? -n : n;
      const OrderRows r = rows_of(an);
      const cplx S = order_sum(f_hat, g, n, an, r, x);
      sum += unit(kTwoPi * static_cast<double>(n) * phi) * r.start() *
             std::pow(1.0 - x * x, static_cast<double>(an) / 2.0) * S;
    }
    store(f[j], sum);
  }
}

void adjoint_direct_sum(plimo_plan &p) {
  const CoefficientGrid g = grid_of(p);
  fftw_complex *f_hat = p.f_hat;
  clear(f_hat, p.coefficient_count);

  const std::int64_t M = p.node_count, N = g.N;
  const fftw_complex *f = p.f;
  const double *xs = p.x;
  if (N == 0) {
    cplx sum = 0.0;
    for (std::int64_t j = 0; j < M; ++j) sum += load(f[j]);
    store(f_hat[g.index(0, 0)], sum);
  } else if (N > 0) {
#pragma omp parallel for schedule(static) default(none) shared(M, N, g, f, f_hat, xs)
    for (std::int64_t n = -N; n <= N; ++n) {
      const std::int64_t an = n < 0 ? -n : n;
      const OrderRows r = rows_of(an);
      fftw_complex *row = f_hat + g.row_start(n) + g.column(0);
      for (std::int64_t j = 0; j < M; ++j) {
        const double phi = xs[2 * j], x = std::cos(kTwoPi * xs[2 * j + 1]);
        const cplx z = load(f[j]) * r.start() *
                       std::pow(1.0 - x * x, static_cast<double>(an) / 2.0) *
                       unit(-kTwoPi * static_cast<double>(n) * phi);
        add(row[an], z);
        if (an >= N) continue;
        double P_prev = 1.0, P = r.a(an) * x;
        add(row[an + 1], P * z);
        for (std::int64_t k = an + 2; k <= N; ++k) {
          const double P_next = r.a(k - 1) * x * P + r.c(k - 1) * P_prev;
          P_prev = P;
          P = P_next;
          add(row[k], P * z);
        }
      }
    }
  }

  if (p.flags & PLIMO_ORTHONORMAL) normalise(f_hat, g);
  if (p.flags & PLIMO_ZERO_UNUSED) zero_unused(f_hat, g);
}

void trafo_direct(plimo_plan &p) {
  if (!arrays_present(p, true)) return;
  if (has_tables() && wisdom_covers(p))
    trafo_direct_sum(p);
  else
    mark_no_result(p, true);
}

void adjoint_direct(plimo_plan &p) {
  if (!arrays_present(p, false)) return;
  if (has_tables() && wisdom_covers(p))
    adjoint_direct_sum(p);
  else
    mark_no_result(p, false);
}

}  // namespace plim::plimo

extern "C" {
void plimo_trafo_direct(plimo_plan *p) { plim::plimo::trafo_direct(*p); }
void plimo_adjoint_direct(plimo_plan *p) { plim::plimo::adjoint_direct(*p); }
}
