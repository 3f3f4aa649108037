// Per-thread scratch of one parallel region of the fast path: a node's
// window values (d rows of 2m+2 doubles) and, in the general dimension, its
// per-dimension runs. It lives in a fixed buffer on the thread's stack; only
// a window larger than the buffer takes one heap block, made once per
// thread and region (never per node) and released when the region ends.
//
// The stack buffer serves d (2m+2) <= 512 window values and d <= 16
// dimensions: m <= 255 in one dimension, 127 in two, 84 in three, 63 in four.
#pragma once

#include <cstdint>

#include "util/util.hpp"

namespace plim::fast {

class Scratch {
 public:
  static constexpr std::int64_t kStackValues = 512;
  static constexpr std::int64_t kStackDims = 16;

  Scratch(std::int64_t d, std::int64_t width) {
    const std::int64_t nv = d * width;
    if (nv <= kStackValues && d <= kStackDims) {
      values_ = stack_values_;
      runs_ = stack_runs_;
      rows_ = stack_rows_;
      return;
    }
    // One block: values, then 2d run entries, then d row pointers.
    heap_ = alloc(static_cast<std::size_t>(nv + 3 * d) * 8);
    values_ = static_cast<double *>(heap_);
    runs_ = reinterpret_cast<std::int64_t *>(values_ + nv);
    rows_ = reinterpret_cast<const double **>(runs_ + 2 * d);
  }
  ~Scratch() {
    if (heap_) release(heap_);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;

  double *values() const { return values_; }
  std::int64_t *runs() const { return runs_; }
  const double **rows() const { return rows_; }

 private:
  alignas(64) double stack_values_[kStackValues];
  std::int64_t stack_runs_[2 * kStackDims];
  const double *stack_rows_[kStackDims];
  void *heap_ = nullptr;
  double *values_;
  std::int64_t *runs_;
  const double **rows_;
};

}  // namespace plim::fast
