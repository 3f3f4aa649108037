// The check of a sine plan, with the sine family's own texts.
#include "plimc/trig_check.hpp"

PLIM_TRIG_EXPORT_CHECK(plims, plims_plan)
