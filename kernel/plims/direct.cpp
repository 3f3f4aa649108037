// Direct sine sums.
#include "plimc/trig_direct.hpp"

namespace plim::trig {
template void trafo_direct<plims_plan>(plims_plan &);
template void adjoint_direct<plims_plan>(plims_plan &);
}  // namespace plim::trig

extern "C" {
void plims_trafo_direct(plims_plan *p) { plim::trig::trafo_direct(*p); }
void plims_adjoint_direct(plims_plan *p) { plim::trig::adjoint_direct(*p); }
}
