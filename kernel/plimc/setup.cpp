// Set-up of a cosine plan: the simple, dimension and guru forms.
#include "plimc/trig_setup.hpp"

PLIM_TRIG_EXPORT_SETUP(plimc, plimc_plan)
