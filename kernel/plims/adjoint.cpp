// The fast sine adjoint.
#include "plimc/trig_fast.hpp"

namespace plim::trig {
template void adjoint<plims_plan>(plims_plan &);
}  // namespace plim::trig

extern "C" void plims_adjoint(plims_plan *p) { plim::trig::adjoint(*p); }
