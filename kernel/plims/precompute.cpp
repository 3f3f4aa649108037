// Window tables of a sine plan.
#include "plimc/trig_precompute.hpp"

extern "C" {
void plims_precompute_one_psi(plims_plan *p) { plim::trig::precompute_one_psi(*p); }
void plims_precompute_lin_psi(plims_plan *p) { plim::trig::precompute_lin_psi(*p); }
void plims_precompute_fg_psi(plims_plan *p) { plim::trig::precompute_fg_psi(*p); }
void plims_precompute_psi(plims_plan *p) { plim::trig::precompute_psi(*p); }
void plims_precompute_full_psi(plims_plan *p) { plim::trig::precompute_full_psi(*p); }
}
