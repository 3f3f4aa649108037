// Where a node's window values come from: one type per way, each with
//   const double *values(j, t, x_t, u_t, scratch)
// returning the 2m+2 values of node j in dimension t (a table row in place,
// or the scratch row filled now). The gather and both spreadings are
// templates over the source, so each strategy is one instance of the same
// kernel.
//
// The two-factor Gaussian-gridding forms (FG_PSI, PRE_FG_PSI) are exact only
// for a Gaussian window; under the Kaiser-Bessel window they take their
// values from the window itself, evaluated per point.
#pragma once

#include <cmath>
#include <cstdint>

#include "plim.h"
#include "plim/window.hpp"
#include "plim/window_runs.hpp"

namespace plim::fast {

using std::int64_t;

// PRE_PSI: 2m+2 values per node and dimension, read in place.
struct TableSource {
  const double *psi;
  int64_t d, width;
  explicit TableSource(const plim_plan &p) : psi(p.psi), d(p.d), width(2 * p.m + 2) {}
  const double *values(int64_t j, int64_t t, double, int64_t, double *) const {
    return psi + (j * d + t) * width;
  }
  // The rows of a node are read in node order, not in the sorted order in
  // which the nodes are visited: fetch them ahead. (Forced inline: a call
  // of a function that only prefetches counts as free of effects and would
  // be dropped.)
  PLIM_INLINE void prefetch(int64_t j) const {
    const char *a = reinterpret_cast<const char *>(psi + j * d * width);
    const int64_t bytes = d * width * static_cast<int64_t>(sizeof(double));
    for (int64_t o = 0; o < bytes; o += 64) __builtin_prefetch(a + o);
    __builtin_prefetch(a + bytes - 1);
  }
};

// Evaluated window: PHI at each support point.
struct EvalSource {
  const int64_t *n;
  const double *b;
  int64_t m;
  explicit EvalSource(const plim_plan &p) : n(p.n), b(p.b), m(p.m) {}
  // Not inlined: the evaluation costs far more than the call, and every
  // instance of the node loops would carry its own copy.
  __attribute__((noinline)) const double *values(int64_t, int64_t t, double x, int64_t u,
                                                 double *w) const {
    window::evaluate(w, x, u, n[t], m, b[t]);
    return w;
  }
  PLIM_INLINE void prefetch(int64_t) const {}
};

// PRE_LIN_PSI: linear interpolation in a table of K+1 samples per
// dimension, K/(m+2) table steps per grid step.
struct LinSource {
  const double *psi;
  const int64_t *n;
  int64_t m, K;
  double step;
  explicit LinSource(const plim_plan &p)
      : psi(p.psi),
        n(p.n),
        m(p.m),
        K(p.K),
        step(static_cast<double>(p.K) / static_cast<double>(p.m + 2)) {}
  __attribute__((noinline)) const double *values(int64_t, int64_t t, double x, int64_t u,
                                                 double *w) const {
    const double dist = static_cast<double>(n[t]) * x - static_cast<double>(u);
    window::interpolate(w, psi + t * (K + 1), std::fabs(dist) * step, step, K, m);
    return w;
  }
  PLIM_INLINE void prefetch(int64_t) const {}
};

}  // namespace plim::fast
