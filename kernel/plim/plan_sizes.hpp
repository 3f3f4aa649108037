// Array lengths of a core plan, shared by set-up, precomputation and
// release so that every table is filled with exactly the length it was
// given. Negative counts (a record filled by hand) give empty arrays.
#pragma once

#include <cstdint>
#include <limits>

#include "plim.h"
#include "plim/core.hpp"

namespace plim::core {

constexpr std::int64_t non_negative(std::int64_t v) { return v > 0 ? v : 0; }

// Element counts beyond this cannot be allocated; a product that would pass
// it stays at it, so that its allocation fails cleanly (a fatal error)
// instead of wrapping round to a small block.
constexpr std::int64_t kCountLimit = std::numeric_limits<std::int64_t>::max() / 16;

// a b for non-negative a, b, saturating at kCountLimit.
constexpr std::int64_t count_product(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kCountLimit / b ? kCountLimit : a * b;
}

// a b for any signs (the sizes of a record filled by hand), saturating at
// +-kCountLimit instead of overflowing.
constexpr std::int64_t signed_product(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r) || r > kCountLimit || r < -kCountLimit)
    return (a < 0) != (b < 0) ? -kCountLimit : kCountLimit;
  return r;
}

// Dimensions that own per-dimension arrays.
constexpr std::int64_t dims(const plim_plan &p) { return non_negative(p.d); }

// Grid points touched per node and dimension.
constexpr std::int64_t window_width(std::int64_t m) { return non_negative(2 * m + 2); }

// (2m+2)^d entries of the full table per node (1 without dimensions).
constexpr std::int64_t full_length(std::int64_t d, std::int64_t m) {
  std::int64_t L = 1;
  for (std::int64_t t = 0; t < d; ++t) L = count_product(L, window_width(m));
  return L;
}

// The one window table a plan holds: the first set of PRE_FULL_PSI,
// PRE_PSI, PRE_FG_PSI, PRE_LIN_PSI (0 without a table), the order of
// window_strategy without FG_PSI, which needs no table.
constexpr std::uint32_t table_bit(std::uint32_t flags) { return window_strategy(flags & ~FG_PSI); }

constexpr std::uint32_t kTableBits = PRE_FULL_PSI | PRE_PSI | PRE_FG_PSI | PRE_LIN_PSI;

}  // namespace plim::core
