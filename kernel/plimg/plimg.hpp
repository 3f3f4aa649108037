// Internal interface of the both-domains plan, shared by its phase files
// (set-up, release, precomputation, transform, adjoint, direct sums). The
// exported C functions are thin wrappers around these.
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::plimg {

// The inner plan's record and, behind it, what the fast calls keep about
// the frequency nodes: their order by the grid index of their box's first
// point (made by the precomputation of PRE_PSI and PRE_FULL_PSI, whose
// tables follow the nodes anyway; null until then). inner_plan points at
// the first member.
struct InnerRecord {
  plim_plan plan;
  node_index_pair *order;
};

inline InnerRecord &inner_record(const plimg_plan &p) {
  return *reinterpret_cast<InnerRecord *>(p.inner_plan);
}

// The one window table the plan holds: the first set of PRE_FULL_PSI,
// PRE_PSI, PRE_LIN_PSI (0 without a table: the window is evaluated).
constexpr std::uint32_t table_bit(std::uint32_t flags) {
  constexpr std::uint32_t order[] = {PRE_FULL_PSI, PRE_PSI, PRE_LIN_PSI};
  for (std::uint32_t bit : order)
    if (flags & bit) return bit;
  return 0;
}

constexpr std::uint32_t kTableBits = PRE_FULL_PSI | PRE_PSI | PRE_LIN_PSI;

// The core word of the inner plan: the outer table bit added to PRE_PHI_HUT,
// MALLOC_F_HAT, FFT_OUT_OF_PLACE, FFT_INIT and OMP_BLOCKWISE_ADJOINT.
constexpr unsigned kInnerBase =
    PRE_PHI_HUT | MALLOC_F_HAT | FFT_OUT_OF_PLACE | FFT_INIT | OMP_BLOCKWISE_ADJOINT;
constexpr unsigned inner_flags(unsigned flags) { return (flags & kTableBits) | kInnerBase; }

// Set-up and release (setup.cpp, finalize.cpp).
void init_guru(plimg_plan &p, int d, int coefficient_count, int node_count, const int *N,
               const int *N1, int m, unsigned flags);
void init(plimg_plan &p, int d, int coefficient_count, int node_count, const int *N);
void finalize(plimg_plan &p);

// Tables (precompute.cpp).
void precompute_phi_hut(plimg_plan &p);
void precompute_lin_psi(plimg_plan &p);
void precompute_psi(plimg_plan &p);
void precompute_full_psi(plimg_plan &p);
void precompute_one_psi(plimg_plan &p);

// The frequency grid stage (frequency_grid.cpp): whether the tables the
// calls read have been filled, the spreading of f_hat onto the grid (added
// to it) and the gather of the grid into f_hat.
bool frequency_tables_ready(const plimg_plan &p);
void spread_coefficients(plimg_plan &p, fftw_complex *grid);
void gather_coefficients(plimg_plan &p, const fftw_complex *grid);

// Fast calls (trafo.cpp, adjoint.cpp) and exact sums (direct.cpp).
void trafo(plimg_plan &p);
void adjoint(plimg_plan &p);
void trafo_direct(plimg_plan &p);
void adjoint_direct(plimg_plan &p);

}  // namespace plim::plimg
