// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void precompute_one_psi(plim_plan &) {}
void precompute_lin_psi(plim_plan &) {}
void precompute_fg_psi(plim_plan &) {}
void precompute_psi(plim_plan &) {}
void precompute_full_psi(plim_plan &) {}
}  // namespace plim::core

extern "C" {
void plim_precompute_one_psi(plim_plan *p) { plim::core::precompute_one_psi(*p); }
void plim_precompute_lin_psi(plim_plan *p) { plim::core::precompute_lin_psi(*p); }
void plim_precompute_fg_psi(plim_plan *p) { plim::core::precompute_fg_psi(*p); }
void plim_precompute_psi(plim_plan *p) { plim::core::precompute_psi(*p); }
void plim_precompute_full_psi(plim_plan *p) { plim::core::precompute_full_psi(*p); }
}
