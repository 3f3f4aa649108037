// Per-thread scratch of one parallel region of the fast path: a node's
// window values (d rows of 2m+2 doubles), its per-dimension runs in the
// general dimension, and the columns and doubled window values of its last
// dimension for the gather. It is carved from a fixed buffer on the
// thread's stack; only a window larger than the buffer takes one heap
// block, made once per thread and region (never per node) and released
// when the region ends.
//
// The stack buffer holds 512 words: (d+3)(2m+2) + 3d <= 512, that is
// m <= 62 in one dimension, 50 in two, 41 in three, 35 in four. (The paths
// with the common cut-offs m = 2 .. 8 in one to three dimensions keep
// their batches in fixed arrays of their own.)
#pragma once

#include <cstdint>

#include "util/util.hpp"

namespace plim::fast {

class Scratch {
 public:
  static constexpr std::int64_t kStackWords = 512;

  static constexpr std::int64_t words(std::int64_t d, std::int64_t width) {
    return (d + 3) * width + 3 * d;
  }

  Scratch(std::int64_t d, std::int64_t width) : d_(d), width_(width) {
    const std::int64_t need = words(d, width);
    base_ = stack_;
    if (need > kStackWords)
      base_ = heap_ = static_cast<Word *>(alloc(static_cast<std::size_t>(need) * sizeof(Word)));
  }
  ~Scratch() {
    if (heap_) release(heap_);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;

  // d rows of window values, then 2d run entries, d row pointers, the
  // columns of the last dimension and its window values, each twice.
  double *values() const { return &base_[0].value; }
  std::int64_t *runs() const { return &base_[d_ * width_].index; }
  const double **rows() const { return &base_[d_ * width_ + 2 * d_].row; }
  std::int64_t *columns() const { return &base_[d_ * width_ + 3 * d_].index; }
  double *doubled() const { return &base_[(d_ + 1) * width_ + 3 * d_].value; }

 private:
  union Word {
    double value;
    std::int64_t index;
    const double *row;
  };
  std::int64_t d_, width_;
  Word stack_[kStackWords];
  Word *heap_ = nullptr;
  Word *base_;
};

}  // namespace plim::fast
