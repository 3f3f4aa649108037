// Blockwise spreading: the grid is cut into contiguous blocks of rows of
// the first dimension, one block per thread. A thread finds, by a binary
// search in the sorted node_indices, exactly the nodes whose windows reach
// its block and adds only the rows of each window that lie inside it, with
// plain additions: no two threads write the same grid point, and for a
// given thread count the order of additions into every point is fixed, so
// the result repeats bit for bit.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "plim.h"
#include "plim/call_order.hpp"
#include "plim/node_loop.hpp"
#include "plim/spread.hpp"
#include "plim/teams.hpp"

namespace plim::fast {

// count grid points from a set to zero, on the calling thread (none for a
// count <= 0).
inline void clear(fftw_complex *a, int64_t count) {
  if (count > 0) std::memset(a, 0, static_cast<std::size_t>(count) * sizeof(fftw_complex));
}

// A thread's rows and the key ranges of the nodes that reach them (all -1
// for a thread without rows; a range with lower end -1 is absent).
struct Block {
  int64_t first_row = -1, last_row = -1;
  int64_t a_lower = -1, a_upper = -1;
  int64_t b_lower = -1, b_upper = -1;
};

// Block of thread i of T over n0 rows of `rest` grid points each, for a
// window of 2m+2 rows. The first n0 mod Tn threads take one row more.
inline Block block_partition(int64_t n0, int64_t rest, int64_t m, int64_t T, int64_t i) {
  Block bl;
  const int64_t Tn = std::min(T, n0);
  if (i >= Tn) return bl;
  const int64_t q = n0 / Tn, r = n0 % Tn;
  bl.first_row = i * q + std::min(i, r);
  bl.last_row = bl.first_row + (i < r ? q + 1 : q) - 1;
  const int64_t all = n0 * rest - 1;
  if (Tn == 1) {
    bl.a_lower = 0;
    bl.a_upper = all;
    return bl;
  }
  // A node whose first window row is r touches rows r .. r+2m+1 (mod n0):
  // it reaches the block when r lies in first_row-2m-1 .. last_row.
  bl.a_lower = rest * (bl.first_row - 2 * m - 1);
  bl.a_upper = rest * (bl.last_row + 1) - 1;
  if (bl.a_lower < 0) {
    // Windows near the end of the first dimension wrap into this block.
    bl.b_lower = rest * (n0 + bl.first_row - 2 * m - 1);
    bl.b_upper = all;
    bl.a_lower = 0;
  }
  if (bl.b_lower != -1 && bl.b_lower <= bl.a_upper) {
    bl.a_upper = all;  // the two ranges overlap: one range of every node
    bl.b_lower = bl.b_upper = -1;
  }
  return bl;
}

// Grid points per row of the first dimension, n_1 ... n_{d-1}.
inline int64_t row_length(const plim_plan &p) {
  int64_t rest = 1;
  for (int64_t t = 1; t < p.d; ++t) rest *= p.n[t];
  return rest;
}

// The block's key ranges for keys shifted right by `shift` (the coarse
// keys of a call's own order): each range widened to the whole keys it
// touches, and two ranges that then meet made one. The nodes of the
// widened ends reach the block or lie beside it; the additions are clipped
// to the block's rows, so those beside it add nothing.
inline Block coarse_block(Block bl, int shift) {
  if (shift == 0 || bl.a_lower < 0) return bl;
  bl.a_lower >>= shift;
  bl.a_upper >>= shift;
  if (bl.b_lower >= 0) {
    bl.b_lower >>= shift;
    bl.b_upper >>= shift;
    if (bl.b_lower <= bl.a_upper) {
      bl.a_upper = bl.b_upper;
      bl.b_lower = bl.b_upper = -1;
    }
  }
  return bl;
}

// The calling thread's block in the enclosing parallel region, its key
// ranges in the keys of the call's order.
inline Block this_thread_block(const plim_plan &p, int shift = 0) {
  return coarse_block(
      block_partition(p.n[0], row_length(p), p.m, omp_get_num_threads(), omp_get_thread_num()),
      shift);
}

// The slab form of the spreading (three dimensions): the rows of the first
// dimension are cut into slabs at least 2m+1 rows deep, as many as that
// allows, a number that depends on the grid and m alone. The nodes whose
// windows start in a slab are walked once for it, whole: the rows of their
// windows inside the slab go to the grid, the 2m+1 rows after it
// (cyclically, the start of the next slab) to a halo of the slab's own in
// the room of g_hat (free until the backward FFT writes it). Once the team
// has joined, the first 2m+1 rows of every slab receive the previous
// slab's halo. The threads share the slabs' rows and halo rows out in
// equal parts, each walking the nodes of the slabs it has parts of. At 8
// threads the row blocks of one block per thread (64^3, sigma = 2: 16
// rows) are as deep as a window, so nearly every node was walked by two
// threads, its window values read twice and its rows split. Every grid
// point receives its sums in one fixed order whatever the team: its slab's
// nodes in key order, then the halo, itself the previous slab's nodes in
// key order.
struct Slabs {
  int64_t n0 = 0, rest = 0, h = 0, count = 0, shift = 0;
  int64_t first(int64_t k) const { return k * (n0 / count) + std::min(k, n0 % count); }
  int64_t depth(int64_t k) const { return first(k + 1) - first(k); }
};

// The slabs of plan p whose keys are shifted right by `shift`, false where
// the form does not serve: another dimension, one grid for both (no room
// for the halos), fewer than two slabs, or keys that do not tell the row of
// a window's first point.
inline bool slabs_of(const plim_plan &p, int shift, Slabs &s) {
  if (p.d != 3 || !p.g_hat || p.g_hat == p.g || p.m < 0) return false;
  s.n0 = p.n[0];
  s.rest = row_length(p);
  s.h = 2 * p.m + 1;
  s.count = s.n0 / s.h;
  s.shift = shift;
  return s.count >= 2 && shift >= 0 && shift <= 62 && s.rest % (int64_t{1} << shift) == 0;
}

// Slab k's halo, h rows of `rest` points, in the room of g_hat (count h
// rows <= n0 rows).
inline fftw_complex *slab_halo(const plim_plan &p, const Slabs &s, int64_t k) {
  return p.g_hat + k * s.h * s.rest;
}

// fn(k, e0, e1) for the parts of slabs that thread t of T spreads: rows
// e0 .. e1 of slab k's rows and then its halo rows (0 .. depth-1 the slab's
// own, depth .. depth+h-1 the halo's). The slabs' rows and halo rows, one
// after the other, are shared out in equal contiguous parts: a thread may
// take several slabs, or a part of one or two, and walks the nodes of every
// slab it has a part of.
template <class Fn>
void for_each_slab_part(const Slabs &s, int64_t T, int64_t t, Fn &&fn) {
  const int64_t all = s.n0 + s.count * s.h, v0 = all * t / T, v1 = all * (t + 1) / T;
  for (int64_t k = 0, base = 0; k < s.count && base < v1; ++k) {
    const int64_t end = base + s.depth(k) + s.h;
    const int64_t lo = std::max(v0, base), hi = std::min(v1, end);
    if (lo < hi) fn(k, lo - base, hi - 1 - base);
    base = end;
  }
}

// After the walk, on thread t of T (every grid point once, whatever the
// share): the halo of slab k-1 (cyclically) added into the first h rows of
// slab k.
inline void add_slab_halos(const plim_plan &p, const Slabs &s, int64_t T, int64_t t) {
  const int64_t r0 = s.n0 * t / T, r1 = s.n0 * (t + 1) / T;
  int64_t k = 0;
  while (s.first(k + 1) <= r0) ++k;
  for (int64_t row = r0; row < r1; ++row) {
    if (row >= s.first(k + 1)) ++k;
    const int64_t at = row - s.first(k);
    if (at >= s.h) continue;
    double *to = p.g[row * s.rest];
    const double *from = slab_halo(p, s, k == 0 ? s.count - 1 : k - 1)[at * s.rest];
    for (int64_t e = 0; e < 2 * s.rest; ++e) to[e] += from[e];
  }
}

// A walk that fetches nothing ahead.
struct NoLookahead {
  PLIM_INLINE void operator()(int64_t) const {}
};

// The positions i0 .. i1-1 of the nodes whose keys lie in lower..upper
// (false for an absent range, lower < 0): i0 is the first position whose key
// is not below lower, i1 the first whose key is above upper.
inline bool key_positions(const node_index_pair *ni, int64_t M, int64_t lower, int64_t upper,
                          int64_t &i0, int64_t &i1) {
  if (M <= 0 || lower < 0) return false;
  const auto first_above = [&](auto below) {
    int64_t lo = 0, hi = M;  // the answer lies in lo .. hi
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (below(ni[mid].key))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  i0 = first_above([&](int64_t key) { return key < lower; });
  i1 = first_above([&](int64_t key) { return key <= upper; });
  return i0 < i1;
}

// fn(j) for the nodes whose keys lie in lower..upper, in ascending key
// order. ahead(j) is told the nodes kPrefetchAhead positions further on, a
// group at a time (node_loop.hpp), so that their data can be fetched before
// it is needed.
template <class Fn, class Ahead = NoLookahead>
PLIM_INLINE void for_each_node_in_keys(const node_index_pair *ni, int64_t M, int64_t lower,
                                       int64_t upper, Fn &&fn, Ahead &&ahead = Ahead{}) {
  int64_t i0, i1;
  if (!key_positions(ni, M, lower, upper, i0, i1)) return;
  for (int64_t pos = i0; pos < i1; ++pos) {
    for_prefetch_group(pos, M, [&](int64_t k) PLIM_INLINE_LAMBDA { ahead(ni[k].node); });
    fn(ni[pos].node);
  }
}

// The blockwise node walk: range A, then range B.
template <class Fn, class Ahead = NoLookahead>
PLIM_INLINE void for_each_node_of_block(const Block &bl, const node_index_pair *ni, int64_t M,
                                        Fn &&fn, Ahead &&ahead = Ahead{}) {
  for_each_node_in_keys(ni, M, bl.a_lower, bl.a_upper, fn, ahead);
  for_each_node_in_keys(ni, M, bl.b_lower, bl.b_upper, fn, ahead);
}

// Blockwise B^T for every node, window values from src, the nodes in the
// call's order.
template <int D, class Source>
void spread_blockwise(plim_plan &p, const Source &src, const CallOrder &order) {
  const int64_t M = p.node_count;
  const node_index_pair *ni = order.nodes();
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    const Block bl = this_thread_block(p, order.shift());
    Spreader<D> spreader(p);
    for_each_node_of_block(
        bl, ni, M,
        [&](int64_t j) PLIM_INLINE_LAMBDA { spreader.node(p, src, j, bl.first_row, bl.last_row); },
        [&](int64_t j) PLIM_INLINE_LAMBDA {
          prefetch_node(src, p.x, spreader.nw.d, j);
          __builtin_prefetch(p.f + j);
        });
  }
}

// Blockwise B^T from the full table. A node's entries form 2m+2 runs of
// (2m+2)^(d-1) entries, each inside one row of the first dimension: one
// index test per run decides whether the run is this thread's.
inline void spread_full_table_blockwise(plim_plan &p, const CallOrder &order) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m), W = 2 * p.m + 2;
  const int64_t B = L / W;
  fftw_complex *g = p.g;
  const fftw_complex *f = p.f;
  const node_index_pair *ni = order.nodes();
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    const Block bl = this_thread_block(p, order.shift());
    const int64_t rest = row_length(p);
    const int64_t lo = rest * bl.first_row, hi = rest * (bl.last_row + 1);
    for_each_node_of_block(bl, ni, M, [&](int64_t j) PLIM_INLINE_LAMBDA {
      const double *v = p.psi + j * L;
      const int64_t *q = p.psi_grid_index + j * L;
      for (int64_t k = 0; k < W; ++k) {
        const int64_t at = q[k * B];
        if (at >= lo && at < hi) spread_table_run(g, v + k * B, q + k * B, B, f[j][0], f[j][1]);
      }
    });
  }
}

}  // namespace plim::fast
