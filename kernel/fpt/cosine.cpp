// Cosine transforms by a complex DFT: the tables of one stage and the
// reordering and twiddle passes, built for the baseline and for wider
// vectors (wide_vectors.hpp).
#include "fpt/cosine.hpp"

#include <cmath>
#include <initializer_list>

#include "fpt/dct.hpp"
#include "fpt/lanes.hpp"
#include "fpt/set.hpp"
#include "fpt/wide_vectors.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

namespace {

constexpr double kSqrt2 = 1.41421356237309504880;

// Twiddles of length n = 2^t begin n/2 - 2 values into the area, after
// those of the shorter lengths.
index twiddle_offset(index n) { return n / 2 - 2; }

using namespace lanes;

// The reordering v_j = x_{2j}, v_{n-1-j} = x_{2j+1} (j < n/2), and its
// inverse, four j at a time where n/2 allows.
PLIM_FPT_BODY void reorder(const double (*x)[2], double (*v)[2], index n) {
  const index h = n / 2;
  index j = 0;
  for (; j + 4 <= h; j += 4) {
    Lanes a, b;
    load4(x + 2 * j, a);
    load4(x + 2 * j + 4, b);
    Lanes even = __builtin_shufflevector(a, b, 0, 1, 4, 5, 8, 9, 12, 13);
    Lanes odd = __builtin_shufflevector(a, b, 2, 3, 6, 7, 10, 11, 14, 15);
    reverse4(odd);
    store4(v + j, even);
    store4(v + n - 4 - j, odd);
  }
  for (; j < h; ++j) {
    v[j][0] = x[2 * j][0], v[j][1] = x[2 * j][1];
    v[n - 1 - j][0] = x[2 * j + 1][0], v[n - 1 - j][1] = x[2 * j + 1][1];
  }
}
PLIM_FPT_BODY void unreorder(const double (*v)[2], double (*x)[2], index n) {
  const index h = n / 2;
  index j = 0;
  for (; j + 4 <= h; j += 4) {
    Lanes even, odd;
    load4(v + j, even);
    load4(v + n - 4 - j, odd);
    reverse4(odd);
    const Lanes a = __builtin_shufflevector(even, odd, 0, 1, 8, 9, 2, 3, 10, 11);
    const Lanes b = __builtin_shufflevector(even, odd, 4, 5, 12, 13, 6, 7, 14, 15);
    store4(x + 2 * j, a);
    store4(x + 2 * j + 4, b);
  }
  for (; j < h; ++j) {
    x[2 * j][0] = v[j][0], x[2 * j][1] = v[j][1];
    x[2 * j + 1][0] = v[n - 1 - j][0], x[2 * j + 1][1] = v[n - 1 - j][1];
  }
}

// The twiddle pass of REDFT10 on the DFT V in y, in place, pairs k and
// n - k for k = 1..n/2-1: with P = w_k V_k and Q = conj(w_k) V_{n-k},
// Y_k = P + Q and Y_{n-k} = i (P - Q).
PLIM_FPT_BODY void twiddle10(const fftw_complex *tw, index n, double (*y)[2]) {
  const index h = n / 2;
  index k = 1;
  for (; k + 4 <= h; k += 4) {
    Lanes w, v, u, p, q;
    load4(tw + k, w);
    load4(y + k, v);
    load4(y + n - k - 3, u);
    reverse4(u);
    multiply(w, v, false, p);
    multiply(w, u, true, q);
    const Lanes lo = p + q;
    Lanes hi;
    times_i(p - q, hi);
    reverse4(hi);
    store4(y + k, lo);
    store4(y + n - k - 3, hi);
  }
  for (; k < h; ++k) {
    const double wr = tw[k][0], wi = tw[k][1];
    const double vr = y[k][0], vi = y[k][1], ur = y[n - k][0], ui = y[n - k][1];
    const double pr = wr * vr - wi * vi, pi = wr * vi + wi * vr;
    const double qr = wr * ur + wi * ui, qi = wr * ui - wi * ur;
    y[k][0] = pr + qr, y[k][1] = pi + qi;
    y[n - k][0] = qi - pi, y[n - k][1] = pr - qr;
  }
}

// The transposed pass of REDFT01 from y into v (which may be y), pairs k
// and n - k: v_k = w_k (y_k + i y_{n-k}) and v_{n-k} = -i conj(w_k)
// (y_{n-k} + i y_k) = conj(w_k) (y_k - i y_{n-k}).
PLIM_FPT_BODY void twiddle01(const fftw_complex *tw, index n, const double (*y)[2],
                             double (*v)[2]) {
  const index h = n / 2;
  index k = 1;
  for (; k + 4 <= h; k += 4) {
    Lanes w, a, b, ib, lo, hi;
    load4(tw + k, w);
    load4(y + k, a);
    load4(y + n - k - 3, b);
    reverse4(b);
    times_i(b, ib);
    multiply(w, a + ib, false, lo);
    multiply(w, a - ib, true, hi);
    reverse4(hi);
    store4(v + k, lo);
    store4(v + n - k - 3, hi);
  }
  for (; k < h; ++k) {
    const double wr = tw[k][0], wi = tw[k][1];
    const double ar = y[k][0] - y[n - k][1], ai = y[k][1] + y[n - k][0];
    const double br = y[k][0] + y[n - k][1], bi = y[k][1] - y[n - k][0];
    v[k][0] = wr * ar - wi * ai, v[k][1] = wr * ai + wi * ar;
    v[n - k][0] = wr * br + wi * bi, v[n - k][1] = wr * bi - wi * br;
  }
}

// REDFT10: v = reordered x into tmp, its DFT into y, then the twiddle
// pass on y in place.
PLIM_FPT_BODY void redft10(fftw_plan plan, const fftw_complex *tw, index n, const double (*x)[2],
                           double (*y)[2], fftw_complex *tmp) {
  const index h = n / 2;
  reorder(x, tmp, n);
  fftw_execute_dft(plan, tmp, y);
  y[0][0] *= 2.0;
  y[0][1] *= 2.0;
  y[h][0] *= kSqrt2;
  y[h][1] *= kSqrt2;
  twiddle10(tw, n, y);
}

// REDFT01, the transpose of REDFT10 after entry 0 is halved: the twiddle
// pass transposed (in place into x), the DFT (a symmetric matrix) into
// tmp, the reordering undone into x.
PLIM_FPT_BODY void redft01(fftw_plan plan, const fftw_complex *tw, index n, const double (*y)[2],
                           double (*x)[2], fftw_complex *tmp) {
  const index h = n / 2;
  const double y0r = y[0][0], y0i = y[0][1], yhr = y[h][0], yhi = y[h][1];
  twiddle01(tw, n, y, x);
  x[0][0] = y0r;
  x[0][1] = y0i;
  x[h][0] = kSqrt2 * yhr;
  x[h][1] = kSqrt2 * yhi;
  fftw_execute_dft(plan, x, tmp);
  unreorder(tmp, x, n);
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
