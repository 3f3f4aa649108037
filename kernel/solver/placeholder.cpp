// (placeholder, replaced by the solvers)
#include "plim.h"
