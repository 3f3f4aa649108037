// The node kernels of the fast path as plain data and function pointers:
// what a gather or a spreading over a range of node positions needs, and
// the table of kernels of one instruction set. node_kernels.hpp fills a
// table once per set, in a translation unit built for that set; the rest
// of the library picks the table of the widest set the processor has
// (node_kernels.cpp) and calls through it, so that it still loads and runs
// on any x86-64.
//
// The kernels serve one to three dimensions and the cut-offs m = 2 .. 8,
// each width 2m+2 an instance of its own. Every node's sample is summed by
// one call in a fixed order, so one set gives the same bits for any node
// order and thread count; different sets round differently (fused
// multiply-add, wider registers).
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::fast {

// Where the window values of a node come from.
enum WindowKind : int {
  kWindowTable = 0,  // PRE_PSI rows, psi[(j d + t)(2m+2) + i]
  kWindowPoly = 1,   // the piecewise polynomial of window_poly.hpp, from x
  kWindowLin = 2,    // PRE_LIN_PSI: linear interpolation in psi[t (K+1) + ...]
  kWindowEval = 3,   // the window formula at every point (window::evaluate)
};

// The piecewise polynomial of the window of one dimension (window_poly.hpp):
// support point i of a node at t = n x - floor(n x) in [0, 1) has the value
// sum_k coef[(s (kPolyDegree+1) + k) kPolyLanes + i] z^k, with s = floor(t
// kPolyPieces) and z = t kPolyPieces - s - 1/2. The PRE_PSI fill takes
// degree kPolyDegree, each value to its own last digits; the calls that
// evaluate the window take the same series cut to degree kCallDegree,
// within the rounding of the window's largest value (the scale of the sums
// formed from it), in call[] laid out alike with kCallDegree + 1 terms.
constexpr int kPolyPieces = 4;
constexpr int kPolyDegree = 16;
constexpr int kPolyLanes = 24;  // 2m+2 <= 18 rounded up to whole registers
// The calls' degree, one for every cut-off: 11 is the least within that
// rounding at m = 2 and 3 for sigma 1.25 .. 4; m >= 4 would do with 10,
// which measured no faster.
constexpr int kCallDegree = 11;
struct WindowPoly {
  double coef[kPolyPieces * (kPolyDegree + 1) * kPolyLanes];
  double call[kPolyPieces * (kCallDegree + 1) * kPolyLanes];
};

struct NodeJob {
  int64_t d = 0, m = 0, node_count = 0;
  const int64_t *n = nullptr;              // grid lengths
  const node_index_pair *order = nullptr;  // nodes by position, or null: position = node
  bool starts_from_keys = false;           // window starts from order[i].key
  const double *x = nullptr;               // node-major coordinates
  const double *sorted_x = nullptr;        // or those of position i at sorted_x + i d
  int kind = kWindowTable;
  const double *psi = nullptr;     // kWindowTable, kWindowLin
  const WindowPoly *poly[3] = {};  // kWindowPoly, one per dimension (call[])
  const double *b = nullptr;       // kWindowEval: shapes per dimension
  int64_t K = 0;                   // kWindowLin: intervals per row
  double lin_step = 0.0;           //   and table steps per grid step
  double *g = nullptr;             // grid, (re, im) pairs
  double *f = nullptr;             // samples, (re, im) pairs
  // The 3-d spreading's halo: halo_rows planes of the first dimension's
  // rows halo_first, halo_first+1, ... (cyclically), written where a row
  // lies outside the caller's rows (null: such rows are skipped).
  double *halo = nullptr;
  int64_t halo_first = 0, halo_rows = 0;
};

// Gather of the node positions p0 .. p1-1: every sample written.
using GatherFn = void (*)(const NodeJob &, int64_t p0, int64_t p1);
// Spreading of the node positions p0 .. p1-1 into the grid rows lo .. hi of
// the first dimension, with plain additions (the rows are the caller's).
using SpreadFn = void (*)(const NodeJob &, int64_t p0, int64_t p1, int64_t lo, int64_t hi);
// PRE_PSI rows of the nodes j0 .. j1-1 from the polynomials of their d
// dimensions (grid lengths n): the d rows of a node one after the other.
using FillFn = void (*)(const WindowPoly *const *polys, const double *x, int64_t d,
                        const int64_t *n, double *psi, int64_t j0, int64_t j1);

constexpr int kMinFixedM = 2, kMaxFixedM = 8;
constexpr int kFixedWidths = kMaxFixedM - kMinFixedM + 1;

struct NodeKernels {
  GatherFn gather[3][kFixedWidths];  // [D-1][m-2]
  SpreadFn spread[3][kFixedWidths];
  FillFn fill_psi[kFixedWidths];  // [m-2]
};

// window::evaluate out of line, for the kernels: w[i] = PHI((x - (u + i)/n)
// n), i = 0 .. 2m+1 (node_kernels.cpp).
void evaluate_window(double *w, double x, int64_t u, int64_t n, int64_t m, double b);

// One table per instruction set (node_kernels_*.cpp).
void node_kernels_sse2(NodeKernels &k);
void node_kernels_avx2(NodeKernels &k);
void node_kernels_avx512(NodeKernels &k);

// The sets this processor has, from the baseline (level 0: SSE2) up to
// 2 (AVX-512); and the table in use, that of the widest set unless a test
// chose another (select_node_kernels, clamped to the levels available).
int node_kernel_levels();
const NodeKernels &node_kernels();
void select_node_kernels(int level);

}  // namespace plim::fast
