// The two loops over a node's window rows that do the arithmetic of the
// fast path: the gather of B and the spreading of B^T. Everything else
// (where the window values come from, which nodes a thread visits, how a
// window splits into rows) is told to them as rows: the grid offset of a
// row's column 0 and the product P of the outer window values, walked by
// the one window traversal (window_runs.hpp).
//
// They are the only code instantiated per window width W = 2m+2 (W = 0:
// the width at run time); m = 2 .. 8 get a trip count fixed at compile
// time. A point of a row costs two two-lane products and one two-lane
// addition: (re, im) of a grid value or a sum travel together.
// (wide_kernels.hpp has the same loops on 256-bit registers;
// kernel_choice.hpp picks the kernel for a plan.)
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

// A row of a node's window: offset in doubles of a grid value (for the
// gather of a window that does not wrap in the last dimension, of its
// first point; otherwise of the row's column 0) and the product of the
// window values of the outer dimensions.
struct GatherRow {
  int64_t offset;
  double P;
};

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

// ------------------------------------------------------------------ gather

// A batch of G nodes for the gather: per node its rows, the window values
// of its last dimension doubled (one per lane) and, where its window wraps
// in the last dimension, the offset in doubles of each column.
template <int G>
struct GatherBatch {
  const GatherRow *rows[G];
  const double *doubled[G];
  const int64_t *col[G];
};

// Adds the windows of the G nodes of a batch (G = 1 or 4), in step, to
// their running sums (re, im) in sum_io, each node in window order:
// consecutive additions belong to different nodes, so the chains of
// dependent additions overlap.
template <int W, int G, bool Wrapped, bool Scaled>
__attribute__((noinline)) void gather_rows(const double *g, int64_t nrows, int64_t width,
                                           const GatherBatch<G> &batch, Pair *sum_io) {
  static_assert(G == 1 || G == 4, "batches of one or four nodes");
  Pair s0 = sum_io[0], s1, s2, s3;
  if constexpr (G == 4) s1 = sum_io[1], s2 = sum_io[2], s3 = sum_io[3];
  for (int64_t r = 0; r < nrows; ++r) {
    const double *base[G];
    Pair P[G];
    for (int b = 0; b < G; ++b) {
      const GatherRow row = batch.rows[b][r];
      base[b] = g + row.offset;
      P[b] = Pair{row.P, row.P};
    }
    auto point = [&](Pair &sum, int b, int64_t l) PLIM_INLINE_LAMBDA {
      const Pair w = load_pair(batch.doubled[b] + 2 * l);
      const Pair v = Scaled ? P[b] * w : w;
      const Pair q = load_pair(base[b] + (Wrapped ? batch.col[b][l] : 2 * l));
      sum += q * v;
      keep_order(sum);
    };
    for_row<W>(width, [&](int64_t l) PLIM_INLINE_LAMBDA {
      point(s0, 0, l);
      if constexpr (G == 4) {
        point(s1, 1, l);
        point(s2, 2, l);
        point(s3, 3, l);
      }
    });
  }
  sum_io[0] = s0;
  if constexpr (G == 4) sum_io[1] = s1, sum_io[2] = s2, sum_io[3] = s3;
}

template <int G>
using GatherKernel = void (*)(const double *, int64_t, int64_t, const GatherBatch<G> &, Pair *);

// ---------------------------------------------------------------- spreading

// One addition of (re, im) into a grid value; atomic when threads share it.
template <bool Atomic>
PLIM_INLINE void add_to(double *dst, Pair value) {
  if constexpr (Atomic) {
    const double re = value[0], im = value[1];
#pragma omp atomic update
    dst[0] += re;
#pragma omp atomic update
    dst[1] += im;
  } else {
    store_pair(dst, load_pair(dst) + value);
  }
}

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
template <int W, bool Atomic, bool Scaled>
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
                     add_to<Atomic>(at + 2 * l, v * f);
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

// Widest window with a kernel of its own: m = 8.
constexpr int64_t kMaxFixedWidth = 18;

// Rows of a window of that width in D dimensions, 18^(D-1).
constexpr int64_t fixed_rows_of(int D) {
  int64_t r = 1;
  for (int t = 1; t < D; ++t) r *= kMaxFixedWidth;
  return r;
}

}  // namespace plim::fast
