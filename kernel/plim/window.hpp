// The Kaiser-Bessel window of the core, written once for every dimension,
// every window strategy and every plan that holds a core-style window.
//
// In grid units, with cut-off m and shape b = pi (2 - 1/sigma):
//   PHI(y)     = sinh(b sqrt(m^2 - y^2)) / (pi sqrt(m^2 - y^2))  for |y| < m
//              = sin(b sqrt(y^2 - m^2)) / (pi sqrt(y^2 - m^2))   for |y| > m
//              = b / pi                                          at |y| = m
//   PHI_HUT(k) = I0(m sqrt(b^2 - (2 pi k / n)^2))
// A node x of one dimension touches the 2m+2 grid points u, u+1, ..., u+2m+1
// with u = floor(n x) - m, each taken modulo n.
#pragma once

#include <cmath>
#include <cstdint>

#include "util/util.hpp"

namespace plim::window {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInvPi = 0.3183098861837907;

// PHI at the signed distance y (in grid steps).
inline double phi(double y, double m, double b) {
  const double s = m * m - y * y;
  if (s > 0.0) {
    const double r = std::sqrt(s);
    return std::sinh(b * r) / (r * kPi);
  }
  if (s < 0.0) {
    const double r = std::sqrt(y * y - m * m);
    return std::sin(b * r) / (r * kPi);
  }
  return b * kInvPi;
}

// PHI_HUT at frequency k for grid length n: the deconvolution factor.
inline double phi_hut(std::int64_t k, std::int64_t n, double m, double b) {
  const double w = static_cast<double>(k) * kTwoPi / static_cast<double>(n);
  return bessel_i0(std::sqrt(b * b - w * w) * m);
}

// Non-negative remainder: a grid position for any integer index.
inline std::int64_t wrap(std::int64_t l, std::int64_t n) {
  const std::int64_t r = l % n;
  return r < 0 ? r + n : r;
}

// The unreduced first support point u = floor(n x) - m. The floor is held
// as a 32-bit integer; a non-finite product is taken as 0 and a huge one is
// reduced modulo n first, so out-of-range nodes are taken periodically and
// never make the conversion overflow.
inline std::int64_t first_point(double x, std::int64_t n, std::int64_t m) {
  double v = std::floor(static_cast<double>(n) * x);
  if (!std::isfinite(v)) v = 0.0;
  if (std::fabs(v) >= 1073741824.0) v = std::fmod(v, static_cast<double>(n));
  return static_cast<std::int64_t>(static_cast<std::int32_t>(v)) - m;
}

// Window values by evaluation: w[i] = PHI((x - (u + i)/n) n), i = 0..2m+1.
inline void evaluate(double *w, double x, std::int64_t u, std::int64_t n, std::int64_t m,
                     double b) {
  const double nd = static_cast<double>(n), md = static_cast<double>(m);
  for (std::int64_t i = 0; i < 2 * m + 2; ++i)
    w[i] = phi((x - static_cast<double>(u + i) / nd) * nd, md, b);
}

// Row of exp(-l^2/b), l = 0..2m+1, by the recurrence
// v_l = v_{l-1} q r_{l-1}, q = exp(-1/b), r_0 = 1, r_l = r_{l-1} q^2.
inline void fg_exp_row(double *row, std::int64_t m, double b) {
  const double q = std::exp(-1.0 / b);
  const double q2 = q * q;
  double r = 1.0;
  row[0] = 1.0;
  for (std::int64_t l = 1; l < 2 * m + 2; ++l) {
    row[l] = row[l - 1] * q * r;
    r *= q2;
  }
}

// The two factors of the Gaussian-gridding form of one node and dimension:
// the window at the first support point and E = exp(2 (n x - u) / b).
inline void fg_factors(double *first, double *E, double x, std::int64_t u, std::int64_t n,
                       std::int64_t m, double b) {
  const double nd = static_cast<double>(n);
  *first = phi((x - static_cast<double>(u) / nd) * nd, static_cast<double>(m), b);
  *E = std::exp(2.0 * (x * nd - static_cast<double>(u)) / b);
}

// Sample j of the linear-interpolation table: the window at distance
// j (m+2)/K, from 0 to m+2 grid steps.
inline double lin_sample(std::int64_t j, std::int64_t K, std::int64_t n, std::int64_t m, double b) {
  const double nd = static_cast<double>(n);
  const double y =
      static_cast<double>(j) * (nd * (static_cast<double>(m + 2) / static_cast<double>(K * n)));
  return phi(y, static_cast<double>(m), b);
}

// Window values interpolated in a table row of K+1 samples (the window at
// distances 0 .. m+2 grid steps); yy is the distance of the node from its
// first support point in table steps and step = K/(m+2) the table steps per
// grid step. Support point l lies |yy - l step| table steps from the node
// (the evenness of PHI folds negative distances back), exactly for any K:
// where K is a multiple of m+2 the step is an integer and this is the
// interpolation between whole table positions. A distance outside the
// table (only for a node outside the valid range) is taken as 0, so no
// read leaves the row.
inline void interpolate(double *w, const double *row, double yy, double step, std::int64_t K,
                        std::int64_t m) {
  if (K < 1) {
    for (std::int64_t l = 0; l < 2 * m + 2; ++l) w[l] = 0.0;
    return;
  }
  const double Kd = static_cast<double>(K);
  if (!(yy >= 0.0 && yy < Kd)) yy = 0.0;
  for (std::int64_t l = 0; l < 2 * m + 2; ++l) {
    double a = std::fabs(yy - static_cast<double>(l) * step);
    if (!(a < Kd)) a = 0.0;
    const std::int64_t i = static_cast<std::int64_t>(a);
    const double om = a - static_cast<double>(i);
    w[l] = row[i] * (1.0 - om) + row[i + 1] * om;
  }
}

// The same remainder as wrap, without a division for the indices that a
// valid node produces (-n <= l < n): the per-node support points of the
// fast paths.
inline std::int64_t wrap_near(std::int64_t l, std::int64_t n) {
  if (l >= 0 && l < n) return l;
  if (l < 0 && l >= -n) return l + n;
  return wrap(l, n);
}

}  // namespace plim::window
