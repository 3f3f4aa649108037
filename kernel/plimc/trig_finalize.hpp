// Release of a cosine or sine plan: what set-up allocated, as the flags
// tell, and the FFT plan. Every field released here is left null, so the
// record can be set up again and a call on it finds its arrays gone
// instead of reading freed memory. The record itself stays the caller's.
#pragma once

#include "plim/fft.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

template <class T>
inline void release_field(T *&field) {
  release(const_cast<void *>(static_cast<const void *>(field)));
  field = nullptr;
}

template <class Plan>
void finalize(Plan &p) {
  if (p.flags & FFT_INIT) {
    core::destroy_fft_plan(p.r2r_plan);
    p.r2r_plan = nullptr;
    if (p.flags & FFT_OUT_OF_PLACE)
      release_field(p.g_buf);
    else
      p.g_buf = nullptr;  // the same array as g_hat_buf
    release_field(p.g_hat_buf);
    // The working pointers point into the grids just freed.
    p.g = p.g_hat = nullptr;
  }

  // Set-up keeps a single table bit, so psi goes back exactly once.
  if (p.flags & PRE_FULL_PSI) {
    release_field(p.psi_grid_index);
    release_field(p.psi_count);
    release_field(p.psi);
  } else if (p.flags & (PRE_PSI | PRE_FG_PSI | PRE_LIN_PSI)) {
    release_field(p.psi);
  }

  if ((p.flags & PRE_PHI_HUT) && p.phi_hut_inv) {
    for (int64_t t = 0; t < dims(p); ++t) release_field(p.phi_hut_inv[t]);
    release_field(p.phi_hut_inv);
  }

  if (p.flags & MALLOC_F) release_field(p.f);
  if (p.flags & MALLOC_F_HAT) release_field(p.f_hat);
  if (p.flags & MALLOC_X) release_field(p.x);

  release_field(p.b);
  release_field(p.N);
  release_field(p.n);
  release_field(p.sigma);
  release_field(p.r2r_kinds);
}

}  // namespace plim::trig

#define PLIM_TRIG_EXPORT_FINALIZE(prefix, Plan) \
  extern "C" void prefix##_finalize(Plan *p) { plim::trig::finalize(*p); }
