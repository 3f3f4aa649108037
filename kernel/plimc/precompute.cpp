// Window tables of a cosine plan.
#include "plimc/trig_precompute.hpp"

extern "C" {
void plimc_precompute_one_psi(plimc_plan *p) { plim::trig::precompute_one_psi(*p); }
void plimc_precompute_lin_psi(plimc_plan *p) { plim::trig::precompute_lin_psi(*p); }
void plimc_precompute_fg_psi(plimc_plan *p) { plim::trig::precompute_fg_psi(*p); }
void plimc_precompute_psi(plimc_plan *p) { plim::trig::precompute_psi(*p); }
void plimc_precompute_full_psi(plimc_plan *p) { plim::trig::precompute_full_psi(*p); }
}
