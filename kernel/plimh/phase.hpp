// Products of samples with unimodular factors exp(i theta), the one
// operation that the modulations, the short blocks and the direct sums
// share.
#pragma once

#include <complex>

#include "plim.h"

namespace plim::sparse {

// exp(i theta), the complex exponential of a purely imaginary argument.
inline std::complex<double> expi(double theta) {
  return std::exp(std::complex<double>(0.0, theta));
}

// z += a e, the product written out.
inline void add_product(fftw_complex &z, const fftw_complex &a, std::complex<double> e) {
  const double c = e.real(), s = e.imag();
  z[0] += a[0] * c - a[1] * s;
  z[1] += a[0] * s + a[1] * c;
}

// z = a e.
inline void set_product(fftw_complex &z, const fftw_complex &a, std::complex<double> e) {
  const double c = e.real(), s = e.imag();
  z[0] = a[0] * c - a[1] * s;
  z[1] = a[0] * s + a[1] * c;
}

}  // namespace plim::sparse
