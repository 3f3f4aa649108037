// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void init_guru(plim_plan &, int, const int *, int, const int *, int, int, unsigned, unsigned) {}
}  // namespace plim::core

extern "C" {
void plim_init(plim_plan *, int, int *, int) {}
void plim_init_1d(plim_plan *, int, int) {}
void plim_init_2d(plim_plan *, int, int, int) {}
void plim_init_3d(plim_plan *, int, int, int, int) {}
void plim_init_guru(plim_plan *, int, int *, int, int *, int, unsigned, unsigned) {}
void plim_init_lin(plim_plan *, int, int *, int, int *, int, int, unsigned, unsigned) {}
}
