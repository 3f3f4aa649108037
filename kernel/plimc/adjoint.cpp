// The fast cosine adjoint.
#include "plimc/trig_fast.hpp"

namespace plim::trig {
template void adjoint<plimc_plan>(plimc_plan &);
}  // namespace plim::trig

extern "C" void plimc_adjoint(plimc_plan *p) { plim::trig::adjoint(*p); }
