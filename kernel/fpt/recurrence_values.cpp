// The recurrence over node arrays, built for the baseline and for wider
// vectors, chosen once at load by the processor (the same machine always
// takes the same version, so the same bits).
#include "fpt/recurrence_values.hpp"

#include <cmath>
#include <limits>

namespace plim::fpt {

namespace {

#define PLIM_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))

PLIM_WIDE_VECTORS
void run_recurrence(const double *x, std::int64_t n, int k, const double *alpha, const double *beta,
                    const double *gamma, double *lo, double *hi) {
  for (std::int64_t i = 0; i < n; ++i) {
    lo[i] = 1.0;
    hi[i] = alpha[1] * x[i] + beta[1];
  }
  for (int j = 2; j <= k; ++j) {
    const double a = alpha[j], b = beta[j], g = gamma[j];
    for (std::int64_t i = 0; i < n; ++i) {
      const double next = (a * x[i] + b) * hi[i] + g * lo[i];
      lo[i] = hi[i];
      hi[i] = next;
    }
  }
}

PLIM_WIDE_VECTORS
double run_largest(const double *a, const double *b, std::int64_t n) {
  double peak = 0.0;
  bool finite = true;
  for (std::int64_t i = 0; i < n; ++i) {
    const double u = std::fabs(a[i]), v = std::fabs(b[i]);
    finite = finite && u == u && v == v;
    peak = peak > u ? peak : u;
    peak = peak > v ? peak : v;
  }
  return finite ? peak : std::numeric_limits<double>::infinity();
}

}  // namespace

void recurrence_pair(const double *x, std::int64_t n, int k, const double *alpha,
                     const double *beta, const double *gamma, double *lo, double *hi) {
  run_recurrence(x, n, k, alpha, beta, gamma, lo, hi);
}

double largest_magnitude(const double *a, const double *b, std::int64_t n) {
  return run_largest(a, b, n);
}

}  // namespace plim::fpt
