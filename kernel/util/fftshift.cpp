// FFT shift of a row-major complex array: along every dimension the first
// floor(N/2) positions trade places with the next floor(N/2). For even
// lengths this exchanges the halves, which maps the coefficient order
// -N/2 .. N/2-1 to the FFT order and back; an odd length keeps its last
// position in place.
#include <algorithm>

#include "util/util.hpp"

namespace plim {
namespace {

// Lengths of either width; every product is formed in 64 bits.
template <class Length>
void fftshift(fftw_complex *x, std::int64_t d, const Length *N) {
  for (std::int64_t t = 0; t < d; ++t) {
    std::int64_t before = 1, after = 1;
    for (std::int64_t s = 0; s < t; ++s) before *= static_cast<std::int64_t>(N[s]);
    for (std::int64_t s = t + 1; s < d; ++s) after *= static_cast<std::int64_t>(N[s]);
    const std::int64_t length = static_cast<std::int64_t>(N[t]);
    const std::int64_t half = length / 2;
    if (before < 1 || half < 1 || after < 1) continue;
    for (std::int64_t o = 0; o < before; ++o) {
      // The half starting at k = 0 is one contiguous run of half * after values.
      fftw_complex *low = x + o * length * after;
      std::swap_ranges(&low[0][0], &low[half * after][0], &low[half * after][0]);
    }
  }
}

}  // namespace
}  // namespace plim

extern "C" {
void plim_fftshift_complex(fftw_complex *x, int64_t d, const int64_t *N) {
  plim::fftshift(x, d, N);
}
void plim_fftshift_complex_int(fftw_complex *x, int d, const int *N) {
  plim::fftshift(x, static_cast<std::int64_t>(d), N);
}
}
