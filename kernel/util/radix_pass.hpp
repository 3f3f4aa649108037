// One counting pass of a stable radix sort with 9-bit digits, run by the
// team of the enclosing parallel region. Each thread counts and scatters
// the same contiguous chunk, so records with equal digits keep their order:
// the prefix runs digit-major, thread-minor.
#pragma once

#include <cstdint>

#include <omp.h>

#include "plim.h"

namespace plim::radix {

constexpr int kDigitBits = 9;
constexpr std::int64_t kRadix = std::int64_t{1} << kDigitBits;
constexpr std::int64_t kDigitMask = kRadix - 1;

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
// kRadix entries. Digit of a record: (key >> shift) & mask.
inline void pass(std::int64_t n, const node_index_pair *src, node_index_pair *dst,
                 int shift, std::int64_t mask, std::int64_t *counts) {
  const std::int64_t T = omp_get_num_threads();
  const std::int64_t t = omp_get_thread_num();
  const std::int64_t lo = chunk_begin(n, t, T), hi = chunk_begin(n, t + 1, T);
  std::int64_t *row = counts + t * kRadix;
  for (std::int64_t d = 0; d < kRadix; ++d) row[d] = 0;
  for (std::int64_t i = lo; i < hi; ++i) ++row[(src[i].key >> shift) & mask];
#pragma omp barrier
#pragma omp single
  {
    std::int64_t sum = 0;
    for (std::int64_t d = 0; d < kRadix; ++d)
      for (std::int64_t r = 0; r < T; ++r) {
        const std::int64_t c = counts[r * kRadix + d];
        counts[r * kRadix + d] = sum;
        sum += c;
      }
  }
  for (std::int64_t i = lo; i < hi; ++i) dst[row[(src[i].key >> shift) & mask]++] = src[i];
#pragma omp barrier
}

}  // namespace plim::radix
