// Release of the magnetic-resonance plans. The header's current arrays go
// to the core plan first: the 2d1d operators replace f and f_hat with every
// call, and the solvers put their own arrays into f for the length of a
// call, after which the core plan would still point at them. The core plan
// then frees what its flags say it owns. Every field released is left null.
#include "mri/mri.hpp"
#include "mri/time_window.hpp"
#include "plim/core.hpp"

namespace plim::mri {
namespace {

// Hands the header's arrays to the core plan and releases it; the header
// fields that the core plan freed become null.
template <class Plan>
void finalize_core(Plan &p, bool image_is_the_cores) {
  plim_plan &core = p.core_plan;
  if (image_is_the_cores) core.f_hat = p.f_hat;
  core.f = p.f;
  const unsigned flags = core.flags;
  core::finalize(core);
  if (image_is_the_cores && (flags & MALLOC_F_HAT)) p.f_hat = nullptr;
  if (flags & MALLOC_F) p.f = nullptr;
}

}  // namespace

void finalize_2d1d(mri_inh_2d1d_plan &p) {
  release(p.t);
  release(p.w);
  finalize_core(p, true);
}

void finalize_3d(mri_inh_3d_plan &p) {
  release(p.w);
  release(p.f_hat);  // the plan's own image
  finalize_core(p, false);
}

}  // namespace plim::mri

extern "C" {
void mri_inh_2d1d_finalize(mri_inh_2d1d_plan *p) { plim::mri::finalize_2d1d(*p); }
void mri_inh_3d_finalize(mri_inh_3d_plan *p) { plim::mri::finalize_3d(*p); }
}
