// Direct sine sums.
#include "plimc/trig_direct.hpp"

PLIM_TRIG_EXPORT_DIRECT(plims, plims_plan)
