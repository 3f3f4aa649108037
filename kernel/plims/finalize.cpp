// Release of a sine plan.
#include "plimc/trig_finalize.hpp"

PLIM_TRIG_EXPORT_FINALIZE(plims, plims_plan)
