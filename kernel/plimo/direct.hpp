// The direct spherical sums without their guards: the fast forms take
// them for small bandwidths.
#pragma once

#include "plim.h"

namespace plim::plimo {

// Steps after the guards: the working coefficients (copied or f_hat),
// normalisation, the sums per node.
void trafo_direct_sum(plimo_plan &p);
// f_hat cleared, the sums per order, normalisation, unused entries.
void adjoint_direct_sum(plimo_plan &p);

}  // namespace plim::plimo
