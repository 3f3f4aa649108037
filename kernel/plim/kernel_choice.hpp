// The row kernel of a plan, by the window width (a fixed trip count for
// m = 2 .. 8).
#pragma once

#include <cstdint>

#include "plim/row_kernels.hpp"

namespace plim::fast {

template <bool Scaled>
inline GatherKernel gather_kernel(int64_t m) {
  return with_width(
      m, [](auto W) -> GatherKernel { return &gather_rows<decltype(W)::value, Scaled>; });
}

template <bool Scaled>
inline SpreadKernel spread_kernel(int64_t m) {
  return with_width(
      m, [](auto W) -> SpreadKernel { return &spread_rows<decltype(W)::value, Scaled>; });
}

}  // namespace plim::fast
