// The frequency side of the both-domains plan: the Kaiser-Bessel window of
// a frequency node on the equispaced frequency grid, the traversal of its
// box, and the deconvolution factors of the space nodes.
//
// A frequency node of coordinate v in dimension t sits at c = N1_t v grid
// steps. Its box is the 2m+2 integers l = u .. u+2m+1 from u = trunc(c) - m,
// one less when c < 0, so that a node at an integer c reaches exactly m+1
// steps on one side (below it for c < 0, above it otherwise). The value at l
// is PHI((v - l/N1_t) N1_t), the core's window with the shape b_t, and l
// sits at grid position l + aN1_t/2 modulo aN1_t: the coefficient order of
// the inner core plan, whose bandwidths are aN1_t. Consecutive integers are
// consecutive positions, so a box is a core window on a grid of aN1_t
// points and the core's one traversal (window_runs.hpp) walks it.
#pragma once

#include <cmath>
#include <cstdint>

#include "plim.h"
#include "plim/dispatch.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/scratch.hpp"
#include "plim/small_buffer.hpp"
#include "plim/window.hpp"
#include "plim/window_runs.hpp"
#include "plimg/plimg.hpp"
#include "util/util.hpp"

namespace plim::plimg {

using core::non_negative;
using std::int64_t;

inline int64_t dims(const plimg_plan &p) { return non_negative(p.d); }
inline int64_t box_width(const plimg_plan &p) { return core::window_width(p.m); }

// Points of the frequency grid, the product of aN1_t (saturating).
inline int64_t grid_points(const plimg_plan &p) {
  int64_t G = 1;
  for (int64_t t = 0; t < dims(p); ++t) G = core::count_product(G, non_negative(p.aN1[t]));
  return G;
}

// The fast calls need a window that fits on the frequency grid in every
// dimension (at least one), so that a box never wraps onto itself, and
// scales sigma_t by which the nodes can be divided and multiplied back;
// other sizes get the direct sums.
inline bool fast_path_ok(const plimg_plan &p) {
  if (p.d < 1 || p.m < 0 || !p.aN1 || !p.sigma || !p.inner_plan || !p.inner_f_hat) return false;
  for (int64_t t = 0; t < p.d; ++t) {
    if (p.aN1[t] < box_width(p)) return false;
    if (!std::isfinite(p.sigma[t]) || p.sigma[t] == 0.0) return false;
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

// First integer of the box of c = N1_t v. A non-finite c is taken as 0 and
// a huge one reduced first, so that the conversion never overflows (only a
// node far outside the valid range gets there).
inline int64_t box_start(double c, int64_t m) {
  if (!std::isfinite(c)) c = 0.0;
  if (std::fabs(c) >= 1073741824.0) c = std::fmod(c, 1073741824.0);
  const int64_t u = static_cast<int64_t>(c) - m;  // truncated toward zero
  return c < 0.0 ? u - 1 : u;
}

inline int64_t box_start(const plimg_plan &p, int64_t k, int64_t t) {
  return box_start(static_cast<double>(p.N1[t]) * p.v[k * dims(p) + t], p.m);
}

// Where the window values of a frequency node come from: one type per way,
// each with values(k, t, v, u, scratch) returning the 2m+2 values of node k
// in dimension t at the integers u .. u+2m+1 (a table row in place, or the
// scratch filled now).

// Evaluated: PHI at each integer of the box.
struct EvalBox {
  const int32_t *N1;
  const double *b;
  int64_t m;
  explicit EvalBox(const plimg_plan &p) : N1(p.N1), b(p.b), m(p.m) {}
  const double *values(int64_t, int64_t t, double v, int64_t u, double *w) const {
    window::evaluate(w, v, u, N1[t], m, b[t]);
    return w;
  }
};

// PRE_PSI: 2m+2 values per frequency node and dimension.
struct TableBox {
  const double *psi;
  int64_t d, width;
  explicit TableBox(const plimg_plan &p) : psi(p.psi), d(dims(p)), width(box_width(p)) {}
  const double *values(int64_t k, int64_t t, double, int64_t, double *) const {
    return psi + (k * d + t) * width;
  }
};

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

// PRE_LIN_PSI: K+1 samples of PHI per dimension from distance 0 to m+1
// grid steps, interpolated at the distance |l - N1_t v|.
struct LinBox {
  const double *psi;
  const int32_t *N1;
  int64_t m, K;
  double steps_per_unit;  // K / (m+1)
  explicit LinBox(const plimg_plan &p)
      : psi(p.psi),
        N1(p.N1),
        m(p.m),
        K(p.K),
        steps_per_unit(static_cast<double>(p.K) / static_cast<double>(int64_t{p.m} + 1)) {}
  const double *values(int64_t, int64_t t, double v, int64_t u, double *w) const {
    const double *row = psi + t * (K + 1);
    const double c = static_cast<double>(N1[t]) * v;
    for (int64_t i = 0; i < 2 * m + 2; ++i)
      w[i] = interpolate(row, std::fabs(static_cast<double>(u + i) - c) * steps_per_unit, K);
    return w;
  }
};

// fn(source) with the window source of the strategy (not the full table).
template <class Fn>
inline void with_source(const plimg_plan &p, std::uint32_t strategy, Fn &&fn) {
  if (strategy == PRE_PSI)
    fn(TableBox(p));
  else if (strategy == PRE_LIN_PSI)
    fn(LinBox(p));
  else
    fn(EvalBox(p));
}

// The box of one frequency node at a time as a window of the core
// traversal over the frequency grid. D > 0 fixes the dimension; D = 0 runs
// any d, its per-dimension arrays in the scratch.
template <int D>
class Box {
 public:
  explicit Box(const plimg_plan &p)
      : scratch_(dims(p), box_width(p)), n_(dims(p)), v_(p.v), N1_(p.N1), d_(dims(p)), m_(p.m) {
    for (int64_t t = 0; t < d_; ++t) n_[t] = p.aN1[t];
    nw_.d = d_;
    nw_.width = box_width(p);
    nw_.n = n_.data();
    if constexpr (D == 0) {
      nw_.start = scratch_.runs();
      nw_.first = scratch_.runs() + d_;
      nw_.w = scratch_.rows();
    }
  }

  // Places the box of frequency node k, values from src.
  template <class Source>
  void set(const Source &src, int64_t k) {
    double *values = scratch_.values();
    for (int64_t t = 0; t < d_; ++t) {
      const double vt = v_[k * d_ + t];
      const int64_t u = box_start(static_cast<double>(N1_[t]) * vt, m_);
      const int64_t s = window::wrap(u + n_[t] / 2, n_[t]);
      nw_.start[t] = s;
      nw_.first[t] = fast::first_run(s, nw_.width, n_[t]);
      nw_.w[t] = src.values(k, t, vt, u, values + t * nw_.width);
    }
  }

  // op(grid index, weight) for every point of the box in odometer order
  // (last dimension fastest), the weight the product of the point's window
  // values ((w_0 w_1) w_2 ...).
  template <class Op>
  void points(Op &&op) const {
    auto run = [&](int64_t offset, const double *w, int64_t count, double P, bool scaled) {
      if (scaled)
        for (int64_t i = 0; i < count; ++i) op(offset + i, P * w[i]);
      else
        for (int64_t i = 0; i < count; ++i) op(offset + i, w[i]);
    };
    fast::walk(nw_, 0, nw_.n[0] - 1, run);
  }

 private:
  fast::Scratch scratch_;
  core::SmallBuffer<int64_t, 16> n_;
  fast::NodeWindow<D> nw_;
  const double *v_;
  const int32_t *N1_;
  int64_t d_, m_;
};

// Deconvolution factor of space node j, from its unscaled coordinates:
// prod_t 1 / I0(m sqrt(b_t^2 - w_t^2)), w_t = N_t 2 pi x_jt / N1_t.
inline double deconvolution_factor(const plimg_plan &p, int64_t j) {
  const int64_t d = dims(p);
  double c = 1.0;
  for (int64_t t = 0; t < d; ++t) {
    const double w = static_cast<double>(p.N[t]) * window::kTwoPi * p.x[j * d + t] /
                     static_cast<double>(p.N1[t]);
    c *= 1.0 / window::phi_hut_at(w, static_cast<double>(p.m), p.b[t]);
  }
  return c;
}

// Multiplies every sample f_j by the deconvolution factor of its node: from
// the table when the precomputation has made it, else evaluated now.
inline void deconvolve_samples(plimg_plan &p) {
  const int64_t M = non_negative(p.node_count);
  const double *table = (p.flags & PRE_PHI_HUT) ? p.phi_hut_inv : nullptr;
  for (int64_t j = 0; j < M; ++j) {
    const double c = table ? table[j] : deconvolution_factor(p, j);
    p.f[j][0] *= c;
    p.f[j][1] *= c;
  }
}

// fn(integral_constant<int, D>) with D = d for d = 1, 2, 3, else D = 0.
template <class Fn>
inline void with_dimension(int64_t d, Fn &&fn) {
  fast::with_constant<1, 3>(d, static_cast<Fn &&>(fn));
}

// The space nodes divided by sigma_t in place for the lifetime of the
// guard, the inner plan's view of them, and multiplied back afterwards.
class ScaledNodes {
 public:
  explicit ScaledNodes(plimg_plan &p) : p_(p) { scale(false); }
  ~ScaledNodes() { scale(true); }
  ScaledNodes(const ScaledNodes &) = delete;
  ScaledNodes &operator=(const ScaledNodes &) = delete;

 private:
  void scale(bool back) {
    const int64_t M = non_negative(p_.node_count), d = dims(p_);
    double *x = p_.x;
    for (int64_t j = 0; j < M; ++j)
      for (int64_t t = 0; t < d; ++t)
        x[j * d + t] = back ? x[j * d + t] * p_.sigma[t] : x[j * d + t] / p_.sigma[t];
  }
  plimg_plan &p_;
};

}  // namespace plim::plimg
