// Release of a cosine or sine plan: what set-up allocated, as the flags
// tell, and the FFT plan. Every field released here is left null, so the
// record can be set up again and a call on it finds its arrays gone
// instead of reading freed memory. The record itself stays the caller's.
#pragma once

#include "plim/fft.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

template <class Plan>
void finalize(Plan &p) {
  if (p.flags & FFT_INIT) {
    core::destroy_fft_plan(p.r2r_plan);
    p.r2r_plan = nullptr;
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
    for (int64_t t = 0; t < dims(p); ++t) release(p.phi_hut_inv[t]);
    release(p.phi_hut_inv);
  }

  if (p.flags & MALLOC_F) release(p.f);
  if (p.flags & MALLOC_F_HAT) release(p.f_hat);
  if (p.flags & MALLOC_X) release(p.x);

  release(p.b);
  release(p.N);
  release(p.n);
  release(p.sigma);
  release(p.r2r_kinds);
}

}  // namespace plim::trig

#define PLIM_TRIG_EXPORT_FINALIZE(prefix, Plan) \
  extern "C" void prefix##_finalize(Plan *p) { plim::trig::finalize(*p); }
