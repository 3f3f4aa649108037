// The cosine and sine records have one fixed binary layout: hosts built
// against the header, and the real solvers, which see both plans through
// their first six fields, rely on it. PLIM_PIN_TRIG_PLAN(T) fails the
// build if a field of T moves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plim.h"

#define PLIM_TRIG_SAME_AS_HEADER(T, field) \
  static_assert(offsetof(T, field) == offsetof(plan_header_double, field), #T "." #field)

#if defined(__x86_64__)
#define PLIM_TRIG_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "." #field)
#define PLIM_TRIG_X86_64_LAYOUT(T)       \
  PLIM_TRIG_AT(T, d, 48);                \
  PLIM_TRIG_AT(T, N, 56);                \
  PLIM_TRIG_AT(T, n, 64);                \
  PLIM_TRIG_AT(T, grid_point_count, 72); \
  PLIM_TRIG_AT(T, sigma, 80);            \
  PLIM_TRIG_AT(T, m, 88);                \
  PLIM_TRIG_AT(T, b, 96);                \
  PLIM_TRIG_AT(T, K, 104);               \
  PLIM_TRIG_AT(T, flags, 112);           \
  PLIM_TRIG_AT(T, fftw_flags, 116);      \
  PLIM_TRIG_AT(T, x, 120);               \
  PLIM_TRIG_AT(T, r2r_plan, 128);        \
  PLIM_TRIG_AT(T, r2r_kinds, 136);       \
  PLIM_TRIG_AT(T, phi_hut_inv, 144);     \
  PLIM_TRIG_AT(T, psi, 152);             \
  PLIM_TRIG_AT(T, psi_grid_index, 160);  \
  PLIM_TRIG_AT(T, psi_count, 168);       \
  PLIM_TRIG_AT(T, g, 176);               \
  PLIM_TRIG_AT(T, g_hat, 184);           \
  PLIM_TRIG_AT(T, g_hat_buf, 192);       \
  PLIM_TRIG_AT(T, g_buf, 200);           \
  static_assert(sizeof(T) == 208, #T " size")
#else
#define PLIM_TRIG_X86_64_LAYOUT(T) static_assert(true, "")
#endif

// Every plan begins with the real plan header, so a plan pointer is a
// header pointer.
#define PLIM_PIN_TRIG_PLAN(T)                                                           \
  PLIM_TRIG_SAME_AS_HEADER(T, coefficient_count);                                       \
  PLIM_TRIG_SAME_AS_HEADER(T, node_count);                                              \
  PLIM_TRIG_SAME_AS_HEADER(T, f_hat);                                                   \
  PLIM_TRIG_SAME_AS_HEADER(T, f);                                                       \
  PLIM_TRIG_SAME_AS_HEADER(T, trafo_fn);                                                \
  PLIM_TRIG_SAME_AS_HEADER(T, adjoint_fn);                                              \
  static_assert(sizeof(std::int32_t) == sizeof(fftw_r2r_kind), "FFT kinds are 32-bit"); \
  PLIM_TRIG_X86_64_LAYOUT(T)
