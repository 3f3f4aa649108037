// The block layout of the hyperbolic cross: where each level block sits in
// the sparse coefficient array, the shape under which act_plan transforms
// it, the node order it needs and the modulation that moves it into place.
//
// A level block is a rectangle of frequencies with one "modulated"
// coordinate in a dyadic band B+ = [a, 2a) or B- = [-2a, -a), a = 2^(J-l),
// and the others in S = [-2^(l-1), 2^(l-1)) (S = {0} at level 0). A core
// plan of bandwidth a computes the frequencies [-a/2, a/2) (just {0} for
// a = 1); shifting them by a + a/2 gives B+, by -(2a - a/2) gives B-, with
// integer halves, so that a = 1 lands on +1 and -2 as the index set wants.
// The shift is the factor exp(-2 pi i shift x_t) on every sample.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plim.h"
#include "plim/window.hpp"

namespace plim::sparse {

using std::int64_t;

// The fast forms work on levels 0 .. kMaxLevel; beyond that the block sizes
// 2^J cannot be held anyway, and the direct sums stand in.
constexpr int64_t kMaxLevel = 30;

constexpr int64_t pow2(int64_t e) { return int64_t{1} << e; }

// Paths and node copies: d = 2 is two-dimensional, every other value three.
constexpr int dims(int32_t d) { return d == 2 ? 2 : 3; }

// Index of the highest level: g = (J+1)/2.
constexpr int64_t top_level(int64_t J) { return (J + 1) / 2; }

// Offset of the centre block, and its side 2^(J-g+1).
constexpr int64_t centre_offset(int dim, int64_t J) {
  const int64_t g = top_level(J);
  return dim == 2 ? pow2(J) * 4 * (g + 1) : 6 * pow2(J) * (pow2(g + 1) - 1);
}
constexpr int64_t centre_side(int64_t J) { return pow2(J - top_level(J) + 1); }

// The band offsets of a block whose modulated side has a frequencies:
// B+ = [a, 2a) is [-a/2, a/2) moved up by a + a/2, B- = [-2a, -a) moved
// down by 2a - a/2.
constexpr double plus_angle(int64_t a) { return window::kTwoPi * static_cast<double>(a + a / 2); }
constexpr double minus_angle(int64_t a) {
  return window::kTwoPi * static_cast<double>(2 * a - a / 2);
}

// One level: the bandwidths under which act_plan runs its blocks
// (ascending, the short dimensions first), the FFT plans' entry, the
// modulated side a and the first offset and size of its blocks.
struct Level {
  int64_t N[3];
  int64_t fft_entry;
  int64_t modulated;  // a = 2^(J-l)
  int64_t small;      // 2^l, the length of S
  int64_t first;      // offset of block 0
  int64_t size;       // coefficients per block
};

inline Level level(int dim, int64_t J, int64_t l) {
  const int64_t s = std::min(l, J - l);
  Level L{};
  L.modulated = pow2(J - l);
  L.small = pow2(l);
  if (dim == 2) {
    L.N[0] = pow2(s);
    L.N[1] = pow2(J - s);
    L.N[2] = 1;
    L.fft_entry = s;
    L.first = pow2(J) * 4 * l;
    L.size = pow2(J);
  } else {
    L.N[0] = pow2(s);
    L.N[1] = L.modulated < L.small ? pow2(J - s) : pow2(s);
    L.N[2] = pow2(J - s);
    L.fft_entry = l;
    L.first = 6 * pow2(J) * (pow2(l) - 1);
    L.size = pow2(J + l);
  }
  return L;
}

// The node copy that puts a block's coordinates into the order of its
// dimensions, as a member of the plan (null: the nodes as they are).
using NodeCopy = double *plimh_plan::*;

// One block of a level: its offset, its modulated coordinate (in the
// natural order of the nodes), the signed angle c of the transform's
// modulation exp(i c x_j,coordinate) and its node copy.
struct Block {
  int64_t offset;
  int coordinate;
  double angle;
  NodeCopy copy;
};

// Blocks q = 0 .. 2 dim - 1: the first dim in B+, the others in B-.
inline Block block(int dim, const Level &L, int q) {
  const bool plus = q < dim;
  Block b{};
  b.offset = L.first + q * L.size;
  b.angle = plus ? -plus_angle(L.modulated) : minus_angle(L.modulated);
  const int64_t a = L.modulated, n = L.small;
  if (dim == 2) {
    // q = 0, 2 modulate k1, q = 1, 3 modulate k0. The block's first
    // dimension is its shorter one (k0 on a tie).
    b.coordinate = q % 2 == 0 ? 1 : 0;
    const bool swapped = b.coordinate == 1 ? a < n : n < a;
    b.copy = swapped ? &plimh_plan::x_swapped : nullptr;
  } else {
    // The two S coordinates in ascending order before the modulated one
    // when S is shorter, after it when S is longer, natural on a tie.
    b.coordinate = q % 3;
    b.copy = nullptr;
    if (n < a) {
      if (b.coordinate == 0) b.copy = &plimh_plan::x_120;
      if (b.coordinate == 1) b.copy = &plimh_plan::x_021;
    } else if (a < n) {
      if (b.coordinate == 1) b.copy = &plimh_plan::x_102;
      if (b.coordinate == 2) b.copy = &plimh_plan::x_201;
    }
  }
  return b;
}

// How act_plan computes a block of bandwidths N (ascending) for cut-off m:
// the core's fast transform when every side exceeds m, sums of
// lower-dimensional core transforms over the sides that do not, and the
// direct sum when no side does.
enum class BlockPath { kFast, kLines2d, kPlanes3d, kLines3d, kDirect };

inline BlockPath block_path(int dim, const int64_t *N, int64_t m) {
  if (m < N[0]) return BlockPath::kFast;
  if (m < N[1]) return dim == 2 ? BlockPath::kLines2d : BlockPath::kPlanes3d;
  if (dim == 3 && m < N[2]) return BlockPath::kLines3d;
  return BlockPath::kDirect;
}

// Number of FFT plan entries beyond entry 0 (act_plan's own pair).
constexpr int64_t extra_fft_entries(int dim, int64_t J) { return dim == 2 ? J / 2 : (J + 1) / 2; }

// 2^e > m without forming 2^e for e < 0 or e too large to shift.
constexpr bool side_exceeds(int64_t e, int64_t m) {
  if (e < 0) return false;
  if (e >= 62) return true;
  return pow2(e) > m;
}

}  // namespace plim::sparse
