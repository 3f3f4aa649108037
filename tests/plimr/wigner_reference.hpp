// An independent Wigner-d for the SO(3) tests: Wigner's explicit sum in
// long double,
//   d^j_{m',m}(b) = sum_s (-1)^(m'-m+s) sqrt((j+m')!(j-m')!(j+m)!(j-m)!)
//                   / ((j+m-s)! s! (m'-m+s)! (j-m'-s)!)
//                   cos(b/2)^(2j+m-m'-2s) sin(b/2)^(m'-m+2s),
// accurate to about 1e-15 for j <= 20.
#pragma once

#include <cmath>

namespace plimtest {

inline long double factorial(int n) {
  long double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

inline long double wigner_d(int j, int mp, int m, long double b) {
  const long double c = std::cos(b / 2), s = std::sin(b / 2);
  const long double root =
      std::sqrt(factorial(j + mp) * factorial(j - mp) * factorial(j + m) * factorial(j - m));
  long double sum = 0;
  for (int k = 0; k <= 2 * j; ++k) {
    const int e1 = j + m - k, e2 = mp - m + k, e3 = j - mp - k;
    if (e1 < 0 || e2 < 0 || e3 < 0) continue;
    const long double term = root / (factorial(e1) * factorial(k) * factorial(e2) * factorial(e3)) *
                             std::pow(c, 2 * j + m - mp - 2 * k) * std::pow(s, mp - m + 2 * k);
    sum += ((mp - m + k) % 2 != 0) ? -term : term;
  }
  return sum;
}

}  // namespace plimtest
