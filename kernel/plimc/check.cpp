// The check of a cosine plan, with the cosine family's own texts.
#include "plimc/trig_check.hpp"

PLIM_TRIG_EXPORT_CHECK(plimc, plimc_plan)
