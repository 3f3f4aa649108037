// The both-domains record has a fixed binary layout: hosts built against
// the header, and the solvers, which see the plan through its first six
// fields, rely on it. These checks fail the build if a field moves.
#include <cstddef>

#include "plim.h"

namespace {

#define PLIM_SAME_OFFSET(field) \
  static_assert(offsetof(plimg_plan, field) == offsetof(plan_header_complex, field))
PLIM_SAME_OFFSET(coefficient_count);
PLIM_SAME_OFFSET(node_count);
PLIM_SAME_OFFSET(f_hat);
PLIM_SAME_OFFSET(f);
PLIM_SAME_OFFSET(trafo_fn);
PLIM_SAME_OFFSET(adjoint_fn);
#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
#define PLIM_AT(field, offset) \
  static_assert(offsetof(plimg_plan, field) == (offset), "plimg_plan." #field)
PLIM_AT(d, 48);
PLIM_AT(sigma, 56);
PLIM_AT(a, 64);
PLIM_AT(N, 72);
PLIM_AT(N1, 80);
PLIM_AT(aN1, 88);
PLIM_AT(m, 96);
PLIM_AT(b, 104);
PLIM_AT(K, 112);
PLIM_AT(aN1_total, 116);
PLIM_AT(inner_plan, 120);
PLIM_AT(flags, 128);
PLIM_AT(n, 136);
PLIM_AT(x, 144);
PLIM_AT(v, 152);
PLIM_AT(phi_hut_inv, 160);
PLIM_AT(psi, 168);
PLIM_AT(psi_grid_index, 176);
PLIM_AT(psi_count, 184);
PLIM_AT(inner_f_hat, 192);
static_assert(sizeof(plimg_plan) == 200);
#undef PLIM_AT
#endif

}  // namespace
