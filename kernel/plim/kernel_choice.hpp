// The row kernel of a plan: by the window width (a fixed trip count for
// m = 2 .. 8) and, where the processor has them, on 256-bit registers.
#pragma once

#include <cstdint>

#include "plim/row_kernels.hpp"
#include "plim/wide_kernels.hpp"

namespace plim::fast {

// The gather of batches of G nodes; G = kWideBatch is the wide kernel's
// batch, and only chosen where wide_kernels_enabled().
template <int G, bool Wrapped, bool Scaled>
inline GatherKernel<G> gather_kernel(int64_t m) {
  return with_width(m, [](auto W) -> GatherKernel<G> {
    constexpr int kW = decltype(W)::value;
#if defined(__x86_64__)
    if constexpr (G == kWideBatch)
      return &gather_rows_wide<kW, Wrapped, Scaled>;
    else
#endif
      return &gather_rows<kW, G, Wrapped, Scaled>;
  });
}

// The spreading; the atomic form stays two-lane (its updates are of single
// doubles).
template <bool Atomic, bool Scaled>
inline SpreadKernel spread_kernel(int64_t m) {
  return with_width(m, [](auto W) -> SpreadKernel {
    constexpr int kW = decltype(W)::value;
#if defined(__x86_64__)
    if constexpr (!Atomic) {
      if (wide_kernels_enabled()) return &spread_rows_wide<kW, Scaled>;
    }
#endif
    return &spread_rows<kW, Atomic, Scaled>;
  });
}

}  // namespace plim::fast
