// The two loops over a node's window rows that do the arithmetic of the
// fast path: the gather of B and the spreading of B^T. Everything else
// (where the window values come from, which nodes a thread visits, how a
// window splits into rows) is told to them as rows: the grid offset of a
// row's column 0 and the product P of the outer window values, walked by
// the one window traversal (window_runs.hpp).
//
// They serve the plans that the node kernels (node_kernels.hpp) do not: the
// general dimension and cut-offs outside 2 .. 8, and the window sources of
// other plan kinds. They are instantiated per window width W = 2m+2 (W = 0:
// the width at run time); m = 2 .. 8 get a trip count fixed at compile
// time. A point of a row costs two two-lane products and one two-lane
// addition: (re, im) of a grid value or a sum travel together.
// (kernel_choice.hpp picks the kernel for a plan.)
#pragma once

#include <cstdint>
#include <type_traits>

#include "plim/dispatch.hpp"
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

// A row of a node's window: offset in doubles of the grid value of the
// row's column 0 and the product of the window values of the outer
// dimensions.
struct GatherRow {
  int64_t offset;
  double P;
};

// ------------------------------------------------------------------ gather

// The last dimension of a node's window for the gather: its window values
// doubled (one per lane) and the offset in doubles of each of its columns
// from the row's column 0 (the runs of a window that wraps round the end).
struct GatherLast {
  const double *doubled;
  const int64_t *col;
};

// Adds the node's window rows to its running sum (re, im), each row in
// window order.
template <int W, bool Scaled>
__attribute__((noinline)) void gather_rows(const double *g, const GatherRow *rows, int64_t nrows,
                                           int64_t width, const GatherLast &last, Pair *sum_io) {
  Pair sum = *sum_io;
  for (int64_t r = 0; r < nrows; ++r) {
    const double *base = g + rows[r].offset;
    const Pair P{rows[r].P, rows[r].P};
    for_row<W>(width, [&](int64_t l) PLIM_INLINE_LAMBDA {
      const Pair w = load_pair(last.doubled + 2 * l);
      const Pair v = Scaled ? P * w : w;
      sum += load_pair(base + last.col[l]) * v;
    });
  }
  *sum_io = sum;
}

using GatherKernel = void (*)(const double *, const GatherRow *, int64_t, int64_t,
                              const GatherLast &, Pair *);

// ---------------------------------------------------------------- spreading

// One addition of (re, im) into a grid value that the thread owns.
PLIM_INLINE void add_to(double *dst, Pair value) { store_pair(dst, load_pair(dst) + value); }

// The last dimension of a node's window for the spreading: its runs from
// start (first points before the wrap), clipped to the grid indices lo..hi
// (a thread's rows, when the last dimension is the first), and its window
// values doubled.
struct LastDim {
  int64_t start, first, width, lo, hi;
  const double *doubled;
};

// Adds the node's sample f times its window into the grid, row by row (the
// rows' offsets are those of their column 0), each row as its runs. The
// points of a row are distinct, so the plain form needs no order among them.
template <int W, bool Scaled>
__attribute__((noinline)) void spread_rows(double *g, const GatherRow *rows, int64_t nrows,
                                           const LastDim &last, Pair f) {
  for (int64_t r = 0; r < nrows; ++r) {
    double *base = g + rows[r].offset;
    const Pair PP{rows[r].P, rows[r].P};
    for_each_run(last.start, last.first, last.width, last.lo, last.hi,
                 [&](int64_t g0, int64_t l0, int64_t count) PLIM_INLINE_LAMBDA {
                   double *at = base + 2 * g0;
                   const double *wd = last.doubled + 2 * l0;
                   for_row<W>(count, [&](int64_t l) PLIM_INLINE_LAMBDA {
                     const Pair v = Scaled ? PP * load_pair(wd + 2 * l) : load_pair(wd + 2 * l);
                     add_to(at + 2 * l, v * f);
                   });
                 });
  }
}

using SpreadKernel = void (*)(double *, const GatherRow *, int64_t, const LastDim &, Pair);

// ------------------------------------------------------- choice of width

// fn(integral_constant<int, 2m+2>) for m = 2 .. 8, else fn of 0.
template <class Fn>
inline auto with_width(int64_t m, Fn &&fn) {
  return with_constant<2, 8>(m, [&](auto M) {
    constexpr int kM = decltype(M)::value;
    constexpr int kW = kM > 0 ? 2 * kM + 2 : 0;
    return fn(std::integral_constant<int, kW>{});
  });
}

}  // namespace plim::fast
