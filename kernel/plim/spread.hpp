// Spreading B^T of the fast adjoint: every sample, weighted by its window,
// is added into the grid points around its node. Atomic form: the nodes are
// split over the threads and every addition into the shared grid is two
// atomic updates of one double (real part, then imaginary part); no lock is
// taken, and the arrival order at a grid point may vary between runs.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/gather.hpp"
#include "plim/node_loop.hpp"

namespace plim::fast {

// One addition of (re, im) into a grid value; atomic when threads share it.
template <bool Atomic>
PLIM_INLINE void add_to(double *dst, Pair value) {
  if constexpr (Atomic) {
    const double re = value[0], im = value[1];
#pragma omp atomic update
    dst[0] += re;
#pragma omp atomic update
    dst[1] += im;
  } else {
    store_pair(dst, load_pair(dst) + value);
  }
}

// Row operation of the traversal: the node's sample f times the window into
// one contiguous run of the grid. The window values of the last dimension
// come doubled (one per lane), so that a point costs two two-lane products
// and one two-lane addition; the points of a row are distinct, so the plain
// form needs no order among them.
template <int W, bool Atomic>
struct SpreadOp {
  double *g;
  const double *w_last;   // the last dimension's window values
  const double *doubled;  // the same, each twice
  Pair f;
  PLIM_INLINE void operator()(int64_t off, const double *w, int64_t count, double P, bool scaled) {
    double *row = g + 2 * off;
    const double *wd = doubled + 2 * (w - w_last);
    const Pair PP{P, P};
    for_row<W>(count, [&](int64_t l) PLIM_INLINE_LAMBDA {
      const Pair v = scaled ? PP * load_pair(wd + 2 * l) : load_pair(wd + 2 * l);
      add_to<Atomic>(row + 2 * l, v * f);
    });
  }
};

// Doubles the last dimension's window values of a node.
template <int D>
PLIM_INLINE void double_last(const NodeWindow<D> &nw, double *doubled) {
  const double *w = nw.w[nw.d - 1];
  for (int64_t l = 0; l < nw.width; ++l) doubled[2 * l] = doubled[2 * l + 1] = w[l];
}

// The spreading of node j, its rows of the first dimension clipped to
// lo..hi.
template <int D, int W, bool Atomic, class Source>
PLIM_INLINE void spread_node(const plim_plan &p, const Source &src, NodeWindow<D> &nw,
                             double *values, double *doubled, int64_t j, int64_t lo,
                             int64_t hi) {
  set_window(nw, src, p.x, j, p.m, values);
  double_last(nw, doubled);
  SpreadOp<W, Atomic> op{p.g[0], nw.w[nw.d - 1], doubled, Pair{p.f[j][0], p.f[j][1]}};
  walk(nw, lo, hi, op);
}

// A run of full-table entries: values v[e] at grid indices q[e].
template <bool Atomic>
PLIM_INLINE void spread_table_run(fftw_complex *g, const double *v, const int64_t *q,
                                  int64_t count, double fr, double fi) {
  const Pair f{fr, fi};
  for (int64_t e = 0; e < count; ++e) add_to<Atomic>(g[q[e]], Pair{v[e], v[e]} * f);
}

// Atomic B^T for every node, window values from src.
template <int D, int W, class Source>
void spread_atomic(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    Scratch scratch(p.d, 2 * p.m + 2);
    NodeWindow<D> nw = make_window<D>(p, &scratch);
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      if (i + kPrefetchAhead < M) {
        const int64_t ahead = order(i + kPrefetchAhead);
        prefetch_node(src, p.x, nw.d, ahead);
        __builtin_prefetch(p.f + ahead);
      }
      if constexpr (D == 1) {
        const int64_t ahead = i + kPrefetchAhead / 2;
        if (ahead < M) prefetch_window_1d(p.g, p.x[order(ahead)], p.n[0], p.m);
      }
      spread_node<D, W, true>(p, src, nw, scratch.values(), scratch.doubled(), order(i), 0,
                              p.n[0] - 1);
    }
  }
}

// Atomic B^T from the full table.
inline void spread_full_table_atomic(plim_plan &p) {
  const int64_t M = p.node_count, L = full_table_length(p);
  fftw_complex *g = p.g;
  const fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < M; ++i) {
    const int64_t j = order(i);
    spread_table_run<true>(g, p.psi + j * L, p.psi_grid_index + j * L, L, f[j][0], f[j][1]);
  }
}

}  // namespace plim::fast
