// Release of a core plan: everything that set-up allocated, as its flags
// tell, and both FFT plans. The record itself stays the caller's; every
// field released here is left null (release and destroy_fft_plan clear
// what they are given), so the record can be set up again or released
// twice, and a transform on it finds its arrays gone.
#include "plim/core.hpp"
#include "plim/fft.hpp"
#include "plim/plan_sizes.hpp"
#include "util/util.hpp"

namespace plim::core {

void finalize(plim_plan &p) {
  if (p.flags & SORT_NODES) release(p.node_indices);

  if (p.flags & FFT_INIT) {
    // One entry of the critical section per plan.
    destroy_fft_plan(p.fft_backward_plan);
    destroy_fft_plan(p.fft_forward_plan);
    if (p.flags & FFT_OUT_OF_PLACE)
      release(p.g_buf);
    else
      p.g_buf = nullptr;  // the same array as g_hat_buf
    release(p.g_hat_buf);
    // The working pointers point into the grids just freed.
    p.g = p.g_hat = nullptr;
  }

  // Set-up keeps a single table bit, so psi goes back exactly once.
  if (p.flags & PRE_FULL_PSI) {
    release(p.psi_grid_index);
    release(p.psi_count);
    release(p.psi);
  } else if (p.flags & (PRE_PSI | PRE_FG_PSI | PRE_LIN_PSI)) {
    release(p.psi);
  }

  if ((p.flags & PRE_PHI_HUT) && p.phi_hut_inv) {
    for (std::int64_t t = 0; t < dims(p); ++t) release(p.phi_hut_inv[t]);
    release(p.phi_hut_inv);
  }

  if (p.flags & MALLOC_F) release(p.f);
  if (p.flags & MALLOC_F_HAT) release(p.f_hat);
  if (p.flags & MALLOC_X) release(p.x);

  release(p.b);
  release(p.sigma);
  release(p.n);
  release(p.N);
}

}  // namespace plim::core

extern "C" void plim_finalize(plim_plan *p) { plim::core::finalize(*p); }
