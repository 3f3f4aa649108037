// Internal interface of the core transform, shared by its phase files
// (set-up, precomputation, direct sums, transform, adjoint) and by every
// plan that holds core plans. The exported C functions are thin wrappers.
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::core {

// Window table in use: the first set of PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI,
// FG_PSI, PRE_LIN_PSI (0 when none: the window is evaluated).
constexpr std::uint32_t window_strategy(std::uint32_t flags) {
  constexpr std::uint32_t order[] = {PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI, FG_PSI, PRE_LIN_PSI};
  for (std::uint32_t bit : order)
    if (flags & bit) return bit;
  return 0;
}

// Set-up, check, release (setup.cpp, check.cpp, finalize.cpp).
void init_guru(plim_plan &p, int d, const int *N, int node_count, const int *n, int m, int K,
               unsigned flags, unsigned fftw_flags);
const char *check(const plim_plan &p);
void finalize(plim_plan &p);

// FFTW thread support, made once before the first FFT plan of any kind;
// plan creation and destruction inside plim_omp_critical_fftw_plan.
void fft_threads_init();

// Precomputation (precompute.cpp) and the node sort (sort.cpp): keys of
// the current nodes into node_indices, then the stable radix sort.
void precompute_one_psi(plim_plan &p);
void precompute_lin_psi(plim_plan &p);
void precompute_fg_psi(plim_plan &p);
void precompute_psi(plim_plan &p);
void precompute_full_psi(plim_plan &p);
void sort_nodes(plim_plan &p);

// The strategies without a node-dependent table sort the current nodes
// afresh at every call (where SORT_NODES is set); the others use the order
// their precomputation left.
constexpr bool sorts_in_calls(std::uint32_t flags) {
  const std::uint32_t s = window_strategy(flags);
  return s == FG_PSI || s == PRE_LIN_PSI || s == 0;
}

// The node order's storage: node_count pairs of the order, then one pair
// whose key says whether the copies that follow are current (1) or not yet
// made (0) and whose node says whether the second copy is there (1), then
// the copies of the coordinates as they were at the last sort: d doubles
// per position in the order's positions, and for a plan that sorts in its
// calls d doubles per node in the nodes' own order. The node loops read
// the first in position order instead of the coordinates in node order
// (one random read less per node); a call that would sort again compares
// the nodes with the second, in turn, instead of forming their keys at
// random. The copies' room, node_count pairs or more, is the sort's
// scratch before the copies are made again.
//
// Under SORT_NODES the storage is node_indices (the record holds only the
// pointer: its array is longer). A plan without SORT_NODES whose set-up
// made its grids keeps the same storage after the grid samples of
// g_hat_buf, a private order that its calls use as a sorted plan's calls
// use node_indices: made by the precomputation for a node table, by the
// first call after the nodes changed otherwise. (node_indices stays null.)
std::int64_t node_order_pairs(std::int64_t node_count, std::int64_t d, bool with_node_copy);
constexpr bool keeps_private_order(std::uint32_t flags, std::int64_t node_count) {
  return !(flags & SORT_NODES) && (flags & FFT_INIT) && node_count > 0;
}
// The storage, null where the plan has none.
node_index_pair *order_storage(const plim_plan &p);
// Set-up's state of that storage: under SORT_NODES the identity order, no
// copy yet; a private one holds no order until its first sort.
void init_node_order(plim_plan &p, bool with_node_copy);
// The order the calls follow: node_indices under SORT_NODES, the private
// order once made, else null (the plan's numbering).
const node_index_pair *node_order(const plim_plan &p);
// The first copy, null where there is none.
const double *sorted_coordinates(const plim_plan &p);

// The nodes of a plan without either order in an order of its own for one
// call: pairs (key >> shift, node) sorted by their keys, key the row-major
// grid index of the window's first point as in the node sort; returns the
// shift. The keys keep kCoarseBits of the grid's index bits (kCoarseBits3
// in three and more dimensions), so that the sort is one radix pass (two),
// and the nodes of one key lie in one tile of the grid: 1/512 of it (in
// three dimensions a run of at most eight points of a row). pairs and
// scratch hold node_count entries each.
constexpr std::int64_t kCoarseBits = 9, kCoarseBits3 = 18;
int coarse_order(const plim_plan &p, node_index_pair *pairs, node_index_pair *scratch);

// Exact sums (direct.cpp): each clears its output, then sums in parallel.
void trafo_direct(plim_plan &p);
void adjoint_direct(plim_plan &p);

// The arrays every transform reads or writes are there: f_hat, f and, with
// dimensions, N, n and (for nodes) x. A released record fails this, and
// every transform, adjoint and direct sum then returns without work.
bool arrays_present(const plim_plan &p);

// A window table that the precomputation has not filled since set-up: it
// holds the NaN that set-up wrote (check.cpp). The fast transforms then
// give NaN, and plim_check says so.
bool table_unfilled(const plim_plan &p);

// NaN in every one of count values: the output of a transform that cannot
// compute its result.
void set_nan(fftw_complex *a, std::int64_t count);

// Fast transform and adjoint (trafo.cpp, adjoint.cpp): the fast-path test,
// the direct fallback, and the paths per dimension.
bool fast_path_ok(const plim_plan &p);
void trafo(plim_plan &p);
void adjoint(plim_plan &p);
void trafo_1d(plim_plan &p);
void trafo_2d(plim_plan &p);
void trafo_3d(plim_plan &p);
void adjoint_1d(plim_plan &p);
void adjoint_2d(plim_plan &p);
void adjoint_3d(plim_plan &p);

}  // namespace plim::core
