// Release of a cosine plan.
#include "plimc/trig_finalize.hpp"

PLIM_TRIG_EXPORT_FINALIZE(plimc, plimc_plan)
