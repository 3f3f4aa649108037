// Deconvolution factors of the space nodes (deconvolution.hpp).
#include "plimg/deconvolution.hpp"

#include <cmath>

#include "plim/window.hpp"
#include "plimg/frequency_window.hpp"

namespace plim::plimg {
namespace {

using ld = long double;

// I0 by its series sum_k ((z/2)^2)^k / (k!)^2, every term positive: the
// relative rounding of a long double, to a term below 2^-70 of the sum.
ld bessel_i0_series(ld z) {
  const ld q = z * z / 4;
  ld term = 1, sum = 1;
  for (int k = 1; k < 400 && term > sum * 1e-21L; ++k) {
    term *= q / (static_cast<ld>(k) * static_cast<ld>(k));
    sum += term;
  }
  return sum;
}

// The factor at u = x^2 in long double, w^2 = r^2 u.
ld exact_factor(ld u, ld r, ld m, ld b) {
  return 1 / bessel_i0_series(m * std::sqrt(b * b - r * r * u));
}

constexpr int kPoints = FactorFit::kDegree + 1;
constexpr ld kPiL = 3.14159265358979323846264338327950288L;

}  // namespace

double FactorFit::formula(double w) const { return 1.0 / window::phi_hut_at(w, m_, b_); }

void FactorFit::fit(const plimg_plan &p, std::int64_t t, bool polynomial_too) {
  const double b = p.b[t];
  n2pi_ = static_cast<double>(p.N[t]) * window::kTwoPi;
  n1_ = static_cast<double>(p.N1[t]);
  m_ = static_cast<double>(cut_off(p));
  b_ = b;
  fitted_ = false;
  if (!polynomial_too) return;
  // The valid coordinates |x| <= 1/2 reach |w| = pi N / N1; the fit needs
  // that range short of b, where the square root ends. Its variable is
  // u = x^2, up to 1/4.
  const double r = n2pi_ / n1_;
  if (!(std::isfinite(r) && std::isfinite(b) && r > 0.0 && 0.5 * r < b)) return;
  range_ = 0.25 * (1.0 + 0x1p-40);
  per_unit_ = kPieces / range_;
  width_ = range_ / kPieces;
  const ld m = static_cast<ld>(window::cutoff(m_, b)), bl = b, rl = r;
  const ld k = static_cast<ld>(2.0 * per_unit_);
  // Chebyshev interpolation at z_q = cos(pi (q + 1/2) / n), then the series
  // sum_j a_j T_j(z) turned into powers of z (T_j by T_{j+1} = 2 z T_j -
  // T_{j-1}).
  ld cheb[kPoints][kPoints], power[kPoints][kPoints] = {};
  for (int j = 0; j < kPoints; ++j)
    for (int q = 0; q < kPoints; ++q) cheb[j][q] = std::cos(kPiL * j * (q + 0.5L) / kPoints);
  power[0][0] = 1;
  power[1][1] = 1;
  for (int j = 2; j < kPoints; ++j)
    for (int e = 0; e < kPoints; ++e)
      power[j][e] = (e > 0 ? 2 * power[j - 1][e - 1] : 0) - power[j - 2][e];
  for (int i = 0; i < kPieces; ++i) {
    ld value[kPoints], sum[kPoints] = {};
    for (int q = 0; q < kPoints; ++q)
      value[q] = exact_factor(static_cast<ld>(centre(i)) + cheb[1][q] / k, rl, m, bl);
    for (int j = 0; j < kPoints; ++j) {
      ld a = 0;
      for (int q = 0; q < kPoints; ++q) a += value[q] * cheb[j][q];
      a = a * (j == 0 ? 1 : 2) / kPoints;
      for (int e = 0; e <= j; ++e) sum[e] += a * power[j][e];
    }
    for (int e = 0; e < kPoints; ++e) coef_[i][e] = static_cast<double>(sum[e]);
  }
  // Test points between the interpolation points and at the ends of every
  // piece, the rounded polynomial against the series.
  for (int i = 0; i < kPieces; ++i)
    for (double z : {-1.0, -0.41, 0.53, 1.0}) {
      const double u = centre(i) + z / (2.0 * per_unit_);
      if (!(u >= 0.0 && u < range_)) continue;
      const ld exact = exact_factor(u, rl, m, bl);
      const ld error = std::fabs((static_cast<ld>(polynomial(u)) - exact) / exact);
      if (!(error <= kTolerance)) return;
    }
  fitted_ = true;
}

DeconvolutionFactors::DeconvolutionFactors(const plimg_plan &p)
    : d_(dims(p)), x_(p.x), buffer_(dims(p)), fits_(buffer_.data()) {
  const bool fit = core::count_product(non_negative(p.node_count), d_) >= kFitFrom;
  for (std::int64_t t = 0; t < d_; ++t) buffer_[t].fit(p, t, fit);
}

}  // namespace plim::plimg
