// An allocation hook that returns null for the blocks numbered k..end-1
// (counted from 0 in the order requested; end defaults to never) and serves
// the others, counting what is still held, for walking a set-up through
// every allocation that can fail.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>

#include "plim.h"

namespace plimtest {

class FailFrom {
 public:
  explicit FailFrom(long k, long end = LONG_MAX)
      : saved_malloc_(plim_malloc_hook), saved_free_(plim_free_hook) {
    limit_ = k;
    end_ = end;
    served_ = 0;
    refused_ = 0;
    live_ = 0;
    plim_malloc_hook = hook_malloc;
    plim_free_hook = hook_free;
  }
  ~FailFrom() {
    plim_malloc_hook = saved_malloc_;
    plim_free_hook = saved_free_;
  }
  FailFrom(const FailFrom &) = delete;
  FailFrom &operator=(const FailFrom &) = delete;
  long refused() const { return refused_.load(); }
  long requested() const { return served_.load(); }
  // Serves every later block, keeping the counts.
  void serve_all() { end_ = 0; }
  long live() const { return live_.load(); }

 private:
  static void *hook_malloc(std::size_t n) {
    const long i = served_.fetch_add(1);
    if (i >= limit_ && i < end_) {
      ++refused_;
      return nullptr;
    }
    ++live_;
    return std::aligned_alloc(32, ((n ? n : 1) + 31) / 32 * 32);
  }
  static void hook_free(void *p) {
    if (!p) return;
    --live_;
    std::free(p);
  }
  static inline std::atomic<long> limit_{0}, end_{0}, served_{0}, refused_{0}, live_{0};
  void *(*saved_malloc_)(std::size_t);
  void (*saved_free_)(void *);
};

}  // namespace plimtest
