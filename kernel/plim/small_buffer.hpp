// A short per-thread array: a fixed buffer on the stack for the sizes that
// occur in practice, one heap block (through plim::alloc) above it. Used for
// the per-dimension state of the direct sums and of the precomputations,
// which would otherwise need an array whose length is the dimension.
#pragma once

#include <cstdint>

#include "util/util.hpp"

namespace plim::core {

// Capacity is the number of elements kept on the stack; larger requests
// take the heap, released when the buffer goes out of scope.
template <class T, std::int64_t Capacity>
class SmallBuffer {
 public:
  explicit SmallBuffer(std::int64_t count)
      : data_(count <= Capacity ? local_ : alloc_array<T>(count)) {}
  ~SmallBuffer() {
    if (data_ != local_) release(data_);
  }
  SmallBuffer(const SmallBuffer &) = delete;
  SmallBuffer &operator=(const SmallBuffer &) = delete;

  T *data() { return data_; }
  T &operator[](std::int64_t i) { return data_[i]; }

 private:
  T local_[Capacity];
  T *data_;
};

}  // namespace plim::core
