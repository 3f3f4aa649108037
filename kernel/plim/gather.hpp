// Convolution B of the fast transform: every sample is the window-weighted
// sum of the grid values around its node, summed from zero in window order
// by the one thread that owns the node. The result does not depend on the
// node order or the thread count.
//
// A sum in a fixed order is one chain of dependent additions, as long as
// the window. The gather therefore runs a batch of nodes side by side, each
// with its own chain, so that the additions of different nodes overlap:
// the window traversal lists the rows of each node (grid offset and product
// of the outer window values), and the kernel walks the rows of the batch
// in step, every node at the same window index of the last dimension. The
// real and imaginary parts of a sum travel together in one two-lane vector.
// Nodes whose window wraps round the end of the last dimension gather
// through a column list; the others read their rows as contiguous runs.
#pragma once

#include <cstdint>
#include <type_traits>

#include "plim.h"
#include "plim/node_loop.hpp"

namespace plim::fast {

// Two doubles, the real and imaginary part of a grid value or a sum. The
// operations act on each lane alone, exactly as on two scalars.
typedef double Pair __attribute__((vector_size(16)));

PLIM_INLINE Pair load_pair(const double *p) {
  Pair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

PLIM_INLINE void store_pair(double *p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }

// Pins a running sum in a register at this point of the instruction
// stream: the compiler would otherwise regroup the unrolled additions node
// by node, one long chain after the other.
PLIM_INLINE void keep_order(Pair &v) {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("" : "+x"(v));
#else
  (void)v;
#endif
}

// fn(integral_constant<int, b>) for b = 0 .. G-1, unrolled.
template <int G, int B = 0, class Fn>
PLIM_INLINE void for_each_lane(Fn &&fn) {
  if constexpr (B < G) {
    fn(std::integral_constant<int, B>{});
    for_each_lane<G, B + 1>(fn);
  }
}

// A row of a node's window: offset in doubles of its first grid value (of
// its column 0 when the window wraps in the last dimension) and the
// product of the window values of the outer dimensions.
struct GatherRow {
  int64_t offset;
  double P;
};

// Records the rows that the traversal visits; the first run of each row
// (window index 0 of the last dimension) marks the row.
struct RowRecorder {
  GatherRow *rows;
  const double *w_last;
  int64_t shift;  // start of the last dimension's window, for wrapped rows
  int64_t count = 0;
  PLIM_INLINE void operator()(int64_t off, const double *w, int64_t, double P, bool) {
    if (w == w_last) rows[count++] = {2 * (off - shift), P};
  }
};

// What the kernel needs of a node besides its rows: the window values of
// the last dimension, each twice (one per lane), and, for a window that
// wraps there, the offset in doubles of each column.
template <int D>
PLIM_INLINE void prepare_last(const NodeWindow<D> &nw, double *doubled, int64_t *col) {
  const int64_t t = nw.d - 1, s = nw.start[t], first = nw.first[t];
  const double *w = nw.w[t];
  for (int64_t l = 0; l < nw.width; ++l) doubled[2 * l] = doubled[2 * l + 1] = w[l];
  if (col)
    for (int64_t l = 0; l < nw.width; ++l) col[l] = 2 * (l < first ? s + l : l - first);
}

PLIM_INLINE bool wraps_last(const NodeWindow<0> &nw) { return nw.first[nw.d - 1] < nw.width; }
template <int D>
PLIM_INLINE bool wraps_last(const NodeWindow<D> &nw) {
  return nw.first[D - 1] < nw.width;
}

// The gather kernel: the G nodes of a batch (rows(b), doubled(b), col(b))
// summed in step over nrows rows of width points. Scaled: the rows carry a
// product of outer window values (d > 1); Wrapped: the columns come from
// the column lists.
template <int W, int G, bool Wrapped, bool Scaled, class Batch>
PLIM_INLINE void gather_kernel(const double *g, int64_t nrows, int64_t width, const Batch &batch,
                               Pair (&sum)[G]) {
  for (int64_t r = 0; r < nrows; ++r) {
    const double *base[G];
    Pair P[G];
    for (int b = 0; b < G; ++b) {
      const GatherRow row = batch.rows(b)[r];
      base[b] = g + row.offset;
      P[b] = Pair{row.P, row.P};
    }
    // The nodes of the batch are written out one after the other (not as a
    // loop the compiler could move outwards), so that consecutive
    // additions belong to different chains.
    for_row<W>(width, [&](int64_t l) PLIM_INLINE_LAMBDA {
      for_each_lane<G>([&](auto lane) PLIM_INLINE_LAMBDA {
        constexpr int b = decltype(lane)::value;
        const Pair w = load_pair(batch.doubled(b) + 2 * l);
        const Pair v = Scaled ? P[b] * w : w;
        const Pair q = load_pair(base[b] + (Wrapped ? batch.col(b)[l] : 2 * l));
        sum[b] += q * v;
        keep_order(sum[b]);
      });
    });
  }
}

// Batches of G nodes whose window width W and dimension D are known at
// compile time, one of unwrapped and one of wrapped last dimensions; every
// array lives in the batch, on the thread's stack.
template <int D, int W, int G>
struct FixedBatches {
  static constexpr int64_t kRows = [] {
    int64_t r = 1;
    for (int t = 1; t < D; ++t) r *= W;
    return r;
  }();
  struct Slot {
    int64_t node;
    double doubled[2 * W];
    int64_t col[W];
    GatherRow rows[kRows];
  };
  struct Group {
    Slot slot[G];
    int filled = 0;
    const GatherRow *rows(int b) const { return slot[b].rows; }
    const double *doubled(int b) const { return slot[b].doubled; }
    const int64_t *col(int b) const { return slot[b].col; }
  } group[2];
};

// One slot, or the scratch of one node, viewed as a batch of one.
struct OneNode {
  const GatherRow *r;
  const double *d;
  const int64_t *c;
  const GatherRow *rows(int) const { return r; }
  const double *doubled(int) const { return d; }
  const int64_t *col(int) const { return c; }
};

template <int W, int G, bool Scaled, class Batch>
PLIM_INLINE void gather_batch(const double *g, bool wrapped, int64_t nrows, int64_t width,
                              const Batch &batch, Pair (&sum)[G]) {
  for (int b = 0; b < G; ++b) sum[b] = Pair{0.0, 0.0};
  if (wrapped)
    gather_kernel<W, G, true, Scaled>(g, nrows, width, batch, sum);
  else
    gather_kernel<W, G, false, Scaled>(g, nrows, width, batch, sum);
}

// B for every node with the width and dimension fixed: batches of G.
template <int D, int W, class Source>
void gather_batched(plim_plan &p, const Source &src) {
  constexpr int G = 4;
  constexpr bool kScaled = D > 1;
  using Batches = FixedBatches<D, W, G>;
  const int64_t M = p.node_count;
  const double *g = p.g[0];
  fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    Batches batches;
    NodeWindow<D> nw = make_window<D>(p, nullptr);
    double values[D * W];
    const int64_t last_row = p.n[0] - 1;
    auto flush = [&](int wrapped, int count) PLIM_INLINE_LAMBDA {
      auto &grp = batches.group[wrapped];
      if (count == G) {
        Pair sum[G];
        gather_batch<W, G, kScaled>(g, wrapped, Batches::kRows, W, grp, sum);
        for (int b = 0; b < G; ++b) f[grp.slot[b].node][0] = sum[b][0], f[grp.slot[b].node][1] = sum[b][1];
      } else {
        for (int b = 0; b < count; ++b) {  // the thread's last nodes, one by one
          const auto &s = grp.slot[b];
          Pair sum[1];
          gather_batch<W, 1, kScaled>(g, wrapped, Batches::kRows, W, OneNode{s.rows, s.doubled, s.col}, sum);
          f[s.node][0] = sum[0][0], f[s.node][1] = sum[0][1];
        }
      }
      grp.filled = 0;
    };
#pragma omp for schedule(static) nowait
    for (int64_t i = 0; i < M; ++i) {
      if (i + kPrefetchAhead < M) prefetch_node(src, p.x, D, order(i + kPrefetchAhead));
      if constexpr (D == 1) {
        const int64_t ahead = i + kPrefetchAhead / 2;
        if (ahead < M) prefetch_window_1d(p.g, p.x[order(ahead)], p.n[0], p.m);
      }
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, values);
      const int wrapped = wraps_last(nw) ? 1 : 0;
      auto &grp = batches.group[wrapped];
      auto &s = grp.slot[grp.filled];
      s.node = j;
      RowRecorder rec{s.rows, nw.w[D - 1], wrapped ? nw.start[D - 1] : 0};
      walk(nw, 0, last_row, rec);
      prepare_last(nw, s.doubled, wrapped ? s.col : nullptr);
      if (++grp.filled == G) flush(wrapped, G);
    }
    flush(0, batches.group[0].filled);
    flush(1, batches.group[1].filled);
  }
}

// Row operation of the traversal in the general case: each row goes to the
// kernel as soon as the traversal reaches its first run (the kernel takes
// the wrapped run of the row with it, through the column list).
struct RowGather {
  const double *g;
  const double *w_last;
  const double *doubled;
  const int64_t *col;
  int64_t width;
  Pair sum[1] = {Pair{0.0, 0.0}};
  PLIM_INLINE void operator()(int64_t off, const double *w, int64_t, double P, bool scaled) {
    if (w != w_last) return;
    const GatherRow row{2 * off, P};
    // The row's offset points at its first run; the columns count from 0.
    const GatherRow from_zero{row.offset - col[0], P};
    const OneNode one{&from_zero, doubled, col};
    if (scaled)
      gather_kernel<0, 1, true, true>(g, 1, width, one, sum);
    else
      gather_kernel<0, 1, true, false>(g, 1, width, one, sum);
  }
};

// B for every node, one node at a time: any dimension and any width.
template <int D, class Source>
void gather_single(plim_plan &p, const Source &src) {
  const int64_t M = p.node_count;
  const double *g = p.g[0];
  fftw_complex *f = p.f;
  const NodeOrder order = node_order(p);
#pragma omp parallel
  {
    Scratch scratch(p.d, 2 * p.m + 2);
    NodeWindow<D> nw = make_window<D>(p, &scratch);
    const int64_t last_row = p.n[0] - 1, last = nw.d - 1;
#pragma omp for schedule(static)
    for (int64_t i = 0; i < M; ++i) {
      if (i + kPrefetchAhead < M) prefetch_node(src, p.x, nw.d, order(i + kPrefetchAhead));
      const int64_t j = order(i);
      set_window(nw, src, p.x, j, p.m, scratch.values());
      prepare_last(nw, scratch.doubled(), scratch.columns());
      RowGather op{g, nw.w[last], scratch.doubled(), scratch.columns(), nw.width};
      walk(nw, 0, last_row, op);
      f[j][0] = op.sum[0][0];
      f[j][1] = op.sum[0][1];
    }
  }
}

template <int D, int W, class Source>
void gather(plim_plan &p, const Source &src) {
  if constexpr (D > 0 && W > 0)
    gather_batched<D, W>(p, src);
  else
    gather_single<D>(p, src);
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
