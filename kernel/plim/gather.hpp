// Convolution B of the fast transform: every sample is the window-weighted
// sum of the grid values around its node, summed from zero in window order
// by the one thread that owns the node. The result does not depend on the
// node order or the thread count.
//
// A sum in a fixed order is one chain of dependent additions, as long as
// the window; the nodes therefore go to the kernel in batches (four, eight
// for the 256-bit kernel), each node with its own chain, so that the
// additions of different nodes overlap. A
// batch holds nodes whose windows either all wrap round the end of the last
// dimension (read through column lists) or all do not (read as contiguous
// runs).
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/kernel_choice.hpp"
#include "plim/node_loop.hpp"

namespace plim::fast {

PLIM_INLINE bool wraps_last(const NodeWindow<0> &nw) { return nw.first[nw.d - 1] < nw.width; }
template <int D>
PLIM_INLINE bool wraps_last(const NodeWindow<D> &nw) {
  return nw.first[D - 1] < nw.width;
}

// The last dimension of a node for the gather kernel: its window values,
// each twice, and, for a window that wraps there, the offset in doubles of
// each column.
template <int D>
PLIM_INLINE void prepare_last(const NodeWindow<D> &nw, double *doubled, int64_t *col) {
  const int64_t t = nw.d - 1, s = nw.start[t], first = nw.first[t];
  const double *w = nw.w[t];
  for (int64_t l = 0; l < nw.width; ++l) doubled[2 * l] = doubled[2 * l + 1] = w[l];
  if (col)
    for (int64_t l = 0; l < nw.width; ++l) col[l] = 2 * (l < first ? s + l : l - first);
}

// The rows of a node for the gather kernel: offsets of the first points of
// the rows, or of their columns 0 when the window wraps in the last
// dimension.
template <int D>
PLIM_INLINE int64_t record_rows(const NodeWindow<D> &nw, bool wrapped, GatherRow *rows) {
  const int64_t shift = wrapped ? 0 : nw.start[nw.d - 1];
  int64_t count = 0;
  for_each_row(nw, 0, nw.n[0] - 1, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
    rows[count++] = {2 * (base + shift), P};
  });
  return count;
}

// B for every node in batches of G (4, or 8 for the wide kernel): one to
// three dimensions, m = 2 .. 8.
template <int D, int G, class Source>
void gather_batched(plim_plan &p, const Source &src) {
  constexpr bool kScaled = D > 1;
  constexpr int64_t kW = kMaxFixedWidth, kRows = fixed_rows_of(D);
  const GatherKernel<G> kernel[2] = {gather_kernel<G, false, kScaled>(p.m),
                                     gather_kernel<G, true, kScaled>(p.m)};
  const GatherKernel<1> single[2] = {gather_kernel<1, false, kScaled>(p.m),
                                     gather_kernel<1, true, kScaled>(p.m)};
  const int64_t M = p.node_count, width = 2 * p.m + 2;
  const double *g = p.g[0];
  fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    struct Slot {
      int64_t node;
      double doubled[2 * kW];
      int64_t col[kW];
      GatherRow rows[kRows];
    };
    Slot slot[2][G];  // batches of windows that do not wrap and that wrap
    int filled[2] = {0, 0};
    int64_t nrows = 0;
    NodeWindow<D> nw = make_window<D>(p, nullptr);
    double values[D * kW];
    auto write = [&](int64_t j, Pair v) PLIM_INLINE_LAMBDA {
      f[j][0] = v[0];
      f[j][1] = v[1];
    };
#pragma omp for schedule(static) nowait
    for (int64_t i = 0; i < M; ++i) {
      for_prefetch_group(i, M, [&](int64_t k) PLIM_INLINE_LAMBDA {
        const int64_t ahead = order(k);
        prefetch_node(src, p.x, D, ahead);
        prefetch_write(f + ahead);
      });
      if constexpr (D == 1) {
        for_prefetch_group<kPrefetchAhead / 2>(i, M, [&](int64_t k) PLIM_INLINE_LAMBDA {
          prefetch_window_1d(p.g, p.x[order(k)], p.n[0], p.m);
        });
      }
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, values);
      const int wrapped = wraps_last(nw) ? 1 : 0;
      Slot &s = slot[wrapped][filled[wrapped]];
      s.node = j;
      nrows = record_rows(nw, wrapped, s.rows);
      prepare_last(nw, s.doubled, wrapped ? s.col : nullptr);
      if (++filled[wrapped] < G) continue;
      filled[wrapped] = 0;
      GatherBatch<G> batch;
      for (int b = 0; b < G; ++b) {
        batch.rows[b] = slot[wrapped][b].rows;
        batch.doubled[b] = slot[wrapped][b].doubled;
        batch.col[b] = slot[wrapped][b].col;
      }
      Pair sum[G];
      for (int b = 0; b < G; ++b) sum[b] = Pair{0.0, 0.0};
      kernel[wrapped](g, nrows, width, batch, sum);
      for (int b = 0; b < G; ++b) write(slot[wrapped][b].node, sum[b]);
    }
    // The thread's last nodes, fewer than a batch, one by one.
    for (int wrapped = 0; wrapped < 2; ++wrapped) {
      for (int b = 0; b < filled[wrapped]; ++b) {
        const Slot &s = slot[wrapped][b];
        const GatherBatch<1> one{{s.rows}, {s.doubled}, {s.col}};
        Pair sum[1] = {Pair{0.0, 0.0}};
        single[wrapped](g, nrows, width, one, sum);
        write(s.node, sum[0]);
      }
    }
  }
}

// B for every node, one node at a time and each row as the traversal
// reaches it: any dimension and any width.
template <int D, class Source>
void gather_single(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count, width = 2 * p.m + 2;
  const double *g = p.g[0];
  fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
  const GatherKernel<1> kernel[2] = {gather_kernel<1, true, false>(p.m),
                                     gather_kernel<1, true, true>(p.m)};
#pragma omp parallel
  {
    Scratch scratch(p.d, width);
    NodeWindow<D> nw = make_window<D>(p, &scratch);
    const GatherKernel<1> row_kernel = kernel[nw.d > 1 ? 1 : 0];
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
      Pair sum[1] = {Pair{0.0, 0.0}};
      for_each_row(nw, 0, p.n[0] - 1, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
        const GatherRow row{2 * base, P};
        const GatherBatch<1> one{{&row}, {scratch.doubled()}, {scratch.columns()}};
        row_kernel(g, 1, width, one, sum);
      });
      f[j][0] = sum[0][0];
      f[j][1] = sum[0][1];
    }
  }
}

template <int D, class Source>
void gather(plim_plan &p, const Source &src) {
  if constexpr (D > 0) {
    if (p.m >= 2 && p.m <= 8) {
#if defined(__x86_64__)
      if (wide_kernels_enabled()) return gather_batched<D, kWideBatch>(p, src);
#endif
      return gather_batched<D, 4>(p, src);
    }
  }
  gather_single<D>(p, src);
}

// B from the full table: (2m+2)^d products and grid indices per node.
inline void gather_full_table(plim_plan &p) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m);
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
