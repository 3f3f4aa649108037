// Release of a cosine or sine plan: what set-up allocated, as the flags
// tell, and the FFT plan. Every field released here is left null, so the
// record can be set up again and a call on it finds its arrays gone
// instead of reading freed memory. The record itself stays the caller's.
#pragma once

#include "plim/fft.hpp"
#include "plim/release_plan.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

template <class Plan>
void finalize(Plan &p) {
  if (p.flags & FFT_INIT) core::destroy_fft_plan(p.r2r_plan);
  core::release_windowed_plan(p);
  release(p.r2r_kinds);
}

}  // namespace plim::trig

#define PLIM_TRIG_EXPORT_FINALIZE(prefix, Plan) \
  extern "C" void prefix##_finalize(Plan *p) { plim::trig::finalize(*p); }
