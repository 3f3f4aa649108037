// The Wigner-d function of the start degree in closed form, and the
// evaluation of the Wigner recurrence at points: the same backward summation
// as for the associated Legendre coefficients, so the sphere's serves both.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "plim.h"
#include "plimo/plimo.hpp"
#include "plimr/wigner.hpp"

namespace plim::wigner {

double start(int m1_, int m2_, double theta) {
  const std::int64_t m1 = m1_, m2 = m2_;
  const std::int64_t a1 = std::llabs(m1), a2 = std::llabs(m2);
  const std::int64_t M = a1 > a2 ? a1 : a2, m = a1 < a2 ? a1 : a2;
  // sqrt(binomial(2M, M - m)) as a product of square roots, times the
  // normalisation of degree M.
  double f = 1.0;
  for (std::int64_t i = 0; i < M - m; ++i)
    f *= std::sqrt(static_cast<double>(2 * M - i) / static_cast<double>(i + 1));
  f *= std::sqrt(static_cast<double>(2 * M + 1) * 0.5);
  // The member of larger magnitude (m1 on a tie) decides which half-angle
  // carries which exponent, and the sign.
  std::int64_t ce, se;
  if (a1 >= a2) {
    if (m1 >= 0) {
      ce = M + m2;
      se = M - m2;
      if (se % 2 != 0) f = -f;
    } else {
      ce = M - m2;
      se = M + m2;
    }
  } else if (m2 >= 0) {
    ce = M + m1;
    se = M - m1;
  } else {
    ce = M - m1;
    se = M + m1;
    if (se % 2 != 0) f = -f;
  }
  return std::pow(std::cos(theta / 2), static_cast<double>(ce)) *
         (f * std::pow(std::sin(theta / 2), static_cast<double>(se)));
}

}  // namespace plim::wigner

extern "C" {
void eval_wigner(double *x, double *y, int size, int k, double *a, double *b, double *c) {
  plim::plimo::eval(x, y, size, k, a, b, c);
}
int eval_wigner_thresh(double *x, double *y, int size, int k, double *a, double *b, double *c,
                       double threshold) {
  return plim::plimo::eval_thresh(x, y, size, k, a, b, c, threshold);
}
double wigner_start(int m1, int m2, double theta) { return plim::wigner::start(m1, m2, theta); }
}
