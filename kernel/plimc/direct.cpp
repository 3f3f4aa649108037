// Direct cosine sums.
#include "plimc/trig_direct.hpp"

PLIM_TRIG_EXPORT_DIRECT(plimc, plimc_plan)
