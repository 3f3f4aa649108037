// Set-up of the magnetic-resonance plans: the core plan with the caller's
// parameters and flag words, the field map (and, 2d1d, the readout times),
// the header. Nothing is validated.
#include "mri/mri.hpp"
#include "mri/time_window.hpp"
#include "plim/core.hpp"
#include "plim/plan_sizes.hpp"

namespace plim::mri {
namespace {

void header_trafo_2d1d(void *p) { trafo_2d1d(*static_cast<mri_inh_2d1d_plan *>(p)); }
void header_adjoint_2d1d(void *p) { adjoint_2d1d(*static_cast<mri_inh_2d1d_plan *>(p)); }
void header_trafo_3d(void *p) { trafo_3d(*static_cast<mri_inh_3d_plan *>(p)); }
void header_adjoint_3d(void *p) { adjoint_3d(*static_cast<mri_inh_3d_plan *>(p)); }

}  // namespace

void init_2d1d(mri_inh_2d1d_plan &p, const int *N, int node_count, const int *n, int m,
               double sigma3, unsigned flags, unsigned fftw_flags) {
  core::init_guru(p.core_plan, 2, N, node_count, n, m, 0, flags, fftw_flags);
  p.N3 = N[2];
  p.sigma3 = sigma3;
  p.coefficient_count = p.core_plan.coefficient_count;
  p.node_count = p.core_plan.node_count;
  p.f_hat = p.core_plan.f_hat;
  p.f = p.core_plan.f;
  p.t = alloc_array<double>(non_negative(p.node_count));
  p.w = alloc_array<double>(non_negative(p.coefficient_count));
  p.trafo_fn = header_trafo_2d1d;
  p.adjoint_fn = header_adjoint_2d1d;
}

void init_3d(mri_inh_3d_plan &p, const int *N, int node_count, const int *n, int m, double sigma3,
             unsigned flags, unsigned fftw_flags) {
  p.N3 = N[2];
  p.sigma3 = sigma3;
  core::init_guru(p.core_plan, 3, N, node_count, n, m, 0, flags, fftw_flags);
  p.node_count = p.core_plan.node_count;
  p.coefficient_count = std::int64_t{N[0]} * N[1];
  p.f = p.core_plan.f;
  // The image is the plan's own; the core's f_hat is the grid of N3 planes.
  p.f_hat = alloc_array<fftw_complex>(non_negative(p.coefficient_count));
  p.w = alloc_array<double>(non_negative(p.coefficient_count));
  p.trafo_fn = header_trafo_3d;
  p.adjoint_fn = header_adjoint_3d;
}

}  // namespace plim::mri

extern "C" {
void mri_inh_2d1d_init_guru(mri_inh_2d1d_plan *p, int *N, int node_count, int *n, int m,
                            double sigma3, unsigned flags, unsigned fftw_flags) {
  plim::mri::init_2d1d(*p, N, node_count, n, m, sigma3, flags, fftw_flags);
}
void mri_inh_3d_init_guru(mri_inh_3d_plan *p, int *N, int node_count, int *n, int m, double sigma3,
                          unsigned flags, unsigned fftw_flags) {
  plim::mri::init_3d(*p, N, node_count, n, m, sigma3, flags, fftw_flags);
}
}
