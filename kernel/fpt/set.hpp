// What the phase files of the polynomial transform share: the block
// ranges of the cascade, the tests that decide a step's storage and
// variant, the Chebyshev node formula, and the checks that keep a call on
// a set inside its arrays.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "plim.h"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::fpt {

using window::kPi;
using index = std::int64_t;

// Node j of n Chebyshev nodes of the first kind, cos(pi (j + 1/2) / n),
// decreasing from near 1 to near -1; the quotient pi/n is formed first.
inline double chebyshev_node(index j, index n) {
  const double q = kPi / static_cast<double>(n);
  return std::cos(q * (static_cast<double>(j) + 0.5));
}

// Level tau of the cascade works on blocks of L = 2^(tau+1) degrees.
// first_block and block_count bound the records of a level; both quotients
// are formed in double precision.
inline index first_block(index ks, index L) {
  return static_cast<index>(std::floor(static_cast<double>(ks) / static_cast<double>(L)));
}
inline index block_count(index n, index L) {
  return static_cast<index>(std::ceil(static_cast<double>(n) / static_cast<double>(L)));
}

// Lowest degree whose block the precomputation tabulates:
// min(k_start, next_power_of_2(k_start) - 2), at least 0. A call with
// k_end >= k_start visits blocks from min(k_start, Nk - 2) on, where
// Nk >= next_power_of_2(k_start), so never a lower one.
inline index precompute_ks(int k_start) {
  const index ks = next_power_of_2(k_start) - 2;
  const index low = k_start < ks ? k_start : ks;
  return low > 0 ? low : 0;
}

// A block is symmetric when its recurrence coefficients (index Ll + 2 and
// above) have no beta term for transform m, so that the node values of its
// step are even or odd and half of them suffice.
inline bool symmetric_block(std::uint32_t flags, int m, index L, index l) {
  return (flags & FPT_SYMMETRIC) && (m - 1.0) / static_cast<double>(L) <= static_cast<double>(l);
}

// How a step's node values are stored and applied.
enum class Variant {
  plain,     // all n values of u11, u12, u21, u22
  mirrored,  // the first n/2 values; u11, u22 even and u12, u21 odd
  even,      // u11, u12 on n/2 nodes; u21 = (1 + x) u11, u22 = (1 + x) u12
  odd,       // u21, u22 on n/2 nodes; u11 = u21 / (1 + x), u12 = u22 / (1 + x)
};

// Variant of a stabilised step folding degree idx onto P_0, P_1. The half
// storage of even and odd orders rests on Q^2_k having the parity of k,
// which holds for an order-m recurrence only from idx >= m on (below, Q^2
// is a product of factors 1 - x and 1 + x of no parity): lower blocks keep
// all their values.
inline Variant stabilised_variant(std::uint32_t flags, int m, index idx) {
  if (!(flags & FPT_SYMMETRIC)) return Variant::plain;
  if (m < 2) return Variant::mirrored;
  if (idx < m) return Variant::plain;
  return (m % 2 == 0) ? Variant::even : Variant::odd;
}

inline Variant plain_variant(std::uint32_t flags, int m, index L, index l) {
  return symmetric_block(flags, m, L, l) ? Variant::mirrored : Variant::plain;
}

// The transform m of a set that a call may use, or null: the set exists, m
// names one of its transforms, and k_start <= k_end <= N. Calls outside
// these bounds have no result and leave their output alone.
inline const fpt_transform *transform_for_call(const fpt_plan_set *set, int m, int k_end) {
  if (!set || !set->transforms || m < 0 || m >= set->transform_count) return nullptr;
  const fpt_transform &T = set->transforms[m];
  if (k_end < 0 || k_end > set->degree_bound || k_end < T.first_degree) return nullptr;
  return &T;
}

// The working arrays of one call: W, R, the three step operands, the
// direct forms' coefficient buffer and value nodes. The exported calls use
// the set's own; a caller that runs one precomputed set on several threads
// at once gives each call its own (the set's data are only read).
// folds, where present, holds the accumulators of the stabilised steps
// (cascade.hpp): 2 (Ns - 4) + 2 Ns < 4 Nk values for the call's longest
// step Ns <= Nk. A set's own workspace has none; its stabilised steps then
// run whole, each with its four DCTs.
// cosines, where present, gives the cascade's cosine transforms by complex
// DFTs (cosine.hpp); a set's own workspace runs them by its real plans.
class CosineTables;
struct Workspace {
  fftw_complex *work, *result, *a, *b, *c, *direct_buffer;
  double *direct_nodes;
  fftw_complex *folds;
  const CosineTables *cosines;
};

inline Workspace workspace_of(fpt_plan_set &set) {
  return {set.work,          set.result,        set.step_buffer_a,
          set.step_buffer_b, set.step_buffer_c, set.direct_buffer,
          set.direct_nodes,  nullptr,           nullptr};
}

// Complex values of a workspace for calls with k_end <= K (any form, any
// output mode), and the workspace laid out in such a block. Every array
// begins a whole number of 64-byte lines after the block's start, so that
// the DCT plans, made on arrays from plim_malloc, run on it as on those.
std::int64_t workspace_values(int K);
Workspace workspace_in(fftw_complex *block, int K);
// The longest cosine transform of such calls.
std::int64_t longest_transform(int K);

// Values of a slice of at least n values: a whole number of 64-byte lines,
// so that the next slice begins on a line as the workspaces need.
constexpr std::int64_t whole_lines(std::int64_t n) { return (n + 3) / 4 * 4; }

// The outputs of a call that the set cannot serve although its arguments
// are valid (a transform not precomputed, or a part the set was made
// without): NaN, so that nothing stale or zero passes for a result.
inline void fill_nan(fftw_complex *v, index n) {
  for (index i = 0; i < n; ++i) v[i][0] = v[i][1] = std::nan("");
}

// Copies of complex values (the ranges may overlap) and zeroing.
inline void copy(fftw_complex *dst, const fftw_complex *src, index n) {
  if (n > 0) std::memmove(dst, src, sizeof(fftw_complex) * static_cast<std::size_t>(n));
}
inline void zero(fftw_complex *dst, index n) {
  if (n > 0) std::memset(dst, 0, sizeof(fftw_complex) * static_cast<std::size_t>(n));
}
inline void double_first(fftw_complex *v) {
  v[0][0] *= 2.0;
  v[0][1] *= 2.0;
}
inline void halve_first(fftw_complex *v) {
  v[0][0] *= 0.5;
  v[0][1] *= 0.5;
}

inline void scale(fftw_complex *v, double a, index n) {
  for (index i = 0; i < n; ++i) {
    v[i][0] *= a;
    v[i][1] *= a;
  }
}

}  // namespace plim::fpt
