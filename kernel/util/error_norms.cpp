// Relative errors of a computed vector against a reference: maximum norm,
// maximum norm against the 1-norm of a third vector, and 2-norm. The
// complex modulus is taken with hypot in the maximum norms, so that values
// near the overflow threshold still compare.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/util.hpp"

namespace plim {
namespace {

struct RealElements {
  using value = double;
  static double modulus(const double &a) { return std::fabs(a); }
  static double modulus_of_difference(const double &a, const double &b) { return std::fabs(a - b); }
  static double square(const double &a) { return a * a; }
  static double square_of_difference(const double &a, const double &b) {
    const double d = a - b;
    return d * d;
  }
};

struct ComplexElements {
  using value = fftw_complex;
  static double modulus(const fftw_complex &a) { return std::hypot(a[0], a[1]); }
  static double modulus_of_difference(const fftw_complex &a, const fftw_complex &b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
  }
  static double square(const fftw_complex &a) { return a[0] * a[0] + a[1] * a[1]; }
  static double square_of_difference(const fftw_complex &a, const fftw_complex &b) {
    const double re = a[0] - b[0], im = a[1] - b[1];
    return re * re + im * im;
  }
};

// The positive quiet NaN; 0.0/0.0 at run time gives the negative one on x86.
double quiet_nan() {
  constexpr std::uint64_t pattern = 0x7FF8000000000000ULL;
  double v;
  std::memcpy(&v, &pattern, sizeof v);
  return v;
}

// Largest modulus of x - y (of x alone when y is null, the zero reference).
template <class E>
double max_difference(const typename E::value *x, const typename E::value *y, std::int64_t n) {
  double m = 0.0;
  if (y) {
    for (std::int64_t k = 0; k < n; ++k) m = std::max(m, E::modulus_of_difference(x[k], y[k]));
  } else {
    for (std::int64_t k = 0; k < n; ++k) m = std::max(m, E::modulus(x[k]));
  }
  return m;
}

template <class E>
double error_l_infty(const typename E::value *x, const typename E::value *y, std::int64_t n) {
  if (n <= 0) return quiet_nan();
  double largest = 0.0;
  for (std::int64_t k = 0; k < n; ++k) largest = std::max(largest, E::modulus(x[k]));
  return max_difference<E>(x, y, n) / largest;
}

template <class E>
double error_l_infty_1(const typename E::value *x, const typename E::value *y, std::int64_t n,
                       const typename E::value *z, std::int64_t m) {
  double sum = 0.0;
  for (std::int64_t k = 0; k < m; ++k) sum += E::modulus(z[k]);
  return max_difference<E>(x, y, n) / sum;
}

template <class E>
double error_l_2(const typename E::value *x, const typename E::value *y, std::int64_t n) {
  if (n <= 0) return quiet_nan();
  double diff = 0.0, norm = 0.0;
  for (std::int64_t k = 0; k < n; ++k) {
    diff += y ? E::square_of_difference(x[k], y[k]) : E::square(x[k]);
    norm += E::square(x[k]);
  }
  return std::sqrt(diff) / std::sqrt(norm);
}

}  // namespace
}  // namespace plim

extern "C" {
double plim_error_l_infty_complex(fftw_complex *x, fftw_complex *y, int64_t n) {
  return plim::error_l_infty<plim::ComplexElements>(x, y, n);
}
double plim_error_l_infty_double(const double *x, const double *y, int64_t n) {
  return plim::error_l_infty<plim::RealElements>(x, y, n);
}
double plim_error_l_infty_1_complex(fftw_complex *x, fftw_complex *y, int64_t n, fftw_complex *z,
                                    int64_t m) {
  return plim::error_l_infty_1<plim::ComplexElements>(x, y, n, z, m);
}
double plim_error_l_infty_1_double(const double *x, const double *y, int64_t n, const double *z,
                                   int64_t m) {
  return plim::error_l_infty_1<plim::RealElements>(x, y, n, z, m);
}
double plim_error_l_2_complex(fftw_complex *x, fftw_complex *y, int64_t n) {
  return plim::error_l_2<plim::ComplexElements>(x, y, n);
}
double plim_error_l_2_double(const double *x, const double *y, int64_t n) {
  return plim::error_l_2<plim::RealElements>(x, y, n);
}
}
