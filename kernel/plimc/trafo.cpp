// The fast cosine transform.
#include "plimc/trig_fast.hpp"

PLIM_TRIG_EXPORT_TRAFO(plimc, plimc_plan)
