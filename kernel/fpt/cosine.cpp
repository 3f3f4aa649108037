// Cosine transforms by a complex DFT: the tables of one stage and the
// reordering and twiddle passes, built for the baseline and for wider
// vectors (wide_vectors.hpp).
#include "fpt/cosine.hpp"

#include <cmath>
#include <initializer_list>

#include "fpt/dct.hpp"
#include "fpt/set.hpp"
#include "fpt/wide_vectors.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

namespace {

constexpr double kSqrt2 = 1.41421356237309504880;

// Twiddles of length n = 2^t begin n/2 - 2 values into the area, after
// those of the shorter lengths.
index twiddle_offset(index n) { return n / 2 - 2; }

// REDFT10: v = reordered x into tmp, its DFT into y, then the twiddle
// pass on y in place (pairs k, n - k).
PLIM_FPT_BODY void redft10(fftw_plan plan, const fftw_complex *tw, index n, const double (*x)[2],
                           double (*y)[2], fftw_complex *tmp) {
  const index h = n / 2;
  double(*v)[2] = tmp;
  for (index j = 0; j < h; ++j) {
    v[j][0] = x[2 * j][0];
    v[j][1] = x[2 * j][1];
    v[n - 1 - j][0] = x[2 * j + 1][0];
    v[n - 1 - j][1] = x[2 * j + 1][1];
  }
  fftw_execute_dft(plan, tmp, y);
  y[0][0] *= 2.0;
  y[0][1] *= 2.0;
  y[h][0] *= kSqrt2;
  y[h][1] *= kSqrt2;
  for (index k = 1; k < h; ++k) {
    const double wr = tw[k][0], wi = tw[k][1];
    const double vr = y[k][0], vi = y[k][1], ur = y[n - k][0], ui = y[n - k][1];
    // P = w V_k, Q = conj(w) V_{n-k}.
    const double pr = wr * vr - wi * vi, pi = wr * vi + wi * vr;
    const double qr = wr * ur + wi * ui, qi = wr * ui - wi * ur;
    y[k][0] = pr + qr;
    y[k][1] = pi + qi;
    y[n - k][0] = qi - pi;
    y[n - k][1] = pr - qr;
  }
}

// REDFT01, the transpose of REDFT10 after entry 0 is halved: the twiddle
// pass transposed (pairs k, n - k, in place into x), the DFT (a symmetric
// matrix) into tmp, the reordering undone into x. The transposed pass
// takes y_k + i y_{n-k} times w_k at k, and y_{n-k} + i y_k times w_{n-k}
// = -i conj(w_k) at n - k.
PLIM_FPT_BODY void redft01(fftw_plan plan, const fftw_complex *tw, index n, const double (*y)[2],
                           double (*x)[2], fftw_complex *tmp) {
  const index h = n / 2;
  double(*v)[2] = x;
  const double y0r = y[0][0], y0i = y[0][1], yhr = y[h][0], yhi = y[h][1];
  for (index k = 1; k < h; ++k) {
    const double wr = tw[k][0], wi = tw[k][1];
    const double ar = y[k][0] - y[n - k][1], ai = y[k][1] + y[n - k][0];
    const double br = y[n - k][0] - y[k][1], bi = y[n - k][1] + y[k][0];
    v[k][0] = wr * ar - wi * ai;
    v[k][1] = wr * ai + wi * ar;
    // (-wi - i wr) (br + i bi)
    v[n - k][0] = wr * bi - wi * br;
    v[n - k][1] = -wi * bi - wr * br;
  }
  v[0][0] = y0r;
  v[0][1] = y0i;
  v[h][0] = kSqrt2 * yhr;
  v[h][1] = kSqrt2 * yhi;
  fftw_execute_dft(plan, x, tmp);
  const double(*w)[2] = tmp;
  for (index j = 0; j < h; ++j) {
    x[2 * j][0] = w[j][0];
    x[2 * j][1] = w[j][1];
    x[2 * j + 1][0] = w[n - 1 - j][0];
    x[2 * j + 1][1] = w[n - 1 - j][1];
  }
}

template <fftw_r2r_kind Kind>
PLIM_FPT_BODY void pass_body(fftw_plan plan, const fftw_complex *tw, index n, const double (*in)[2],
                             double (*out)[2], fftw_complex *tmp) {
  if constexpr (Kind == FFTW_REDFT10)
    redft10(plan, tw, n, in, out, tmp);
  else
    redft01(plan, tw, n, in, out, tmp);
}

PLIM_FPT_VERSIONS(fftw_r2r_kind Kind, Kind, pass,
                  (fftw_plan plan, const fftw_complex *tw, index n, const double (*in)[2],
                   double (*out)[2], fftw_complex *tmp),
                  (plan, tw, n, in, out, tmp))

}  // namespace

// The twiddles and, beyond them, room for the plans' output array.
std::int64_t CosineTables::values(std::int64_t n_max) { return 2 * (n_max > 4 ? n_max : 4); }

CosineTables::CosineTables(fftw_complex *area, std::int64_t n_max) {
  alignment_ = fftw_alignment_of(&area[0][0]);
  for (int t = 2; t < kLengths && (index{1} << t) <= n_max; ++t) {
    const int n = 1 << t;
    // Out of place (faster than in place); planning by estimate reads and
    // writes neither array.
    fftw_complex *out = area + values(n_max) / 2;
    const auto make = [&](unsigned flags) {
      return fftw_plan_dft_1d(n, area, out, FFTW_FORWARD, flags);
    };
    plans_[t] = core::make_fft_plan(make, FFTW_ESTIMATE, 1);
    fftw_complex *tw = area + twiddle_offset(n);
    const double q = kPi / (2.0 * n);
    for (index k = 0; k < n / 2; ++k) {
      tw[k][0] = std::cos(q * static_cast<double>(k));
      tw[k][1] = -std::sin(q * static_cast<double>(k));
    }
    twiddles_[t] = tw;
  }
}

CosineTables::~CosineTables() {
  for (fftw_plan &p : plans_) core::destroy_fft_plan(p);
}

fftw_plan CosineTables::plan(std::int64_t n, const fftw_complex *a, const fftw_complex *b) const {
  const int t = static_cast<int>(log2i(n));
  if (n < 4 || t >= kLengths || (index{1} << t) != n || !twiddles_[t]) return nullptr;
  for (const fftw_complex *p : {a, b})
    if (fftw_alignment_of(const_cast<double *>(&p[0][0])) != alignment_) return nullptr;
  return plans_[t];
}

const fftw_complex *CosineTables::twiddles(std::int64_t n) const {
  const int t = static_cast<int>(log2i(n));
  return (n >= 4 && t < kLengths && (index{1} << t) == n) ? twiddles_[t] : nullptr;
}

void cosine_transform(const CosineTables *tables, fftw_plan r2r, fftw_r2r_kind kind, std::int64_t n,
                      const fftw_complex *in, fftw_complex *out, fftw_complex *tmp) {
  fftw_plan plan = tables && n != 8 ? tables->plan(n, tmp, out) : nullptr;
  if (!plan) {
    run_dct(r2r, kind, n, in, out);
    return;
  }
  const auto pass =
      kind == FFTW_REDFT10 ? pass_version<FFTW_REDFT10>() : pass_version<FFTW_REDFT01>();
  pass(plan, tables->twiddles(n), n, in, out, tmp);
}

}  // namespace plim::fpt
