// The core stage of the sphere's fast transforms: the embedded 2-d core
// plan's fast transform and adjoint, run phase by phase with the core's
// own deconvolution, gather and spreading, and with the 2-d FFT between
// them restricted to what the sphere's grid needs. Of the n x n grid only
// the 2N+2 rows of the orders hold coefficients (the deconvolution writes
// no other row, the adjoint's reads no other), and the nodes' windows
// reach only the columns of their theta range plus the window (theta in
// [0, 1/2]: n/2 + 2m + 2 of the n columns). The FFT along the rows then
// runs on those rows only, the FFT along the columns on those columns
// only: about half the FFT's work, which is three quarters of the core
// stage. Every value the gather reads, and every coefficient the adjoint
// gives, is the one the full FFT gives.
#pragma once

#include "plim.h"

namespace plim::plimo {

// core::trafo_2d / core::adjoint_2d of the plan's core plan, restricted as
// above where the core's fast path runs; where it does not (its own
// conditions, the direct sums, no window table) or the nodes reach every
// column, the core's own call.
void core_trafo(plim_plan &c);
void core_adjoint(plim_plan &c);

}  // namespace plim::plimo
