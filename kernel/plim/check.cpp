// The optional validator of a core plan: the first problem found, as a
// constant text, or null. The library itself never calls it.
#include "plim/core.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/setup_help.hpp"

namespace plim::core {

bool table_unfilled(const plim_plan &p) { return window_table_unfilled(p); }

const char *check(const plim_plan &p) {
  if (!p.f) return "Member f not initialized.";
  if (!p.x) return "Member x not initialized.";
  if (!p.f_hat) return "Member f_hat not initialized.";
  // Fires when there are more nodes than table intervals.
  if ((p.flags & PRE_LIN_PSI) && p.K < p.node_count)
    return "Number of nodes too small to use PRE_LIN_PSI.";
  const std::int64_t coordinates = count_product(dims(p), non_negative(p.node_count));
  for (std::int64_t i = 0; i < coordinates; ++i) {
    // Written so that a NaN coordinate fails as well.
    if (!(p.x[i] >= -0.5) || p.x[i] >= 0.5) return "ths->x out of range [-0.5,0.5)";
  }
  // A released record has no oversampling factors left to accept.
  if (p.d >= 1 && (!p.sigma || !p.N)) return "Oversampling factor too small";
  for (std::int64_t t = 0; t < p.d; ++t) {
    if (p.sigma[t] <= 1.0) return "Oversampling factor too small";
    if (p.N[t] % 2 == 1) return "polynomial degree N has to be even";
  }
  if (table_unfilled(p)) return "Member psi not initialized.";
  return nullptr;
}

}  // namespace plim::core

extern "C" const char *plim_check(plim_plan *p) { return plim::core::check(*p); }
