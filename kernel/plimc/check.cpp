// The check of a cosine plan, with the cosine family's own texts.
#include "plimc/trig_check.hpp"

namespace {
const char kF[] = "Member f not initialized.";
const char kX[] = "Member x not initialized.";
const char kFHat[] = "Member f_hat not initialized.";
const char kXRange[] = "ths->x out of range [0.0,0.5)";
const char kSigma[] = "Oversampling factor too small";
const char kCutOff[] = "Polynomial degree N is smaller than cut-off m";
const char kEven[] = "polynomial degree N has to be even";
const plim::trig::CheckTexts kTexts{kF, kX, kFHat, kXRange, kSigma, kCutOff, kEven};
}  // namespace

extern "C" const char *plimc_check(plimc_plan *p) { return plim::trig::check(*p, kTexts); }
