// Pieces shared by every node loop of the fast path: the order in which
// nodes are visited, the fixed-or-runtime trip count of a row, and the
// binding of a node's window to the thread's scratch.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plim.h"
#include "plim/plan_sizes.hpp"
#include "plim/scratch.hpp"
#include "plim/window_runs.hpp"

namespace plim::fast {

using std::int64_t;

// Node at position i: the call's order (call_order.hpp), else i itself.
struct NodeOrder {
  const node_index_pair *sorted;
  int64_t operator()(int64_t i) const { return sorted ? sorted[i].node : i; }
};

// Nodes are visited in grid order, so their coordinates, table rows and
// samples are read at random: every node costs a few cache lines, mostly on
// pages that the TLB does not hold. The loops fetch them kPrefetchAhead
// positions ahead, kPrefetchGroup nodes at a time: prefetches issued back to
// back let the page walks of several nodes overlap, where the prefetches of
// one node between two windows' arithmetic would wait for their walks one by
// one. In one dimension (where the grid itself is read at random when the
// nodes are not sorted) the grid window is fetched half as far ahead.
constexpr int64_t kPrefetchAhead = 32;
constexpr int64_t kPrefetchGroup = 8;

// fn(k) for the positions k of the group that position i starts (every
// kPrefetchGroup-th position), Ahead further on and below M.
template <int64_t Ahead = kPrefetchAhead, class Fn>
PLIM_INLINE void for_prefetch_group(int64_t i, int64_t M, Fn &&fn) {
  if (i % kPrefetchGroup != 0) return;
  const int64_t end = std::min(M, i + Ahead + kPrefetchGroup);
  for (int64_t k = i + Ahead; k < end; ++k) fn(k);
}

// A prefetch with the intent to write: the line arrives owned, so the
// store (or the atomic update) that follows does not wait for it a second
// time. (Where the instruction is missing it executes as a no-op.)
PLIM_INLINE void prefetch_write(const void *a) {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("prefetchw %0" ::"m"(*static_cast<const char *>(a)));
#else
  __builtin_prefetch(a, 1);
#endif
}

template <class Source>
PLIM_INLINE void prefetch_node(const Source &src, const double *x, int64_t d, int64_t j) {
  __builtin_prefetch(x + j * d);
  src.prefetch(j);
}

// The grid window of a one-dimensional node, from its coordinate; for the
// spreading (Write) with the intent to write.
template <bool Write = false>
PLIM_INLINE void prefetch_window_1d(const fftw_complex *g, double x, int64_t n, int64_t m) {
  const int64_t s = grid_start(window::first_point(x, n, m), n);
  const char *a = reinterpret_cast<const char *>(g + s);
  const int64_t bytes = std::min<int64_t>(2 * m + 2, n - s) * 16;
  auto fetch = [](const char *line) PLIM_INLINE_LAMBDA {
    if constexpr (Write)
      prefetch_write(line);
    else
      __builtin_prefetch(line);
  };
  for (int64_t o = 0; o < bytes; o += 64) fetch(a + o);
  fetch(a + bytes - 1);
}

// Runs body(l) for l = 0 .. count-1. A full row of a window whose width W
// is known at compile time gets a fixed trip count, unrolled, with the
// points' loads at constant offsets; wrapped or clipped rows take the
// counted loop.
template <int W, class Body>
PLIM_INLINE void for_row(int64_t count, Body &&body) {
  if constexpr (W > 0) {
    if (count == W) {
#pragma GCC unroll 18
      for (int64_t l = 0; l < W; ++l) body(l);
      return;
    }
  }
  for (int64_t l = 0; l < count; ++l) body(l);
}

// A node window; the general dimension keeps its arrays in the scratch.
template <int D>
inline NodeWindow<D> make_window(const plim_plan &p, const Scratch *s) {
  NodeWindow<D> nw;
  nw.d = D > 0 ? D : p.d;
  nw.width = 2 * p.m + 2;
  nw.n = p.n;
  if constexpr (D == 0) {
    nw.start = s->runs();
    nw.first = s->runs() + nw.d;
    nw.w = s->rows();
  }
  return nw;
}

}  // namespace plim::fast
