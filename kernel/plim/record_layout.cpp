// The records of the public header have a fixed binary layout: hosts built
// against the header, and the solvers, which see every plan through its
// first six fields, rely on it. These checks fail the build if a field
// moves.
#include <cstddef>

#include "plim.h"

namespace {

// Every plan begins with the plan header, so a plan pointer is a header
// pointer.
#define PLIM_SAME_OFFSET(A, B, field) static_assert(offsetof(A, field) == offsetof(B, field))

PLIM_SAME_OFFSET(plim_plan, plan_header_complex, coefficient_count);
PLIM_SAME_OFFSET(plim_plan, plan_header_complex, node_count);
PLIM_SAME_OFFSET(plim_plan, plan_header_complex, f_hat);
PLIM_SAME_OFFSET(plim_plan, plan_header_complex, f);
PLIM_SAME_OFFSET(plim_plan, plan_header_complex, trafo_fn);
PLIM_SAME_OFFSET(plim_plan, plan_header_complex, adjoint_fn);

PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, coefficient_count);
PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, node_count);
PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, f_hat);
PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, f);
PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, trafo_fn);
PLIM_SAME_OFFSET(plan_header_double, plan_header_complex, adjoint_fn);

#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
// The 64-bit x86 layout, field by field.
#define PLIM_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field)

PLIM_AT(plan_header_complex, coefficient_count, 0);
PLIM_AT(plan_header_complex, node_count, 8);
PLIM_AT(plan_header_complex, f_hat, 16);
PLIM_AT(plan_header_complex, f, 24);
PLIM_AT(plan_header_complex, trafo_fn, 32);
PLIM_AT(plan_header_complex, adjoint_fn, 40);
static_assert(sizeof(plan_header_complex) == 48);
static_assert(sizeof(plan_header_double) == 48);

PLIM_AT(node_index_pair, key, 0);
PLIM_AT(node_index_pair, node, 8);
static_assert(sizeof(node_index_pair) == 16);

PLIM_AT(plim_plan, d, 48);
PLIM_AT(plim_plan, N, 56);
PLIM_AT(plim_plan, sigma, 64);
PLIM_AT(plim_plan, n, 72);
PLIM_AT(plim_plan, grid_point_count, 80);
PLIM_AT(plim_plan, m, 88);
PLIM_AT(plim_plan, b, 96);
PLIM_AT(plim_plan, K, 104);
PLIM_AT(plim_plan, flags, 112);
PLIM_AT(plim_plan, fftw_flags, 116);
PLIM_AT(plim_plan, x, 120);
PLIM_AT(plim_plan, fft_forward_plan, 128);
PLIM_AT(plim_plan, fft_backward_plan, 136);
PLIM_AT(plim_plan, phi_hut_inv, 144);
PLIM_AT(plim_plan, psi, 152);
PLIM_AT(plim_plan, psi_grid_index, 160);
PLIM_AT(plim_plan, psi_count, 168);
PLIM_AT(plim_plan, g, 176);
PLIM_AT(plim_plan, g_hat, 184);
PLIM_AT(plim_plan, g_hat_buf, 192);
PLIM_AT(plim_plan, g_buf, 200);
PLIM_AT(plim_plan, node_indices, 208);
static_assert(sizeof(plim_plan) == 216);

// The complex and the real solver state share one layout.
#define PLIM_SOLVER_AT(field, offset)           \
  PLIM_AT(solver_state_complex, field, offset); \
  PLIM_AT(solver_state_double, field, offset)

PLIM_SOLVER_AT(plan, 0);
PLIM_SOLVER_AT(solver_flags, 8);
PLIM_SOLVER_AT(weights, 16);
PLIM_SOLVER_AT(damping, 24);
PLIM_SOLVER_AT(samples, 32);
PLIM_SOLVER_AT(solution, 40);
PLIM_SOLVER_AT(residual, 48);
PLIM_SOLVER_AT(normal_residual, 56);
PLIM_SOLVER_AT(direction, 64);
PLIM_SOLVER_AT(direction_image, 72);
PLIM_SOLVER_AT(alpha, 80);
PLIM_SOLVER_AT(beta, 88);
PLIM_SOLVER_AT(residual_norm2, 96);
PLIM_SOLVER_AT(residual_norm2_old, 104);
PLIM_SOLVER_AT(normal_residual_norm2, 112);
PLIM_SOLVER_AT(normal_residual_norm2_old, 120);
PLIM_SOLVER_AT(direction_norm2, 128);
PLIM_SOLVER_AT(direction_image_norm2, 136);
static_assert(sizeof(solver_state_complex) == 144);
static_assert(sizeof(solver_state_double) == 144);

#undef PLIM_SOLVER_AT
#undef PLIM_AT
#endif

}  // namespace
