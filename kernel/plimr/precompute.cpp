// Precomputation of an SO(3) plan: the rotations become the nodes of the
// core plan, (x2, x0, x1) / (2 pi), so that the core's exp(-2 pi i k.x)
// over the frequencies (k, m, c) is exp(-i (k x2 + m x0 + c x1)); then the
// core's window table is filled.
#include "plim/core.hpp"
#include "plimr/plimr.hpp"

namespace plim::so3 {

void precompute(plimr_plan &p) {
  if (!p.x || !core_ready(p)) return;
  plim_plan &c = p.core_plan;
  const i64 M = p.node_count;
  for (i64 j = 0; j < M; ++j) {
    c.x[3 * j] = p.x[3 * j + 2];
    c.x[3 * j + 1] = p.x[3 * j];
    c.x[3 * j + 2] = p.x[3 * j + 1];
  }
  for (i64 i = 0; i < 3 * M; ++i) c.x[i] *= 0.15915494309189535;
  // The core keeps one table bit. The interpolation table was filled at
  // set-up; every other table depends on the nodes.
  if (c.flags & FG_PSI) core::precompute_one_psi(c);
  if (c.flags & (PRE_PSI | PRE_FG_PSI | PRE_FULL_PSI)) core::precompute_one_psi(c);
}

}  // namespace plim::so3

extern "C" void plimr_precompute(plimr_plan *plan) { plim::so3::precompute(*plan); }
