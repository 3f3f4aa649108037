// The magnetic-resonance records have one fixed binary layout: hosts built
// against the header, and the solvers, which see the plans through their
// first six fields, rely on it. These checks fail the build if a field
// moves.
#include <cstddef>

#include "plim.h"

namespace {

#define PLIM_SAME_OFFSET(T, field) \
  static_assert(offsetof(T, field) == offsetof(plan_header_complex, field))
#define PLIM_HEADER(T)                    \
  PLIM_SAME_OFFSET(T, coefficient_count); \
  PLIM_SAME_OFFSET(T, node_count);        \
  PLIM_SAME_OFFSET(T, f_hat);             \
  PLIM_SAME_OFFSET(T, f);                 \
  PLIM_SAME_OFFSET(T, trafo_fn);          \
  PLIM_SAME_OFFSET(T, adjoint_fn)
PLIM_HEADER(mri_inh_2d1d_plan);
PLIM_HEADER(mri_inh_3d_plan);
#undef PLIM_HEADER
#undef PLIM_SAME_OFFSET

#if defined(__x86_64__)
#define PLIM_AT(field, offset)                                                                \
  static_assert(offsetof(mri_inh_2d1d_plan, field) == (offset), "mri_inh_2d1d_plan." #field); \
  static_assert(offsetof(mri_inh_3d_plan, field) == (offset), "mri_inh_3d_plan." #field)
PLIM_AT(core_plan, 48);
PLIM_AT(N3, 264);
PLIM_AT(sigma3, 272);
PLIM_AT(t, 280);
PLIM_AT(w, 288);
static_assert(sizeof(mri_inh_2d1d_plan) == 296);
static_assert(sizeof(mri_inh_3d_plan) == 296);
#undef PLIM_AT
#endif

}  // namespace
