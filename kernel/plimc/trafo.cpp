// The fast cosine transform.
#include "plimc/trig_fast.hpp"

namespace plim::trig {
template void trafo<plimc_plan>(plimc_plan &);
}  // namespace plim::trig

extern "C" void plimc_trafo(plimc_plan *p) { plim::trig::trafo(*p); }
