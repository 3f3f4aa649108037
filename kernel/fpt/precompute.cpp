// Precomputation of one transform of a set.
#include "fpt/fpt.hpp"

namespace plim::fpt {

void precompute(fpt_plan_set &, int, const double *, const double *, const double *, int, double) {}

}  // namespace plim::fpt

extern "C" void fpt_precompute(fpt_plan_set *set, int m, double *alpha, double *beta, double *gamma,
                               int k_start, double threshold) {
  plim::fpt::precompute(*set, m, alpha, beta, gamma, k_start, threshold);
}
