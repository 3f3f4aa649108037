// Ratios of Gamma functions by the 13-term Lanczos approximation for 53-bit
// doubles in its exp(g)-scaled form,
//   Gamma(t) = L(t) ((t + g - 1/2) / e)^(t - 1/2),
// so that the powers of the two Gammas combine and neither is formed (the
// ratios stay finite far beyond the overflow of Gamma itself).
#include <cmath>

#include "util/util.hpp"

namespace plim {
namespace {

constexpr double kG = 6.024680040776729583740234375;
constexpr double kE = 2.718281828459045;

// Numerator of L, constant term first.
constexpr double kNum[13] = {
    56906521.91347156388090791033559122686859,   103794043.1163445451906271053616070238554,
    86363131.28813859145546927288977868422342,   43338889.32467613834773723740590533316085,
    14605578.08768506808414169982791359218571,   3481712.15498064590882071018964774556468,
    601859.6171681098786670226533699352302507,   75999.29304014542649875303443598909137092,
    6955.999602515376140356310115515198987526,   449.9445569063168119446858607650988409623,
    19.51992788247617482847860966235652136208,   0.5098416655656676188125178644804694509993,
    0.006061842346248906525783753964555936883222};

// Denominator t (t + 1) ... (t + 11), constant term first.
constexpr double kDen[13] = {0.0,        39916800.0, 120543840.0, 150917976.0, 105258076.0,
                             45995730.0, 13339535.0, 2637558.0,   357423.0,    32670.0,
                             1925.0,     66.0,       1.0};

// L(t). For t <= 1 both polynomials by Horner's rule in t; beyond, both
// divided by t^12, so that the large powers of t never form: the numerator
// by Horner's rule in 1/t and the denominator as the product of (1 + i/t).
double lanczos_sum(double t, bool horner_in_t) {
  if (horner_in_t) {
    double num = kNum[12], den = kDen[12];
    for (int i = 11; i >= 0; --i) {
      num = num * t + kNum[i];
      den = den * t + kDen[i];
    }
    return num / den;
  }
  const double z = 1.0 / t;
  double num = kNum[0];
  for (int i = 1; i <= 12; ++i) num = num * z + kNum[i];
  double den = 1.0;
  for (int i = 1; i <= 11; ++i) den *= 1.0 + i / t;
  return num / den;
}

// The tests for 0 let an unordered comparison (NaN) count as equal.
inline bool is_zero_or_nan(double v) { return !(v < 0.0 || v > 0.0); }

}  // namespace

double lambda(double z, double eps) {
  // Gamma(z + eps) / Gamma(z + 1): the ratio of the two powers, written as
  // exp of a log1p so that it stays accurate when eps is near 1.
  const double power = std::exp(-(z + eps - 0.5) * std::log1p((1.0 - eps) / (z + eps + kG - 0.5)));
  return power * std::pow(kE / (z + kG + 0.5), 1.0 - eps) * lanczos_sum(z + eps, z + eps <= 1.0) /
         lanczos_sum(z + 1.0, z <= 0.0);
}

double lambda2(double mu, double nu) {
  if (is_zero_or_nan(mu) || is_zero_or_nan(nu)) return 1.0;
  const double h = mu + nu + kG + 0.5;
  const double a = mu + kG + 0.5, b = nu + kG + 0.5;
  const double sums = lanczos_sum(mu + nu + 1.0, mu + nu <= 0.0) /
                      (lanczos_sum(mu + 1.0, mu <= 0.0) * lanczos_sum(nu + 1.0, nu <= 0.0));
  return std::sqrt(sums * std::pow(h / a, mu) * std::pow(h / b, nu) * std::sqrt(h * kE / (a * b)));
}

}  // namespace plim

extern "C" double plim_lambda(double z, double eps) { return plim::lambda(z, eps); }
extern "C" double plim_lambda2(double mu, double nu) { return plim::lambda2(mu, nu); }
