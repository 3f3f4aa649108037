// The SO(3) plan begins with the plan header (its first field holds the
// bandwidth) and embeds a core plan; hosts built against the header rely
// on the layout pinned here.
#include <cstddef>

#include "plim.h"

namespace {

#define PLIM_SAME_OFFSET(A, B, fa, fb) static_assert(offsetof(A, fa) == offsetof(B, fb))

PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, bandwidth, coefficient_count);
PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, node_count, node_count);
PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, f_hat, f_hat);
PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, f, f);
PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, trafo_fn, trafo_fn);
PLIM_SAME_OFFSET(plimr_plan, plan_header_complex, adjoint_fn, adjoint_fn);

#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
#define PLIM_AT(field, offset) static_assert(offsetof(plimr_plan, field) == (offset), #field)

PLIM_AT(x, 48);
PLIM_AT(wigner_coeffs, 56);
PLIM_AT(cheby_coeffs, 64);
PLIM_AT(aux_coeffs, 72);
PLIM_AT(flags, 80);
PLIM_AT(core_plan, 88);
PLIM_AT(poly_set, 88 + 216);
PLIM_AT(stab_threshold, 88 + 216 + 8);
static_assert(sizeof(plimr_plan) == 88 + 216 + 16);

#undef PLIM_AT
#endif

}  // namespace
