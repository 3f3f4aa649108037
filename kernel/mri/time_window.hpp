// The Kaiser-Bessel window of the time (field-map) direction, built by each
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

#include "plim.h"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::mri {

using std::int64_t;

constexpr int64_t non_negative(int64_t v) { return v > 0 ? v : 0; }

// The window descriptor of one call: from plim_malloc, released when the
// call ends.
class TimeWindow {
 public:
  TimeWindow(int64_t m, std::int32_t N3, double sigma3) : w_(alloc_array<Descriptor>(1)) {
    w_->d = 1;
    w_->m = static_cast<std::int32_t>(m);
    w_->N = N3;
    w_->sigma = sigma3;
    w_->b = alloc_array<double>(1);
    w_->b[0] = (2.0 - 1.0 / sigma3) * window::kPi;
  }
  ~TimeWindow() {
    release(w_->b);
    release(w_);
  }
  TimeWindow(const TimeWindow &) = delete;
  TimeWindow &operator=(const TimeWindow &) = delete;

  // Distance u from a segment centre or grid plane l/N3.
  double distance(double s, int64_t l) const {
    return s - static_cast<double>(l) / static_cast<double>(w_->N);
  }
  // Whether the window reaches the distance u.
  bool reaches(double u) const {
    return std::fabs(u) < static_cast<double>(w_->m) / static_cast<double>(w_->N);
  }
  double phi(double u) const {
    return window::phi(static_cast<double>(w_->N) * u, static_cast<double>(w_->m), w_->b[0]);
  }
  double phi_hut(double w) const {
    const double N = static_cast<double>(w_->N), b = w_->b[0];
    const double omega = N * window::kTwoPi * w / N;
    return window::phi_hut_at(omega, static_cast<double>(w_->m), b);
  }

 private:
  struct Descriptor {
    std::int32_t d, m, N;
    double sigma;
    double *b;
  };
  Descriptor *w_;
};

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
