// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void adjoint(plim_plan &p) { adjoint_direct(p); }
void adjoint_1d(plim_plan &p) { adjoint_direct(p); }
void adjoint_2d(plim_plan &p) { adjoint_direct(p); }
void adjoint_3d(plim_plan &p) { adjoint_direct(p); }
}  // namespace plim::core

extern "C" {
void plim_adjoint(plim_plan *p) { plim::core::adjoint(*p); }
void plim_adjoint_1d(plim_plan *p) { plim::core::adjoint_1d(*p); }
void plim_adjoint_2d(plim_plan *p) { plim::core::adjoint_2d(*p); }
void plim_adjoint_3d(plim_plan *p) { plim::core::adjoint_3d(*p); }
}
