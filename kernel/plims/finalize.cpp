// Release of a sine plan.
#include "plimc/trig_finalize.hpp"

extern "C" void plims_finalize(plims_plan *p) { plim::trig::finalize(*p); }
