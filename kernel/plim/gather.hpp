// Convolution B of the fast transform in its general form: every sample is
// the window-weighted sum of the grid values around its node, summed from
// zero in window order by the one thread that owns the node, one node at a
// time and each row as the window traversal reaches it (window_runs.hpp).
// It serves any dimension, any cut-off and any window source; the common
// plans (one to three dimensions, m = 2 .. 8) take the node kernels
// instead (node_loops.hpp). The result does not depend on the node order or
// the thread count.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/call_order.hpp"
#include "plim/kernel_choice.hpp"
#include "plim/node_loop.hpp"
#include "plim/teams.hpp"

namespace plim::fast {

// The last dimension of a node for the gather kernel: its window values,
// each twice, and the offset in doubles of each column.
template <int D>
PLIM_INLINE void prepare_last(const NodeWindow<D> &nw, double *doubled, int64_t *col) {
  const int64_t t = nw.d - 1, s = nw.start[t], first = nw.first[t];
  const double *w = nw.w[t];
  for (int64_t l = 0; l < nw.width; ++l) doubled[2 * l] = doubled[2 * l + 1] = w[l];
  for (int64_t l = 0; l < nw.width; ++l) col[l] = 2 * (l < first ? s + l : l - first);
}

// B for every node.
template <int D, class Source>
void gather(plim_plan &p, const Source &src, const CallOrder &call_order) {
  const int64_t M = p.node_count, width = 2 * p.m + 2;
  const double *g = p.g[0];
  fftw_complex *f = p.f;
  const NodeOrder order{call_order.nodes()};
  const GatherKernel kernel[2] = {gather_kernel<false>(p.m), gather_kernel<true>(p.m)};
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    Scratch scratch(p.d, width);
    NodeWindow<D> nw = make_window<D>(p, &scratch);
    const GatherKernel row_kernel = kernel[nw.d > 1 ? 1 : 0];
    const GatherLast last{scratch.doubled(), scratch.columns()};
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      for_prefetch_group(i, M, [&](int64_t k) PLIM_INLINE_LAMBDA {
        const int64_t ahead = order(k);
        prefetch_node(src, p.x, nw.d, ahead);
        prefetch_write(f + ahead);
      });
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, scratch.values());
      prepare_last(nw, scratch.doubled(), scratch.columns());
      Pair sum = Pair{0.0, 0.0};
      for_each_row(nw, 0, p.n[0] - 1, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
        const GatherRow row{2 * base, P};
        row_kernel(g, &row, 1, width, last, &sum);
      });
      f[j][0] = sum[0];
      f[j][1] = sum[1];
    }
  }
}

// B from the full table: (2m+2)^d products and grid indices per node.
inline void gather_full_table(plim_plan &p, const CallOrder &call_order) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m);
  const fftw_complex *g = p.g;
  fftw_complex *f = p.f;
  const double *psi = p.psi;
  const int64_t *index = p.psi_grid_index;
  const NodeOrder order{call_order.nodes()};
#pragma omp parallel for schedule(static) num_threads(core::team_for_points(p))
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
