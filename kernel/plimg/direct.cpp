// Direct sums of the both-domains plan, serial, one complex exponential per
// pair of a space node j (outer loop) and a frequency node k (inner loop):
//   transform  f_j     += f_hat_k exp(-2 pi i w),  w = sum_t v_kt x_jt N_t
//   adjoint    f_hat_k += f_j     exp(+2 pi i w)
// Each clears its output first. Without dimensions w = 0.
#include <complex>
#include <cstring>

#include "plim/window.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

void clear(fftw_complex *a, int64_t count) {
  if (count > 0) std::memset(static_cast<void *>(a), 0, sizeof(fftw_complex) * count);
}

inline double phase(const plimg_plan &p, int64_t j, int64_t k) {
  const int64_t d = dims(p);
  double w = 0.0;
  for (int64_t t = 0; t < d; ++t)
    w += p.v[k * d + t] * p.x[j * d + t] * static_cast<double>(p.N[t]);
  return w;
}

// z += a exp(i theta), the product written out.
inline void add_rotated(fftw_complex &z, const fftw_complex &a, double theta) {
  const std::complex<double> e = std::exp(std::complex<double>(0.0, theta));
  z[0] += a[0] * e.real() - a[1] * e.imag();
  z[1] += a[0] * e.imag() + a[1] * e.real();
}

}  // namespace

void trafo_direct(plimg_plan &p) {
  const int64_t M = non_negative(p.node_count), count = non_negative(p.coefficient_count);
  clear(p.f, M);
  for (int64_t j = 0; j < M; ++j)
    for (int64_t k = 0; k < count; ++k)
      add_rotated(p.f[j], p.f_hat[k], -(window::kTwoPi * phase(p, j, k)));
}

void adjoint_direct(plimg_plan &p) {
  const int64_t M = non_negative(p.node_count), count = non_negative(p.coefficient_count);
  clear(p.f_hat, count);
  for (int64_t j = 0; j < M; ++j)
    for (int64_t k = 0; k < count; ++k)
      add_rotated(p.f_hat[k], p.f[j], window::kTwoPi * phase(p, j, k));
}

}  // namespace plim::plimg

extern "C" {
void plimg_trafo_direct(plimg_plan *p) { plim::plimg::trafo_direct(*p); }
void plimg_adjoint_direct(plimg_plan *p) { plim::plimg::adjoint_direct(*p); }
}
