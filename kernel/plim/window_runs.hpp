// A node's window as runs of grid points, and the one traversal of it that
// the gather, the atomic spreading and the blockwise spreading share.
//
// In one dimension of length n a window is W = 2m+2 consecutive points from
// its first point s: s .. s+first-1 up to the end of the dimension, then,
// when it wraps, 0 .. W-first-1. Walking the runs instead of taking every
// index modulo n keeps the innermost dimension a contiguous slice of the grid.
//
// The traversal visits the window points in window order: dimension 0
// outermost, the last dimension innermost, each ascending. The weight of a
// point is the running product ((w_0 w_1) w_2 ...) of the per-dimension
// window values; the innermost dimension is handed to the caller's row
// operation as a contiguous run together with the product of the outer
// dimensions, so every gather and spreading has one loop over one row.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plim/window.hpp"

// The traversal and its row operations are small functions called per
// node, row and point; they must melt into one loop nest.
#define PLIM_INLINE inline __attribute__((always_inline))
#define PLIM_INLINE_LAMBDA __attribute__((always_inline))

namespace plim::fast {

using std::int64_t;

// First grid point of a window from its unreduced first support point u.
PLIM_INLINE int64_t grid_start(int64_t u, int64_t n) { return window::wrap_near(u, n); }

// Number of window points before the window wraps round the end.
PLIM_INLINE int64_t first_run(int64_t start, int64_t width, int64_t n) {
  return std::min(width, n - start);
}

// The runs of one dimension clipped to the grid indices lo..hi, each handed
// to fn(first grid index, first window index, count). Run 1 carries window
// indices 0..first-1, run 2 (the wrapped part) first..width-1.
template <class Fn>
PLIM_INLINE void for_each_run(int64_t start, int64_t first, int64_t width, int64_t lo, int64_t hi,
                              Fn &&fn) {
  const int64_t a = std::max(start, lo), b = std::min(start + first - 1, hi);
  if (a <= b) fn(a, a - start, b - a + 1);
  if (first < width) {
    const int64_t c = std::max<int64_t>(0, lo), e = std::min(width - first - 1, hi);
    if (c <= e) fn(c, c + first, e - c + 1);
  }
}

// Per-dimension description of one node's window. D > 0 fixes the
// dimension at compile time; D = 0 is the general form, whose arrays live
// in the per-thread scratch of the region.
template <int D>
struct NodeWindow {
  int64_t d = D;
  int64_t width = 0;  // 2m+2
  const int64_t *n = nullptr;
  int64_t start[D] = {};    // first grid point per dimension
  int64_t first[D] = {};    // points before the wrap per dimension
  const double *w[D] = {};  // window values per dimension
};

template <>
struct NodeWindow<0> {
  int64_t d = 0;
  int64_t width = 0;
  const int64_t *n = nullptr;
  int64_t *start = nullptr;
  int64_t *first = nullptr;
  const double **w = nullptr;
};

// Fills the window of node j: support from the coordinates, values from the
// window source (each dimension's values in values + t*width if the source
// computes them).
template <int D, class Source>
PLIM_INLINE void set_window(NodeWindow<D> &nw, const Source &src, const double *x, int64_t j,
                            int64_t m, double *values) {
  const int64_t d = D > 0 ? D : nw.d;
  for (int64_t t = 0; t < d; ++t) {
    const double xt = x[j * d + t];
    const int64_t nt = nw.n[t];
    const int64_t u = window::first_point(xt, nt, m);
    const int64_t s = grid_start(u, nt);
    nw.start[t] = s;
    nw.first[t] = first_run(s, nw.width, nt);
    nw.w[t] = src.values(j, t, xt, u, values + t * nw.width);
  }
}

namespace detail {

template <class Row>
void rows_next_dim(const NodeWindow<0> &nw, int64_t t, int64_t base, double P, Row &row);

// Outer dimension t of the traversal (t < d-1). For D > 0, T == t at
// compile time; for D = 0 the recursion runs on the plan's d. Rows of
// dimension 0 are clipped to lo..hi.
template <int D, int T, class Row>
PLIM_INLINE void rows_dim(const NodeWindow<D> &nw, int64_t t, int64_t base, double P, int64_t lo,
                          int64_t hi, Row &row) {
  const int64_t tt = D > 0 ? T : t;
  const bool next_is_last = D > 0 ? (T + 2 == D) : (t + 2 == nw.d);
  const double *w = nw.w[tt];
  const int64_t n_next = nw.n[tt + 1];
  if (tt > 0) lo = 0, hi = nw.n[tt] - 1;
  for_each_run(nw.start[tt], nw.first[tt], nw.width, lo, hi,
               [&](int64_t g0, int64_t l0, int64_t count) PLIM_INLINE_LAMBDA {
                 for (int64_t i = 0; i < count; ++i) {
                   // The first dimension alone carries no product yet.
                   const double Pn = tt == 0 ? w[l0 + i] : P * w[l0 + i];
                   const int64_t next = (base + g0 + i) * n_next;
                   if (next_is_last) {
                     row(next, Pn);
                   } else if constexpr (D == 0) {
                     rows_next_dim(nw, t + 1, next, Pn, row);
                   } else if constexpr (T + 2 < D) {
                     rows_dim<D, T + 1>(nw, t + 1, next, Pn, 0, 0, row);
                   }
                 }
               });
}

// The general dimension recurses through a call of its own.
template <class Row>
void rows_next_dim(const NodeWindow<0> &nw, int64_t t, int64_t base, double P, Row &row) {
  rows_dim<0, 0>(nw, t, base, P, 0, 0, row);
}

}  // namespace detail

// Visits the rows of one node's window: every combination of window
// indices of the outer dimensions (all but the last), in window order, as
// row(grid offset of the row's point with last-dimension index 0, product
// of the outer window values). Rows of dimension 0 outside lo..hi are
// skipped. In one dimension the window is a single row at offset 0 (and
// the clipping is the caller's, on the last dimension).
template <int D, class Row>
PLIM_INLINE void for_each_row(const NodeWindow<D> &nw, int64_t lo, int64_t hi, Row &&row) {
  if (nw.d == 1) {
    row(int64_t{0}, 1.0);
    return;
  }
  if constexpr (D != 1) detail::rows_dim<D, 0>(nw, 0, 0, 1.0, lo, hi, row);
}

// Visits the window of one node: op(grid offset of a contiguous run of the
// last dimension, its window values, count, product of the outer window
// values, whether that product applies), rows in window order and each row
// as its runs. Rows of dimension 0 outside lo..hi are skipped.
template <int D, class Op>
PLIM_INLINE void walk(const NodeWindow<D> &nw, int64_t lo, int64_t hi, Op &op) {
  const int64_t t = nw.d - 1;
  const bool one = nw.d == 1;
  const double *w = nw.w[t];
  const int64_t last_lo = one ? lo : 0, last_hi = one ? hi : nw.n[t] - 1;
  for_each_row(nw, lo, hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
    for_each_run(nw.start[t], nw.first[t], nw.width, last_lo, last_hi,
                 [&](int64_t g0, int64_t l0, int64_t count)
                     PLIM_INLINE_LAMBDA { op(base + g0, w + l0, count, P, !one); });
  });
}

}  // namespace plim::fast
