// The fast sine transform.
#include "plimc/trig_fast.hpp"

PLIM_TRIG_EXPORT_TRAFO(plims, plims_plan)
