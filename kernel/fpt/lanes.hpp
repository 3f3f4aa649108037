// Vectors of eight doubles for the polynomial kernels, written once with
// the compiler's vector extension and compiled per instruction set by the
// kernels' target attributes (wide_vectors.hpp): one register of AVX-512,
// two of AVX2, four of the baseline. Helpers take and give vectors by
// reference, so that no vector crosses a call at the baseline's ABI.
#pragma once

#include <cstdint>
#include <cstring>

#include "fpt/wide_vectors.hpp"

namespace plim::fpt::lanes {

using index = std::int64_t;
constexpr index GW = 8;
typedef double Lanes __attribute__((vector_size(GW * sizeof(double))));

PLIM_FPT_BODY void reverse(Lanes &v) { v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }

// The real and imaginary parts of the GW complex values from p, and back.
PLIM_FPT_BODY void load_parts(const double (*p)[2], Lanes &re, Lanes &im) {
  Lanes lo, hi;
  std::memcpy(&lo, &p[0][0], sizeof lo);
  std::memcpy(&hi, &p[GW / 2][0], sizeof hi);
  re = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
  im = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
}
PLIM_FPT_BODY void store_parts(double (*p)[2], const Lanes &re, const Lanes &im) {
  const Lanes lo = __builtin_shufflevector(re, im, 0, 8, 1, 9, 2, 10, 3, 11);
  const Lanes hi = __builtin_shufflevector(re, im, 4, 12, 5, 13, 6, 14, 7, 15);
  std::memcpy(&p[0][0], &lo, sizeof lo);
  std::memcpy(&p[GW / 2][0], &hi, sizeof hi);
}

// g <= GW doubles from p into lanes (the others 0), and back.
PLIM_FPT_BODY void load_lanes(const double *p, index g, Lanes &v) {
  v = Lanes{};
  if (g == GW)
    std::memcpy(&v, p, sizeof v);
  else
    for (index q = 0; q < g; ++q) v[q] = p[q];
}
PLIM_FPT_BODY void store_lanes(double *p, index g, const Lanes &v) {
  if (g == GW)
    std::memcpy(p, &v, sizeof v);
  else
    for (index q = 0; q < g; ++q) p[q] = v[q];
}

// Four complex values interleaved (re, im) in one vector.
PLIM_FPT_BODY void load4(const double (*p)[2], Lanes &v) { std::memcpy(&v, &p[0][0], sizeof v); }
PLIM_FPT_BODY void store4(double (*p)[2], const Lanes &v) { std::memcpy(&p[0][0], &v, sizeof v); }
// The four complex values in reverse order.
PLIM_FPT_BODY void reverse4(Lanes &v) { v = __builtin_shufflevector(v, v, 6, 7, 4, 5, 2, 3, 0, 1); }
// w v, conj(w) v and i v of interleaved complex values.
PLIM_FPT_BODY void times_i(const Lanes &v, Lanes &out) {
  const Lanes s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
  const Lanes sign = {-1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0};
  out = s * sign;
}
PLIM_FPT_BODY void multiply(const Lanes &w, const Lanes &v, bool conjugate, Lanes &out) {
  const Lanes wr = __builtin_shufflevector(w, w, 0, 0, 2, 2, 4, 4, 6, 6);
  const Lanes wi = __builtin_shufflevector(w, w, 1, 1, 3, 3, 5, 5, 7, 7);
  Lanes iv;
  times_i(v, iv);
  out = conjugate ? wr * v - wi * iv : wr * v + wi * iv;
}

}  // namespace plim::fpt::lanes
