// A run-time integer turned into a compile-time one, for the values that
// have code of their own.
#pragma once

#include <cstdint>
#include <type_traits>

namespace plim::fast {

// fn(integral_constant<int, v>) when Lo <= v <= Hi, else fn of 0 (the
// instance that takes the value at run time).
template <int Lo, int Hi, class Fn>
inline auto with_constant(std::int64_t v, Fn &&fn) {
  if constexpr (Lo > Hi) {
    return fn(std::integral_constant<int, 0>{});
  } else {
    if (v == Lo) return fn(std::integral_constant<int, Lo>{});
    return with_constant<Lo + 1, Hi>(v, static_cast<Fn &&>(fn));
  }
}

}  // namespace plim::fast
