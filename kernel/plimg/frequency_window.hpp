// The frequency side of the both-domains plan: the Kaiser-Bessel window of
// a frequency node on the equispaced frequency grid, and the deconvolution
// factors of the space nodes.
//
// A frequency node of coordinate v in dimension t sits at c = N1_t v grid
// steps. Its box is the 2m+2 integers l = u .. u+2m+1 from u = trunc(c) - m,
// one less when c < 0, so that a node at an integer c reaches exactly m+1
// steps on one side (below it for c < 0, above it otherwise). The value at l
// is PHI(c - l), the core's window with the shape b_t, and l sits at grid
// position l + aN1_t/2 modulo aN1_t: the coefficient order of the inner core
// plan, whose bandwidths are aN1_t. Consecutive integers are consecutive
// positions, so a box is a core window on a grid of aN1_t points.
//
// N1_t need not be a power of two, so the product N1_t v is rounded; its
// rounding error, recovered with a fused multiply-add, is carried into the
// box and into the window's argument: c = u + m + t exactly but for one
// rounding of t, so the values are those of the node where it lies (the
// rounded product would move a node by up to 2^-53 |c| steps, 1e-12 at a
// bandwidth of 2^16).
#pragma once

#include <cmath>
#include <cstdint>

#include "plim.h"
#include "plim/plan_sizes.hpp"
#include "plim/window.hpp"
#include "plimg/plimg.hpp"
#include "util/util.hpp"

namespace plim::plimg {

using core::count_product;
using core::non_negative;
using std::int64_t;

inline int64_t dims(const plimg_plan &p) { return non_negative(p.d); }

// The cut-off in effect: m, but no more than the most accurate one, 8 (9
// in two dimensions), measured at oversampling 1.5 and 2. Above it a
// larger cut-off only loses accuracy: the window's truncation error is
// already below the rounding of the grid values, and that rounding grows
// with m, because the deconvolutions lift the band's edge by the windows'
// dynamic range, about exp(m (b - sqrt(b^2 - (pi/sigma)^2))) per dimension
// and stage (1e-12 at m = 12 in 1-d against 3e-13 at m = 8). The windows,
// tables, deconvolution factors and the inner plan take this cut-off; the
// grid sizes (a, aN1) keep the plan's m.
inline int64_t most_accurate_cut_off(int64_t d) { return d == 2 ? 9 : 8; }

inline int64_t cut_off(const plimg_plan &p) {
  const int64_t best = most_accurate_cut_off(p.d);
  return p.m < best ? p.m : best;
}

inline int64_t box_width(const plimg_plan &p) { return core::window_width(cut_off(p)); }

// Points of the frequency grid, the product of aN1_t (saturating).
inline int64_t grid_points(const plimg_plan &p) {
  int64_t G = 1;
  for (int64_t t = 0; t < dims(p); ++t) G = count_product(G, non_negative(p.aN1[t]));
  return G;
}

// The fast calls need a window that fits on the frequency grid in every
// dimension (at least one), so that a box never wraps onto itself, and an
// inner oversampling sigma_t = N1_t / N_t above 1: at sigma_t <= 1 the
// space nodes divided by it leave the inner plan's range and the window's
// band reaches its own aliases. Other sizes get the direct sums.
inline bool fast_path_ok(const plimg_plan &p) {
  if (p.d < 1 || p.m < 0 || !p.aN1 || !p.sigma || !p.N || !p.N1 || !p.inner_plan || !p.inner_f_hat)
    return false;
  for (int64_t t = 0; t < p.d; ++t) {
    if (p.aN1[t] < box_width(p)) return false;
    if (p.N[t] < 1 || p.N1[t] <= p.N[t]) return false;
    if (!std::isfinite(p.sigma[t]) || !(p.sigma[t] > 1.0)) return false;
  }
  return true;
}

// The full table keeps its grid indices in 32 bits: a larger grid is not
// tabulated, and its calls evaluate the window instead.
inline bool full_table_fits(const plimg_plan &p) { return grid_points(p) <= INT32_MAX; }

// The window source of the fast calls.
inline std::uint32_t strategy(const plimg_plan &p) {
  const std::uint32_t bit = table_bit(p.flags);
  return bit == PRE_FULL_PSI && !full_table_fits(p) ? 0 : bit;
}

// The box of one frequency node in one dimension: its first integer u and
// the node's distance t = c - (u + m) from the box's centre point, in
// [0, 1) but for the node at a negative integer c, whose t is 1.
struct BoxPlace {
  int64_t u;
  double t;
};

// c = N1 v as hi + lo exactly; a non-finite product is taken as 0 and a
// huge one reduced first, so that the conversion never overflows (only a
// node far outside the valid range gets there).
inline BoxPlace box_place(double v, int64_t N1, int64_t m) {
  const double n = static_cast<double>(N1);
  double hi = n * v, lo = std::fma(n, v, -hi);
  if (!std::isfinite(hi) || !std::isfinite(lo)) hi = lo = 0.0;
  if (std::fabs(hi) >= 1073741824.0) hi = std::fmod(hi, 1073741824.0);
  double f = std::floor(hi);
  double t = (hi - f) + lo;  // hi - f is exact
  if (t < 0.0) {
    // hi integral, c just below it.
    f -= 1.0;
    t += 1.0;
  } else if (t >= 1.0) {
    // t rounded up to 1: c lies just below the next integer or on it.
    f += 1.0;
    t = (hi - f) + lo;
    if (t < 0.0) t = 0.0;
  }
  const int64_t fl = static_cast<int64_t>(f);
  if (t == 0.0 && lo == 0.0 && hi < 0.0) return {fl - m - 1, 1.0};
  return {fl - m, t};
}

inline BoxPlace box_place(const plimg_plan &p, int64_t k, int64_t t) {
  return box_place(p.v[k * dims(p) + t], p.N1[t], cut_off(p));
}

// Grid position of the box's first point.
inline int64_t box_grid_start(const BoxPlace &b, int64_t aN1) {
  return window::wrap(b.u + aN1 / 2, aN1);
}

// PHI at the distance y = t + m - i of box point i, in long double: the
// distance exact, the square root and the hyperbolic sine rounded well
// below a unit of the double result (in double the window carries some
// fifty units of error from the rounding of b sqrt(m^2 - y^2)). The
// formula's cut-off is the core window's for m (window::cutoff), as in the
// deconvolution factors.
inline double phi_at(double t, int64_t m, int64_t i, double b) {
  using ld = long double;
  constexpr ld kPiL = 3.14159265358979323846264338327950288L;
  const ld md = static_cast<ld>(window::cutoff(static_cast<double>(m), b));
  const ld y = static_cast<ld>(t) + static_cast<ld>(m - i);
  const ld s = (md - y) * (md + y);
  if (s > 0) {
    const ld r = std::sqrt(s);
    return static_cast<double>(std::sinh(static_cast<ld>(b) * r) / (r * kPiL));
  }
  if (s < 0) {
    const ld r = std::sqrt(-s);
    return static_cast<double>(std::sin(static_cast<ld>(b) * r) / (r * kPiL));
  }
  return static_cast<double>(static_cast<ld>(b) / kPiL);
}

// The 2m+2 values of a box by the formula.
inline void phi_row(double *w, double t, int64_t m, double b) {
  for (int64_t i = 0; i < 2 * m + 2; ++i) w[i] = phi_at(t, m, i, b);
}

// Linear interpolation in a row of K+1 samples at yy table steps. A
// distance of K steps or more (exactly m+1 grid steps for a node at an
// integer position; more only for a node outside the valid range) takes the
// last sample, so no read leaves the row.
inline double interpolate(const double *row, double yy, int64_t K) {
  if (!(yy < static_cast<double>(K))) return row[K];
  const int64_t iy = static_cast<int64_t>(yy);
  return (yy - static_cast<double>(iy)) * row[iy + 1] +
         (static_cast<double>(iy + 1) - yy) * row[iy];
}

// The 2m+2 values of a box interpolated in the PRE_LIN_PSI row of K+1
// samples from distance 0 to m+1 grid steps, at the distance |t + m - i|.
inline void lin_row(double *w, const double *row, double t, int64_t m, int64_t K) {
  const double steps = static_cast<double>(K) / static_cast<double>(m + 1);
  for (int64_t i = 0; i < 2 * m + 2; ++i)
    w[i] = interpolate(row, std::fabs(t + static_cast<double>(m - i)) * steps, K);
}

// Every sample f_j multiplied by the deconvolution factor of its node (from
// the table when the precomputation has made it, else evaluated now from
// the unscaled coordinates), in one pass with the space nodes' scaling: for
// the adjoint, deconvolved and then divided by sigma_t; for the transform,
// multiplied back and then deconvolved.
void deconvolve_and_scale(plimg_plan &p);
void scale_back_and_deconvolve(plimg_plan &p);

// The space nodes divided by sigma_t in place for the lifetime of the
// guard, the inner plan's view of them, and multiplied back afterwards.
class ScaledNodes {
 public:
  explicit ScaledNodes(plimg_plan &p) : p_(p) { divide(p_); }
  ~ScaledNodes() { multiply_back(p_); }
  ScaledNodes(const ScaledNodes &) = delete;
  ScaledNodes &operator=(const ScaledNodes &) = delete;

  // The two halves, for the calls that fuse one with the deconvolution.
  static void divide(plimg_plan &p) { scale(p, false); }
  static void multiply_back(plimg_plan &p) { scale(p, true); }

 private:
  static void scale(plimg_plan &p, bool back);
  plimg_plan &p_;
};

// The inner plan's transform or adjoint on the plan's samples f.
template <class Call>
void inner_call(plimg_plan &p, Call &&call) {
  p.inner_plan->f = p.f;
  call(*p.inner_plan);
}

// Every element of a (count values) set to a quiet NaN: a table that no
// precomputation has filled yet.
void fill_nan(double *a, int64_t count);
void fill_nan(fftw_complex *a, int64_t count);

}  // namespace plim::plimg
