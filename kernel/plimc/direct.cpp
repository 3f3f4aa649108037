// Direct cosine sums.
#include "plimc/trig_direct.hpp"

namespace plim::trig {
template void trafo_direct<plimc_plan>(plimc_plan &);
template void adjoint_direct<plimc_plan>(plimc_plan &);
}  // namespace plim::trig

extern "C" {
void plimc_trafo_direct(plimc_plan *p) { plim::trig::trafo_direct(*p); }
void plimc_adjoint_direct(plimc_plan *p) { plim::trig::adjoint_direct(*p); }
}
