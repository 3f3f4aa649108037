// Random test data from the C runtime's rand() generator, scaled by
// 1/RAND_MAX so that every value lies in [0, 1] whatever the runtime's
// range. Every filler draws in element order; seeding with plim_srand48
// makes the sequence reproducible on the same runtime.
#include <cstdlib>

#include "util/util.hpp"

namespace plim {
namespace {

constexpr double kScale = 1.0 / RAND_MAX;

inline double draw() { return static_cast<double>(std::rand()) * kScale; }

}  // namespace

void vrand_unit_complex(fftw_complex *x, std::int64_t n) {
  for (std::int64_t k = 0; k < n; ++k) {
    x[k][0] = draw();
    std::rand();  // one draw between the two parts is discarded
    x[k][1] = draw();
  }
}

void vrand_shifted_unit_double(double *x, std::int64_t n) {
  for (std::int64_t k = 0; k < n; ++k) x[k] = draw() - 0.5;
}

}  // namespace plim

extern "C" {
double plim_drand48(void) { return plim::draw(); }

void plim_srand48(int seed) { std::srand(static_cast<unsigned>(seed)); }

void plim_vrand_unit_complex(fftw_complex *x, int64_t n) { plim::vrand_unit_complex(x, n); }

void plim_vrand_shifted_unit_double(double *x, int64_t n) { plim::vrand_shifted_unit_double(x, n); }

void plim_vrand_real(double *x, int64_t n, double a, double b) {
  const double scale = (b - a) * plim::kScale;
  for (int64_t k = 0; k < n; ++k) x[k] = scale * static_cast<double>(std::rand()) + a;
}
}
