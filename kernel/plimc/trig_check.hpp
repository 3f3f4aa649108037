// The optional validator of a cosine or sine plan: the first problem
// found, as a constant text of the family, or null. The library never
// calls it; the fast transforms make its size tests themselves and compute
// the direct sums where one fails (trig_fast.hpp).
#pragma once

#include "plim/setup_help.hpp"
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

// The check's texts. Each family has its own copy (its own instance of
// this function), with the same words.
template <class Plan>
const CheckTexts &check_texts() {
  static const char f[] = "Member f not initialized.";
  static const char x[] = "Member x not initialized.";
  static const char f_hat[] = "Member f_hat not initialized.";
  static const char x_range[] = "ths->x out of range [0.0,0.5)";
  static const char sigma[] = "Oversampling factor too small";
  static const char cut_off[] = "Polynomial degree N is smaller than cut-off m";
  static const char even[] = "polynomial degree N has to be even";
  static const char psi[] = "Member psi not initialized.";
  static const CheckTexts texts{f, x, f_hat, x_range, sigma, cut_off, even, psi};
  return texts;
}

template <class Plan>
const char *check(const Plan &p) {
  const CheckTexts &texts = check_texts<Plan>();
  if (!p.f) return texts.f;
  if (!p.x) return texts.x;
  if (!p.f_hat) return texts.f_hat;
  const int64_t coordinates = core::count_product(dims(p), core::non_negative(p.node_count));
  for (int64_t i = 0; i < coordinates; ++i) {
    // Written so that a NaN coordinate fails as well.
    if (!(p.x[i] >= 0.0) || p.x[i] >= 0.5) return texts.x_range;
  }
  // A released record has no oversampling factors left to accept.
  if (p.d >= 1 && (!p.sigma || !p.N)) return texts.sigma;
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
  // The precomputation has not run since set-up: the fast transforms give
  // NaN.
  if (core::window_table_unfilled(p)) return texts.psi;
  return nullptr;
}

}  // namespace plim::trig

#define PLIM_TRIG_EXPORT_CHECK(prefix, Plan) \
  extern "C" const char *prefix##_check(Plan *p) { return plim::trig::check(*p); }
