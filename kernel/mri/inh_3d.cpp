// The 3d operators: the time direction is the third dimension of one 3-d
// core transform. The transform spreads each pixel along it, grid plane l
// (l = -(N3/2) .. N3 - N3/2 - 1, at k N3 + l + N3/2: the core's frequencies
// of a bandwidth N3, also the top one of an odd N3) weighted by
// PHI3(w_k - l/N3),
// and divides every sample by PHI_HUT3 of its time (the third coordinate of
// its node); the adjoint divides the caller's samples in place, runs the
// core adjoint and sums each pixel's planes with the same weights.
#include "mri/mri.hpp"
#include "mri/time_window.hpp"
#include "plim/core.hpp"

namespace plim::mri {
namespace {

// Every sample divided by PHI_HUT3 of its time.
void divide_by_time_factor(mri_inh_3d_plan &p, const TimeWindow &tw) {
  const int64_t M = non_negative(p.node_count);
  const double *x = p.core_plan.x;
  for (int64_t j = 0; j < M; ++j) {
    const double h = tw.phi_hut(x[3 * j + 2]);
    p.f[j][0] /= h;
    p.f[j][1] /= h;
  }
}

// The arrays a call reads and writes are there (a released record, or one
// whose set-up lost them to a failed allocation, lacks some): the core
// plan's with the header's f lent to it, the image and the field map.
bool arrays_present(mri_inh_3d_plan &p) {
  p.core_plan.f = p.f;
  return core::arrays_present(p.core_plan) && (p.coefficient_count <= 0 || (p.f_hat && p.w));
}

}  // namespace

void trafo_3d(mri_inh_3d_plan &p) {
  if (!arrays_present(p)) return;
  const TimeWindow tw(p.core_plan.m, p.N3, p.sigma3);
  plim_plan &core = p.core_plan;
  const int64_t K = non_negative(p.coefficient_count), N3 = p.N3, half = N3 / 2;
  fftw_complex *grid = core.f_hat;
  for (int64_t k = 0; k < K; ++k) {
    fftw_complex *planes = grid + k * N3;
    for (int64_t l = -half; l < N3 - half; ++l) {
      const double u = tw.distance(p.w[k], l);
      const double weight = tw.reaches(u) ? tw.phi(u) : 0.0;
      planes[l + half][0] = p.f_hat[k][0] * weight;
      planes[l + half][1] = p.f_hat[k][1] * weight;
    }
  }
  core::trafo(core);
  divide_by_time_factor(p, tw);
}

void adjoint_3d(mri_inh_3d_plan &p) {
  if (!arrays_present(p)) return;
  const TimeWindow tw(p.core_plan.m, p.N3, p.sigma3);
  plim_plan &core = p.core_plan;
  divide_by_time_factor(p, tw);
  core::adjoint(core);
  const int64_t K = non_negative(p.coefficient_count), N3 = p.N3, half = N3 / 2;
  const fftw_complex *grid = core.f_hat;
  for (int64_t k = 0; k < K; ++k) {
    const fftw_complex *planes = grid + k * N3;
    double re = 0.0, im = 0.0;
    for (int64_t l = -half; l < N3 - half; ++l) {
      const double u = tw.distance(p.w[k], l);
      if (!tw.reaches(u)) continue;
      const double weight = tw.phi(u);
      re += planes[l + half][0] * weight;
      im += planes[l + half][1] * weight;
    }
    p.f_hat[k][0] = re;
    p.f_hat[k][1] = im;
  }
}

}  // namespace plim::mri

extern "C" {
void mri_inh_3d_trafo(mri_inh_3d_plan *p) { plim::mri::trafo_3d(*p); }
void mri_inh_3d_adjoint(mri_inh_3d_plan *p) { plim::mri::adjoint_3d(*p); }
}
