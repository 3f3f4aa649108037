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
//
// Two things keep the window as accurate for every cut-off and every grid
// length as it is for the default ones:
//
// * The formula's cut-off. PHI is the exact inverse transform of PHI_HUT
//   (zero beyond |w| = b), so a support of 2m+2 points errs by about
//   exp(-beta m), beta = sqrt(b^2 - (pi/sigma)^2) = 2 pi sqrt(1 - 1/sigma),
//   PHI_HUT's value at the band's edge. But PHI_HUT falls by exp(-(b - beta)
//   m) from frequency 0 to that edge, and by as much the gather's terms
//   (window values of order exp(b m) times grid values of order
//   exp(-beta m)) exceed its result: they cancel, and the rounding of the
//   FFT and of the sums grows as eps exp((b - beta) m). The sum of the two
//   is least near m = ln(1/eps) / b (about 8 at sigma = 2), and a wider
//   support only adds rounding: at sigma = 2, m = 50 would lose five digits
//   and m >= 150 overflow sinh and I0. So the formula takes the cut-off
//   cutoff(m, b) = min(m, max(8, round(ln(2^53) / b))): every m up to 8,
//   and above that never more than the least-error one (measured: the
//   least-error cut-off at sigma = 1.06 .. 4 within one of it). The support keeps
//   its 2m+2 points; beyond the formula's cut-off they carry the window's
//   own continuation (the sine branch), which only lowers the truncation.
//   Every value and coefficient below goes through this one cut-off, so
//   the window and its transform always belong together. The formula's
//   b c stays below max(8 b, ln(2^53) + b) <= 51 for every sigma >= 1/2
//   (0 < b <= 2 pi): sinh and I0 never overflow.
//
// * The node's distances. Support point l lies n x - l grid steps from the
//   node. With n not a power of two, the product n x is rounded, by up to
//   half a unit of n x: the error grows with n and x, and the window is
//   centred beside the node. distance() forms n x - l to one rounding of
//   the distance itself: the product's rounding error, recovered by a fused
//   multiply-add, is carried into the exact difference fl(n x) - l. Every
//   window value (evaluated, tabulated, interpolated, the two-factor form)
//   starts from it. For n a power of two it gives the same bits as the
//   plain product. (std::fma is a fused multiply-add on every x86-64, in
//   software where the processor has none: slow there, once per node and
//   dimension.)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "util/util.hpp"

namespace plim::window {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInvPi = 0.3183098861837907;
// ln(2^53): the digits of a double, in the exponent of the window.
constexpr double kLnDigits = 36.7368005696771;
// Cut-offs up to this one are taken as they are.
constexpr double kPlainCutoff = 8.0;

// The cut-off that the window formula uses for the cut-off m of a plan
// and the shape b (see above): m itself up to 8 or up to ln(2^53)/b,
// whichever is larger.
inline double cutoff(double m, double b) {
  if (!(m > kPlainCutoff)) return m;
  // A shape that is not positive (a plan no fast path serves) keeps 8.
  const double best = b > 0.0 ? std::floor(kLnDigits / b + 0.5) : kPlainCutoff;
  return std::min(m, std::max(kPlainCutoff, best));
}

// The window formula with the cut-off c itself, at the signed distance y.
inline double formula(double y, double c, double b) {
  const double s = c * c - y * y;
  if (s > 0.0) {
    const double r = std::sqrt(s);
    return std::sinh(b * r) / (r * kPi);
  }
  if (s < 0.0) {
    const double r = std::sqrt(y * y - c * c);
    return std::sin(b * r) / (r * kPi);
  }
  return b * kInvPi;
}

// PHI at the signed distance y (in grid steps) for the cut-off m.
inline double phi(double y, double m, double b) { return formula(y, cutoff(m, b), b); }

// PHI_HUT at the angular frequency w (radians per grid step).
inline double phi_hut_at(double w, double m, double b) {
  return bessel_i0(std::sqrt(b * b - w * w) * cutoff(m, b));
}

// PHI_HUT at frequency k for grid length n: the deconvolution factor.
inline double phi_hut(std::int64_t k, std::int64_t n, double m, double b) {
  return phi_hut_at(static_cast<double>(k) * kTwoPi / static_cast<double>(n), m, b);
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

// The node's position n x as the rounded product p = fl(n x) and its
// rounding error e = n x - p, exact: a fused multiply-add forms it.
struct Product {
  double p, e;
};
inline Product product(double x, std::int64_t n) {
  const double nd = static_cast<double>(n);
  const double p = nd * x;
  return {p, std::fma(nd, x, -p)};
}

// The distance n x - l of the node from the integer position l, to one
// rounding: p - l is exact (both are multiples of the unit of p, below 2^53
// of them apart), and e is added to it.
inline double distance(const Product &nx, std::int64_t l) {
  return (nx.p - static_cast<double>(l)) + nx.e;
}

// The offset n x - u of a node from its first support point u (between m
// and m+1 grid steps for first_point's u, between m - 1/2 and m + 1/2 for
// a window centred on nearest_point).
inline double offset(double x, std::int64_t n, std::int64_t u) {
  return distance(product(x, n), u);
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

// Window values by evaluation: w[i] = PHI(n x - u - i), i = 0..2m+1, each
// distance to one rounding (so to a unit of its own size, however far the
// point lies from the node).
inline void evaluate(double *w, double x, std::int64_t u, std::int64_t n, std::int64_t m,
                     double b) {
  const double c = cutoff(static_cast<double>(m), b);
  const Product nx = product(x, n);
  for (std::int64_t i = 0; i < 2 * m + 2; ++i) w[i] = formula(distance(nx, u + i), c, b);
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
  const double o = offset(x, n, u);
  *first = phi(o, static_cast<double>(m), b);
  *E = std::exp(2.0 * o / b);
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
