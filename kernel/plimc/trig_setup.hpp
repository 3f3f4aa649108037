// Set-up of a cosine or sine plan: every form stores its arguments, then
// the common step sizes the plan, allocates what the flags ask for,
// tabulates the inverse window Fourier coefficients and makes the one
// real-to-real FFT plan. Nothing is validated here; the check is the
// separate validator.
#pragma once

#include <climits>

#include "plim/core.hpp"
#include "plim/fft.hpp"
#include "plim/setup_help.hpp"
#include "plim/small_buffer.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

// The header's transform and adjoint, over the untyped plan.
template <class Plan>
void header_trafo(void *plan) {
  trafo(*static_cast<Plan *>(plan));
}
template <class Plan>
void header_adjoint(void *plan) {
  adjoint(*static_cast<Plan *>(plan));
}

constexpr unsigned kDefaultFftwFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

// Defaults of the simple forms: the core's words without
// OMP_BLOCKWISE_ADJOINT, which nothing here reads.
constexpr unsigned default_flags(int d) {
  return d < 2 ? PLIM_DEFAULT_FLAGS_1D : (PLIM_DEFAULT_FLAGS_1D | SORT_NODES);
}

// The FFT plan can be made: at least one dimension, every length within
// what the FFT library takes for the plan's kind.
template <class Plan>
bool fft_plannable(const Plan &p) {
  if (p.d < 1) return false;
  for (int64_t t = 0; t < p.d; ++t)
    if (p.n[t] < Kind<Plan>::kMinFftLength || p.n[t] > INT_MAX) return false;
  return true;
}

template <class Plan>
void make_r2r_plan(Plan &p) {
  const int64_t d = p.d;
  core::SmallBuffer<int, 16> lengths(d);
  core::SmallBuffer<fftw_r2r_kind, 16> kinds(d);
  if (!lengths.data() || !kinds.data()) return;
  for (int64_t t = 0; t < d; ++t) {
    lengths[t] = static_cast<int>(p.n[t]);
    kinds[t] = static_cast<fftw_r2r_kind>(p.r2r_kinds[t]);
  }
  // The planner keeps the thread count it has (threads = 0).
  p.r2r_plan = core::make_fft_plan(
      [&](unsigned f) {
        return fftw_plan_r2r(static_cast<int>(d), lengths.data(), p.g_hat_buf, p.g_buf,
                             kinds.data(), f);
      },
      p.fftw_flags, 0);
}

// The common step, in the order in which the fields depend on each other.
// Every allocation is checked (an allocation hook may return null): what
// fails is left null and what depends on it is not made; a plan without
// its table drops the table bit (the window is evaluated), one without
// phi_hut_inv drops PRE_PHI_HUT, one without window shapes, grids or FFT
// plan gives the direct sums, one without sizes does nothing.
template <class Plan>
void init_common(Plan &p) {
  using K = Kind<Plan>;
  using core::count_product;
  using core::non_negative;
  if (p.flags & FFT_INIT) core::fft_threads_init();
  // The four tables share psi: keep the one the transforms would use.
  p.flags = (p.flags & ~core::kTableBits) | core::table_bit(p.flags);
  core::clear_window_fields(p);
  p.r2r_kinds = nullptr;
  if (p.flags & FFT_INIT) p.r2r_plan = nullptr;
  p.trafo_fn = header_trafo<Plan>;
  p.adjoint_fn = header_adjoint<Plan>;

  const int64_t d = dims(p), M = non_negative(p.node_count);
  p.coefficient_count = 1;
  p.grid_point_count = 1;
  if (d > 0 && !p.N) {
    p.coefficient_count = p.grid_point_count = 0;
    return;
  }
  for (int64_t t = 0; t < d; ++t) {
    p.coefficient_count = core::signed_product(p.coefficient_count, coefficients_in(p, t));
    p.grid_point_count = core::signed_product(p.grid_point_count, p.n[t]);
  }

  p.sigma = alloc_array<double>(d);
  p.r2r_kinds = alloc_array<std::int32_t>(d);
  p.b = alloc_array<double>(d);
  if (p.sigma && p.r2r_kinds && p.b) {
    for (int64_t t = 0; t < d; ++t) {
      p.sigma[t] = static_cast<double>(K::top(p.n[t])) / static_cast<double>(p.N[t]);
      p.r2r_kinds[t] = K::kFft;
      p.b[t] = (2.0 - 1.0 / p.sigma[t]) * window::kPi;
    }
  } else {
    release(p.sigma);
    release(p.r2r_kinds);
    release(p.b);
  }

  if (p.flags & MALLOC_X) p.x = alloc_array<double>(count_product(d, M));
  if (p.flags & MALLOC_F_HAT) p.f_hat = alloc_array<double>(non_negative(p.coefficient_count));
  if (p.flags & MALLOC_F) p.f = alloc_array<double>(M);

  if (!p.b) p.flags &= ~(PRE_PHI_HUT | core::kTableBits);
  if (p.flags & PRE_PHI_HUT) {
    p.phi_hut_inv = core::make_rows(
        d, [&](int64_t t) { return non_negative(coefficients_in(p, t)); },
        [&](int64_t t, double *row) {
          const int64_t P = 2 * K::top(p.n[t]), count = non_negative(coefficients_in(p, t));
          for (int64_t i = 0; i < count; ++i)
            row[i] = 1.0 / window::phi_hut(i + K::kFirst, P, static_cast<double>(p.m), p.b[t]);
        });
    if (!p.phi_hut_inv) p.flags &= ~PRE_PHI_HUT;
  }

  if (p.flags & PRE_LIN_PSI) p.K = (p.m + 2) * 1024;
  core::make_table(p);

  if ((p.flags & FFT_INIT) && p.b &&
      core::make_grids<double>(p, non_negative(p.grid_point_count)) && fft_plannable(p))
    make_r2r_plan(p);
}

// Stores what every form stores before the common step; without both size
// arrays (a hook that returned null) the plan has no sizes.
template <class Plan, class nOf>
void store(Plan &p, int d, const int *N, int node_count, nOf n_of, int m, unsigned flags,
           unsigned fftw_flags) {
  p.d = d;
  p.node_count = node_count;
  core::store_sizes(
      p, dims(p), [N](int64_t t) { return int64_t{N[t]}; }, n_of);
  p.m = m;
  p.flags = flags;
  p.fftw_flags = fftw_flags;
}

template <class Plan>
void init_default(Plan &p, int d, const int *N, int node_count) {
  store(
      p, d, N, node_count, [N](int64_t t) { return Kind<Plan>::default_length(N[t]); }, 8,
      default_flags(d), kDefaultFftwFlags);
  init_common(p);
}

template <class Plan>
void init_guru(Plan &p, int d, const int *N, int node_count, const int *n, int m, unsigned flags,
               unsigned fftw_flags) {
  if (flags & OMP_BLOCKWISE_ADJOINT) flags |= SORT_NODES;
  store(
      p, d, N, node_count, [n](int64_t t) { return int64_t{n[t]}; }, m, flags, fftw_flags);
  init_common(p);
}

}  // namespace plim::trig

// The exported set-up functions of a family.
#define PLIM_TRIG_EXPORT_SETUP(prefix, Plan)                                                     \
  extern "C" {                                                                                   \
  void prefix##_init(Plan *p, int d, int *N, int node_count) {                                   \
    plim::trig::init_default(*p, d, N, node_count);                                              \
  }                                                                                              \
  void prefix##_init_1d(Plan *p, int N0, int node_count) {                                       \
    const int N[] = {N0};                                                                        \
    plim::trig::init_default(*p, 1, N, node_count);                                              \
  }                                                                                              \
  void prefix##_init_2d(Plan *p, int N0, int N1, int node_count) {                               \
    const int N[] = {N0, N1};                                                                    \
    plim::trig::init_default(*p, 2, N, node_count);                                              \
  }                                                                                              \
  void prefix##_init_3d(Plan *p, int N0, int N1, int N2, int node_count) {                       \
    const int N[] = {N0, N1, N2};                                                                \
    plim::trig::init_default(*p, 3, N, node_count);                                              \
  }                                                                                              \
  void prefix##_init_guru(Plan *p, int d, int *N, int node_count, int *n, int m, unsigned flags, \
                          unsigned fftw_flags) {                                                 \
    plim::trig::init_guru(*p, d, N, node_count, n, m, flags, fftw_flags);                        \
  }                                                                                              \
  }
