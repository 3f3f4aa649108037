// The 2d1d operators: the time direction cut into the segments
// l = -(N3/2) .. N3/2 (N3/2 rounded toward zero), each one 2-d core
// transform of the image modulated by exp(-+2 pi i l w_k), the segments
// combined with the window weights PHI3(t_j - l/N3). Both replace one array
// of the header: the transform leaves its result in a new f and releases
// the old one, the adjoint does the same with f_hat.
#include "mri/mri.hpp"
#include "mri/time_window.hpp"
#include "plim/core.hpp"

namespace plim::mri {

// The arrays a call reads and writes are there (a released record, or one
// whose set-up lost them to a failed allocation, lacks some): the core
// plan's, with the header's f_hat and f lent to it, the times and the
// field map.
bool arrays_present(mri_inh_2d1d_plan &p) {
  plim_plan &core = p.core_plan;
  core.f_hat = p.f_hat;
  core.f = p.f;
  return core::arrays_present(core) && (p.node_count <= 0 || p.t) &&
         (p.coefficient_count <= 0 || p.w);
}

void trafo_2d1d(mri_inh_2d1d_plan &p) {
  if (!arrays_present(p)) return;
  const int64_t M = non_negative(p.node_count), K = non_negative(p.coefficient_count);
  fftw_complex *sum = alloc_array<fftw_complex>(M);
  fftw_complex *image = alloc_array<fftw_complex>(K);
  // PHI_HUT3 of each pixel, the same in every segment: evaluated once.
  double *factor = alloc_array<double>(K);
  if (!sum || !image || !factor) {
    // No room to work in (an allocation hook that returned null): the
    // samples cannot be computed.
    release(sum);
    release(image);
    release(factor);
    return set_nan(p.f, M);
  }
  clear(sum, M);
  copy(image, p.f_hat, K);
  {
    const TimeWindow tw(p.core_plan.m, p.N3, p.sigma3);
    for (int64_t k = 0; k < K; ++k) factor[k] = tw.phi_hut(p.w[k]);
    plim_plan &core = p.core_plan;
    const int64_t half = p.N3 / 2;
    for (int64_t l = -half; l <= half; ++l) {
      for (int64_t k = 0; k < K; ++k) {
        rotate(p.f_hat[k], -window::kTwoPi * static_cast<double>(l) * p.w[k]);
        p.f_hat[k][0] /= factor[k];
        p.f_hat[k][1] /= factor[k];
      }
      core::trafo(core);
      for (int64_t j = 0; j < M; ++j) {
        const double u = tw.distance(p.t[j], l);
        if (!tw.reaches(u)) continue;
        const double weight = tw.phi(u);
        sum[j][0] += weight * p.f[j][0];
        sum[j][1] += weight * p.f[j][1];
      }
      copy(p.f_hat, image, K);
    }
    release(core.f);
    core.f = p.f = sum;
  }
  release(factor);
  release(image);
}

void adjoint_2d1d(mri_inh_2d1d_plan &p) {
  if (!arrays_present(p)) return;
  const int64_t M = non_negative(p.node_count), K = non_negative(p.coefficient_count);
  fftw_complex *samples = alloc_array<fftw_complex>(M);
  fftw_complex *sum = alloc_array<fftw_complex>(K);
  if (!samples || !sum) {
    release(samples);
    release(sum);
    return set_nan(p.f_hat, K);
  }
  clear(sum, K);
  {
    const TimeWindow tw(p.core_plan.m, p.N3, p.sigma3);
    plim_plan &core = p.core_plan;
    copy(samples, p.f, M);
    const int64_t half = p.N3 / 2;
    for (int64_t l = -half; l <= half; ++l) {
      for (int64_t j = 0; j < M; ++j) {
        const double u = tw.distance(p.t[j], l);
        const double weight = tw.reaches(u) ? tw.phi(u) : 0.0;
        p.f[j][0] *= weight;
        p.f[j][1] *= weight;
      }
      core::adjoint(core);
      for (int64_t k = 0; k < K; ++k) {
        fftw_complex z = {p.f_hat[k][0], p.f_hat[k][1]};
        rotate(z, window::kTwoPi * static_cast<double>(l) * p.w[k]);
        sum[k][0] += z[0];
        sum[k][1] += z[1];
      }
      copy(p.f, samples, M);
    }
    for (int64_t k = 0; k < K; ++k) {
      const double h = tw.phi_hut(p.w[k]);
      sum[k][0] /= h;
      sum[k][1] /= h;
    }
    release(core.f_hat);
    core.f_hat = p.f_hat = sum;
  }
  release(samples);
}

}  // namespace plim::mri

extern "C" {
void mri_inh_2d1d_trafo(mri_inh_2d1d_plan *p) { plim::mri::trafo_2d1d(*p); }
void mri_inh_2d1d_adjoint(mri_inh_2d1d_plan *p) { plim::mri::adjoint_2d1d(*p); }
}
