// Cosine transforms through the core's FFT plan helpers.
#include "fpt/dct.hpp"

#include <cmath>

#include "fpt/set.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

fftw_plan make_dct(const fftw_r2r_kind *kinds, int n, fftw_complex *in, fftw_complex *out,
                   unsigned planner_flags) {
  const int threads = core::fft_planner_threads(2 * std::int64_t{n});
  double *const i = &in[0][0];
  double *const o = &out[0][0];
  const auto make = [&](unsigned flags) {
    return fftw_plan_many_r2r(1, &n, 2, i, nullptr, 2, 1, o, nullptr, 2, 1, kinds, flags);
  };
  return core::make_fft_plan(make, planner_flags, threads);
}

namespace {

// The FFT library's unnormalised definitions, term by term:
//   REDFT10  Y_k = 2 sum_j X_j cos(pi k (j + 1/2) / n)
//   REDFT01  Y_k = X_0 + 2 sum_{j >= 1} X_j cos(pi j (k + 1/2) / n)
void dct_by_sums(fftw_r2r_kind kind, index n, const fftw_complex *in, fftw_complex *out) {
  fftw_complex *x = alloc_array<fftw_complex>(n);
  copy(x, in, n);
  for (index k = 0; k < n; ++k) {
    double re = 0.0, im = 0.0;
    for (index j = 0; j < n; ++j) {
      const double phase = kind == FFTW_REDFT10 ? kPi * k * (j + 0.5) / n : kPi * j * (k + 0.5) / n;
      const double c = (kind == FFTW_REDFT01 && j == 0) ? 1.0 : 2.0 * std::cos(phase);
      re += c * x[j][0];
      im += c * x[j][1];
    }
    out[k][0] = re;
    out[k][1] = im;
  }
  release(x);
}

}  // namespace

void run_dct(fftw_plan plan, fftw_r2r_kind kind, std::int64_t n, const fftw_complex *in,
             fftw_complex *out) {
  if (!plan) {
    dct_by_sums(kind, n, in, out);
    return;
  }
  // New-array execution does not write its input when out differs.
  fftw_execute_r2r(plan, const_cast<double *>(&in[0][0]), &out[0][0]);
}

}  // namespace plim::fpt
