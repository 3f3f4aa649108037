// The Kaiser-Bessel window of the core, written once for every dimension,
// every window strategy and every plan that holds a core-style window.
//
// In grid units, with cut-off m and shape b = pi (2 - 1/sigma):
//   PHI(y)     = sinh(b sqrt(m^2 - y^2)) / (pi sqrt(m^2 - y^2))  for |y| < m
//              = sin(b sqrt(y^2 - m^2)) / (pi sqrt(y^2 - m^2))   for |y| > m
//              = b / pi                                          at |y| = m
//   PHI_HUT(k) = I0(m sqrt(b^2 - (2 pi k / n)^2))
// A node x of one dimension touches the 2m+2 grid points u, u+1, ..., u+2m+1
// with u = floor(n x) - m, each taken modulo n.
#pragma once

#include <cmath>
#include <cstdint>

#include "util/util.hpp"

namespace plim::window {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInvPi = 0.3183098861837907;

// PHI at the signed distance y (in grid steps).
inline double phi(double y, double m, double b) {
  const double s = m * m - y * y;
  if (s > 0.0) {
    const double r = std::sqrt(s);
    return std::sinh(b * r) / (r * kPi);
  }
  if (s < 0.0) {
    const double r = std::sqrt(y * y - m * m);
    return std::sin(b * r) / (r * kPi);
  }
  return b * kInvPi;
}

// PHI_HUT at frequency k for grid length n: the deconvolution factor.
inline double phi_hut(std::int64_t k, std::int64_t n, double m, double b) {
  const double w = static_cast<double>(k) * kTwoPi / static_cast<double>(n);
  return bessel_i0(std::sqrt(b * b - w * w) * m);
}

// Non-negative remainder: a grid position for any integer index.
inline std::int64_t wrap(std::int64_t l, std::int64_t n) {
  const std::int64_t r = l % n;
  return r < 0 ? r + n : r;
}

// An integral grid position v held as a 32-bit integer. A non-finite value
// is taken as 0 and a huge one is reduced modulo n (up to 2^32) first, so
// out-of-range nodes are taken periodically and never make the conversion
// overflow.
inline std::int64_t grid_integer(double v, std::int64_t n) {
  if (!std::isfinite(v)) v = 0.0;
  if (std::fabs(v) >= 1073741824.0) {
    const double nd = static_cast<double>(n);
    v = std::fmod(v, nd);
    if (std::fabs(v) >= 2147483648.0) v -= std::copysign(nd, v);
  }
  return static_cast<std::int64_t>(static_cast<std::int32_t>(v));
}

// The unreduced first support point u = floor(n x) - m, the floor held as
// a 32-bit integer.
inline std::int64_t first_point(double x, std::int64_t n, std::int64_t m) {
  return grid_integer(std::floor(static_cast<double>(n) * x), n) - m;
}

// v rounded to the nearest integer, halfway cases to the even neighbour (in
// the default rounding mode). Below 2^51 in magnitude the sum with 1.5 2^52
// has unit spacing, so the addition rounds and the subtraction is exact: no
// call of the maths library per node.
inline double round_half_even(double v) {
  constexpr double kShift = 6755399441055744.0, kLimit = 2251799813685248.0;
  return std::fabs(v) < kLimit ? (v + kShift) - kShift : std::nearbyint(v);
}

// The grid point nearest to x on a grid of P points per unit: the centre of
// a window that is symmetric about its node (the cosine and sine
// transforms). Guarded as first_point.
inline std::int64_t nearest_point(double x, std::int64_t P) {
  return grid_integer(round_half_even(static_cast<double>(P) * x), P);
}

// Window values by evaluation: w[i] = PHI((x - (u + i)/n) n), i = 0..2m+1.
inline void evaluate(double *w, double x, std::int64_t u, std::int64_t n, std::int64_t m,
                     double b) {
  const double nd = static_cast<double>(n), md = static_cast<double>(m);
  for (std::int64_t i = 0; i < 2 * m + 2; ++i)
    w[i] = phi((x - static_cast<double>(u + i) / nd) * nd, md, b);
}

// Row of exp(-l^2/b), l = 0..2m+1, by the recurrence
// v_l = v_{l-1} q r_{l-1}, q = exp(-1/b), r_0 = 1, r_l = r_{l-1} q^2.
inline void fg_exp_row(double *row, std::int64_t m, double b) {
  const double q = std::exp(-1.0 / b);
  const double q2 = q * q;
  double r = 1.0;
  row[0] = 1.0;
  for (std::int64_t l = 1; l < 2 * m + 2; ++l) {
    row[l] = row[l - 1] * q * r;
    r *= q2;
  }
}

// The two factors of the Gaussian-gridding form of one node and dimension:
// the window at the first support point and E = exp(2 (n x - u) / b).
inline void fg_factors(double *first, double *E, double x, std::int64_t u, std::int64_t n,
                       std::int64_t m, double b) {
  const double nd = static_cast<double>(n);
  *first = phi((x - static_cast<double>(u) / nd) * nd, static_cast<double>(m), b);
  *E = std::exp(2.0 * (x * nd - static_cast<double>(u)) / b);
}

// Sample j of the linear-interpolation table: the window at distance
// j (m+2)/K, from 0 to m+2 grid steps.
inline double lin_sample(std::int64_t j, std::int64_t K, std::int64_t n, std::int64_t m, double b) {
  const double nd = static_cast<double>(n);
  const double y =
      static_cast<double>(j) * (nd * (static_cast<double>(m + 2) / static_cast<double>(K * n)));
  return phi(y, static_cast<double>(m), b);
}

// Window values interpolated in a table row of K+1 samples (the window at
// distances 0 .. m+2 grid steps); yy is the distance of the node from its
// first support point in table steps and step = K/(m+2) the table steps per
// grid step. Support point l lies |yy - l step| table steps from the node
// (the evenness of PHI folds negative distances back), exactly for any K:
// where K is a multiple of m+2 the step is an integer and this is the
// interpolation between whole table positions. A distance outside the
// table (only for a node outside the valid range) is taken as 0, so no
// read leaves the row.
inline void interpolate(double *w, const double *row, double yy, double step, std::int64_t K,
                        std::int64_t m) {
  if (K < 1) {
    for (std::int64_t l = 0; l < 2 * m + 2; ++l) w[l] = 0.0;
    return;
  }
  const double Kd = static_cast<double>(K);
  if (!(yy >= 0.0 && yy < Kd)) yy = 0.0;
  for (std::int64_t l = 0; l < 2 * m + 2; ++l) {
    double a = std::fabs(yy - static_cast<double>(l) * step);
    if (!(a < Kd)) a = 0.0;
    const std::int64_t i = static_cast<std::int64_t>(a);
    const double om = a - static_cast<double>(i);
    w[l] = row[i] * (1.0 - om) + row[i + 1] * om;
  }
}

// The same remainder as wrap, without a division for the indices that a
// valid node produces (-n <= l < n): the per-node support points of the
// fast paths.
inline std::int64_t wrap_near(std::int64_t l, std::int64_t n) {
  if (l >= 0 && l < n) return l;
  if (l < 0 && l >= -n) return l + n;
  return wrap(l, n);
}

// ------------------------------------------------------- reflected windows
//
// The cosine and sine transforms hold data that are even (cosine) or odd
// (sine) about 0 and 1-periodic, so a grid over [0, 1/2] carries all of
// them. With `top` the position of 1/2 in grid steps, the period is
// P = 2 top and the position q stands for q/P:
//   even data: top = n - 1; grid index r holds position r, 0 .. n-1;
//   odd data:  top = n + 1; grid index r - 1 holds position r, 1 .. n; the
//              positions 0 and top, where odd data vanish, have no point.
// A window position q = +-r (mod P), r in 0 .. top, reads the value at r
// (odd data: times +-1, and nothing at r = 0 or r = top).
struct Mirror {
  std::int64_t top;
  bool odd;

  static Mirror even_data(std::int64_t n) { return {n - 1, false}; }
  static Mirror odd_data(std::int64_t n) { return {n + 1, true}; }
  std::int64_t period() const { return 2 * top; }
  std::int64_t points() const { return odd ? top - 1 : top + 1; }
  // Grids too small to have a period take no window.
  bool valid() const { return top >= 1; }
};

// Visits the window positions u, u+1, ..., u+W-1 in order as
// fn(l, grid index, factor). A running index r walks over 0 .. top in the
// direction e and turns at both ends: it starts at u mod P taken in
// (top - P, top], as r = |r0| with e = -1 when r0 < 1; before each further
// point e turns if r is 0 or top, then r moves by e. Even data read r with
// factor 1; odd data read r - 1 with factor e, and a point at r = 0 or top
// has factor 0 (grid index 0). Needs mr.valid().
template <class Fn>
inline void mirror_walk(const Mirror &mr, std::int64_t u, std::int64_t W, Fn &&fn) {
  const std::int64_t P = mr.period();
  std::int64_t r = wrap(u, P);
  if (r > mr.top) r -= P;
  std::int64_t e = 1;
  if (r < 1) {
    e = -1;
    r = -r;
  }
  for (std::int64_t l = 0; l < W; ++l) {
    if (l > 0) {
      if (r == 0 || r == mr.top) e = -e;
      r += e;
    }
    if (!mr.odd)
      fn(l, r, 1.0);
    else if (r == 0 || r == mr.top)
      fn(l, std::int64_t{0}, 0.0);
    else
      fn(l, r - 1, static_cast<double>(e));
  }
}

// A window that lies on the grid as it stands: its W positions need no
// mirroring.
inline bool inside(const Mirror &mr, std::int64_t u, std::int64_t W) {
  const std::int64_t shift = mr.odd ? 1 : 0;
  return u >= shift && u + W - 1 <= mr.top - shift;
}

// First grid index of the folded window of u: the lowest index the window
// reaches, moved down where needed so that W points from it stay on the
// grid; 0 on a grid of fewer than W points. The window's points all lie in
// start .. start+W-1 (a mirrored run of W positions covers at most W grid
// points).
// (The walk of a window at an end of the grid, apart from the common case.)
__attribute__((noinline)) inline std::int64_t folded_start(const Mirror &mr, std::int64_t u,
                                                           std::int64_t W) {
  const std::int64_t n = mr.points();
  if (n < W) return 0;
  std::int64_t lo = n;
  mirror_walk(mr, u, W, [&](std::int64_t, std::int64_t i, double f) {
    if (f != 0.0 && i < lo) lo = i;
  });
  return lo < n - W ? lo : n - W;
}

inline std::int64_t fold_start(const Mirror &mr, std::int64_t u, std::int64_t W) {
  if (inside(mr, u, W)) return u - (mr.odd ? 1 : 0);
  return folded_start(mr, u, W);
}

// The window values w of positions u .. u+W-1 summed onto the grid points
// they read: out[i - start] gathers, with their factors, the values that
// grid index i receives (W entries; those beyond the grid are 0). A window
// inside the grid keeps its own values, which are returned in place.
inline const double *fold(const Mirror &mr, std::int64_t u, std::int64_t W, const double *w,
                          double *out, std::int64_t *start) {
  const std::int64_t s = fold_start(mr, u, W);
  *start = s;
  if (inside(mr, u, W)) return w;
  for (std::int64_t l = 0; l < W; ++l) out[l] = 0.0;
  mirror_walk(mr, u, W, [&](std::int64_t l, std::int64_t i, double f) {
    if (f != 0.0) out[i - s] += f * w[l];
  });
  return out;
}

}  // namespace plim::window
