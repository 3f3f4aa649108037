// The fast sine adjoint.
#include "plimc/trig_fast.hpp"

PLIM_TRIG_EXPORT_ADJOINT(plims, plims_plan)
