// Cardinal B-splines on the integer knots 0, 1, ..., k, by de Boor's
// algorithm on the k coefficients that act on the knot interval of x.
#include <algorithm>
#include <cmath>

#include "util/util.hpp"

namespace plim {

double bsplines(std::int64_t k, double x) {
  if (!(x > 0.0 && x < static_cast<double>(k))) return 0.0;
  // The spline is symmetric about k/2; the left half needs fewer passes
  // over nonzero entries.
  if (static_cast<double>(k) - x < x) x = static_cast<double>(k) - x;
  const std::int64_t r = static_cast<std::int64_t>(std::ceil(x)) - 1;  // x in (r, r + 1]

  // Scratch on the stack for the usual orders, from the allocator above.
  constexpr std::int64_t kStackOrder = 64;
  double local[kStackOrder];
  double *e = k <= kStackOrder ? local : alloc_array<double>(k);
  for (std::int64_t i = 0; i < k; ++i) e[i] = 0.0;
  // The only nonzero coefficient is that of the B-spline starting at knot 0.
  e[k - r - 1] = 1.0;

  // After pass j the entries that can be nonzero are k-r-1 .. k-r-1+j; each
  // update reads the previous pass's entry idx-1, hence the descending walk.
  for (std::int64_t j = 1; j < k; ++j) {
    const std::int64_t lo = std::max(j, k - r - 1);
    const std::int64_t hi = std::min(k - 1, k - r - 1 + j);
    const double width = static_cast<double>(k - j);
    for (std::int64_t idx = hi; idx >= lo; --idx) {
      const double alpha = (x - static_cast<double>(idx + r - k + 1)) / width;
      e[idx] = (1.0 - alpha) * e[idx - 1] + alpha * e[idx];
    }
  }
  const double value = e[k - 1];
  if (e != local) release(e);
  return value;
}

}  // namespace plim

extern "C" double plim_bsplines(int64_t k, double x) { return plim::bsplines(k, x); }
