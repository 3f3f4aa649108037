// The optional validator of a cosine or sine plan: the first problem
// found, as a constant text of the family, or null. The library never
// calls it; the fast transforms make its size tests themselves and compute
// the direct sums where one fails (trig_fast.hpp).
#pragma once

#include "plimc/trig.hpp"

namespace plim::trig {

enum class SizeFault { kNone, kSigma, kCutOff, kOdd };

// The per-dimension size tests of the check, in their order.
template <class Plan>
SizeFault size_fault(const Plan &p, int64_t t) {
  if (p.sigma[t] <= 1.0) return SizeFault::kSigma;
  // N_t = m + 1 is reported too: the sine has only N_t - 1 coefficients.
  if (p.N[t] - 1 <= p.m) return SizeFault::kCutOff;
  if (p.N[t] % 2 == 1) return SizeFault::kOdd;
  return SizeFault::kNone;
}

template <class Plan>
const char *check(const Plan &p, const CheckTexts &texts) {
  if (!p.f) return texts.f;
  if (!p.x) return texts.x;
  if (!p.f_hat) return texts.f_hat;
  const int64_t coordinates = core::count_product(dims(p), core::non_negative(p.node_count));
  for (int64_t i = 0; i < coordinates; ++i) {
    // Written so that a NaN coordinate fails as well.
    if (!(p.x[i] >= 0.0) || p.x[i] >= 0.5) return texts.x_range;
  }
  for (int64_t t = 0; t < p.d; ++t) {
    switch (size_fault(p, t)) {
      case SizeFault::kSigma:
        return texts.sigma;
      case SizeFault::kCutOff:
        return texts.cut_off;
      case SizeFault::kOdd:
        return texts.even;
      case SizeFault::kNone:
        break;
    }
  }
  return nullptr;
}

}  // namespace plim::trig
