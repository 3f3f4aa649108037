// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
const char *check(const plim_plan &) { return nullptr; }
}  // namespace plim::core
extern "C" const char *plim_check(plim_plan *p) { return plim::core::check(*p); }
