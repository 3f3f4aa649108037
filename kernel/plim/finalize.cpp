// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void finalize(plim_plan &) {}
}  // namespace plim::core
extern "C" void plim_finalize(plim_plan *p) { plim::core::finalize(*p); }
