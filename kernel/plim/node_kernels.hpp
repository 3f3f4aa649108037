// The node kernels of the fast path, written once and compiled once per
// instruction set and part of the table: kernel/CMakeLists.txt makes the
// translation units that include this file with their set's compiler flags,
// each exporting one function that fills its part of a NodeKernels table
// (node_kernels_table.hpp). Everything else here has internal linkage, so
// no code built for a wide set can stand in for a function of the baseline.
//
// A node's window in dimension t starts at grid point s_t and has W = 2m+2
// values w_t[0 .. W-1]. The gather sums the rows of the last dimension
// point by point, each row scaled by the product of its outer values,
//   a_l = sum_rows w_0[i0] (w_1[i1]) g[row + s + l]   (contiguous (re, im) pairs)
// and weighs the sums by the last dimension's values at the end:
// sum_l w_last[l] a_l. The rows are a few registers of (re, im) pairs, the
// values doubled into their pairs, with fused multiply-adds where the set
// has them. The spreading adds f w_last[l] times the outer product into the
// rows.
// A row that wraps round the end of the last dimension moves the lanes on
// either side of the end to and from the two ends of the grid row.
#pragma once

#include <cstdint>
#include <type_traits>

#include "plim/node_kernels_table.hpp"
#include "plim/simd.hpp"

#if !defined(PLIM_NODE_KERNELS_FN) || !defined(PLIM_NODE_KERNELS_PART)
#error "define PLIM_NODE_KERNELS_FN and PLIM_NODE_KERNELS_PART, the part's function and kernels"
#endif

namespace plim::fast {
namespace {

using V = Isa::V;
constexpr int L = Isa::L;

// Forced inline: a call of a function that only prefetches counts as free
// of effects and would be dropped; and the row helpers must melt into the
// node loops.
#define PLIM_KERNEL_INLINE inline __attribute__((always_inline))
#define PLIM_KERNEL_LAMBDA __attribute__((always_inline))

// ---------------------------------------------------------------- window

// The unreduced first support point floor(n x) - m of window::first_point,
// written again here (this file lends nothing to the rest of the library
// and borrows no inline function from it): a non-finite product is taken
// as 0, a huge one reduced modulo n, the floor held as a 32-bit integer.
inline int64_t first_point(double x, int64_t n, int64_t m) {
  double v = __builtin_floor(static_cast<double>(n) * x);
  if (!__builtin_isfinite(v)) v = 0.0;
  if (__builtin_fabs(v) >= 1073741824.0) v = __builtin_fmod(v, static_cast<double>(n));
  return static_cast<int64_t>(static_cast<int32_t>(v)) - m;
}

inline int64_t grid_position(int64_t l, int64_t n) {
  if (l >= 0 && l < n) return l;
  const int64_t r = l % n;
  return r < 0 ? r + n : r;
}

// The window of one node: first grid point and values per dimension (in w,
// values[t] pointing at row t).
template <int D>
struct Window {
  int64_t start[D];
  const double *values[D];
  alignas(64) double w[D][kPolyLanes];
};

// The rounding error of the product a b, exactly: a fused multiply-add
// where the set has one, else Dekker's product of the halves of a and b
// (exact for operands far from overflow).
inline double product_error(double a, double b, double ab) {
#if defined(__FMA__)
  return __builtin_fma(a, b, -ab);
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), al = a - ah, bh = cb - (cb - b), bl = b - bh;
  return ((ah * bh - ab) + ah * bl + al * bh) + al * bl;
#endif
}

// The node's offset in its window, t = n x - floor(fl(n x)) in [0, 1) (up
// to a rounding error of n x at either end): the product's rounding error
// carried into the fraction, one rounding in all, so that the window sits
// on the node whatever n is.
inline double window_offset(double x, int64_t n) {
  const double nd = static_cast<double>(n), p = nd * x;
  return (p - __builtin_floor(p)) + product_error(nd, x, p);
}

// The piece of the piecewise polynomial of degree Deg (coefficients coef:
// WindowPoly's coef or call) that serves the offset t, and the variable z
// of its Horner chain. An offset a rounding error outside [0, 1) takes the
// end piece a hair beyond its interval; a node whose offset is not finite
// takes 0.
struct PolyPoint {
  const double *c;  // the piece's coefficients, highest degree last
  double z;
};

template <int Deg>
inline PolyPoint poly_point(const double *coef, double t) {
  double ts = t * static_cast<double>(kPolyPieces);
  if (!(ts > -1.0 && ts < static_cast<double>(kPolyPieces + 1))) ts = 0.0;
  int piece = static_cast<int>(ts);
  if (piece > kPolyPieces - 1) piece = kPolyPieces - 1;
  return {coef + piece * (Deg + 1) * kPolyLanes, ts - static_cast<double>(piece) - 0.5};
}

// Values of the polynomials of degree Deg of J points for the first W
// lanes (whole registers; lanes beyond W come out zero), their Horner
// chains side by side: one chain is Deg dependent multiply-adds, whose
// latency alone would bound a node, while J chains keep the multiply-add
// units busy. Each point's arithmetic is the same as alone.
template <int W, int Deg, int J>
PLIM_KERNEL_INLINE void poly_chains(const PolyPoint *pt, double *const *out) {
  constexpr int R = (W + L - 1) / L;
  V z[J], v[J][R];
#pragma GCC unroll 8
  for (int i = 0; i < J; ++i) {
    z[i] = Isa::set1(pt[i].z);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) v[i][r] = Isa::load(pt[i].c + Deg * kPolyLanes + r * L);
  }
#pragma GCC unroll 16
  for (int k = Deg - 1; k >= 0; --k)
#pragma GCC unroll 8
    for (int i = 0; i < J; ++i)
#pragma GCC unroll 4
      for (int r = 0; r < R; ++r)
        v[i][r] = Isa::fma(v[i][r], z[i], Isa::load(pt[i].c + k * kPolyLanes + r * L));
#pragma GCC unroll 8
  for (int i = 0; i < J; ++i)
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) Isa::store(out[i] + r * L, v[i][r]);
}

// As many chains as the registers hold beside their variables.
template <int W>
constexpr int kPolyChains = [] {
  constexpr int R = (W + L - 1) / L, J = (Isa::kVectorRegs - 4) / (R + 1);
  return J < 1 ? 1 : J > 8 ? 8 : J;
}();

// The values of count points, kPolyChains<W> at a time.
template <int W, int Deg, int J = kPolyChains<W>>
PLIM_KERNEL_INLINE void poly_many(const PolyPoint *pt, double *const *out, int count) {
  int i = 0;
  for (; i + J <= count; i += J) poly_chains<W, Deg, J>(pt + i, out + i);
  if constexpr (J > 1)
    if (i < count) poly_many<W, Deg, (J + 1) / 2>(pt + i, out + i, count - i);
}

// PRE_LIN_PSI values, as window::interpolate forms them.
inline void lin_values(const double *row, double yy, double step, int64_t K, int W, double *out) {
  for (int l = 0; l < kPolyLanes; ++l) out[l] = 0.0;
  if (K < 1) return;
  const double Kd = static_cast<double>(K);
  if (!(yy >= 0.0 && yy < Kd)) yy = 0.0;
  for (int l = 0; l < W; ++l) {
    double a = __builtin_fabs(yy - static_cast<double>(l) * step);
    if (!(a < Kd)) a = 0.0;
    const int64_t i = static_cast<int64_t>(a);
    const double om = a - static_cast<double>(i);
    out[l] = row[i] * (1.0 - om) + row[i + 1] * om;
  }
}

inline int64_t node_at(const NodeJob &job, int64_t pos) {
  return job.order ? job.order[pos].node : pos;
}

// The window of the node j at position pos. The polynomial values
// (kWindowPoly) are left to the caller, for the nodes of a batch at once
// (poly_many): the points of the node's dimensions go to later[0 .. D-1].
template <int D, int W>
PLIM_KERNEL_INLINE void window_of(const NodeJob &job, int64_t pos, int64_t j, Window<D> &win,
                                  PolyPoint *later) {
  const int64_t *n = job.n;
  const double *x = job.sorted_x ? job.sorted_x + pos * D : job.x + j * D;
  if (job.starts_from_keys) {
    // The key is the row-major grid index of the first window point.
    int64_t key = job.order[pos].key;
    int64_t grid = 1;
    for (int t = 0; t < D; ++t) grid *= n[t];
    if (!(key >= 0 && key < grid)) key = 0;
    for (int t = D - 1; t >= 1; --t) {
      const int64_t q = key / n[t];
      win.start[t] = key - q * n[t];
      key = q;
    }
    win.start[0] = key;
  } else {
    for (int t = 0; t < D; ++t) win.start[t] = grid_position(first_point(x[t], n[t], job.m), n[t]);
  }
  switch (job.kind) {
    case kWindowTable:
      // Copied, so that the rows of a batch of nodes are read together. The
      // tail of a row is read as the register ending at its last value
      // where that stays inside the node's rows: reading past them would
      // wait for a line of another node.
      for (int t = 0; t < D; ++t) {
        const double *row = job.psi + (j * D + t) * W;
        const bool inside = (t + 1) * W >= L;
        for (int q = 0; q < W; q += L)
          Isa::store(win.w[t] + q,
                     inside ? Isa::load_ending(row + q, W - q) : Isa::load(row + q, W - q));
        win.values[t] = win.w[t];
      }
      break;
    case kWindowPoly:
      for (int t = 0; t < D; ++t) {
        later[t] = poly_point<kCallDegree>(job.poly[t]->call, window_offset(x[t], n[t]));
        win.values[t] = win.w[t];
      }
      break;
    case kWindowEval:
      for (int t = 0; t < D; ++t) {
        evaluate_window(win.w[t], x[t], first_point(x[t], n[t], job.m), n[t], job.m, job.b[t]);
        win.values[t] = win.w[t];
      }
      break;
    default:
      for (int t = 0; t < D; ++t) {
        const double dist =
            static_cast<double>(n[t]) * x[t] - static_cast<double>(first_point(x[t], n[t], job.m));
        lin_values(job.psi + t * (job.K + 1), __builtin_fabs(dist) * job.lin_step, job.lin_step,
                   job.K, W, win.w[t]);
        win.values[t] = win.w[t];
      }
      break;
  }
}

// A prefetch with the intent to write: the line arrives owned, so that the
// store that follows does not wait for it a second time. (Every x86-64 that
// lacks the instruction runs it as a no-op.)
PLIM_KERNEL_INLINE void prefetch_write(const void *a) {
  __asm__ volatile("prefetchw %0" ::"m"(*static_cast<const char *>(a)));
}

// Fetches the data of the node at position pos ahead of its turn: its
// table rows or coordinates, and its sample (with the intent to write for
// the gather).
template <int D, bool Write>
PLIM_KERNEL_INLINE void prefetch_node(const NodeJob &job, int64_t pos, int W) {
  const int64_t j = node_at(job, pos);
  if (job.kind == kWindowTable) {
    const char *a = reinterpret_cast<const char *>(job.psi + j * D * W);
    const int64_t bytes = D * W * 8;
    for (int64_t o = 0; o < bytes; o += 64) __builtin_prefetch(a + o);
    __builtin_prefetch(a + bytes - 1);
  }
  // (Coordinates in position order arrive by the hardware's prefetch.)
  if (!job.sorted_x && (!job.starts_from_keys || job.kind != kWindowTable))
    __builtin_prefetch(job.x + j * D);
  if (Write)
    prefetch_write(job.f + 2 * j);
  else
    __builtin_prefetch(job.f + 2 * j);
}

// Prefetches issued back to back let the page walks of several nodes
// overlap (the nodes' rows and samples lie at random on pages the TLB does
// not hold). In one dimension without sorting, where the grid itself is
// read at random, the grid windows are fetched half as far ahead. (Write:
// the gather, which writes the samples and reads the grid.)
constexpr int64_t kAhead = 32;
// Nodes go through the kernels in batches of kBatch: the windows of a batch
// first (its table rows and coordinates read together, their cache and TLB
// misses overlapping), then the batch's gathers or spreadings; the nodes
// kAhead positions further on are fetched a batch at a time.
constexpr int64_t kBatch = 8;

template <int D, bool Write>
PLIM_KERNEL_INLINE void prefetch_ahead(const NodeJob &job, int64_t pos, int64_t end, int W) {
  const int64_t last = pos + kAhead + kBatch < end ? pos + kAhead + kBatch : end;
  for (int64_t k = pos + kAhead; k < last; ++k) prefetch_node<D, Write>(job, k, W);
  if (D == 1 && !job.order) {
    const int64_t stop = pos + kAhead / 2 + kBatch < end ? pos + kAhead / 2 + kBatch : end;
    for (int64_t j = pos + kAhead / 2; j < stop; ++j) {
      const int64_t s = grid_position(first_point(job.x[j], job.n[0], job.m), job.n[0]);
      // The spreading writes the window: its lines arrive owned.
      const char *a = reinterpret_cast<const char *>(job.g + 2 * s);
      for (int64_t o = 0; o < 16 * W; o += 64) {
        if (Write)
          __builtin_prefetch(a + o);
        else
          prefetch_write(a + o);
      }
    }
  }
}

// --------------------------------------------------------- last dimension

// The values of the last dimension, each doubled into its (re, im) pair, in
// kRegs registers (the last one partly used when 2W is not a multiple of L).
template <int W>
struct LastDim {
  static constexpr int kRegs = (2 * W + L - 1) / L;
  static constexpr int kTail = 2 * W - (kRegs - 1) * L;  // lanes of the last register
  V wd[kRegs];
  LastDim() = default;
  explicit LastDim(const double *w) {
    V wv[(W + L - 1) / L];
    for (int q = 0; q * L < W; ++q) wv[q] = Isa::load(w + q * L, W - q * L);
    for (int k = 0; k < kRegs; ++k) wd[k] = Isa::doubled(wv[k / 2], k % 2);
  }
};

template <int W>
inline V load_row_part(const double *row, int k) {
  return k + 1 < LastDim<W>::kRegs ? Isa::load(row + k * L)
                                   : Isa::load(row + k * L, LastDim<W>::kTail);
}

template <int W>
inline void store_row_part(double *row, int k, V v) {
  if (k + 1 < LastDim<W>::kRegs)
    Isa::store(row + k * L, v);
  else
    Isa::store(row + k * L, v, LastDim<W>::kTail);
}

// Grid positions of the window points of an outer dimension.
template <int W>
inline void positions(int64_t start, int64_t n, int64_t *out) {
  for (int i = 0; i < W; ++i) {
    const int64_t p = start + i;
    out[i] = p < n ? p : p - n;
  }
}

// ------------------------------------------------------------------ gather

// The gather of G nodes whose windows share their outer rows (the same
// first grid points in every dimension but the last, as consecutive nodes
// in grid order mostly do): each row is read from the cache hierarchy once
// for all G nodes, and each node's sum is formed exactly as alone. Where
// the registers hold kRegs sums per node (GatherForm<W>::kPointwise), a
// node sums its rows point by point, each row scaled by the product of its
// outer values (a scalar: w_0[i0] in two dimensions, w_0[i0] w_1[i1] in
// three), and the last dimension's values weigh the points once, at the
// end: a row costs its own loads, one broadcast and kRegs multiply-adds.
// Otherwise (wide rows on sets of few registers) each row is summed with
// the last dimension's values, read from the cache at each row, into one
// register, which the outer product scales into the node's sum.
template <int W>
struct GatherForm {
  static constexpr int kRegs = LastDim<W>::kRegs;
  static constexpr bool kPointwise = kRegs <= Isa::kVectorRegs / 2;
  static constexpr int kFit = Isa::kVectorRegs / 2 / kRegs;
  static constexpr int kMaxGroup = !kPointwise ? 4 : kFit < 1 ? 1 : kFit > 4 ? 4 : kFit;
  static constexpr int kSaved = (kPointwise ? kRegs : 1) * L;  // doubles of a node's sums
};

// The sums of a group of G nodes, K registers each, between the passes of
// a run in three dimensions: taken from `saved` unless the pass is the
// first (r0 = 0), put back there unless it is the last (then true).
template <int G, int K>
PLIM_KERNEL_INLINE void take_sums(V (&part)[G][K], const double *saved, int r0) {
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b)
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k)
      part[b][k] = r0 > 0 ? Isa::load(saved + (b * K + k) * L) : Isa::zero();
}

template <int W, int G, int K>
PLIM_KERNEL_INLINE bool put_back_sums(const V (&part)[G][K], double *saved, int r1) {
  if (r1 >= W) return false;
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b)
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k) Isa::store(saved + (b * K + k) * L, part[b][k]);
  return true;
}

// In three dimensions a group may run a pass of the rows i0 = r0 .. r1-1 of
// its first dimension only: its sums are then taken from `saved` (unless
// r0 = 0) and put back there (unless r1 = W), GatherForm<W>::kSaved doubles
// per node, so that the passes of a run of groups go through the grid
// rows one block at a time (gather_range).
template <int D, int W, int G>
PLIM_KERNEL_INLINE void gather_group(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                     int r0 = 0, int r1 = W, double *saved = nullptr) {
  constexpr int kRegs = LastDim<W>::kRegs;
  constexpr bool kPointwise = GatherForm<W>::kPointwise;
  constexpr int kParts = kPointwise ? kRegs : 1;
  const double *g = job.g;
  const int64_t *n = job.n;
  const int64_t nl = n[D - 1];
  int64_t start[G];
  // Doubles of a row before the end of the dimension (2W and more: the
  // row does not wrap).
  int cut[G];
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    start[b] = win[b].start[D - 1];
    cut[b] = nl - start[b] >= W ? 2 * W : static_cast<int>(2 * (nl - start[b]));
  }
  // Pointwise: the sums part[b][k]; else the sums in part[b][0] and the
  // doubled values of the last dimension in wd.
  V part[G][kParts];
  take_sums(part, saved, r0);
  alignas(64) double wd[kPointwise ? 1 : G][kPointwise ? 1 : kRegs * L];
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    if constexpr (!kPointwise) {
      const LastDim<W> last(win[b].values[D - 1]);
      for (int k = 0; k < kRegs; ++k) Isa::store(wd[b] + k * L, last.wd[k]);
    }
  }
  // Part k of the row of node b at row offset base. A row that wraps round
  // the end reads the lanes on either side of the end from the two ends of
  // the grid row.
  auto row_part = [&](const double *r, int b, int k) PLIM_KERNEL_LAMBDA {
    if (cut[b] == 2 * W) return load_row_part<W>(r, k);
    const int c = cut[b] - k * L, e = 2 * W - k * L;
    return c >= e   ? load_row_part<W>(r, k)
           : c <= 0 ? Isa::load_lanes(r, k * L - 2 * nl, 0, e)
                    : Isa::add(Isa::load_lanes(r, k * L, 0, c),
                               Isa::load_lanes(r, k * L - 2 * nl, c, e));
  };
  // Adds row base of node b, scaled by s, into its sums.
  auto add_row = [&](int64_t base, int b, V s) PLIM_KERNEL_LAMBDA {
    const double *r = g + 2 * (base + start[b]);
    if constexpr (kPointwise) {
#pragma GCC unroll 8
      for (int k = 0; k < kRegs; ++k) part[b][k] = Isa::fma(row_part(r, b, k), s, part[b][k]);
    } else {
      V sum = Isa::mul(row_part(r, b, 0), Isa::load(wd[b]));
#pragma GCC unroll 8
      for (int k = 1; k < kRegs; ++k)
        sum = Isa::fma(row_part(r, b, k), Isa::load(wd[b] + k * L), sum);
      part[b][0] = Isa::fma(sum, s, part[b][0]);
    }
  };
  if constexpr (D == 1) {
#pragma GCC unroll 4
    for (int b = 0; b < G; ++b) add_row(0, b, Isa::set1(1.0));
  } else if constexpr (D == 2) {
    int64_t rows[W];
    positions<W>(win[0].start[0], n[0], rows);
    for (int i0 = 0; i0 < W; ++i0) {
      const int64_t base = rows[i0] * nl;
#pragma GCC unroll 4
      for (int b = 0; b < G; ++b) add_row(base, b, Isa::set1(win[b].values[0][i0]));
    }
  } else {
    int64_t rows0[W], rows1[W];
    positions<W>(win[0].start[0], n[0], rows0);
    positions<W>(win[0].start[1], n[1], rows1);
    for (int i0 = r0; i0 < r1; ++i0) {
      const int64_t outer = rows0[i0] * n[1];
      double w0[G];
#pragma GCC unroll 4
      for (int b = 0; b < G; ++b) w0[b] = win[b].values[0][i0];
      for (int i1 = 0; i1 < W; ++i1) {
        const int64_t base = (outer + rows1[i1]) * nl;
#pragma GCC unroll 4
        for (int b = 0; b < G; ++b) add_row(base, b, Isa::set1(w0[b] * win[b].values[1][i1]));
      }
    }
  }
  if (put_back_sums<W>(part, saved, r1)) return;
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    V acc = part[b][0];
    if constexpr (kPointwise) {
      const LastDim<W> last(win[b].values[D - 1]);
      acc = Isa::mul(part[b][0], last.wd[0]);
#pragma GCC unroll 8
      for (int k = 1; k < kRegs; ++k) acc = Isa::fma(part[b][k], last.wd[k], acc);
    }
    Isa::sum_pairs(acc, job.f + 2 * j[b], job.f + 2 * j[b] + 1);
  }
}

// ----------------------------------------------------- gather in frames

// On sets of 512-bit registers a load that is not aligned to its register
// crosses a cache line and costs two, and a window's row starts at any
// point. There each node sums its rows over a frame of whole registers
// aligned to the grid row (the register that holds its first point and
// those after it, Frame<W>::kRegs in all: one more than the row needs where
// the row starts inside a register), every load aligned where the rows
// are, and the last dimension's values, moved to the node's place in the
// frame with zeros beside it, weigh the sums at the end. The node's
// arithmetic depends on its own window alone (not on its neighbours, the
// node order or the team). A frame that runs past the end of the grid row
// takes its registers after the end from the row's start, where the row's
// length is a whole number of registers; other frames past the end, and
// rows too short for a frame, go the way above.
template <int W>
struct Frame {
  static constexpr bool kUsed = Isa::L == 8;
  static constexpr int kPts = Isa::L / 2;  // points per register
  static constexpr int kRegs = (W + 2 * (kPts - 1)) / kPts;
  static constexpr int kFit = (Isa::kVectorRegs - 4) / kRegs;
  static constexpr int kMaxGroup = kFit < 1 ? 1 : kFit > 4 ? 4 : kFit;
  static constexpr int kSaved = kRegs * L;  // doubles of a node's sums
};

enum FrameKind : int { kFramePlain = 0, kFrameWrapped = 1, kNoFrame = 2, kSharedSpan = 3 };

// The gather over a span shared by a group (gather_spans, after the
// spreading's spans it borrows).
template <int D, int W>
PLIM_KERNEL_INLINE bool spans_fit(const NodeJob &job, const Window<D> &a);
template <int D, int W>
PLIM_KERNEL_INLINE bool joins_span(const Window<D> &a, const Window<D> &b);
template <int W>
struct GroupSpan;
template <int D, int W, int G>
PLIM_KERNEL_INLINE void gather_spans(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                     int r0, int r1, double *saved);
template <int W>
constexpr int span_gather_group();
template <int D, int W, int G = 4>
PLIM_KERNEL_INLINE void gather_spans_run(const NodeJob &job, const Window<D> *win,
                                         const int64_t *node, int count, int r0, int r1,
                                         double *saved);

template <int D, int W>
PLIM_KERNEL_INLINE int frame_kind(const NodeJob &job, const Window<D> &w) {
  constexpr int P = Frame<W>::kPts, span = Frame<W>::kRegs * Frame<W>::kPts;
  const int64_t nl = job.n[D - 1];
  if (D == 1 || !Frame<W>::kUsed || span > nl) return kNoFrame;
  const int64_t a = w.start[D - 1] - w.start[D - 1] % P;
  if (a + span <= nl) return kFramePlain;
  return nl % P == 0 ? kFrameWrapped : kNoFrame;
}

// The outer values' products w_0[i0] w_1[i1] of G nodes for one row i0 of
// the first dimension, in memory, so that a row broadcasts its node's value
// from there.
template <int D, int W, int G>
PLIM_KERNEL_INLINE void outer_products(const Window<D> *win, int i0, double (*sc)[W]) {
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    const double w0 = win[b].values[0][i0];
    const double *w1 = win[b].values[1];
#pragma GCC unroll 18
    for (int l = 0; l < W; ++l) sc[b][l] = w0 * w1[l];
  }
}

// The frames' gather of G nodes with the same outer rows (Wrapped: one node
// whose frame runs past the end of the row), rows i0 = r0 .. r1-1 of the
// first dimension in three dimensions, the sums kept in `saved` between
// passes as in gather_group.
template <int D, int W, int G, bool Wrapped>
PLIM_KERNEL_INLINE void gather_frames(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                      int r0, int r1, double *saved) {
  constexpr int F = Frame<W>::kRegs, P = Frame<W>::kPts;
  static_assert(!Wrapped || G == 1, "a wrapped frame goes alone");
  const double *g = job.g;
  const int64_t *n = job.n;
  const int64_t nl = n[D - 1];
  // Doubles from a row's start to each node's frame, and (Wrapped) to each
  // register of the frame.
  int64_t at[G], reg[Wrapped ? F : 1];
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) at[b] = 2 * (win[b].start[D - 1] - win[b].start[D - 1] % P);
  if constexpr (Wrapped)
    for (int k = 0; k < F; ++k)
      reg[k] = at[0] + k * L < 2 * nl ? at[0] + k * L : at[0] + k * L - 2 * nl;
  V part[G][F];
  take_sums(part, saved, r0);
  auto add_row = [&](const double *row, int b, V s) PLIM_KERNEL_LAMBDA {
    // One address per node and row, the registers at fixed offsets from it
    // (the empty statement keeps the compiler from holding an address per
    // register, which would not fit the general registers).
    const double *r = row + at[b];
    __asm__("" : "+r"(r));
#pragma GCC unroll 8
    for (int k = 0; k < F; ++k)
      part[b][k] = Isa::fma(Isa::load(Wrapped ? row + reg[k] : r + k * L), s, part[b][k]);
  };
  if constexpr (D == 1) {
    add_row(g, 0, Isa::set1(1.0));
  } else if constexpr (D == 2) {
    int64_t rows[W];
    positions<W>(win[0].start[0], n[0], rows);
    for (int i0 = 0; i0 < W; ++i0) {
      const double *row = g + 2 * rows[i0] * nl;
#pragma GCC unroll 4
      for (int b = 0; b < G; ++b) add_row(row, b, Isa::set1(win[b].values[0][i0]));
    }
  } else {
    int64_t rows0[W], rows1[W];
    positions<W>(win[0].start[0], n[0], rows0);
    positions<W>(win[0].start[1], n[1], rows1);
    alignas(64) double sc[G][W];
    for (int i0 = r0; i0 < r1; ++i0) {
      outer_products<D, W, G>(win, i0, sc);
      const int64_t outer = rows0[i0] * n[1];
      for (int i1 = 0; i1 < W; ++i1) {
        const double *row = g + 2 * (outer + rows1[i1]) * nl;
#pragma GCC unroll 4
        for (int b = 0; b < G; ++b) add_row(row, b, Isa::set1(sc[b][i1]));
      }
    }
  }
  if (put_back_sums<W>(part, saved, r1)) return;
  constexpr int kValueRegs = (F * P + L - 1) / L;
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    // Point i of the frame holds the node's value i - d.
    const int d = static_cast<int>(win[b].start[D - 1] % P);
    V wv[kValueRegs];
    for (int q = 0; q < kValueRegs; ++q)
      wv[q] = Isa::load_lanes(win[b].values[D - 1], q * L - d, d - q * L, W + d - q * L);
    V acc = Isa::mul(part[b][0], Isa::doubled(wv[0], 0));
#pragma GCC unroll 8
    for (int k = 1; k < F; ++k) acc = Isa::fma(part[b][k], Isa::doubled(wv[k / 2], k % 2), acc);
    Isa::sum_pairs(acc, job.f + 2 * j[b], job.f + 2 * j[b] + 1);
  }
}

// The frames' gather of a run of count nodes with plain frames, count at
// most G: one instance per group size.
template <int D, int W, int G = Frame<W>::kMaxGroup>
PLIM_KERNEL_INLINE void gather_frames_run(const NodeJob &job, const Window<D> *win,
                                          const int64_t *node, int count, int r0, int r1,
                                          double *saved) {
  if constexpr (G > 1)
    if (count < G) return gather_frames_run<D, W, G - 1>(job, win, node, count, r0, r1, saved);
  gather_frames<D, W, G, false>(job, win, node, r0, r1, saved);
}

// Whether two windows share their outer rows.
template <int D>
PLIM_KERNEL_INLINE bool same_rows(const Window<D> &a, const Window<D> &b) {
  for (int t = 0; t + 1 < D; ++t)
    if (a.start[t] != b.start[t]) return false;
  return true;
}

// In three dimensions the nodes go in runs of up to kRun consecutive
// positions whose windows share their outer rows (the same first points in
// the first two dimensions: the nodes of a grid row in grid order), and the
// runs' groups go through the rows of the first dimension kPassRows at a
// time: a pass reads or writes 16 kPassRows rows of the last dimension
// (m = 7) over the run's span, some 20 kB for a run of 32 nodes, where a
// node's window alone is 64 kB, beyond the first-level cache.
constexpr int kRun = 32;
constexpr int kPassRows = 4;

template <int D, int W, bool Write, class Fn>
PLIM_KERNEL_INLINE void for_runs(const NodeJob &job, int64_t p0, int64_t p1, Fn &&fn) {
  Window<D> win[kRun + 1];
  int64_t node[kRun + 1];
  // The polynomial values of a run are formed together once the run ends.
  PolyPoint later[(kRun + 1) * D];
  double *out[kRun * D];
  const bool poly = job.kind == kWindowPoly;
  auto run = [&](int count) PLIM_KERNEL_LAMBDA {
    if (poly) {
      for (int b = 0; b < count; ++b)
        for (int t = 0; t < D; ++t) out[b * D + t] = win[b].w[t];
      poly_many<W, kCallDegree>(later, out, count * D);
    }
    fn(win, node, count);
  };
  int count = 0;
  for (int64_t pos = p0; pos < p1; ++pos) {
    if ((pos - p0) % kBatch == 0) prefetch_ahead<D, Write>(job, pos, p1, W);
    node[count] = node_at(job, pos);
    window_of<D, W>(job, pos, node[count], win[count], later + count * D);
    if (count == 0 || (count < kRun && same_rows(win[0], win[count]))) {
      ++count;
      continue;
    }
    run(count);
    // The node that ended the run begins the next.
    win[0] = win[count];
    for (int t = 0; t < D; ++t) {
      win[0].values[t] = win[0].w[t];
      later[t] = later[count * D + t];
    }
    node[0] = node[count];
    count = 1;
  }
  if (count > 0) run(count);
}

// The windows of a batch come first, the polynomial values of all its
// nodes and dimensions at once (poly_many).
template <int D, int W, bool Write, class Fn>
PLIM_KERNEL_INLINE void for_batches(const NodeJob &job, int64_t p0, int64_t p1, Fn &&fn) {
  Window<D> win[kBatch];
  int64_t node[kBatch];
  PolyPoint later[kBatch * D];
  double *out[kBatch * D];
  const bool poly = job.kind == kWindowPoly;
  for (int64_t pos = p0; pos < p1; pos += kBatch) {
    const int64_t count = p1 - pos < kBatch ? p1 - pos : kBatch;
    prefetch_ahead<D, Write>(job, pos, p1, W);
    for (int64_t b = 0; b < count; ++b) {
      node[b] = node_at(job, pos + b);
      window_of<D, W>(job, pos + b, node[b], win[b], later + b * D);
      for (int t = 0; t < D; ++t) out[b * D + t] = win[b].w[t];
    }
    if (poly) poly_many<W, kCallDegree>(later, out, static_cast<int>(count * D));
    fn(win, node, count);
  }
}

// Up to four nodes at a time with the same outer rows (one at a time in one
// dimension, where a node has a single row; in the gather as many as the
// registers hold, GatherForm).
constexpr int kMaxGroup = 4;

// The gather of a run of count nodes that share their outer rows, count
// at most G: one instance per group size.
template <int D, int W, int G = GatherForm<W>::kMaxGroup>
PLIM_KERNEL_INLINE void gather_run(const NodeJob &job, const Window<D> *win, const int64_t *node,
                                   int count, int r0 = 0, int r1 = W, double *saved = nullptr) {
  if constexpr (G > 1)
    if (count < G) return gather_run<D, W, G - 1>(job, win, node, count, r0, r1, saved);
  gather_group<D, W, G>(job, win, node, r0, r1, saved);
}

// The groups of a batch or run of nodes for the gather: runs of nodes with
// the same outer rows, in frames where they fit (plain frames up to
// Frame<W>::kMaxGroup at a time, a wrapped frame alone), else as before.
struct GatherGroup {
  int begin, end, kind;
};

template <int D, int W>
PLIM_KERNEL_INLINE int gather_groups(const NodeJob &job, const Window<D> *win, int count,
                                     GatherGroup *groups) {
  int made = 0;
  for (int b = 0; b < count;) {
    int e = b + 1;
    if constexpr (D > 1) {
      // Nodes close enough to share a span read each register of a row
      // once for all of them (a node alone is cheaper in its own frame).
      if (spans_fit<D, W>(job, win[b])) {
        while (e < count && e - b < span_gather_group<W>() && joins_span<D, W>(win[b], win[e])) ++e;
        if (e - b > 1) {
          groups[made++] = {b, e, kSharedSpan};
          b = e;
          continue;
        }
        e = b + 1;
      }
    }
    const int kind = frame_kind<D, W>(job, win[b]);
    const int most = kind == kFramePlain ? Frame<W>::kMaxGroup
                     : kind == kNoFrame  ? (D > 1 ? GatherForm<W>::kMaxGroup : 1)
                                         : 1;
    while (e < count && e - b < most && same_rows(win[b], win[e]) &&
           frame_kind<D, W>(job, win[e]) == kind)
      ++e;
    groups[made++] = {b, e, kind};
    b = e;
  }
  return made;
}

template <int D, int W>
PLIM_KERNEL_INLINE void gather_one_group(const NodeJob &job, const Window<D> *win,
                                         const int64_t *node, const GatherGroup &gr, int r0, int r1,
                                         double *saved) {
  const int count = gr.end - gr.begin;
  if (gr.kind == kSharedSpan)
    gather_spans_run<D, W>(job, win + gr.begin, node + gr.begin, count, r0, r1, saved);
  else if (gr.kind == kFramePlain)
    gather_frames_run<D, W>(job, win + gr.begin, node + gr.begin, count, r0, r1, saved);
  else if (gr.kind == kFrameWrapped)
    gather_frames<D, W, 1, true>(job, win + gr.begin, node + gr.begin, r0, r1, saved);
  else
    gather_run<D, W>(job, win + gr.begin, node + gr.begin, count, r0, r1, saved);
}

template <int D, int W>
void gather_range(const NodeJob &job, int64_t p0, int64_t p1) {
  constexpr int kSpanSaved = GroupSpan<W>::kRegs * L;
  constexpr int kFrameSlot =
      GatherForm<W>::kSaved > Frame<W>::kSaved ? GatherForm<W>::kSaved : Frame<W>::kSaved;
  constexpr int kSlot = kSpanSaved > kFrameSlot ? kSpanSaved : kFrameSlot;
  if constexpr (D == 3) {
    // The nodes of a run share all their rows: pass by pass (a few rows of
    // the first dimension each), every group of the run adds those rows,
    // which stay in the first-level cache from one group to the next. A
    // node's sums are formed in the same order as in one pass.
    for_runs<D, W, true>(
        job, p0, p1,
        [&](const Window<D> *win, const int64_t *node, int count) __attribute__((always_inline)) {
          GatherGroup groups[kRun];
          const int made = gather_groups<D, W>(job, win, count, groups);
          alignas(64) double saved[kRun * kSlot];
          if (made == 1) return gather_one_group<D, W>(job, win, node, groups[0], 0, W, saved);
          for (int r0 = 0; r0 < W; r0 += kPassRows) {
            const int r1 = r0 + kPassRows < W ? r0 + kPassRows : W;
            for (int q = 0; q < made; ++q)
              gather_one_group<D, W>(job, win, node, groups[q], r0, r1,
                                     saved + groups[q].begin * kSlot);
          }
        });
    return;
  }
  for_batches<D, W, true>(
      job, p0, p1,
      [&](const Window<D> *win, const int64_t *node, int64_t count) __attribute__((always_inline)) {
        GatherGroup groups[kBatch];
        const int made = gather_groups<D, W>(job, win, static_cast<int>(count), groups);
        for (int q = 0; q < made; ++q)
          gather_one_group<D, W>(job, win, node, groups[q], 0, W, nullptr);
      });
}

// --------------------------------------------------------------- spreading

// The plane (all rows of the later dimensions) of row `row` of the first
// dimension that a 3-d spreading writes: the grid's own for the caller's
// rows lo .. hi, the job's halo for the halo_rows rows that follow
// halo_first cyclically (the rows beyond a thread's block that its nodes
// reach), none for any other row.
PLIM_KERNEL_INLINE double *spread_plane(const NodeJob &job, int64_t row, int64_t lo, int64_t hi) {
  const int64_t plane = 2 * job.n[1] * job.n[2];
  if (row >= lo && row <= hi) return job.g + row * plane;
  if (!job.halo) return nullptr;
  const int64_t h = row >= job.halo_first ? row - job.halo_first : row - job.halo_first + job.n[0];
  return h < job.halo_rows ? job.halo + h * plane : nullptr;
}

// Adds fw s (fw: kRegs registers, s: one value in every lane) into the row
// at complex offset base from grid point start, wrapping round the end of
// the dimension.
template <int W>
PLIM_KERNEL_INLINE void add_row(double *g, int64_t base, int64_t start, int64_t n, const V *fw,
                                V s) {
  if (start + W <= n) {
    double *row = g + 2 * (base + start);
    for (int k = 0; k < LastDim<W>::kRegs; ++k)
      store_row_part<W>(row, k, Isa::fma(fw[k], s, load_row_part<W>(row, k)));
    return;
  }
  // Round the end: the lanes on either side of it from and to the two ends
  // of the grid row.
  double *a = g + 2 * (base + start);
  const int cut = static_cast<int>(2 * (n - start));
  for (int k = 0; k < LastDim<W>::kRegs; ++k) {
    const int c = cut - k * L, e = 2 * W - k * L;
    const int64_t o = k * L, wrapped = k * L - 2 * n;
    if (c >= e) {
      store_row_part<W>(a, k, Isa::fma(fw[k], s, load_row_part<W>(a, k)));
      continue;
    }
    // (Plain moves for a whole register after the end: a masked store is
    // not forwarded to the next node's loads of the same lines.)
    if (c <= 0 && e >= L) {
      double *at = lane_zero(a, wrapped);
      Isa::store(at, Isa::fma(fw[k], s, Isa::load(at)));
      continue;
    }
    const V v = Isa::fma(fw[k], s,
                         Isa::add(Isa::load_lanes(a, o, 0, c), Isa::load_lanes(a, wrapped, c, e)));
    Isa::store_lanes(a, o, 0, c, v);
    Isa::store_lanes(a, wrapped, c, e, v);
  }
}

template <int D, int W>
inline void spread_node(const NodeJob &job, const Window<D> &win, int64_t j, int64_t lo, int64_t hi,
                        int r0 = 0, int r1 = W) {
  double *g = job.g;
  const int64_t *n = job.n;
  const LastDim<W> last(win.values[D - 1]);
  constexpr int kRegs = LastDim<W>::kRegs;
  const V fv = Isa::pair_at(job.f + 2 * j);
  V fw[kRegs];
  for (int k = 0; k < kRegs; ++k) fw[k] = Isa::mul(last.wd[k], fv);
  if constexpr (D == 1) {
    const int64_t s = win.start[0];
    if (s >= lo && s + W - 1 <= hi && s + W <= n[0]) {
      add_row<W>(g, 0, s, n[0], fw, Isa::set1(1.0));
      return;
    }
    // A window at the edge of the thread's rows, or round the grid's end:
    // point by point, each inside the rows.
    const double *w = win.values[0];
    const double fr = job.f[2 * j], fi = job.f[2 * j + 1];
    for (int l = 0; l < W; ++l) {
      const int64_t q = s + l < n[0] ? s + l : s + l - n[0];
      if (q < lo || q > hi) continue;
      g[2 * q] += w[l] * fr;
      g[2 * q + 1] += w[l] * fi;
    }
  } else if constexpr (D == 2) {
    int64_t rows[W];
    positions<W>(win.start[0], n[0], rows);
    const double *w0 = win.values[0];
    for (int i0 = 0; i0 < W; ++i0) {
      if (rows[i0] < lo || rows[i0] > hi) continue;
      add_row<W>(g, rows[i0] * n[1], win.start[1], n[1], fw, Isa::set1(w0[i0]));
    }
  } else {
    int64_t rows0[W], rows1[W];
    positions<W>(win.start[0], n[0], rows0);
    positions<W>(win.start[1], n[1], rows1);
    const double *w0 = win.values[0], *w1 = win.values[1];
    for (int i0 = r0; i0 < r1; ++i0) {
      double *plane = spread_plane(job, rows0[i0], lo, hi);
      if (!plane) continue;
      for (int i1 = 0; i1 < W; ++i1)
        add_row<W>(plane, rows1[i1] * n[2], win.start[2], n[2], fw, Isa::set1(w0[i0] * w1[i1]));
    }
  }
}

// The spreading of G nodes whose windows share their outer rows and whose
// rows of the last dimension start at most kShift points after the first
// node's: in each row the group's additions are formed in registers over
// kPoints points from the first node's start, and the grid row is read and
// written once for all of them (node after node, every row of a node waits
// for the stores of the previous node into the same lines). A node's
// values sit in the registers at its offset, exact zeros elsewhere, and
// every point receives the nodes' products in node order by the same fused
// multiply-adds as node after node: the sums are the same (a zero product
// leaves a point as it was but for the sign of a zero; a sample that is
// not finite, which makes every coefficient NaN anyway, also reaches the
// rest of the span). The span is a register longer than a row, two where
// the set has registers for them (nodes up to twice as far apart join).
template <int W>
struct GroupSpan {
  static constexpr int kRegs = LastDim<W>::kRegs + (Isa::kVectorRegs >= 32 ? 2 : 1);
  static constexpr int kPoints = kRegs * L / 2;
  static constexpr int kShift = kPoints - W;
};

template <int D, int W, int G>
PLIM_KERNEL_INLINE void spread_group(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                     int64_t lo, int64_t hi, int r0 = 0, int r1 = W) {
  constexpr int kRegs = GroupSpan<W>::kRegs;
  constexpr int kValueRegs = (GroupSpan<W>::kPoints + L - 1) / L;
  double *g = job.g;
  const int64_t *n = job.n;
  const int64_t start = win[0].start[D - 1];
  V fw[G][kRegs];
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    // Point l of the span holds the node's value l - d.
    const int d = static_cast<int>(win[b].start[D - 1] - start);
    V wv[kValueRegs];
    for (int q = 0; q < kValueRegs; ++q)
      wv[q] = Isa::load_lanes(win[b].values[D - 1], q * L - d, d - q * L, W + d - q * L);
    const V fv = Isa::pair_at(job.f + 2 * j[b]);
    for (int k = 0; k < kRegs; ++k) fw[b][k] = Isa::mul(Isa::doubled(wv[k / 2], k % 2), fv);
  }
  // Adds sum_b fw[b] s[b] into the row at complex offset base.
  // A span that wraps round the end of the last dimension (in two and
  // three dimensions) moves the lanes on either side of the end from and to
  // the two ends of the grid row.
  const int64_t nl = n[D - 1];
  const int64_t cut = 2 * (nl - start);
  auto add = [&](double *line, const double *sc) PLIM_KERNEL_LAMBDA {
    double *row = line + 2 * start;
    if (cut >= kRegs * L) {
#pragma GCC unroll 8
      for (int k = 0; k < kRegs; ++k) {
        V acc = Isa::load(row + k * L);
#pragma GCC unroll 4
        for (int b = 0; b < G; ++b) acc = Isa::fma(fw[b][k], Isa::set1(sc[b]), acc);
        Isa::store(row + k * L, acc);
      }
      return;
    }
    for (int k = 0; k < kRegs; ++k) {
      const int c = static_cast<int>(cut) - k * L;
      // (Plain moves for the registers on one side: a masked store is not
      // forwarded to the next node's loads of the same lines.)
      double *at = c >= L ? row + k * L : lane_zero(row, k * L - 2 * nl);
      const bool split = c > 0 && c < L;
      V acc = split ? Isa::add(Isa::load_lanes(row, k * L, 0, c),
                               Isa::load_lanes(row, k * L - 2 * nl, c, L))
                    : Isa::load(at);
#pragma GCC unroll 4
      for (int b = 0; b < G; ++b) acc = Isa::fma(fw[b][k], Isa::set1(sc[b]), acc);
      if (!split) {
        Isa::store(at, acc);
        continue;
      }
      Isa::store_lanes(row, k * L, 0, c, acc);
      Isa::store_lanes(row, k * L - 2 * nl, c, L, acc);
    }
  };
  double sc[G];
  if constexpr (D == 1) {
    for (int b = 0; b < G; ++b) sc[b] = 1.0;
    add(g, sc);
  } else if constexpr (D == 2) {
    int64_t rows[W];
    positions<W>(win[0].start[0], n[0], rows);
    for (int i0 = 0; i0 < W; ++i0) {
      if (rows[i0] < lo || rows[i0] > hi) continue;
#pragma GCC unroll 4
      for (int b = 0; b < G; ++b) sc[b] = win[b].values[0][i0];
      add(g + 2 * rows[i0] * n[1], sc);
    }
  } else {
    int64_t rows0[W], rows1[W];
    positions<W>(win[0].start[0], n[0], rows0);
    positions<W>(win[0].start[1], n[1], rows1);
    for (int i0 = r0; i0 < r1; ++i0) {
      double *plane = spread_plane(job, rows0[i0], lo, hi);
      if (!plane) continue;
      for (int i1 = 0; i1 < W; ++i1) {
#pragma GCC unroll 4
        for (int b = 0; b < G; ++b) sc[b] = win[b].values[0][i0] * win[b].values[1][i1];
        add(plane + 2 * rows1[i1] * n[2], sc);
      }
    }
  }
}

// Whether a group may start at the node with window a: its span of kPoints
// points does not wrap round the end of the last dimension (and in one
// dimension lies inside the rows lo .. hi).
template <int D, int W>
PLIM_KERNEL_INLINE bool group_fits(const NodeJob &job, const Window<D> &a, int64_t lo, int64_t hi) {
  const int64_t s = a.start[D - 1], end = s + GroupSpan<W>::kPoints;
  // (Round the end of the last dimension the span must not reach itself;
  // in one dimension it must lie inside the rows.)
  if (D > 1) return GroupSpan<W>::kPoints <= job.n[D - 1];
  return end <= job.n[0] && s >= lo && end - 1 <= hi;
}

// Whether window b joins the group of window a.
template <int D, int W>
PLIM_KERNEL_INLINE bool joins_group(const Window<D> &a, const Window<D> &b) {
  const int64_t d = b.start[D - 1] - a.start[D - 1];
  return d >= 0 && d <= GroupSpan<W>::kShift && same_rows(a, b);
}

// On sets of 512-bit registers (Frame<W>::kUsed) the span of a group in two
// and three dimensions starts at the register that holds the first node's
// first point, so that every load and store of a row is aligned where the
// rows are: an aligned store is forwarded whole to the next group's load of
// the same register, where a store across two lines, half of it overlapped
// by the next load, makes that load wait. A span that runs past the end of
// the grid row takes its registers after the end from the row's start,
// where the row's length is a whole number of registers (else the group
// goes the way above). The rows i0 = r0 .. r1-1 of the first dimension, in
// three dimensions, as passes of a run of groups (spread_range).
template <int D, int W>
PLIM_KERNEL_INLINE int64_t span_start(const Window<D> &w) {
  return w.start[D - 1] - w.start[D - 1] % Frame<W>::kPts;
}

template <int D, int W>
PLIM_KERNEL_INLINE bool spans_fit(const NodeJob &job, const Window<D> &a) {
  constexpr int64_t span = GroupSpan<W>::kPoints;
  const int64_t nl = job.n[D - 1];
  if (D == 1 || !Frame<W>::kUsed || span > nl) return false;
  return span_start<D, W>(a) + span <= nl || nl % Frame<W>::kPts == 0;
}

template <int D, int W>
PLIM_KERNEL_INLINE bool joins_span(const Window<D> &a, const Window<D> &b) {
  const int64_t d = b.start[D - 1] - span_start<D, W>(a);
  return d >= 0 && d <= GroupSpan<W>::kShift && same_rows(a, b);
}

// The pieces of a group's span shared by its gather and its spreading.
// The last dimension's values of node b moved to its offset d (in points)
// in the span, zeros beside them: point l of the span holds value l - d.
template <int W>
PLIM_KERNEL_INLINE void span_values(const double *values, int d,
                                    V (&wv)[(GroupSpan<W>::kPoints + L - 1) / L]) {
  constexpr int kValueRegs = (GroupSpan<W>::kPoints + L - 1) / L;
  for (int q = 0; q < kValueRegs; ++q)
    wv[q] = Isa::load_lanes(values, q * L - d, d - q * L, W + d - q * L);
}

// Doubles from a row's start to each register of the span that starts at
// grid point start (past the end of the row: from its start again).
template <int W>
PLIM_KERNEL_INLINE void span_registers(int64_t start, int64_t nl, int64_t *reg) {
  for (int k = 0; k < GroupSpan<W>::kRegs; ++k) {
    const int64_t o = 2 * start + k * L;
    reg[k] = o < 2 * nl ? o : o - 2 * nl;
  }
}

// add(row, sc, wrapped) for every grid row of the last dimension that the
// group's windows cover, sc[b] the outer value of node b there (w_0[i0] in
// two dimensions, w_0[i0] w_1[i1] in three), the rows of the first
// dimension clipped to lo .. hi and, in three dimensions, to the pass r0 ..
// r1-1; wrapped (a compile-time bool) where the span runs past the end of
// the grid row. The spreading (Halo) writes the rows past lo .. hi that
// the job's halo holds there (spread_plane); the gather reads the grid's.
template <int D, int W, int G, bool Halo = false, class Add>
PLIM_KERNEL_INLINE void for_span_rows(const NodeJob &job, const Window<D> *win, int64_t start,
                                      int64_t lo, int64_t hi, int r0, int r1, Add &&add) {
  double *g = job.g;
  const int64_t *n = job.n;
  const int64_t nl = n[D - 1];
  auto rows = [&](auto wrapped) PLIM_KERNEL_LAMBDA {
    double sc[G];
    if constexpr (D == 2) {
      int64_t rows0[W];
      positions<W>(win[0].start[0], n[0], rows0);
      for (int i0 = 0; i0 < W; ++i0) {
        if (rows0[i0] < lo || rows0[i0] > hi) continue;
#pragma GCC unroll 4
        for (int b = 0; b < G; ++b) sc[b] = win[b].values[0][i0];
        add(g + 2 * rows0[i0] * nl, sc, wrapped);
      }
    } else if constexpr (D == 3) {  // (one dimension takes no spans)
      int64_t rows0[W], rows1[W];
      positions<W>(win[0].start[0], n[0], rows0);
      positions<W>(win[0].start[1], n[1], rows1);
      alignas(64) double outer[G][W];
      for (int i0 = r0; i0 < r1; ++i0) {
        double *plane;
        if constexpr (Halo) {
          plane = spread_plane(job, rows0[i0], lo, hi);
          if (!plane) continue;
        } else {
          if (rows0[i0] < lo || rows0[i0] > hi) continue;
          plane = g + 2 * rows0[i0] * n[1] * nl;
        }
        outer_products<D, W, G>(win, i0, outer);
        for (int i1 = 0; i1 < W; ++i1) {
#pragma GCC unroll 4
          for (int b = 0; b < G; ++b) sc[b] = outer[b][i1];
          add(plane + 2 * rows1[i1] * nl, sc, wrapped);
        }
      }
    }
  };
  if (start + GroupSpan<W>::kPoints <= nl)
    rows(std::false_type{});
  else
    rows(std::true_type{});
}

// The gather of G nodes over the span of their group (joins_span): each
// register of a row is loaded once and added, scaled by each node's outer
// value, into the sums of every node of the group, where nodes alone load
// their own frames of the same row (in three dimensions a node's window is
// 64 kB, so its rows come from the second-level cache, whose loads bound
// the gather). A node's sums lie at the registers of the span; the last
// dimension's values, moved to the node's offset in the span with zeros
// beside it, weigh them at the end, so that a node's result does not depend
// on the group it went with but for the sign of a zero. The rows i0 = r0 ..
// r1-1 of the first dimension in three dimensions, the sums kept in `saved`
// between passes as in gather_frames.
template <int W>
constexpr int span_gather_group() {
  constexpr int g = (Isa::kVectorRegs - 4) / (GroupSpan<W>::kRegs + 1);
  return g < 1 ? 1 : g > 4 ? 4 : g;
}

template <int D, int W, int G>
PLIM_KERNEL_INLINE void gather_spans(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                     int r0, int r1, double *saved) {
  constexpr int kRegs = GroupSpan<W>::kRegs;
  constexpr int kValueRegs = (GroupSpan<W>::kPoints + L - 1) / L;
  const int64_t start = span_start<D, W>(win[0]);
  int64_t reg[kRegs];
  span_registers<W>(start, job.n[D - 1], reg);
  V part[G][kRegs];
  take_sums(part, saved, r0);
  for_span_rows<D, W, G>(job, win, start, 0, job.n[0] - 1, r0, r1,
                         [&](const double *row, const double *sc, auto wrapped) PLIM_KERNEL_LAMBDA {
                           const double *r = row + reg[0];
                           // (One address per row, the registers at fixed offsets from it.)
                           __asm__("" : "+r"(r));
                           V s[G];
#pragma GCC unroll 4
                           for (int b = 0; b < G; ++b) s[b] = Isa::set1(sc[b]);
#pragma GCC unroll 8
                           for (int k = 0; k < kRegs; ++k) {
                             const V v =
                                 Isa::load(decltype(wrapped)::value ? row + reg[k] : r + k * L);
#pragma GCC unroll 4
                             for (int b = 0; b < G; ++b) part[b][k] = Isa::fma(v, s[b], part[b][k]);
                           }
                         });
  if (put_back_sums<W>(part, saved, r1)) return;
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    V wv[kValueRegs];
    span_values<W>(win[b].values[D - 1], static_cast<int>(win[b].start[D - 1] - start), wv);
    V acc = Isa::mul(part[b][0], Isa::doubled(wv[0], 0));
#pragma GCC unroll 8
    for (int k = 1; k < kRegs; ++k) acc = Isa::fma(part[b][k], Isa::doubled(wv[k / 2], k % 2), acc);
    Isa::sum_pairs(acc, job.f + 2 * j[b], job.f + 2 * j[b] + 1);
  }
}

// The shared span's gather of a group of count nodes, 2 <= count <= G.
template <int D, int W, int G>
PLIM_KERNEL_INLINE void gather_spans_run(const NodeJob &job, const Window<D> *win,
                                         const int64_t *node, int count, int r0, int r1,
                                         double *saved) {
  constexpr int kMost = span_gather_group<W>() < G ? span_gather_group<W>() : G;
  if constexpr (kMost < G) {
    return gather_spans_run<D, W, kMost>(job, win, node, count, r0, r1, saved);
  } else {
    if constexpr (G > 1)
      if (count < G) return gather_spans_run<D, W, G - 1>(job, win, node, count, r0, r1, saved);
    gather_spans<D, W, G>(job, win, node, r0, r1, saved);
  }
}

template <int D, int W, int G>
PLIM_KERNEL_INLINE void spread_frames(const NodeJob &job, const Window<D> *win, const int64_t *j,
                                      int64_t lo, int64_t hi, int r0, int r1) {
  constexpr int kRegs = GroupSpan<W>::kRegs;
  constexpr int kValueRegs = (GroupSpan<W>::kPoints + L - 1) / L;
  const int64_t start = span_start<D, W>(win[0]);
  V fw[G][kRegs];
#pragma GCC unroll 4
  for (int b = 0; b < G; ++b) {
    V wv[kValueRegs];
    span_values<W>(win[b].values[D - 1], static_cast<int>(win[b].start[D - 1] - start), wv);
    const V fv = Isa::pair_at(job.f + 2 * j[b]);
    for (int k = 0; k < kRegs; ++k) fw[b][k] = Isa::mul(Isa::doubled(wv[k / 2], k % 2), fv);
  }
  int64_t reg[kRegs];
  span_registers<W>(start, job.n[D - 1], reg);
  // Adds sum_b fw[b] sc[b] into the row at `row`.
  for_span_rows<D, W, G, true>(job, win, start, lo, hi, r0, r1,
                               [&](double *row, const double *sc, auto wrapped) PLIM_KERNEL_LAMBDA {
                                 double *r = row + reg[0];
                                 // (One address per row, the registers at fixed offsets from it;
                                 // the empty statement keeps the compiler from holding one per
                                 // register.)
                                 __asm__("" : "+r"(r));
#pragma GCC unroll 8
                                 for (int k = 0; k < kRegs; ++k) {
                                   double *at = decltype(wrapped)::value ? row + reg[k] : r + k * L;
                                   V acc = Isa::load(at);
#pragma GCC unroll 4
                                   for (int b = 0; b < G; ++b)
                                     acc = Isa::fma(fw[b][k], Isa::set1(sc[b]), acc);
                                   Isa::store(at, acc);
                                 }
                               });
}

// The frames' spreading of a group of count nodes, count at most G.
template <int D, int W, int G = kMaxGroup>
PLIM_KERNEL_INLINE void spread_frames_run(const NodeJob &job, const Window<D> *win,
                                          const int64_t *node, int count, int64_t lo, int64_t hi,
                                          int r0, int r1) {
  if constexpr (G > 1)
    if (count < G) return spread_frames_run<D, W, G - 1>(job, win, node, count, lo, hi, r0, r1);
  spread_frames<D, W, G>(job, win, node, lo, hi, r0, r1);
}

// The groups of a batch or run of nodes for the spreading: nodes with the
// same outer rows within a span (framed, kind 0, where the set and the row
// allow; else kind 1, the way above).
template <int D, int W>
PLIM_KERNEL_INLINE int spread_groups(const NodeJob &job, const Window<D> *win, int count,
                                     int64_t lo, int64_t hi, GatherGroup *groups) {
  int made = 0;
  for (int b = 0; b < count;) {
    int e = b + 1;
    const bool framed = spans_fit<D, W>(job, win[b]);
    if (framed) {
      while (e < count && e - b < kMaxGroup && joins_span<D, W>(win[b], win[e])) ++e;
    } else if (group_fits<D, W>(job, win[b], lo, hi)) {
      while (e < count && e - b < kMaxGroup && joins_group<D, W>(win[b], win[e])) ++e;
    }
    groups[made++] = {b, e, framed ? 0 : 1};
    b = e;
  }
  return made;
}

template <int D, int W>
PLIM_KERNEL_INLINE void spread_one_group(const NodeJob &job, const Window<D> *win,
                                         const int64_t *node, const GatherGroup &gr, int64_t lo,
                                         int64_t hi, int r0, int r1) {
  const Window<D> *w = win + gr.begin;
  const int64_t *j = node + gr.begin;
  if (gr.kind == 0) return spread_frames_run<D, W>(job, w, j, gr.end - gr.begin, lo, hi, r0, r1);
  switch (gr.end - gr.begin) {
    case 4:
      return spread_group<D, W, 4>(job, w, j, lo, hi, r0, r1);
    case 3:
      return spread_group<D, W, 3>(job, w, j, lo, hi, r0, r1);
    case 2:
      return spread_group<D, W, 2>(job, w, j, lo, hi, r0, r1);
    default:
      return spread_node<D, W>(job, w[0], j[0], lo, hi, r0, r1);
  }
}

template <int D, int W>
void spread_range(const NodeJob &job, int64_t p0, int64_t p1, int64_t lo, int64_t hi) {
  if constexpr (D == 3) {
    // Runs of nodes that share all their rows, pass by pass as in the
    // gather; every grid point still receives the nodes' products in node
    // order.
    for_runs<D, W, false>(
        job, p0, p1,
        [&](const Window<D> *win, const int64_t *node, int count) __attribute__((always_inline)) {
          GatherGroup groups[kRun];
          const int made = spread_groups<D, W>(job, win, count, lo, hi, groups);
          for (int r0 = 0; r0 < W; r0 += kPassRows) {
            const int r1 = r0 + kPassRows < W ? r0 + kPassRows : W;
            for (int q = 0; q < made; ++q)
              spread_one_group<D, W>(job, win, node, groups[q], lo, hi, r0, r1);
          }
        });
    return;
  }
  for_batches<D, W, false>(
      job, p0, p1,
      [&](const Window<D> *win, const int64_t *node, int64_t count) __attribute__((always_inline)) {
        GatherGroup groups[kBatch];
        const int made = spread_groups<D, W>(job, win, static_cast<int>(count), lo, hi, groups);
        for (int q = 0; q < made; ++q)
          spread_one_group<D, W>(job, win, node, groups[q], lo, hi, 0, W);
      });
}

// ------------------------------------------------------------ precompute

// The table is written front to back. Its row r = j d + t belongs to
// coordinate x[r] of the node-major coordinates; the polynomials of kRows
// rows are evaluated together (poly_many).
template <int W>
void fill_psi_range(const WindowPoly *const *polys, const double *x, int64_t d, const int64_t *n,
                    double *psi, int64_t j0, int64_t j1) {
  constexpr int kRows = 3 * kBatch;
  alignas(64) double w[kRows][kPolyLanes];
  PolyPoint pt[kRows];
  double *out[kRows];
  for (int i = 0; i < kRows; ++i) out[i] = w[i];
  const int64_t r1 = j1 * d;
  int64_t t = 0;
  for (int64_t r = j0 * d; r < r1; r += kRows) {
    const int count = r1 - r < kRows ? static_cast<int>(r1 - r) : kRows;
    for (int i = 0; i < count; ++i) {
      pt[i] = poly_point<kPolyDegree>(polys[t]->coef, window_offset(x[r + i], n[t]));
      if (++t == d) t = 0;
    }
    poly_many<W, kPolyDegree>(pt, out, count);
    for (int i = 0; i < count; ++i) {
      double *row = psi + (r + i) * W;
      for (int q = 0; q < W; q += L) Isa::store(row + q, Isa::load(w[i] + q), W - q);
    }
  }
}

// ---------------------------------------------------------------- tables

// One part of the table, in a translation unit of its own so that the
// parts compile side by side (kernel/CMakeLists.txt): the PRE_PSI fills, the
// gathers or the spreadings of dimension D, for the cut-offs m = M .. M1.
enum PartKind { kPsiPart, kGatherPart, kSpreadPart };

template <PartKind Kind, int D, int M, int M1>
void fill_part(NodeKernels &k) {
  constexpr int W = 2 * M + 2;
  if constexpr (Kind == kPsiPart) k.fill_psi[M - kMinFixedM] = &fill_psi_range<W>;
  if constexpr (Kind == kGatherPart) k.gather[D - 1][M - kMinFixedM] = &gather_range<D, W>;
  if constexpr (Kind == kSpreadPart) k.spread[D - 1][M - kMinFixedM] = &spread_range<D, W>;
  if constexpr (M < M1) fill_part<Kind, D, M + 1, M1>(k);
}

}  // namespace

void PLIM_NODE_KERNELS_FN(NodeKernels &k) { fill_part<PLIM_NODE_KERNELS_PART>(k); }

}  // namespace plim::fast
