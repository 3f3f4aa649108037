// The polynomial transform records have a fixed binary layout; these
// checks fail the build if a field moves.
#include <cstddef>

#include "plim.h"

namespace {

#if defined(__x86_64__)
// Stringizes type and field into the message, so a failed build names the member that moved. The
// numbers assume 8-byte pointers, hence the platform guard around them.
#define PLIM_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field)

PLIM_AT(fpt_cascade_step, is_stable, 0);
PLIM_AT(fpt_cascade_step, stab_size, 4);
PLIM_AT(fpt_cascade_step, stab_log2, 8);
// With 4-byte integers the three fields before end at 12; pointer alignment pads u11 to 16.
PLIM_AT(fpt_cascade_step, u11, 16);
PLIM_AT(fpt_cascade_step, u12, 24);
PLIM_AT(fpt_cascade_step, u21, 32);
PLIM_AT(fpt_cascade_step, u22, 40);
PLIM_AT(fpt_cascade_step, step_scale, 48);
// Offsets alone would miss a field appended at the end; the size, 48 + 8, also fixes the stride of
// a level's step array.
static_assert(sizeof(fpt_cascade_step) == 56);

PLIM_AT(fpt_transform, steps, 0);
PLIM_AT(fpt_transform, first_degree, 8);
PLIM_AT(fpt_transform, top_alpha, 16);
PLIM_AT(fpt_transform, top_beta, 24);
PLIM_AT(fpt_transform, top_gamma, 32);
PLIM_AT(fpt_transform, alpha_first, 40);
PLIM_AT(fpt_transform, beta_first, 48);
PLIM_AT(fpt_transform, gamma_scale, 56);
PLIM_AT(fpt_transform, direct_alpha, 64);
PLIM_AT(fpt_transform, direct_beta, 72);
PLIM_AT(fpt_transform, direct_gamma, 80);
static_assert(sizeof(fpt_transform) == 88);

PLIM_AT(fpt_plan_set, flags, 0);
PLIM_AT(fpt_plan_set, transform_count, 4);
PLIM_AT(fpt_plan_set, degree_bound, 8);
PLIM_AT(fpt_plan_set, degree_log2, 12);
// From here on each member is an 8-byte pointer, up to 120 + 8 = 128.
PLIM_AT(fpt_plan_set, transforms, 16);
PLIM_AT(fpt_plan_set, node_sets, 24);
PLIM_AT(fpt_plan_set, direct_buffer, 32);
PLIM_AT(fpt_plan_set, work, 40);
PLIM_AT(fpt_plan_set, result, 48);
PLIM_AT(fpt_plan_set, step_buffer_a, 56);
PLIM_AT(fpt_plan_set, step_buffer_b, 64);
PLIM_AT(fpt_plan_set, step_buffer_c, 72);
PLIM_AT(fpt_plan_set, dct3_plans, 80);
PLIM_AT(fpt_plan_set, dct2_plans, 88);
// init leaves both kinds and plan_lengths null, yet their slots must stay: dropping the three
// would move direct_nodes from 120 to 96.
PLIM_AT(fpt_plan_set, dct3_kinds, 96);
PLIM_AT(fpt_plan_set, dct2_kinds, 104);
PLIM_AT(fpt_plan_set, plan_lengths, 112);
PLIM_AT(fpt_plan_set, direct_nodes, 120);
static_assert(sizeof(fpt_plan_set) == 128);

#undef PLIM_AT
#endif

}  // namespace
