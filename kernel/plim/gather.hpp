// Convolution B of the fast transform: every sample is the window-weighted
// sum of the grid values around its node, summed from zero in window order
// by the one thread that owns the node. The result does not depend on the
// node order or the thread count.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/node_loop.hpp"

namespace plim::fast {

// Row operation of the traversal: the running sums of one node.
template <int W>
struct GatherOp {
  const fftw_complex *g;
  double re = 0.0, im = 0.0;
  PLIM_INLINE void operator()(int64_t off, const double *w, int64_t count, double P, bool scaled) {
    const fftw_complex *row = g + off;
    double r = re, i = im;
    for_row<W>(count, [&](int64_t l) PLIM_INLINE_LAMBDA {
      const double v = scaled ? P * w[l] : w[l];
      r += row[l][0] * v;
      i += v * row[l][1];
    });
    re = r;
    im = i;
  }
};

// B for every node, window values from src.
template <int D, int W, class Source>
void gather(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count;
  const fftw_complex *g = p.g;
  fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    Scratch scratch(p.d, 2 * p.m + 2);
    NodeWindow<D> nw = make_window<D>(p, scratch);
    const int64_t last_row = p.n[0] - 1;
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      if (i + kPrefetchAhead < M) prefetch_node(src, p.x, nw.d, order(i + kPrefetchAhead));
      if constexpr (D == 1) {
        const int64_t ahead = i + kPrefetchAhead / 2;
        if (ahead < M) prefetch_window_1d(g, p.x[order(ahead)], p.n[0], p.m);
      }
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, scratch.values());
      GatherOp<W> op{g};
      walk(nw, 0, last_row, op);
      f[j][0] = op.re;
      f[j][1] = op.im;
    }
  }
}

// B from the full table: (2m+2)^d products and grid indices per node.
inline void gather_full_table(plim_plan &p) {
  const int64_t M = p.node_count, L = full_table_length(p);
  const fftw_complex *g = p.g;
  fftw_complex *f = p.f;
  const double *psi = p.psi;
  const int64_t *index = p.psi_grid_index;
  const NodeOrder order = node_order(p);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < M; ++i) {
    const int64_t j = order(i);
    const double *v = psi + j * L;
    const int64_t *q = index + j * L;
    double re = 0.0, im = 0.0;
    for (int64_t e = 0; e < L; ++e) {
      re += v[e] * g[q[e]][0];
      im += v[e] * g[q[e]][1];
    }
    f[j][0] = re;
    f[j][1] = im;
  }
}

}  // namespace plim::fast
