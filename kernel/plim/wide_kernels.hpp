// The gather and the spreading of row_kernels.hpp on 256-bit registers, for
// processors that have them (chosen at run time: the library's baseline is
// SSE2). A register holds two (re, im) pairs: in the gather the running
// sums of two nodes, in the spreading two neighbouring grid points of a
// row. Every lane sees the operations of the two-lane kernels in the same
// order (no fused multiply-add, no regrouping), so the results are the
// same to the bit; what changes is that one instruction serves two pairs.
#pragma once

#include <cstdint>

#include "plim/row_kernels.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plim::fast {

// Whether the wide kernels run. Decided once from the processor; the
// internal tests switch it to compare both forms.
inline bool &wide_kernels_enabled() {
#if defined(__x86_64__)
  static bool on = __builtin_cpu_supports("avx");
#else
  static bool on = false;
#endif
  return on;
}

// Nodes of a batch of the wide gather: four registers of two nodes, so that
// four chains of additions are in flight, as in the two-lane batch of four.
constexpr int kWideBatch = 8;

// Runs of the last dimension of a node's window inside last.lo..last.hi:
// the same for every row of the node.
struct Run {
  int64_t g0, l0, count;
};
PLIM_INLINE int last_runs(const LastDim &last, Run *runs) {
  int count = 0;
  for_each_run(last.start, last.first, last.width, last.lo, last.hi,
               [&](int64_t g0, int64_t l0, int64_t n) PLIM_INLINE_LAMBDA {
                 runs[count++] = {g0, l0, n};
               });
  return count;
}

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

PLIM_INLINE void keep_order(__m256d &v) { __asm__ volatile("" : "+x"(v)); }

// The pair at lo in the low lanes, the pair at hi in the high ones.
PLIM_INLINE __m256d load_two(const double *lo, const double *hi) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(lo)), _mm_loadu_pd(hi), 1);
}

// gather_rows for a batch of eight: register k holds the sums of nodes 2k
// and 2k+1. The last dimension's values of the two nodes of a register are
// laid side by side once per batch, {w_a, w_a, w_c, w_c} per column.
template <int W, bool Wrapped, bool Scaled>
__attribute__((noinline)) void gather_rows_wide(const double *g, int64_t nrows, int64_t width,
                                                const GatherBatch<kWideBatch> &batch,
                                                Pair *sum_io) {
  constexpr int kRegs = kWideBatch / 2;
  double *io = reinterpret_cast<double *>(sum_io);
  __m256d s0 = _mm256_loadu_pd(io), s1 = _mm256_loadu_pd(io + 4), s2 = _mm256_loadu_pd(io + 8),
          s3 = _mm256_loadu_pd(io + 12);
  constexpr bool kFixed = W > 0;
  __m256d wq[kRegs][kFixed ? W : 1];
  if constexpr (kFixed) {
    for (int k = 0; k < kRegs; ++k)
      for (int64_t l = 0; l < W; ++l)
        wq[k][l] = load_two(batch.doubled[2 * k] + 2 * l, batch.doubled[2 * k + 1] + 2 * l);
  }
  for (int64_t r = 0; r < nrows; ++r) {
    const double *base[kWideBatch];
    __m256d P[kRegs];
    for (int b = 0; b < kWideBatch; ++b) base[b] = g + batch.rows[b][r].offset;
    for (int k = 0; k < kRegs; ++k) {
      const double a = batch.rows[2 * k][r].P, c = batch.rows[2 * k + 1][r].P;
      P[k] = _mm256_set_pd(c, c, a, a);
    }
    auto point = [&](__m256d &sum, int k, int64_t l) PLIM_INLINE_LAMBDA {
      const int a = 2 * k, c = 2 * k + 1;
      __m256d w;
      if constexpr (kFixed)
        w = wq[k][l];
      else
        w = load_two(batch.doubled[a] + 2 * l, batch.doubled[c] + 2 * l);
      const __m256d v = Scaled ? _mm256_mul_pd(P[k], w) : w;
      const __m256d q = load_two(base[a] + (Wrapped ? batch.col[a][l] : 2 * l),
                                 base[c] + (Wrapped ? batch.col[c][l] : 2 * l));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(q, v));
      keep_order(sum);
    };
    auto column = [&](int64_t l) PLIM_INLINE_LAMBDA {
      point(s0, 0, l);
      point(s1, 1, l);
      point(s2, 2, l);
      point(s3, 3, l);
    };
    // (for_row cannot take these lambdas: it is compiled for the baseline.)
    if (kFixed && width == W) {
#pragma GCC unroll 18
      for (int64_t l = 0; l < W; ++l) column(l);
    } else {
      for (int64_t l = 0; l < width; ++l) column(l);
    }
  }
  _mm256_storeu_pd(io, s0);
  _mm256_storeu_pd(io + 4, s1);
  _mm256_storeu_pd(io + 8, s2);
  _mm256_storeu_pd(io + 12, s3);
}

// spread_rows without atomics, two grid points per register: a doubled
// window value pair {w_l, w_l, w_l+1, w_l+1} is one load.
template <int W, bool Scaled>
__attribute__((noinline)) void spread_rows_wide(double *g, const GatherRow *rows, int64_t nrows,
                                                const LastDim &last, Pair f) {
  Run runs[2];
  const int nruns = last_runs(last, runs);
  const __m256d f2 = _mm256_set_pd(f[1], f[0], f[1], f[0]);
  const __m128d f1 = _mm_set_pd(f[1], f[0]);
  for (int64_t r = 0; r < nrows; ++r) {
    double *base = g + rows[r].offset;
    const double P = rows[r].P;
    const __m256d P2 = _mm256_set1_pd(P);
    const __m128d P1 = _mm_set1_pd(P);
    for (int k = 0; k < nruns; ++k) {
      double *at = base + 2 * runs[k].g0;
      const double *wd = last.doubled + 2 * runs[k].l0;
      const int64_t count = runs[k].count;
      auto two = [&](int64_t l) PLIM_INLINE_LAMBDA {
        const __m256d w = _mm256_loadu_pd(wd + 2 * l);
        const __m256d v = Scaled ? _mm256_mul_pd(P2, w) : w;
        _mm256_storeu_pd(at + 2 * l,
                         _mm256_add_pd(_mm256_loadu_pd(at + 2 * l), _mm256_mul_pd(v, f2)));
      };
      int64_t l = 0;
      if (W > 0 && count == W) {
#pragma GCC unroll 9
        for (; l < W; l += 2) two(l);
      } else {
        for (; l + 2 <= count; l += 2) two(l);
        if (l < count) {
          const __m128d w = _mm_loadu_pd(wd + 2 * l);
          const __m128d v = Scaled ? _mm_mul_pd(P1, w) : w;
          _mm_storeu_pd(at + 2 * l, _mm_add_pd(_mm_loadu_pd(at + 2 * l), _mm_mul_pd(v, f1)));
        }
      }
    }
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

}  // namespace plim::fast
