// The row kernel of a plan: by the window width (a fixed trip count for
// m = 2 .. 8) and, where the processor has them, on 256-bit registers.
#pragma once

#include <cstdint>

#include "plim/row_kernels.hpp"
#include "plim/wide_kernels.hpp"

namespace plim::fast {

// The gather of batches of G nodes; G = kWideBatch is the wide kernel's
// batch, and only chosen where wide_kernels_enabled(). Real grids
// (Lanes = 1) have the one-lane form only.
template <int G, bool Wrapped, bool Scaled, int Lanes = 2>
inline GatherKernelOf<G, Lanes> gather_kernel(int64_t m) {
  return with_width(m, [](auto W) -> GatherKernelOf<G, Lanes> {
    constexpr int kW = decltype(W)::value;
#if defined(__x86_64__)
    if constexpr (G == kWideBatch && Lanes == 2)
      return &gather_rows_wide<kW, Wrapped, Scaled>;
    else
#endif
      return &gather_rows<kW, G, Wrapped, Scaled, Lanes>;
  });
}

// The spreading; the atomic form stays two-lane (its updates are of single
// doubles), and so do real grids.
template <bool Atomic, bool Scaled, int Lanes = 2>
inline SpreadKernelOf<Lanes> spread_kernel(int64_t m) {
  return with_width(m, [](auto W) -> SpreadKernelOf<Lanes> {
    constexpr int kW = decltype(W)::value;
#if defined(__x86_64__)
    if constexpr (!Atomic && Lanes == 2) {
      if (wide_kernels_enabled()) return &spread_rows_wide<kW, Scaled>;
    }
#endif
    return &spread_rows<kW, Atomic, Scaled, Lanes>;
  });
}

}  // namespace plim::fast
