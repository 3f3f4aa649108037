// Spreading B^T of the fast adjoint: every sample, weighted by its window,
// is added into the grid points around its node. On more than one thread
// each thread adds only into its own rows of the grid (blockwise.hpp), so
// no addition is shared and none is atomic; this file holds the per-node
// step of the general form and the spreading of a team of one.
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
template <int D>
struct Spreader {
  Scratch scratch;
  NodeWindow<D> nw;
  SpreadKernel kernel;

  explicit Spreader(const plim_plan &p)
      : scratch(p.d, 2 * p.m + 2),
        nw(make_window<D>(p, &scratch)),
        kernel(nw.d > 1 ? spread_kernel<true>(p.m) : spread_kernel<false>(p.m)) {}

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
PLIM_INLINE void spread_table_run(fftw_complex *g, const double *v, const int64_t *q, int64_t count,
                                  double fr, double fi) {
  const Pair f{fr, fi};
  for (int64_t e = 0; e < count; ++e) add_to(g[q[e]], Pair{v[e], v[e]} * f);
}

// B^T on one thread, window values from src: every node in the plan's
// order (its own numbering without SORT_NODES), every row the thread's.
template <int D, class Source>
void spread_alone(plim_plan &p, const Source &src, const NodeOrder &order) {
  Spreader<D> spreader(p);
  const int64_t M = p.node_count;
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

// B^T from the full table on one thread, in the plan's order (the order in
// which one thread's blockwise walk visits the sorted nodes, so that the
// sums do not depend on the team).
inline void spread_full_table_alone(plim_plan &p, const NodeOrder &order) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m);
  for (int64_t i = 0; i < M; ++i) {
    const int64_t j = order(i);
    spread_table_run(p.g, p.psi + j * L, p.psi_grid_index + j * L, L, p.f[j][0], p.f[j][1]);
  }
}

}  // namespace plim::fast
