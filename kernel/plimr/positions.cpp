// Positions in the coefficient layout of the SO(3) plan (pairs (k, m), k
// outermost, with N - max(|k|, |m|) + 1 degrees each). posN: the sum of
// the degree counts of the pairs (i, m), i = -B..n-1, at one m, in closed
// form over the three runs of i on which max(|i|, |m|) is -i, |m| and i;
// the sum is the one the pairwise recursion forms, without its depth.
#include <cstdint>
#include <cstdlib>

#include "plimr/plimr.hpp"

namespace plim::so3 {
namespace {

// Wide enough for every sum of 32-bit arguments.
using wide = __int128;

// Sum of the integers lo..hi (0 when the run is empty).
wide run_sum(wide lo, wide hi) { return hi < lo ? 0 : (lo + hi) * (hi - lo + 1) / 2; }
wide run_length(wide lo, wide hi) { return hi < lo ? 0 : hi - lo + 1; }
wide min(wide a, wide b) { return a < b ? a : b; }
wide max(wide a, wide b) { return a > b ? a : b; }

// Sum of j^2 over 0..n (0 for n < 0), and over the integers lo..hi.
wide squares_to(wide n) { return n < 0 ? 0 : n * (n + 1) * (2 * n + 1) / 6; }
wide squares(wide lo, wide hi) {
  if (hi < lo) return 0;
  const wide negative = lo < 0 ? squares_to(-lo) - squares_to(max(1, -hi) - 1) : 0;
  const wide rest = hi >= 0 ? squares_to(hi) - squares_to(max(lo, 0) - 1) : 0;
  return negative + rest;
}

}  // namespace

i64 pos_n(i64 n, i64 m, i64 B) {
  const wide lo = -wide{B}, hi = wide{n} - 1, c = std::llabs(m);
  if (hi < lo) return 0;
  // sum of max(|i|, c) over lo..hi: -i below -c, c on [-c, c], i above c.
  const wide below = -run_sum(lo, min(hi, -c - 1));
  const wide middle = c * run_length(max(lo, -c), min(hi, c));
  const wide above = run_sum(max(lo, c + 1), hi);
  return static_cast<i64>((wide{B} + 1) * run_length(lo, hi) - (below + middle + above));
}

// Row k' of the layout holds sum over m of (N + 1 - max(|k'|, |m|)) =
// (N + 1)^2 - k'^2 degrees; within row k the pairs before m hold
// pos_n(m, k, N), max being symmetric.
i64 pair_position(i64 N, i64 k, i64 m) {
  const wide rows = (wide{k} + N) * (wide{N} + 1) * (wide{N} + 1) - squares(-wide{N}, wide{k} - 1);
  return static_cast<i64>(rows) + pos_n(m, k, N);
}

}  // namespace plim::so3

extern "C" int posN(int n, int m, int B) { return static_cast<int>(plim::so3::pos_n(n, m, B)); }
