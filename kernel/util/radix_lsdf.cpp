// Least-significant-digit-first parallel radix sort of node indices: a
// fixed number of passes, the one the core uses for every node sort.
#include <algorithm>
#include <cstring>

#include "util/radix_pass.hpp"
#include "util/util.hpp"

namespace plim {
namespace {

// The passes with digits below Radix; counter rows for T threads in rows
// (or, without them, on one thread).
template <std::int64_t Radix>
void sort_passes(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, int passes,
                 int digit, int team, std::int64_t *rows) {
  const std::int64_t mask = (std::int64_t{1} << digit) - 1;
  if (team == 1 || !rows) {
    std::int64_t next[Radix];
    for (int p = 0; p < passes; ++p) {
      const node_index_pair *src = p % 2 == 0 ? keys0 : keys1;
      node_index_pair *dst = p % 2 == 0 ? keys1 : keys0;
      radix::serial_pass<Radix>(n, src, dst, p * digit, mask, next);
    }
    // An odd number of passes leaves the result in keys1.
    if (passes % 2 == 1)
      std::memcpy(keys0, keys1, sizeof(node_index_pair) * static_cast<std::size_t>(n));
    return;
  }
  // (The runtime may give fewer threads than asked, never more.)
#pragma omp parallel default(none) shared(n, keys0, keys1, passes, digit, mask, rows) \
    num_threads(team)
  {
    for (int p = 0; p < passes; ++p) {
      const node_index_pair *src = p % 2 == 0 ? keys0 : keys1;
      node_index_pair *dst = p % 2 == 0 ? keys1 : keys0;
      radix::pass<Radix>(n, src, dst, p * digit, mask, rows);
    }
    // An odd number of passes leaves the result in keys1: each thread
    // copies its chunk back (the pass ended with a barrier).
    if (passes % 2 == 1) {
      const std::int64_t T = omp_get_num_threads(), t = omp_get_thread_num();
      const std::int64_t lo = radix::chunk_begin(n, t, T), hi = radix::chunk_begin(n, t + 1, T);
      if (hi > lo)
        std::memcpy(keys0 + lo, keys1 + lo,
                    sizeof(node_index_pair) * static_cast<std::size_t>(hi - lo));
    }
  }
}

}  // namespace

void sort_lsdf(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh,
               std::int64_t grain) {
  // One record or none is sorted already.
  if (rhigh < 0 || n < 2) return;
  rhigh = std::min<std::int64_t>(rhigh, 62);  // a non-negative key has no higher bit
  // As few passes as digits of at most kWideDigitBits allow, the bits
  // shared evenly among them.
  const int bits = static_cast<int>(rhigh) + 1;
  const int passes = (bits + radix::kWideDigitBits - 1) / radix::kWideDigitBits;
  const int digit = (bits + passes - 1) / passes;
  if (grain < radix::kParallelMin) grain = radix::kParallelMin;
  const int team = team_for(n, grain);
  if (digit <= radix::kDigitBits) {
    // Narrow digits (the coarse orders of single calls): counter rows on
    // the stack for a team of up to 16, so that the call allocates only
    // its scratch.
    radix::Counters counters;
    counters.heap = team > radix::Counters::kStackThreads;
    counters.rows =
        counters.heap ? alloc_array<std::int64_t>(team * radix::kRadix) : counters.local;
    sort_passes<radix::kRadix>(n, keys0, keys1, passes, digit, team, counters.rows);
    if (counters.heap) release(counters.rows);
    return;
  }
  // (Counter rows from the heap; without them, on one thread.)
  std::int64_t *rows = team > 1 ? alloc_array<std::int64_t>(team * radix::kWideRadix) : nullptr;
  sort_passes<radix::kWideRadix>(n, keys0, keys1, passes, digit, team, rows);
  release(rows);
}

}  // namespace plim

extern "C" void plim_sort_node_indices_radix_lsdf(int64_t n, node_index_pair *keys0,
                                                  node_index_pair *keys1, int64_t rhigh) {
  plim::sort_lsdf(n, keys0, keys1, rhigh);
}
