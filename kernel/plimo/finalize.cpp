// Release of a spherical plan: the core plan and the arrays that set-up
// allocated; every pointer to a released array becomes null.
#include "plim/core.hpp"
#include "plimo/plimo.hpp"
#include "util/util.hpp"

namespace plim::plimo {
namespace {

template <class T>
void release_owned(bool owned, T *&p) {
  if (!owned) return;
  release(p);
  p = nullptr;
}

}  // namespace

void finalize(plimo_plan &p) {
  if (has_core_plan(p)) {
    core::finalize(p.core_plan);
    // The core plan only borrowed these.
    p.core_plan.x = nullptr;
    p.core_plan.f_hat = nullptr;
    p.core_plan.f = nullptr;
  }
  // Without PLIMO_KEEP_F_HAT the working pointer is f_hat or null.
  release_owned(p.flags & PLIMO_KEEP_F_HAT, p.f_hat_work);
  p.f_hat_work = nullptr;
  release_owned(p.flags & PLIMO_OWN_F_HAT, p.f_hat);
  release_owned(p.flags & PLIMO_OWN_F, p.f);
  release_owned(p.flags & PLIMO_OWN_X, p.x);
}

}  // namespace plim::plimo

extern "C" void plimo_finalize(plimo_plan *p) {
  if (p) plim::plimo::finalize(*p);
}
