// Spreading B^T of the fast adjoint: every sample, weighted by its window,
// is added into the grid points around its node. Atomic form: the nodes are
// split over the threads and every addition into the shared grid is two
// atomic updates of one double (real part, then imaginary part); no lock is
// taken, and the arrival order at a grid point may vary between runs.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/kernel_choice.hpp"
#include "plim/node_loop.hpp"
#include "plim/teams.hpp"

namespace plim::fast {

// Doubles the last dimension's window values of a node.
template <int D>
PLIM_INLINE void double_last(const NodeWindow<D> &nw, double *doubled) {
  const double *w = nw.w[nw.d - 1];
  for (int64_t l = 0; l < nw.width; ++l) doubled[2 * l] = doubled[2 * l + 1] = w[l];
}

// Per-thread state of a spreading loop in its general form (any dimension,
// any cut-off, any window source; the common plans take the node kernels,
// node_loops.hpp): scratch, the node window, and the row kernel, run once
// per row as the traversal reaches it.
template <int D, bool Atomic>
struct Spreader {
  Scratch scratch;
  NodeWindow<D> nw;
  SpreadKernel kernel;

  explicit Spreader(const plim_plan &p)
      : scratch(p.d, 2 * p.m + 2),
        nw(make_window<D>(p, &scratch)),
        kernel(nw.d > 1 ? spread_kernel<Atomic, true>(p.m) : spread_kernel<Atomic, false>(p.m)) {}

  // The spreading of node j, its rows of the first dimension clipped to
  // lo..hi.
  template <class Source>
  PLIM_INLINE void node(const plim_plan &p, const Source &src, int64_t j, int64_t lo, int64_t hi) {
    set_window(nw, src, p.x, j, p.m, scratch.values());
    double_last(nw, scratch.doubled());
    const int64_t t = nw.d - 1;
    const bool one = nw.d == 1;
    const LastDim last{
        nw.start[t],      nw.first[t], nw.width, one ? lo : 0, one ? hi : nw.n[t] - 1,
        scratch.doubled()};
    const Pair f{p.f[j][0], p.f[j][1]};
    double *g = p.g[0];
    for_each_row(nw, lo, hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
      const GatherRow row{2 * base, P};
      kernel(g, &row, 1, last, f);
    });
  }
};

// A run of full-table entries: values v[e] at grid indices q[e].
template <bool Atomic>
PLIM_INLINE void spread_table_run(fftw_complex *g, const double *v, const int64_t *q, int64_t count,
                                  double fr, double fi) {
  const Pair f{fr, fi};
  for (int64_t e = 0; e < count; ++e) add_to<Atomic>(g[q[e]], Pair{v[e], v[e]} * f);
}

// Atomic B^T for every node, window values from src.
template <int D, class Source>
void spread_atomic(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count;
  const NodeOrder order = node_order(p);
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    Spreader<D, true> spreader(p);
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      for_prefetch_group(i, M, [&](int64_t k) PLIM_INLINE_LAMBDA {
        const int64_t ahead = order(k);
        prefetch_node(src, p.x, spreader.nw.d, ahead);
        __builtin_prefetch(p.f + ahead);
      });
      if constexpr (D == 1) {
        const int64_t ahead = i + kPrefetchAhead / 2;
        if (ahead < M) prefetch_window_1d<true>(p.g, p.x[order(ahead)], p.n[0], p.m);
      }
      spreader.node(p, src, order(i), 0, p.n[0] - 1);
    }
  }
}

// Atomic B^T from the full table.
inline void spread_full_table_atomic(plim_plan &p) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m);
  fftw_complex *g = p.g;
  const fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel for schedule(static) num_threads(core::team_for_points(p))
  for (int64_t i = 0; i < M; ++i) {
    const int64_t j = order(i);
    spread_table_run<true>(g, p.psi + j * L, p.psi_grid_index + j * L, L, f[j][0], f[j][1]);
  }
}

}  // namespace plim::fast
