// The fast cosine adjoint.
#include "plimc/trig_fast.hpp"

PLIM_TRIG_EXPORT_ADJOINT(plimc, plimc_plan)
