// Window tables of a cosine plan.
#include "plimc/trig_precompute.hpp"

PLIM_TRIG_EXPORT_PRECOMPUTE(plimc, plimc_plan)
