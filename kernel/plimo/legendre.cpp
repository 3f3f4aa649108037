// Recurrence coefficients of the normalised associated Legendre functions,
// extended below the order so that one recurrence started at degree 0
// builds the order's start function, and the evaluation of such a
// recurrence at given points.
//
// Order n: for k < n the factors alternate between (1 - x) and (1 + x)
// (only (1 + x), (1 - x), ... after a leading 1 for odd n), so that degree
// n holds (1 - x^2)^(n div 2); from degree n on the three-term recurrence
// of sqrt((k-n)!/(k+n)!) P_k^n takes over. Each entry is computed by its
// own formula, in the order of operations written.
#include <cmath>
#include <cstdint>

#include "plimo/plimo.hpp"
#include "util/util.hpp"

extern "C" const double KSQRTPII = 0.5641895835477563;

namespace plim::plimo {
namespace {

double alpha_entry(int k, int n) {
  if (k == -1) return 0.0;
  if (k == 0) {
    if (n == 0) return 1.0;
    return n % 2 != 0 ? 0.0 : -1.0;
  }
  if (k < n) return k % 2 == 0 ? -1.0 : 1.0;
  const double dk = k, dn = n;
  return std::sqrt(((2.0 * dk + 1.0) / (dk - dn + 1.0)) * ((2.0 * dk + 1.0) / (dk + dn + 1.0)));
}

double beta_entry(int k, int n) {
  if (k == -1) return 0.0;
  if (k == 0) return n > 0 ? 1.0 : 0.0;
  return k < n ? 1.0 : 0.0;
}

// The start value sqrt(Gamma(n + 1/2) / (Gamma(n + 1) sqrt(pi))), with its
// own literal of 1/sqrt(pi).
double gamma_start(int n) { return std::sqrt(lambda(n, 0.5) * 0.5641895835477563); }

double gamma_entry(int k, int n) {
  if (k <= n) return 0.0;
  const double dk = k, dn = n;
  return -std::sqrt(((dk - dn) / (dk - dn + 1.0)) * (dk + dn) / (dk + dn + 1.0));
}

// Positions 0..N+1 of a row hold the indices -1..N; the k = -1 entry of
// gamma is the start value, computed once.
template <class Entry>
void fill_row(double *row, int N, Entry entry) {
  for (int k = -1; k <= N; ++k) row[k + 1] = entry(k);
}

template <class Row>
void fill_table(double *table, int N, Row row) {
  for (int n = 0; n <= N; ++n) row(table + std::int64_t{n} * (std::int64_t{N} + 2), N, n);
}

}  // namespace

void alpha_row(double *row, int N, int n) {
  fill_row(row, N, [n](int k) { return alpha_entry(k, n); });
}

void beta_row(double *row, int N, int n) {
  fill_row(row, N, [n](int k) { return beta_entry(k, n); });
}

void gamma_row(double *row, int N, int n) {
  if (N < -1) return;
  row[0] = gamma_start(n);
  for (int k = 0; k <= N; ++k) row[k + 1] = gamma_entry(k, n);
}

void alpha_all(double *table, int N) { fill_table(table, N, alpha_row); }
void beta_all(double *table, int N) { fill_table(table, N, beta_row); }
void gamma_all(double *table, int N) { fill_table(table, N, gamma_row); }

namespace {

// P_k(x) by the backward form u := (a[m] x + b[m]) u + v, v := c[m] u_old,
// m = k..2, then u (a[1] x + b[1]) + v.
inline double eval_one(double x, int k, const double *a, const double *b, const double *c) {
  if (k == 0) return 1.0;
  double u = 1.0, v = 0.0;
  for (int m = k; m >= 2; --m) {
    const double t = (a[m] * x + b[m]) * u + v;
    v = c[m] * u;
    u = t;
  }
  return u * (a[1] * x + b[1]) + v;
}

}  // namespace

void eval(const double *x, double *y, int size, int k, const double *a, const double *b,
          const double *c) {
  for (int i = 0; i < size; ++i) y[i] = eval_one(x[i], k, a, b, c);
}

int eval_thresh(const double *x, double *y, int size, int k, const double *a, const double *b,
                const double *c, double threshold) {
  if (k == 0) {
    for (int i = 0; i < size; ++i) y[i] = 1.0;
    return 0;
  }
  for (int i = 0; i < size; ++i) {
    y[i] = eval_one(x[i], k, a, b, c);
    if (std::fabs(y[i]) > threshold) return 1;
  }
  return 0;
}

}  // namespace plim::plimo

extern "C" {
void alpha_al_row(double *row, int N, int n) { plim::plimo::alpha_row(row, N, n); }
void beta_al_row(double *row, int N, int n) { plim::plimo::beta_row(row, N, n); }
void gamma_al_row(double *row, int N, int n) { plim::plimo::gamma_row(row, N, n); }
void alpha_al_all(double *table, int N) { plim::plimo::alpha_all(table, N); }
void beta_al_all(double *table, int N) { plim::plimo::beta_all(table, N); }
void gamma_al_all(double *table, int N) { plim::plimo::gamma_all(table, N); }
void eval_al(double *x, double *y, int size, int k, double *a, double *b, double *c) {
  plim::plimo::eval(x, y, size, k, a, b, c);
}
int eval_al_thresh(double *x, double *y, int size, int k, double *a, double *b, double *c,
                   double threshold) {
  return plim::plimo::eval_thresh(x, y, size, k, a, b, c, threshold);
}
}
