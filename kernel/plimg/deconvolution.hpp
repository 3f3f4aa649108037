// The deconvolution factors of the space nodes of a both-domains plan,
//   c_j = prod_t 1 / I0(m' sqrt(b_t^2 - w_jt^2)),  w_jt = N_t 2 pi x_jt / N1_t,
// from the unscaled coordinates (m' the window formula's cut-off).
//
// One factor of one dimension is an even, entire function of x, and of
// u = x^2 it has no singularity short of the first zero of I0 on the
// imaginary axis, w^2 = b^2 + (2.405 / m')^2, beyond the valid nodes' range
// u <= 1/4, |w| <= pi N / N1 (sigma > 1 puts pi N / N1 below b). On that
// range it is a piecewise polynomial in u: kPieces pieces of degree
// kDegree, interpolated at the Chebyshev points of each piece in long
// double (I0 by its series) and rounded once. The pieces are short enough
// that the factor changes by a few per cent across one, so that the
// polynomial's rounding stays near a unit of the factor itself: a few
// products and sums per node and dimension instead of an exponential, two
// square roots and three divisions (the fit is more accurate than the
// formula, whose I0 is good to some ten units).
//
// A dimension whose fit misses the series by more than kTolerance at test
// points between the interpolation points (a frequency grid barely larger
// than its band, sigma near 1, brings the singularity close), and every
// node outside the range (or not finite), take the formula. Plans of few
// nodes take the formula throughout: the fit costs some six hundred series.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/small_buffer.hpp"

namespace plim::plimg {

class FactorFit {
 public:
  static constexpr int kPieces = 64, kDegree = 8;  // (polynomial() is written for 8)
  static constexpr double kTolerance = 6e-16;

  // Dimension t of plan p; the formula alone unless polynomial_too.
  void fit(const plimg_plan &p, std::int64_t t, bool polynomial_too);
  bool fitted() const { return fitted_; }

  // The factor of coordinate x.
  double at(double x) const {
    const double u = x * x;
    if (fitted_ && u < range_) return polynomial(u);
    return formula(n2pi_ * x / n1_);
  }

 private:
  // Piece i covers u with z = (u - c_i) k in [-1, 1], c_i its centre and
  // k = 2 per_unit_, both doubles: the difference is rounded relative to
  // itself, at most half a piece, so z carries two roundings of its own
  // size. (Plain products and sums: the library's baseline has no fused
  // multiply-add instruction, and std::fma is a call into the maths
  // library there, several per node.)
  double polynomial(double u) const {
    int i = static_cast<int>(u * per_unit_);
    if (i > kPieces - 1) i = kPieces - 1;
    const double z = (u - centre(i)) * (2.0 * per_unit_);
    // Estrin's scheme: four levels of dependent products and sums.
    const double *c = coef_[i];
    const double z2 = z * z, z4 = z2 * z2;
    const double p01 = c[0] + c[1] * z, p23 = c[2] + c[3] * z;
    const double p45 = c[4] + c[5] * z, p67 = c[6] + c[7] * z;
    return (p01 + p23 * z2) + ((p45 + p67 * z2) + c[8] * z4) * z4;
  }
  double centre(int i) const { return (static_cast<double>(i) + 0.5) * width_; }
  double formula(double w) const;

  double n2pi_ = 0, n1_ = 1, m_ = 0, b_ = 0;
  // u = x^2 in [0, range_): pieces per unit of u, and their width.
  double range_ = 0, per_unit_ = 0, width_ = 0;
  bool fitted_ = false;
  double coef_[kPieces][kDegree + 1] = {};
};

// The factors of every space node of a plan, the product over its
// dimensions in their order.
class DeconvolutionFactors {
 public:
  // Node-dimensions from which the fit pays.
  static constexpr std::int64_t kFitFrom = std::int64_t{1} << 12;

  explicit DeconvolutionFactors(const plimg_plan &p);
  DeconvolutionFactors(const DeconvolutionFactors &) = delete;
  DeconvolutionFactors &operator=(const DeconvolutionFactors &) = delete;

  double of(std::int64_t j) const {
    const double *xj = x_ + j * d_;
    double c = 1.0;
    for (std::int64_t t = 0; t < d_; ++t) c *= fits_[t].at(xj[t]);
    return c;
  }

 private:
  std::int64_t d_;
  const double *x_;
  core::SmallBuffer<FactorFit, 3> buffer_;
  const FactorFit *fits_;
};

}  // namespace plim::plimg
