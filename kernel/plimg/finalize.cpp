// Release of a both-domains plan: the inner core plan with its record, the
// per-dimension arrays, the table of the flags, the deconvolution factors
// and the arrays the flags gave the plan. Every field released is left null.
#include "plim/core.hpp"
#include "plimg/plimg.hpp"
#include "util/util.hpp"

namespace plim::plimg {

void finalize(plimg_plan &p) {
  if (p.inner_plan) {
    InnerRecord *inner = &inner_record(p);
    core::finalize(inner->plan);
    release(inner->order);
    release(inner);
    p.inner_plan = nullptr;
  }
  p.inner_f_hat = nullptr;  // was the inner plan's

  release(p.aN1);
  release(p.N);
  release(p.N1);  // n is the same array
  p.n = nullptr;
  release(p.sigma);
  release(p.a);
  release(p.b);

  if (p.flags & PRE_FULL_PSI) {
    release(p.psi_grid_index);
    release(p.psi_count);
    release(p.psi);
  } else if (p.flags & (PRE_PSI | PRE_LIN_PSI)) {
    release(p.psi);
  }

  // Null until the first precomputation made it.
  if (p.phi_hut_inv) release(p.phi_hut_inv);

  if (p.flags & MALLOC_F) release(p.f);
  if (p.flags & MALLOC_F_HAT) release(p.f_hat);
  if (p.flags & MALLOC_X) release(p.x);
  if (p.flags & MALLOC_V) release(p.v);
}

}  // namespace plim::plimg

extern "C" void plimg_finalize(plimg_plan *p) { plim::plimg::finalize(*p); }
