// Clenshaw evaluation of the shifted recurrences Q^c_k, with which the
// cascade folds high degrees onto lower ones:
//   Q^c_0 = 1,  Q^c_1 = alpha_{c+1} x + beta_{c+1},
//   Q^c_k = (alpha_{c+k} x + beta_{c+k}) Q^c_{k-1} + gamma_{c+k} Q^c_{k-2}.
// The coefficient pointers are windows: entry j is the coefficient of index
// c + j for the offset c in use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plim::fpt {

struct ClenshawPair {
  double z;  // Q^{c+1}_{k-1}(x)
  double y;  // Q^c_k(x)
};

// The pairs of degree k at up to G nodes x[0..count) at once (the
// recurrence of one node is a chain of dependent steps; the chains of a
// group overlap):
//   a = 1, b = 0; for j = k .. 2: (a, b) = ((alpha_j x + beta_j) a + b, gamma_j a);
//   z = a, y = (alpha_1 x + beta_1) a + b.
// y of degree k - 1 with offset c + 1 performs the operations of z of
// degree k with offset c, and gives the same value.
constexpr std::int64_t kClenshawGroup = 4;

inline void clenshaw_group(const double *x, std::int64_t count, int k, const double *alpha,
                           const double *beta, const double *gamma, ClenshawPair *out) {
  constexpr std::int64_t G = kClenshawGroup;
  double xs[G], a[G], b[G];
  for (std::int64_t q = 0; q < G; ++q) {
    xs[q] = q < count ? x[q] : 0.0;
    a[q] = 1.0;
    b[q] = 0.0;
  }
  if (k == 0) {
    for (std::int64_t q = 0; q < count; ++q) out[q] = {0.0, 1.0};
    return;
  }
  for (int j = k; j >= 2; --j)
    for (std::int64_t q = 0; q < G; ++q) {
      const double a_new = (alpha[j] * xs[q] + beta[j]) * a[q] + b[q];
      b[q] = gamma[j] * a[q];
      a[q] = a_new;
    }
  for (std::int64_t q = 0; q < count; ++q)
    out[q] = {a[q], (alpha[1] * xs[q] + beta[1]) * a[q] + b[q]};
}

// The pairs at the nodes x[0..size) into z and y (either may be null).
inline void eval_clenshaw2(const double *x, double *z, double *y, std::int64_t size, int k,
                           const double *alpha, const double *beta, const double *gamma) {
  ClenshawPair p[kClenshawGroup];
  for (std::int64_t i0 = 0; i0 < size; i0 += kClenshawGroup) {
    const std::int64_t count = std::min(kClenshawGroup, size - i0);
    clenshaw_group(x + i0, count, k, alpha, beta, gamma, p);
    for (std::int64_t q = 0; q < count; ++q) {
      if (z) z[i0 + q] = p[q].z;
      if (y) y[i0 + q] = p[q].y;
    }
  }
}

// As eval_clenshaw2, but returns 1 as soon as the largest |y| so far
// exceeds |threshold| (compared in log10; later nodes stay unwritten), else
// 0. Degree 0 stores y = 1, z = 0 and tests nothing.
int eval_clenshaw_thresh2(const double *x, double *z, double *y, int size, int k,
                          const double *alpha, const double *beta, const double *gamma,
                          double threshold);

}  // namespace plim::fpt
