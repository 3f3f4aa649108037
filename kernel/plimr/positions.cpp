// posN: for the coefficient layout of the SO(3) plan (pairs (i, m) with
// N - max(|i|, |m|) + 1 degrees each), the sum of the degree counts of the
// pairs (i, m), i = -B..n-1, at one m. Evaluated in closed form over the
// three runs of i on which max(|i|, |m|) is -i, |m| and i; the sum is the
// one the pairwise recursion forms, without its depth.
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

}  // namespace plim::so3

extern "C" int posN(int n, int m, int B) { return static_cast<int>(plim::so3::pos_n(n, m, B)); }
