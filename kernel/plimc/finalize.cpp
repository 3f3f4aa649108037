// Release of a cosine plan.
#include "plimc/trig_finalize.hpp"

extern "C" void plimc_finalize(plimc_plan *p) { plim::trig::finalize(*p); }
