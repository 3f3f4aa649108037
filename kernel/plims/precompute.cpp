// Window tables of a sine plan.
#include "plimc/trig_precompute.hpp"

PLIM_TRIG_EXPORT_PRECOMPUTE(plims, plims_plan)
