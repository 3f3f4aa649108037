// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void sort_nodes(plim_plan &) {}
}  // namespace plim::core
