// The part of a release that the core plan and its real twins (the cosine
// and sine plans) share: the grids, the one window table, the inverse
// window coefficients, the arrays the flags gave the plan and the
// per-dimension sizes. The caller destroys its FFT plans first. Every field
// released is left null (release clears what it is given), so the record
// can be set up again or released twice, and a call on it finds its arrays
// gone instead of reading freed memory.
#pragma once

#include <cstdint>

#include "plim.h"
#include "util/util.hpp"

namespace plim::core {

template <class Plan>
void release_windowed_plan(Plan &p) {
  if (p.flags & FFT_INIT) {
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
    for (std::int64_t t = 0; t < p.d; ++t) release(p.phi_hut_inv[t]);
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
