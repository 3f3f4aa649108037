// The fast sine transform.
#include "plimc/trig_fast.hpp"

namespace plim::trig {
template void trafo<plims_plan>(plims_plan &);
}  // namespace plim::trig

extern "C" void plims_trafo(plims_plan *p) { plim::trig::trafo(*p); }
