// Spreading B^T of the fast adjoint: every sample, weighted by its window,
// is added into the grid points around its node. Atomic form: the nodes are
// split over the threads and every addition into the shared grid is two
// atomic updates of one double (real part, then imaginary part); no lock is
// taken, and the arrival order at a grid point may vary between runs.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/node_loop.hpp"

namespace plim::fast {

// One addition into a double of the grid; atomic when threads share it.
template <bool Atomic>
PLIM_INLINE void add_to(double &dst, double value) {
  if constexpr (Atomic) {
#pragma omp atomic update
    dst += value;
  } else {
    dst += value;
  }
}

// Row operation of the traversal: the node's sample times the window into
// one contiguous run of the grid. The points of a row are distinct, so the
// plain form vectorises.
template <int W, bool Atomic>
struct SpreadOp {
  fftw_complex *g;
  double fr, fi;
  PLIM_INLINE void operator()(int64_t off, const double *w, int64_t count, double P, bool scaled) {
    fftw_complex *__restrict row = g + off;
    const double a = fr, b = fi;
    for_row<W>(count, [&](int64_t l) PLIM_INLINE_LAMBDA {
      const double v = scaled ? P * w[l] : w[l];
      add_to<Atomic>(row[l][0], v * a);
      add_to<Atomic>(row[l][1], v * b);
    });
  }
};

// A run of full-table entries: values v[e] at grid indices q[e].
template <bool Atomic>
inline void spread_table_run(fftw_complex *g, const double *v, const int64_t *q, int64_t count,
                             double fr, double fi) {
  for (int64_t e = 0; e < count; ++e) {
    add_to<Atomic>(g[q[e]][0], v[e] * fr);
    add_to<Atomic>(g[q[e]][1], v[e] * fi);
  }
}

// Atomic B^T for every node, window values from src.
template <int D, int W, class Source>
void spread_atomic(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count;
  fftw_complex *g = p.g;
  const fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    Scratch scratch(p.d, 2 * p.m + 2);
    NodeWindow<D> nw = make_window<D>(p, scratch);
    const int64_t last_row = p.n[0] - 1;
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      if (i + kPrefetchAhead < M) {
        const int64_t ahead = order(i + kPrefetchAhead);
        prefetch_node(src, p.x, nw.d, ahead);
        __builtin_prefetch(f + ahead);
      }
      if constexpr (D == 1) {
        const int64_t ahead = i + kPrefetchAhead / 2;
        if (ahead < M) prefetch_window_1d(g, p.x[order(ahead)], p.n[0], p.m);
      }
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, scratch.values());
      SpreadOp<W, true> op{g, f[j][0], f[j][1]};
      walk(nw, 0, last_row, op);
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
