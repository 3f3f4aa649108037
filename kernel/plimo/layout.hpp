// The coefficient grid of a spherical plan: 2N+2 rows of 2N+2 values,
// degree k and order n at row N+1-n, column N+1+k. This is the core
// plan's layout for the frequency pair (-n, k) at bandwidths (2N+2, 2N+2),
// so that the grid, once each row holds Fourier coefficients in theta, is
// the core plan's coefficient array as it stands.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "plim.h"

namespace plim::plimo {

struct CoefficientGrid {
  std::int64_t N;
  std::int64_t side() const { return 2 * N + 2; }
  std::int64_t size() const { return side() * side(); }
  // Column of degree (or theta frequency) k within a row.
  std::int64_t column(std::int64_t k) const { return N + 1 + k; }
  std::int64_t row_start(std::int64_t n) const { return side() * (N + 1 - n); }
  std::int64_t index(std::int64_t k, std::int64_t n) const { return row_start(n) + column(k); }
};

inline CoefficientGrid grid_of(const plimo_plan &p) { return {p.N}; }

// The coefficient count (2N+2)^2 in 64 bits; a negative bandwidth below -1
// keeps the square, which the set-up allocates.
inline std::int64_t coefficient_count(int N) {
  const std::int64_t s = 2 * std::int64_t{N} + 2;
  return s * s;
}

inline void clear(fftw_complex *v, std::int64_t count) {
  if (count > 0) std::memset(v, 0, sizeof(fftw_complex) * static_cast<std::size_t>(count));
}

// Every (k, n), |n| <= k, times sqrt((2k+1)/(4 pi)), in parallel over k.
inline void normalise(fftw_complex *f_hat, const CoefficientGrid &g) {
  const std::int64_t N = g.N;
#pragma omp parallel for schedule(static) default(none) shared(f_hat, g, N)
  for (std::int64_t k = 0; k <= N; ++k) {
    const double s = std::sqrt((2.0 * static_cast<double>(k) + 1.0) * 0.07957747154594767);
    for (std::int64_t n = -k; n <= k; ++n) {
      fftw_complex &v = f_hat[g.index(k, n)];
      v[0] *= s;
      v[1] *= s;
    }
  }
}

// Clears every entry that holds no coefficient: k < |n| in rows
// n = -N..N (the columns of negative frequency among them) and row 0.
inline void zero_unused(fftw_complex *f_hat, const CoefficientGrid &g) {
  for (std::int64_t n = -g.N; n <= g.N + 1; ++n)
    clear(f_hat + g.row_start(n), g.N + 1 + (n < 0 ? -n : n));
}

}  // namespace plim::plimo
