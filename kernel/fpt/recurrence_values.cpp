// The recurrence over node arrays, built for the baseline and for wider
// vectors (wide_vectors.hpp).
#include "fpt/recurrence_values.hpp"

#include <cmath>
#include <limits>

#include "fpt/wide_vectors.hpp"

namespace plim::fpt {

namespace {

// Two arrays roll forward through the degrees: after pass j, lo holds degree j-1 and hi degree j
// at each node. Since x is read again in every pass, neither output may overlap it or the other.
// Entry 0 of the coefficient windows is not read, nor is gamma[1].
PLIM_FPT_BODY void run_recurrence(const double *x, std::int64_t n, int k, const double *alpha,
                                  const double *beta, const double *gamma, double *lo, double *hi) {
  for (std::int64_t i = 0; i < n; ++i) {
    lo[i] = 1.0;
    hi[i] = alpha[1] * x[i] + beta[1];
  }
  // With k = 1 this loop does not run and the starting values are the result. The shortest cascade
  // step needs that: tau = 1 gives D = 2, and its u11, u12 pair asks for k = D - 1 = 1.
  for (int j = 2; j <= k; ++j) {
    const double a = alpha[j], b = beta[j], g = gamma[j];
    for (std::int64_t i = 0; i < n; ++i) {
      const double next = (a * x[i] + b) * hi[i] + g * lo[i];
      lo[i] = hi[i];
      hi[i] = next;
    }
  }
}

PLIM_FPT_BODY double run_largest(const double *a, const double *b, std::int64_t n) {
  double peak = 0.0;
  bool finite = true;
  for (std::int64_t i = 0; i < n; ++i) {
    const double u = std::fabs(a[i]), v = std::fabs(b[i]);
    // Only a NaN differs from itself. The flag is needed because peak forgets one: after NaN then
    // 2, peak > 2 is false and peak becomes 2. Infinities need no flag, as they win the
    // comparisons.
    finite = finite && u == u && v == v;
    peak = peak > u ? peak : u;
    peak = peak > v ? peak : v;
  }
  return finite ? peak : std::numeric_limits<double>::infinity();
}

using Pair = void (*)(const double *, std::int64_t, int, const double *, const double *,
                      const double *, double *, double *);
using Largest = double (*)(const double *, const double *, std::int64_t);

PLIM_FPT_AVX512 void pair_avx512(const double *x, std::int64_t n, int k, const double *a,
                                 const double *b, const double *g, double *lo, double *hi) {
  run_recurrence(x, n, k, a, b, g, lo, hi);
}
PLIM_FPT_AVX2 void pair_avx2(const double *x, std::int64_t n, int k, const double *a,
                             const double *b, const double *g, double *lo, double *hi) {
  run_recurrence(x, n, k, a, b, g, lo, hi);
}
void pair_base(const double *x, std::int64_t n, int k, const double *a, const double *b,
               const double *g, double *lo, double *hi) {
  run_recurrence(x, n, k, a, b, g, lo, hi);
}
PLIM_FPT_AVX512 double largest_avx512(const double *a, const double *b, std::int64_t n) {
  return run_largest(a, b, n);
}
PLIM_FPT_AVX2 double largest_avx2(const double *a, const double *b, std::int64_t n) {
  return run_largest(a, b, n);
}
double largest_base(const double *a, const double *b, std::int64_t n) {
  return run_largest(a, b, n);
}

}  // namespace

void recurrence_pair(const double *x, std::int64_t n, int k, const double *alpha,
                     const double *beta, const double *gamma, double *lo, double *hi) {
  // The order must match vector_level(), which indexes the table directly: baseline 0, AVX2 1,
  // AVX-512 2.
  static const Pair pair[3] = {pair_base, pair_avx2, pair_avx512};
  pair[vector_level()](x, n, k, alpha, beta, gamma, lo, hi);
}

double largest_magnitude(const double *a, const double *b, std::int64_t n) {
  static const Largest largest[3] = {largest_base, largest_avx2, largest_avx512};
  return largest[vector_level()](a, b, n);
}

}  // namespace plim::fpt
