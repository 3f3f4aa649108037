// Short Chebyshev series by the recurrence of the T_k over groups of nodes,
// built for the baseline and for wider vectors (wide_vectors.hpp).
#include "fpt/short_series.hpp"

#include "fpt/wide_vectors.hpp"

namespace plim::fpt {

namespace {

using index = std::int64_t;
constexpr index G = 32;  // nodes per group: four vectors of the widest lanes, so that
constexpr index H = kShortSeries;

// Clenshaw: b_k = c_k + 2 x b_{k+1} - b_{k+2}; sum = c_0 + x b_1 - b_2.
PLIM_FPT_BODY void values(const double (*cr)[2], index h, const double *x, index n,
                          fftw_complex *out) {
  double c_re[H], c_im[H];
  for (index k = 0; k < h; ++k) c_re[k] = cr[k][0], c_im[k] = cr[k][1];
  for (index j0 = 0; j0 < n; j0 += G) {
    const index g = n - j0 < G ? n - j0 : G;
    double xs[G], br1[G], bi1[G], br2[G], bi2[G];
    for (index q = 0; q < G; ++q) {
      xs[q] = q < g ? x[j0 + q] : 0.0;
      br1[q] = bi1[q] = br2[q] = bi2[q] = 0.0;
    }
    for (index k = h - 1; k >= 1; --k)
      for (index q = 0; q < G; ++q) {
        const double tr = c_re[k] + 2.0 * xs[q] * br1[q] - br2[q];
        const double ti = c_im[k] + 2.0 * xs[q] * bi1[q] - bi2[q];
        br2[q] = br1[q], bi2[q] = bi1[q];
        br1[q] = tr, bi1[q] = ti;
      }
    for (index q = 0; q < g; ++q) {
      out[j0 + q][0] = 2.0 * (c_re[0] + xs[q] * br1[q] - br2[q]);
      out[j0 + q][1] = 2.0 * (c_im[0] + xs[q] * bi1[q] - bi2[q]);
    }
  }
}

// T_0 = 1, T_1 = x, T_k = 2 x T_{k-1} - T_{k-2}, per group of nodes; the
// sums per k in lanes, added up at the end.
PLIM_FPT_BODY void weights(const double (*v)[2], const double *x, index n, index h,
                           fftw_complex *c) {
  double acc_re[H][G], acc_im[H][G];
  for (index k = 0; k < h; ++k)
    for (index q = 0; q < G; ++q) acc_re[k][q] = acc_im[k][q] = 0.0;
  for (index j0 = 0; j0 < n; j0 += G) {
    const index g = n - j0 < G ? n - j0 : G;
    double xs[G], vr[G], vi[G], t0[G], t1[G];
    for (index q = 0; q < G; ++q) {
      xs[q] = q < g ? x[j0 + q] : 0.0;
      vr[q] = q < g ? v[j0 + q][0] : 0.0;
      vi[q] = q < g ? v[j0 + q][1] : 0.0;
      t0[q] = 1.0;
      t1[q] = xs[q];
    }
    for (index q = 0; q < G; ++q) acc_re[0][q] += vr[q], acc_im[0][q] += vi[q];
    if (h > 1)
      for (index q = 0; q < G; ++q) acc_re[1][q] += t1[q] * vr[q], acc_im[1][q] += t1[q] * vi[q];
    for (index k = 2; k < h; ++k)
      for (index q = 0; q < G; ++q) {
        const double t = 2.0 * xs[q] * t1[q] - t0[q];
        t0[q] = t1[q];
        t1[q] = t;
        acc_re[k][q] += t * vr[q];
        acc_im[k][q] += t * vi[q];
      }
  }
  for (index k = 0; k < h; ++k) {
    double re = 0.0, im = 0.0;
    for (index q = 0; q < G; ++q) re += acc_re[k][q], im += acc_im[k][q];
    c[k][0] = 2.0 * re;
    c[k][1] = 2.0 * im;
  }
}

using Values = void (*)(const double (*)[2], index, const double *, index, fftw_complex *);
using Weights = void (*)(const double (*)[2], const double *, index, index, fftw_complex *);

PLIM_FPT_AVX512 void values_avx512(const double (*c)[2], index h, const double *x, index n,
                                   fftw_complex *out) {
  values(c, h, x, n, out);
}
PLIM_FPT_AVX2 void values_avx2(const double (*c)[2], index h, const double *x, index n,
                               fftw_complex *out) {
  values(c, h, x, n, out);
}
void values_base(const double (*c)[2], index h, const double *x, index n, fftw_complex *out) {
  values(c, h, x, n, out);
}
PLIM_FPT_AVX512 void weights_avx512(const double (*v)[2], const double *x, index n, index h,
                                    fftw_complex *c) {
  weights(v, x, n, h, c);
}
PLIM_FPT_AVX2 void weights_avx2(const double (*v)[2], const double *x, index n, index h,
                                fftw_complex *c) {
  weights(v, x, n, h, c);
}
void weights_base(const double (*v)[2], const double *x, index n, index h, fftw_complex *c) {
  weights(v, x, n, h, c);
}

}  // namespace

void short_series_values(const fftw_complex *c, index h, const double *x, index n,
                         fftw_complex *out) {
  static const Values versions[3] = {values_base, values_avx2, values_avx512};
  versions[vector_level()](c, h, x, n, out);
}

void short_series_weights(const fftw_complex *v, const double *x, index n, index h,
                          fftw_complex *c) {
  static const Weights versions[3] = {weights_base, weights_avx2, weights_avx512};
  versions[vector_level()](v, x, n, h, c);
}

}  // namespace plim::fpt
