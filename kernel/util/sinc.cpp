// sin(x)/x, with its Taylor polynomial where the quotient loses accuracy.
#include <cmath>

#include "util/util.hpp"

namespace plim {

double sinc(double x) {
  const double a = std::fabs(x);
  // Each Taylor form is exact to rounding below its threshold: the first
  // omitted term is below 2^-52 relative there. NaN fails every test and
  // gives 1, as at 0.
  if (a >= 0x1p-13) return std::sin(x) / x;
  const double x2 = x * x;
  if (a >= 0x1p-26) return 1.0 - x2 * 0.16666666666666666 + x2 * x2 * 0.008333333333333333;
  if (a >= 0x1p-52) return 1.0 - x2 * 0.16666666666666666;
  return 1.0;
}

}  // namespace plim

extern "C" double plim_sinc(double x) { return plim::sinc(x); }
