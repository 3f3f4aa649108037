// A node's window on the grid of a cosine or sine plan. The window is
// centred on the grid point nearest to the node (u = centre - m is its
// first position) and has 2m+2 positions per dimension; positions past
// either end of [0, 1/2] are mirrored back (window.hpp), and the points
// that land on the same grid index are summed, so every dimension becomes
// one contiguous run of grid points from its fold start. The node loops
// then walk it with the core's traversal (window_runs.hpp) and row kernels.
//
// Where the window values come from, one type per way (the interface of
// the core's window sources): values(j, t, x_t, u_t, scratch) gives the
// 2m+2 values of node j in dimension t at positions u_t .. u_t+2m+1, before
// any mirroring.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plim/small_buffer.hpp"
#include "plim/window.hpp"
#include "plim/window_runs.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

// Per-dimension state of one call stays on the stack up to this many
// dimensions.
constexpr int64_t kStackDims = 16;

// PRE_PSI: 2m+2 values per node and dimension, read in place.
struct TableSource {
  const double *psi;
  int64_t d, width;
  const double *values(int64_t j, int64_t t, double, int64_t, double *) const {
    return psi + (j * d + t) * width;
  }
  // Fetches the rows of node j. (Forced inline: a call of a function that
  // only prefetches counts as free of effects and would be dropped.)
  PLIM_INLINE void prefetch(int64_t j) const {
    const double *a = psi + j * d * width;
    for (int64_t o = 0; o < d * width; o += 8) __builtin_prefetch(a + o);
    __builtin_prefetch(a + d * width - 1);
  }
};

// The window evaluated at each position q: PHI(P_t x - q), from the exact
// offset.
struct EvalSource {
  const int64_t *P;
  const double *b;
  int64_t m;
  // Not inlined: the evaluation costs far more than the call.
  __attribute__((noinline)) const double *values(int64_t, int64_t t, double x, int64_t u,
                                                 double *w) const {
    window::evaluate(w, x, u, P[t], m, b[t]);
    return w;
  }
  PLIM_INLINE void prefetch(int64_t) const {}
};

// PRE_LIN_PSI: linear interpolation in K+1 samples per dimension, the
// distance from the first position being (P_t x - u) K / (m+2) table steps
// (P_t x - u exact, window.hpp).
struct LinSource {
  const double *psi;
  const int64_t *P;
  int64_t m, K, ps;
  __attribute__((noinline)) const double *values(int64_t, int64_t t, double x, int64_t u,
                                                 double *w) const {
    const double dist = window::offset(x, P[t], u);
    const double yy = dist * static_cast<double>(K) * (1.0 / static_cast<double>(m + 2));
    window::interpolate(w, psi + t * (K + 1), yy, ps, K, m);
    return w;
  }
  PLIM_INLINE void prefetch(int64_t) const {}
};

// What one call needs of the plan's geometry: the window width, the
// period and the mirror of every dimension.
template <class Plan>
struct Geometry {
  int64_t d, m, width;
  const int64_t *n;
  const double *x;
  const int64_t *P;               // periods
  const window::Mirror *mirrors;  // per dimension

  explicit Geometry(const Plan &p)
      : d(p.d), m(p.m), width(2 * p.m + 2), n(p.n), x(p.x), period_(p.d), mirror_(p.d) {
    for (int64_t t = 0; t < d; ++t) {
      mirror_[t] = mirror(p, t);
      period_[t] = mirror_[t].period();
    }
    P = period_.data();
    mirrors = mirror_.data();
  }

  // First window position of node j in dimension t.
  PLIM_INLINE int64_t first_position(int64_t j, int64_t t) const {
    return window::nearest_point(x[j * d + t], P[t]) - m;
  }

  // Points of a row of dimension t that lie on the grid.
  int64_t cols(int64_t t) const { return std::min(width, n[t]); }

 private:
  core::SmallBuffer<int64_t, kStackDims> period_;
  core::SmallBuffer<window::Mirror, kStackDims> mirror_;
};

// Per-thread room for one node's values: the unmirrored values (for the
// sources that compute them) and the folded ones, d rows of 2m+2 each; for
// the general dimension also the node window's arrays.
template <int D>
struct NodeScratch {
  core::SmallBuffer<double, 4 * 18> raw, folded;
  core::SmallBuffer<int64_t, kStackDims> start, first;
  core::SmallBuffer<const double *, kStackDims> rows;
  fast::NodeWindow<D> nw;

  template <class Plan>
  explicit NodeScratch(const Geometry<Plan> &geo)
      : raw(geo.d * geo.width),
        folded(geo.d * geo.width),
        start(D == 0 ? geo.d : 0),
        first(D == 0 ? geo.d : 0),
        rows(D == 0 ? geo.d : 0) {
    nw.d = D > 0 ? D : geo.d;
    nw.width = geo.width;
    nw.n = geo.n;
    if constexpr (D == 0) {
      nw.start = start.data();
      nw.first = first.data();
      nw.w = rows.data();
    }
  }
};

// Places the window of node j: per dimension the fold start, the points
// before the end of the grid and the folded values.
template <int D, class Plan, class Source>
PLIM_INLINE void place(NodeScratch<D> &s, const Geometry<Plan> &geo, const Source &src, int64_t j) {
  const int64_t d = D > 0 ? D : geo.d, W = geo.width;
  for (int64_t t = 0; t < d; ++t) {
    const int64_t u = geo.first_position(j, t);
    const double *w = src.values(j, t, geo.x[j * d + t], u, &s.raw[t * W]);
    s.nw.w[t] = window::fold(geo.mirrors[t], u, W, w, &s.folded[t * W], &s.nw.start[t]);
    s.nw.first[t] = std::min(W, geo.n[t] - s.nw.start[t]);
  }
}

}  // namespace plim::trig
