// Clenshaw evaluation of the shifted recurrences Q^c_k, with which the
// cascade folds high degrees onto lower ones:
//   Q^c_0 = 1,  Q^c_1 = alpha_{c+1} x + beta_{c+1},
//   Q^c_k = (alpha_{c+k} x + beta_{c+k}) Q^c_{k-1} + gamma_{c+k} Q^c_{k-2}.
// The coefficient pointers are windows: entry j is the coefficient of index
// c + j for the offset c in use.
#pragma once

#include <cmath>
#include <cstdint>

namespace plim::fpt {

struct ClenshawPair {
  double z;  // Q^{c+1}_{k-1}(x)
  double y;  // Q^c_k(x)
};

// The pair of degree k at x. y of degree k - 1 with offset c + 1 performs
// the operations of z of degree k with offset c, and gives the same value.
inline ClenshawPair clenshaw_pair(double x, int k, const double *alpha, const double *beta,
                                  const double *gamma) {
  if (k == 0) return {0.0, 1.0};
  double a = 1.0, b = 0.0;
  for (int j = k; j >= 2; --j) {
    const double a_new = (alpha[j] * x + beta[j]) * a + b;
    b = gamma[j] * a;
    a = a_new;
  }
  return {a, (alpha[1] * x + beta[1]) * a + b};
}

// The pairs at the nodes x[0..size) into z and y (either may be null).
inline void eval_clenshaw2(const double *x, double *z, double *y, std::int64_t size, int k,
                           const double *alpha, const double *beta, const double *gamma) {
  for (std::int64_t i = 0; i < size; ++i) {
    const ClenshawPair p = clenshaw_pair(x[i], k, alpha, beta, gamma);
    if (z) z[i] = p.z;
    if (y) y[i] = p.y;
  }
}

// As eval_clenshaw2, but returns 1 as soon as the largest |y| so far
// exceeds |threshold| (compared in log10; later nodes stay unwritten), else
// 0. Degree 0 stores y = 1, z = 0 and tests nothing.
int eval_clenshaw_thresh2(const double *x, double *z, double *y, int size, int k,
                          const double *alpha, const double *beta, const double *gamma,
                          double threshold);

}  // namespace plim::fpt
