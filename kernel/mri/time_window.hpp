// The Kaiser-Bessel window of the time (field-map) direction, formed by each
// call of the magnetic-resonance operators: cut-off m (the core plan's),
// bandwidth N3 and oversampling sigma3, shape b3 = pi (2 - 1/sigma3).
//   PHI3(u)     = the core's window at N3 u grid steps, for a distance u in
//                 time units; only where |u| < m/N3 (strictly), else 0;
//   PHI_HUT3(w) = I0(m sqrt(b3^2 - (2 pi w)^2)), its Fourier factor,
// both with the core window's cut-off rule for large m (window.hpp).
// By Poisson summation sum_l PHI3(s - l/N3) exp(-2 pi i l w) is
// PHI_HUT3(w) exp(-2 pi i N3 s w) up to the window's aliasing error, which
// is what turns the coupling of time and field map into core transforms.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "plim.h"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::mri {

using std::int64_t;

constexpr int64_t non_negative(int64_t v) { return v > 0 ? v : 0; }

// The time window of one call. (It holds its few numbers itself: a call
// that allocated a descriptor for them could fail for want of memory
// before its first sum.)
class TimeWindow {
 public:
  TimeWindow(int64_t m, std::int32_t N3, double sigma3)
      : m_(static_cast<std::int32_t>(m)), N_(N3), b_((2.0 - 1.0 / sigma3) * window::kPi) {}

  // Distance u from a segment centre or grid plane l/N3.
  double distance(double s, int64_t l) const {
    return s - static_cast<double>(l) / static_cast<double>(N_);
  }
  // Whether the window reaches the distance u.
  bool reaches(double u) const {
    return std::fabs(u) < static_cast<double>(m_) / static_cast<double>(N_);
  }
  double phi(double u) const {
    return window::phi(static_cast<double>(N_) * u, static_cast<double>(m_), b_);
  }
  double phi_hut(double w) const {
    const double N = static_cast<double>(N_);
    const double omega = N * window::kTwoPi * w / N;
    return window::phi_hut_at(omega, static_cast<double>(m_), b_);
  }

 private:
  std::int32_t m_, N_;
  double b_;
};

// NaN in every one of count values: the output of a call that cannot
// compute its result (its working arrays could not be allocated).
inline void set_nan(fftw_complex *a, int64_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int64_t i = 0; i < count; ++i) a[i][0] = a[i][1] = nan;
}

// z = z exp(i theta), the product written out.
inline void rotate(fftw_complex &z, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  const double re = z[0] * c - z[1] * s, im = z[0] * s + z[1] * c;
  z[0] = re;
  z[1] = im;
}

inline void clear(fftw_complex *a, int64_t count) {
  if (count > 0) std::memset(static_cast<void *>(a), 0, sizeof(fftw_complex) * count);
}

inline void copy(fftw_complex *dst, const fftw_complex *src, int64_t count) {
  if (count > 0) std::memcpy(static_cast<void *>(dst), src, sizeof(fftw_complex) * count);
}

}  // namespace plim::mri
