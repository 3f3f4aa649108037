// The cosine plan's fixed binary layout (see trig_layout.hpp).
#include "plimc/trig_layout.hpp"

PLIM_PIN_TRIG_PLAN(plimc_plan);
