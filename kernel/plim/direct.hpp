// The direct sums as two parallel regions that add into their output, for
// callers that have cleared it themselves (the fast paths' fallback when
// the fast-path test fails). trafo_direct and adjoint_direct of core.hpp
// are these after clearing, so every caller gets the same bits.
#pragma once

#include "plim.h"

namespace plim::core {

// f_j += sum over the coefficients, in parallel over the nodes.
void trafo_direct_sum(plim_plan &p);
// f_hat_k += sum over the nodes, in parallel over the coefficients.
void adjoint_direct_sum(plim_plan &p);

}  // namespace plim::core
