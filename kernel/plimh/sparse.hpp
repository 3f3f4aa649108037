// Internal interface of the sparse hyperbolic-cross transform, shared by its
// phase files (direct sums, fast transform and adjoint, short blocks,
// copies, release). The exported C functions are thin wrappers.
#pragma once

#include "plim.h"

namespace plim::sparse {

// Direct sums over the frequencies that sparse_to_full names (direct.cpp).
void trafo_direct(plimh_plan &p);
void adjoint_direct(plimh_plan &p);

// Fast transform and adjoint, block by block (trafo.cpp, adjoint.cpp).
void trafo(plimh_plan &p);
void adjoint(plimh_plan &p);

// Blocks whose short sides do not exceed the cut-off, as sums of
// lower-dimensional core transforms (short_blocks.cpp). P is the block plan
// with its nodes in the block's dimension order, L a line plan, Q a plane
// plan; the transforms write P.f, the adjoints P.f_hat.
void short_plim_trafo_2d(plim_plan &P, plim_plan &L);
void short_plim_trafo_3d_1(plim_plan &P, plim_plan &L);
void short_plim_trafo_3d_2(plim_plan &P, plim_plan &Q);
void short_plim_adjoint_2d(plim_plan &P, plim_plan &L);
void short_plim_adjoint_3d_1(plim_plan &P, plim_plan &L);
void short_plim_adjoint_3d_2(plim_plan &P, plim_plan &Q);

// Copy into a full core plan, random data with the node copies (copy.cpp).
void copy_to_full(const plimh_plan &p, plim_plan &full);
void fill_node_copies(plimh_plan &p);
void init_random_nodes_coeffs(plimh_plan &p);

// Release (finalize.cpp).
void finalize(plimh_plan &p);

}  // namespace plim::sparse
