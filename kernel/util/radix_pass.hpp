// One counting pass of a stable radix sort with 9-bit digits, run by the
// team of the enclosing parallel region. Each thread counts and scatters
// the same contiguous chunk, so records with equal digits keep their order:
// the prefix runs digit-major, thread-minor. The team is the one that
// actually runs the region, so any team size the runtime gives is correct.
#pragma once

#include <omp.h>

#include <cstdint>

#include "plim.h"

namespace plim::radix {

constexpr int kDigitBits = 9;
constexpr std::int64_t kRadix = std::int64_t{1} << kDigitBits;
constexpr std::int64_t kDigitMask = kRadix - 1;

// The widest digit of the least-significant-digit-first sort: 11 bits
// sort the keys of a grid of up to 2^22 points in two passes, and a
// thread's 2048 buckets still fill whole lines of the cache before they
// are written out.
constexpr int kWideDigitBits = 11;
constexpr std::int64_t kWideRadix = std::int64_t{1} << kWideDigitBits;

// Below this many records one thread is quicker than a team's barriers.
constexpr std::int64_t kParallelMin = std::int64_t{1} << 14;

// Records floor(n t / T) up to floor(n (t+1) / T) belong to thread t of T.
inline std::int64_t chunk_begin(std::int64_t n, std::int64_t t, std::int64_t T) {
  return (n / T) * t + ((n % T) * t) / T;
}

// Counter rows of the calling team: a bounded buffer on the caller's stack,
// the heap for larger teams.
struct Counters {
  static constexpr std::int64_t kStackThreads = 16;
  std::int64_t local[kStackThreads * kRadix];
  std::int64_t *rows = nullptr;
  bool heap = false;
};

// Must be called by every thread of the region. counts has T rows of
// Radix entries, one per thread. Digit of a record: (key >> shift) & mask,
// mask < Radix.
// Each thread forms its own scatter positions from all rows (digit-major,
// thread-minor), so one pass needs only two barriers. If end is given, the
// calling thread's copy receives the end of every bucket.
template <std::int64_t Radix = kRadix>
inline void pass(std::int64_t n, const node_index_pair *src, node_index_pair *dst, int shift,
                 std::int64_t mask, std::int64_t *counts, std::int64_t *end = nullptr) {
  const std::int64_t T = omp_get_num_threads();
  const std::int64_t t = omp_get_thread_num();
  const std::int64_t lo = chunk_begin(n, t, T), hi = chunk_begin(n, t + 1, T);
  std::int64_t *row = counts + t * Radix;
  for (std::int64_t d = 0; d < Radix; ++d) row[d] = 0;
  for (std::int64_t i = lo; i < hi; ++i) ++row[(src[i].key >> shift) & mask];
#pragma omp barrier
  std::int64_t next[Radix];
  std::int64_t sum = 0;
  for (std::int64_t d = 0; d < Radix; ++d) {
    for (std::int64_t r = 0; r < T; ++r) {
      if (r == t) next[d] = sum;
      sum += counts[r * Radix + d];
    }
    if (end) end[d] = sum;
  }
  for (std::int64_t i = lo; i < hi; ++i) dst[next[(src[i].key >> shift) & mask]++] = src[i];
    // The destination is complete, and no thread reads the rows any more.
#pragma omp barrier
}

// The same pass on the calling thread alone, outside any team: next[d]
// starts as the first place of bucket d and ends as its end.
template <std::int64_t Radix = kRadix>
inline void serial_pass(std::int64_t n, const node_index_pair *src, node_index_pair *dst, int shift,
                        std::int64_t mask, std::int64_t *next) {
  for (std::int64_t d = 0; d < Radix; ++d) next[d] = 0;
  for (std::int64_t i = 0; i < n; ++i) ++next[(src[i].key >> shift) & mask];
  std::int64_t sum = 0;
  for (std::int64_t d = 0; d < Radix; ++d) {
    const std::int64_t c = next[d];
    next[d] = sum;
    sum += c;
  }
  for (std::int64_t i = 0; i < n; ++i) dst[next[(src[i].key >> shift) & mask]++] = src[i];
}

}  // namespace plim::radix
