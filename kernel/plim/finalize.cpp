// Release of a core plan: everything that set-up allocated, as its flags
// tell, and both FFT plans. The record itself stays the caller's; every
// field released here is left null (release and destroy_fft_plan clear
// what they are given), so the record can be set up again or released
// twice, and a transform on it finds its arrays gone.
#include "plim/core.hpp"
#include "plim/fft.hpp"
#include "plim/release_plan.hpp"
#include "util/util.hpp"

namespace plim::core {

void finalize(plim_plan &p) {
  if (p.flags & SORT_NODES) release(p.node_indices);
  if (p.flags & FFT_INIT) {
    // One entry of the critical section per plan.
    destroy_fft_plan(p.fft_backward_plan);
    destroy_fft_plan(p.fft_forward_plan);
  }
  release_windowed_plan(p);
}

}  // namespace plim::core

extern "C" void plim_finalize(plim_plan *p) { plim::core::finalize(*p); }
