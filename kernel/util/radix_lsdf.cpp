// Least-significant-digit-first parallel radix sort of node indices: a
// fixed number of passes, the one the core uses for every node sort.
#include <algorithm>
#include <cstring>

#include "util/radix_pass.hpp"
#include "util/util.hpp"

namespace plim {

void sort_lsdf(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh,
               std::int64_t grain) {
  // One record or none is sorted already.
  if (rhigh < 0 || n < 2) return;
  rhigh = std::min<std::int64_t>(rhigh, 62);  // a non-negative key has no higher bit
  const int passes = static_cast<int>(rhigh / radix::kDigitBits) + 1;
  if (grain < radix::kParallelMin) grain = radix::kParallelMin;
  const int team = team_for(n, grain);
  if (team == 1) {
    std::int64_t next[radix::kRadix];
    for (int p = 0; p < passes; ++p) {
      const node_index_pair *src = p % 2 == 0 ? keys0 : keys1;
      node_index_pair *dst = p % 2 == 0 ? keys1 : keys0;
      radix::serial_pass(n, src, dst, p * radix::kDigitBits, radix::kDigitMask, next);
    }
  } else {
    radix::Counters counters;
#pragma omp parallel default(none) shared(n, keys0, keys1, passes, counters) num_threads(team)
    {
#pragma omp single
      {
        const std::int64_t T = omp_get_num_threads();
        counters.heap = T > radix::Counters::kStackThreads;
        counters.rows =
            counters.heap ? alloc_array<std::int64_t>(T * radix::kRadix) : counters.local;
      }
      for (int p = 0; p < passes; ++p) {
        const node_index_pair *src = p % 2 == 0 ? keys0 : keys1;
        node_index_pair *dst = p % 2 == 0 ? keys1 : keys0;
        radix::pass(n, src, dst, p * radix::kDigitBits, radix::kDigitMask, counters.rows);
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
    if (counters.heap) release(counters.rows);
    return;
  }
  // An odd number of passes leaves the result in keys1.
  if (passes % 2 == 1)
    std::memcpy(keys0, keys1, sizeof(node_index_pair) * static_cast<std::size_t>(n));
}

}  // namespace plim

extern "C" void plim_sort_node_indices_radix_lsdf(int64_t n, node_index_pair *keys0,
                                                  node_index_pair *keys1, int64_t rhigh) {
  plim::sort_lsdf(n, keys0, keys1, rhigh);
}
