// Damping factors for the coefficients of a bandwidth-N expansion. Each
// "modified" factor is the plain factor summed at kk and kk + 1. The
// Jackson factors are the normalised Fourier coefficients of the Jackson
// kernels (|sum_{j<n} e^{ijx}|^4 and ^8), piecewise polynomials in k.
#include <cmath>

#include "util/util.hpp"

namespace plim {
namespace {

// Each exported function converts its integers to double, evaluates a plain factor at the
// neighbouring positions kk and kk + 1, and returns the sum. Jackson and Sobolev go through a
// shared helper per position, while Fejér and multiquadric are written out in place. Taking
// absolute values or squares makes kk and -1 - kk give the same result.
inline double pw(double v, double e) { return std::pow(v, e); }

// The two cubic pieces meet at k = n, where 2n = N/2 + 1. N = 8 gives n = 2.5 and f = 1/67.5, so k
// = 3 takes the second piece with u = 2 and yields 6/67.5, about 0.089. At k = N/2, u is 1 and the
// factor is 0. The caller passes k >= 0.
double jackson2(double N, double k) {
  const double n = (N * 0.5 + 1.0) * 0.5;
  const double f = 1.0 / ((2.0 * pw(n, 2) + 1.0) * 2.0 * n);
  if (k / n < 1.0) return 1.0 + (3.0 * pw(k, 3) - 6.0 * n * pw(k, 2) - 3.0 * k) * f;
  const double u = 2.0 * n - k;
  return u * (pw(u, 2) - 1.0) * f;
}

// Four pieces of degree 7, each of width n, with 4n = N/2 + 3. The factor t scales the value at k
// = 0 to 1.
double jackson4(double N, double k) {
  const double n = (N * 0.5 + 3.0) * 0.25;
  const double t = 1.0 / (2416.0 * pw(n, 7) + 1120.0 * pw(n, 5) + 784.0 * pw(n, 3) + 720.0 * n);
  const double q = k / n;
  if (q < 1.0)
    return 1.0 + t * (35.0 * pw(k, 7) - 140.0 * n * pw(k, 6) - 490.0 * pw(k, 5) +
                      (560.0 * pw(n, 3) + 1400.0 * n) * pw(k, 4) + 1715.0 * pw(k, 3) -
                      (1680.0 * pw(n, 5) + 2240.0 * pw(n, 3) + 2940.0 * n) * pw(k, 2) - 1260.0 * k);
  if (q < 2.0)
    return t * (-21.0 * pw(k, 7) + 252.0 * n * pw(k, 6) + (294.0 - 1176.0 * pw(n, 2)) * pw(k, 5) +
                2520.0 * (pw(n, 3) - n) * pw(k, 4) +
                (7840.0 * pw(n, 2) - 1960.0 * pw(n, 4) - 1029.0) * pw(k, 3) +
                (5292.0 * n - 10080.0 * pw(n, 3) - 504.0 * pw(n, 5)) * pw(k, 2) +
                (3920.0 * pw(n, 4) - 392.0 * pw(n, 6) - 8232.0 * pw(n, 2) + 756.0) * k +
                (2472.0 * pw(n, 7) + 336.0 * pw(n, 5) + 3528.0 * pw(n, 3) - 1296.0 * n));
  if (q < 3.0)
    return t * (7.0 * pw(k, 7) - 140.0 * n * pw(k, 6) + (1176.0 * pw(n, 2) - 98.0) * pw(k, 5) +
                (1400.0 * n - 5320.0 * pw(n, 3)) * pw(k, 4) +
                (13720.0 * pw(n, 4) - 7840.0 * pw(n, 2) + 343.0) * pw(k, 3) +
                (21280.0 * pw(n, 3) - 19320.0 * pw(n, 5) - 2940.0 * n) * pw(k, 2) +
                (12152.0 * pw(n, 6) - 27440.0 * pw(n, 4) + 8232.0 * pw(n, 2) - 252.0) * k +
                (720.0 * n - 7448.0 * pw(n, 3) + 12880.0 * pw(n, 5) - 1112.0 * pw(n, 7)));
  if (q < 4.0) {
    // Here u is the distance to the end of the support. The product vanishes at u = 1, 2 and 3, so
    // k = N/2, where u = 3, already gives 0.
    const double u = 4.0 * n - k;
    return t * u * (pw(u, 2) - 1.0) * (pw(u, 2) - 4.0) * (pw(u, 2) - 9.0);
  }
  return 0.0;
}

// Sobolev weight |j|^(-2 mu), 1 at j = 0 whatever mu.
double sobolev(double mu, double j) { return j == 0.0 ? 1.0 : pw(std::fabs(j), -2.0 * mu); }

}  // namespace
}  // namespace plim

// Integer arguments become doubles before any arithmetic.
extern "C" {
// For integers |kk| + |kk + 1| = |2 kk + 1|, which folds both terms into one expression. N = 4, kk
// = 1 gives 2/16 * (1 - 3/4) = 0.03125.
double plim_modified_fejer(int64_t N, int64_t kk) {
  const double n = static_cast<double>(N), k = static_cast<double>(kk);
  return 2.0 / plim::pw(n, 2) * (1.0 - std::fabs(2.0 * k + 1.0) / n);
}
double plim_modified_jackson2(int64_t N, int64_t kk) {
  const double n = static_cast<double>(N), k = static_cast<double>(kk);
  return plim::jackson2(n, std::fabs(k)) + plim::jackson2(n, std::fabs(k + 1.0));
}
double plim_modified_jackson4(int64_t N, int64_t kk) {
  const double n = static_cast<double>(N), k = static_cast<double>(kk);
  return plim::jackson4(n, std::fabs(k)) + plim::jackson4(n, std::fabs(k + 1.0));
}
double plim_modified_sobolev(double mu, int64_t kk) {
  const double k = static_cast<double>(kk);
  return plim::sobolev(mu, k) + plim::sobolev(mu, k + 1.0);
}
// With mu = 1, c = 1, kk = 1 the sum is 1/2 + 1/5 = 0.7. When c = 0 and mu > 0, kk = 0 and kk = -1
// hit a zero base and return infinity.
double plim_modified_multiquadric(double mu, double c, int64_t kk) {
  const double k = static_cast<double>(kk);
  return plim::pw(plim::pw(k, 2) + plim::pw(c, 2), -mu) +
         plim::pw(plim::pw(k + 1.0, 2) + plim::pw(c, 2), -mu);
}
}
