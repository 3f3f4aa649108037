// Release of a both-domains plan: the inner core plan with its record, the
// per-dimension arrays, the table of the flags, the deconvolution factors
// and the arrays the flags gave the plan. Every field released is left null.
#include "plim/core.hpp"
#include "plimg/plimg.hpp"
#include "util/util.hpp"

namespace plim::plimg {
namespace {

template <class T>
void release_field(T *&a) {
  release(a);
  a = nullptr;
}

}  // namespace

void finalize(plimg_plan &p) {
  if (p.inner_plan) {
    core::finalize(*p.inner_plan);
    release_field(p.inner_plan);
  }
  p.inner_f_hat = nullptr;  // was the inner plan's

  release_field(p.aN1);
  release_field(p.N);
  release_field(p.N1);  // n is the same array
  p.n = nullptr;
  release_field(p.sigma);
  release_field(p.a);
  release_field(p.b);

  if (p.flags & PRE_FULL_PSI) {
    release_field(p.psi_grid_index);
    release_field(p.psi_count);
    release_field(p.psi);
  } else if (p.flags & (PRE_PSI | PRE_LIN_PSI)) {
    release_field(p.psi);
  }

  // Null until the first precomputation made it.
  if (p.phi_hut_inv) release_field(p.phi_hut_inv);

  if (p.flags & MALLOC_F) release_field(p.f);
  if (p.flags & MALLOC_F_HAT) release_field(p.f_hat);
  if (p.flags & MALLOC_X) release_field(p.x);
  if (p.flags & MALLOC_V) release_field(p.v);
}

}  // namespace plim::plimg

extern "C" void plimg_finalize(plimg_plan *p) { plim::plimg::finalize(*p); }
