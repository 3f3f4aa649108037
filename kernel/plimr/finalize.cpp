// Release of an SO(3) plan: the core plan, the polynomial set, the working
// rows and the arrays the flags gave the plan. Every pointer released
// becomes null, so that nothing in the record dangles.
#include "fpt/fpt.hpp"
#include "plim/core.hpp"
#include "plimr/plimr.hpp"
#include "util/util.hpp"

namespace plim::so3 {
void finalize(plimr_plan &p) {
  // Set-up makes the core plan for N > 0 only and leaves an empty record
  // otherwise.
  if (p.core_plan.d == 3) core::finalize(p.core_plan);
  p.core_plan = plim_plan{};
  release(p.wigner_coeffs);
  release(p.cheby_coeffs);
  release(p.aux_coeffs);
  if (p.poly_set) fpt::finalize(p.poly_set);
  p.poly_set = nullptr;
  if (p.flags & PLIMR_OWN_F_HAT) release(p.f_hat);
  if (p.flags & PLIMR_OWN_F) release(p.f);
  if (p.flags & PLIMR_OWN_X) release(p.x);
}

}  // namespace plim::so3

extern "C" void plimr_finalize(plimr_plan *plan) { plim::so3::finalize(*plan); }
