// Most-significant-digit-first parallel radix sort of node indices. A level
// distributes its range into 512 buckets by the 9 key bits ending at its
// top bit; buckets of up to 256 records are finished by insertion sort, the
// larger ones by the next level on the same places of both arrays. Large
// buckets get the whole team, the others are shared out one per thread.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "util/radix_pass.hpp"
#include "util/util.hpp"

namespace plim {
namespace {

using radix::kDigitMask;
using radix::kRadix;

constexpr std::int64_t kInsertionMax = 256;
// A bucket at least this large is sorted by the whole team; below it the
// barriers of a team level cost more than they save.
constexpr std::int64_t kTeamMin = std::int64_t{1} << 15;

// The level's digit: the 9 bits ending at bit rhigh, or all bits below 9.
inline int digit_shift(std::int64_t rhigh) { return rhigh >= 8 ? static_cast<int>(rhigh - 8) : 0; }

// Stable: a record moves left only past strictly greater keys.
void insertion_sort(node_index_pair *a, std::int64_t n) {
  for (std::int64_t i = 1; i < n; ++i) {
    const node_index_pair v = a[i];
    std::int64_t j = i;
    for (; j > 0 && a[j - 1].key > v.key; --j) a[j] = a[j - 1];
    a[j] = v;
  }
}

void level_serial(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1,
                  std::int64_t rhigh);

// Finishes one bucket of the level above, whose top bit was rhigh + 9.
inline void finish_bucket(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1,
                          std::int64_t rhigh) {
  if (n < 2) return;
  if (n <= kInsertionMax)
    insertion_sort(keys0, n);
  else
    level_serial(n, keys0, keys1, rhigh);
}

// One level on the calling thread alone: 4 KB of stack per level, at most
// seven levels for 63-bit keys.
void level_serial(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1,
                  std::int64_t rhigh) {
  std::int64_t end[kRadix];
  radix::serial_pass(n, keys0, keys1, digit_shift(rhigh), kDigitMask, end);
  std::memcpy(keys0, keys1, sizeof(node_index_pair) * static_cast<std::size_t>(n));
  if (rhigh - 9 < 0) return;
  for (std::int64_t d = 0, begin = 0; d < kRadix; begin = end[d++])
    finish_bucket(end[d] - begin, keys0 + begin, keys1 + begin, rhigh - 9);
}

// One level run by every thread of the enclosing region; rows holds one
// counter row per thread.
void level_team(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh,
                std::int64_t *rows) {
  std::int64_t end[kRadix];
  radix::pass(n, keys0, keys1, digit_shift(rhigh), kDigitMask, rows, end);
  const std::int64_t T = omp_get_num_threads(), t = omp_get_thread_num();
  const std::int64_t lo = radix::chunk_begin(n, t, T), hi = radix::chunk_begin(n, t + 1, T);
  if (hi > lo)
    std::memcpy(keys0 + lo, keys1 + lo,
                sizeof(node_index_pair) * static_cast<std::size_t>(hi - lo));
    // The copy is complete before any bucket is sorted further.
#pragma omp barrier
  if (rhigh - 9 < 0) return;
  // Every thread takes the same decisions from the same bucket ends, so all
  // of them meet the same team levels and the same loop.
  for (std::int64_t d = 0, begin = 0; d < kRadix; begin = end[d++])
    if (end[d] - begin >= kTeamMin)
      level_team(end[d] - begin, keys0 + begin, keys1 + begin, rhigh - 9, rows);
#pragma omp for schedule(dynamic, 1)
  for (std::int64_t d = 0; d < kRadix; ++d) {
    const std::int64_t begin = d > 0 ? end[d - 1] : 0;
    if (end[d] - begin < kTeamMin)
      finish_bucket(end[d] - begin, keys0 + begin, keys1 + begin, rhigh - 9);
  }
}

}  // namespace

void sort_msdf(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh) {
  if (rhigh < 0 || n < 2) return;
  rhigh = std::min<std::int64_t>(rhigh, 62);  // a non-negative key has no higher bit
  if (n < radix::kParallelMin) {
    level_serial(n, keys0, keys1, rhigh);
    return;
  }
  radix::Counters counters;
#pragma omp parallel default(none) shared(n, keys0, keys1, rhigh, counters) \
    num_threads(team_for(n, radix::kParallelMin))
  {
    const std::int64_t T = omp_get_num_threads();
    if (T == 1) {
      level_serial(n, keys0, keys1, rhigh);
    } else {
#pragma omp single
      {
        counters.heap = T > radix::Counters::kStackThreads;
        counters.rows = counters.heap ? alloc_array<std::int64_t>(T * kRadix) : counters.local;
      }
      level_team(n, keys0, keys1, rhigh, counters.rows);
    }
  }
  if (counters.heap) release(counters.rows);
}

}  // namespace plim

extern "C" void plim_sort_node_indices_radix_msdf(int64_t n, node_index_pair *keys0,
                                                  node_index_pair *keys1, int64_t rhigh) {
  plim::sort_msdf(n, keys0, keys1, rhigh);
}
