// Internal interface of the magnetic-resonance operators. The exported C
// functions are thin wrappers around these.
#pragma once

#include "plim.h"

namespace plim::mri {

void init_2d1d(mri_inh_2d1d_plan &p, const int *N, int node_count, const int *n, int m,
               double sigma3, unsigned flags, unsigned fftw_flags);
void trafo_2d1d(mri_inh_2d1d_plan &p);
void adjoint_2d1d(mri_inh_2d1d_plan &p);
void finalize_2d1d(mri_inh_2d1d_plan &p);

void init_3d(mri_inh_3d_plan &p, const int *N, int node_count, const int *n, int m, double sigma3,
             unsigned flags, unsigned fftw_flags);
void trafo_3d(mri_inh_3d_plan &p);
void adjoint_3d(mri_inh_3d_plan &p);
void finalize_3d(mri_inh_3d_plan &p);

}  // namespace plim::mri
