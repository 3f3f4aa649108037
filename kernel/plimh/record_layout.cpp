// The sparse plan's binary layout: it begins with the plan header, and its
// fields keep the offsets that hosts built against the header rely on.
#include <cstddef>

#include "plim.h"

namespace {

#define PLIM_SAME_OFFSET(field) \
  static_assert(offsetof(plimh_plan, field) == offsetof(plan_header_complex, field))

PLIM_SAME_OFFSET(coefficient_count);
PLIM_SAME_OFFSET(node_count);
PLIM_SAME_OFFSET(f_hat);
PLIM_SAME_OFFSET(f);
PLIM_SAME_OFFSET(trafo_fn);
PLIM_SAME_OFFSET(adjoint_fn);

#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
#define PLIM_AT(field, offset) static_assert(offsetof(plimh_plan, field) == (offset), #field)

PLIM_AT(d, 48);
PLIM_AT(J, 52);
PLIM_AT(sigma, 56);
PLIM_AT(flags, 60);
PLIM_AT(sparse_to_full, 64);
PLIM_AT(act_plan, 72);
PLIM_AT(centre_plan, 80);
PLIM_AT(fwd_fft_plans, 88);
PLIM_AT(bwd_fft_plans, 96);
PLIM_AT(line_plans, 104);
PLIM_AT(plane_plans, 112);
PLIM_AT(x_swapped, 120);
PLIM_AT(x_102, 128);
PLIM_AT(x_201, 136);
PLIM_AT(x_120, 144);
PLIM_AT(x_021, 152);
static_assert(sizeof(plimh_plan) == 160);

#undef PLIM_AT
#endif

}  // namespace
