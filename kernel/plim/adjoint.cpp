// The fast adjoint of a core plan: the fast-path test of the transform, the
// fallback to the direct sums, and the dispatch to the dimension paths.
#include "plim/core.hpp"
#include "plim/fast.hpp"

namespace plim::core {

void adjoint(plim_plan &p) {
  if (!arrays_present(p)) return;
  if (!fast_path_ok(p)) return adjoint_direct(p);
  if (table_unfilled(p)) return set_nan(p.f_hat, p.coefficient_count);
  fast::with_dimension(p.d, [&](auto D) { fast::adjoint_fast<decltype(D)::value>(p); });
}

template <int D>
static void adjoint_path(plim_plan &p) {
  if (p.d != D || !arrays_present(p)) return adjoint(p);
  if (!fast_path_ok(p)) return adjoint_direct(p);
  if (table_unfilled(p)) return set_nan(p.f_hat, p.coefficient_count);
  fast::adjoint_fast<D>(p);
}

void adjoint_1d(plim_plan &p) { adjoint_path<1>(p); }
void adjoint_2d(plim_plan &p) { adjoint_path<2>(p); }
void adjoint_3d(plim_plan &p) { adjoint_path<3>(p); }

}  // namespace plim::core

extern "C" {
void plim_adjoint(plim_plan *p) { plim::core::adjoint(*p); }
void plim_adjoint_1d(plim_plan *p) { plim::core::adjoint_1d(*p); }
void plim_adjoint_2d(plim_plan *p) { plim::core::adjoint_2d(*p); }
void plim_adjoint_3d(plim_plan *p) { plim::core::adjoint_3d(*p); }
}
