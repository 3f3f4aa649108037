// The spherical plan has a fixed binary layout: hosts built against the
// header, and the solvers, which see it through its first six fields, rely
// on it. These checks fail the build if a field moves.
#include <cstddef>

#include "plim.h"

namespace {

#define PLIM_SAME_OFFSET(field) \
  static_assert(offsetof(plimo_plan, field) == offsetof(plan_header_complex, field))

PLIM_SAME_OFFSET(coefficient_count);
PLIM_SAME_OFFSET(node_count);
PLIM_SAME_OFFSET(f_hat);
PLIM_SAME_OFFSET(f);
PLIM_SAME_OFFSET(trafo_fn);
PLIM_SAME_OFFSET(adjoint_fn);

#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
#define PLIM_AT(field, offset) \
  static_assert(offsetof(plimo_plan, field) == (offset), "plimo_plan." #field)

PLIM_AT(N, 48);
PLIM_AT(x, 56);
PLIM_AT(flags, 64);
PLIM_AT(core_plan, 72);
PLIM_AT(f_hat_work, 288);
static_assert(sizeof(plimo_plan) == 296);

#undef PLIM_AT
#endif

}  // namespace
