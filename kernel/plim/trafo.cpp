// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
bool fast_path_ok(const plim_plan &) { return false; }
void trafo(plim_plan &p) { trafo_direct(p); }
void trafo_1d(plim_plan &p) { trafo_direct(p); }
void trafo_2d(plim_plan &p) { trafo_direct(p); }
void trafo_3d(plim_plan &p) { trafo_direct(p); }
}  // namespace plim::core

extern "C" {
void plim_trafo(plim_plan *p) { plim::core::trafo(*p); }
void plim_trafo_1d(plim_plan *p) { plim::core::trafo_1d(*p); }
void plim_trafo_2d(plim_plan *p) { plim::core::trafo_2d(*p); }
void plim_trafo_3d(plim_plan *p) { plim::core::trafo_3d(*p); }
}
