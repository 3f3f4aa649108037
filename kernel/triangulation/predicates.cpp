// The orientation test, the point-location generator with its process-wide
// seeds, and the identity that keeps a value in memory.
#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Seeds of the random start nodes of the point location: they start at 1,
// 2, 3 when the library is loaded and advance with every draw, so the
// choices are shared by every triangulation of the process.
std::int32_t seed_ix = 1, seed_iy = 2, seed_iz = 3;

// The multiplicative congruences of the combined generator, formed in 64
// bits so that no seed a caller passes can overflow.
std::int32_t advance(std::int32_t s, std::int64_t a, std::int64_t m) {
  return static_cast<std::int32_t>((a * s) % m);
}

}  // namespace

// Three short multiplicative generators whose scaled sum, taken modulo 1,
// is uniform on [0, 1).
std::int32_t jrand(std::int32_t n, std::int32_t &ix, std::int32_t &iy, std::int32_t &iz) {
  ix = advance(ix, 171, 30269);
  iy = advance(iy, 172, 30307);
  iz = advance(iz, 170, 30323);
  const double sum = static_cast<double>(ix) / 30269.0 + static_cast<double>(iy) / 30307.0 +
                     static_cast<double>(iz) / 30323.0;
  const double u = sum - static_cast<double>(static_cast<std::int64_t>(sum));
  return static_cast<std::int32_t>(static_cast<double>(n) * u + 1.0);
}

std::int32_t random_node(std::int32_t n) { return jrand(n, seed_ix, seed_iy, seed_iz); }

// Out of line and through a volatile, so that a value is rounded to double
// before it is compared.
double store(double x) {
  volatile double kept = x;
  return kept;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

int32_t left_(const double *x1, const double *y1, const double *z1, const double *x2,
              const double *y2, const double *z2, const double *x0, const double *y0,
              const double *z0) {
  return left({*x1, *y1, *z1}, {*x2, *y2, *z2}, {*x0, *y0, *z0}) ? 1 : 0;
}

int32_t jrand_(const int32_t *n, int32_t *ix, int32_t *iy, int32_t *iz) {
  return jrand(*n, *ix, *iy, *iz);
}

double store_(const double *x) { return store(*x); }

}  // extern "C"
