// Set-up of a sine plan: the simple, dimension and guru forms.
#include "plimc/trig_setup.hpp"

PLIM_TRIG_EXPORT_SETUP(plims, plims_plan)
