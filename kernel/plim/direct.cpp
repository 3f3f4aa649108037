// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void trafo_direct(plim_plan &) {}
void adjoint_direct(plim_plan &) {}
}  // namespace plim::core

extern "C" {
void plim_trafo_direct(plim_plan *p) { plim::core::trafo_direct(*p); }
void plim_adjoint_direct(plim_plan *p) { plim::core::adjoint_direct(*p); }
}
