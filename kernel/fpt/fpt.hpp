// Internal interface of the fast polynomial transform. The exported C
// functions are thin wrappers around these; the spherical and SO(3)
// transforms call these, never the exported symbols.
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::fpt {

// Set-up, precomputation and release (init.cpp, precompute.cpp,
// finalize.cpp). init returns null for sizes with which no set exists
// (t outside 1..30, M < 0); every other function accepts a null set.
fpt_plan_set *init(int M, int t, std::uint32_t flags, unsigned planner_flags = 0);
void precompute(fpt_plan_set *set, int m, const double *alpha, const double *beta,
                const double *gamma, int k_start, double threshold);
void finalize(fpt_plan_set *set);
// Everything precompute gave transform T of a set of flags and log2 t; T
// is then not precomputed.
void release_transform(fpt_transform &T, std::uint32_t flags, int t);

// The fast cascade and its transpose (trafo.cpp, transposed.cpp).
void trafo(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
           std::uint32_t flags);
void transposed(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                std::uint32_t flags);

// The direct forms by Clenshaw summation (direct.cpp).
void trafo_direct(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
                  std::uint32_t flags);
void transposed_direct(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                       std::uint32_t flags);

// The four transforms with a workspace of the caller's (set.hpp): they only
// read the set, so that one precomputed set serves calls on several threads
// at once, each with its own workspace for k_end.
struct Workspace;
void trafo(const fpt_plan_set &set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
           std::uint32_t flags, const Workspace &ws);
void transposed(const fpt_plan_set &set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                std::uint32_t flags, const Workspace &ws);
void trafo_direct(const fpt_plan_set &set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
                  std::uint32_t flags, const Workspace &ws);
void transposed_direct(const fpt_plan_set &set, int m, fftw_complex *x, const fftw_complex *y,
                       int k_end, std::uint32_t flags, const Workspace &ws);

}  // namespace plim::fpt
