// Set-up of a core plan: every form stores its arguments, then the common
// step sizes the plan, allocates what the flags ask for, tabulates the
// inverse window Fourier coefficients and makes the two FFT plans.
// Nothing is validated here; plim_check is the separate validator.
#include <cstring>

#include "plim/core.hpp"
#include "plim/fft.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/setup_help.hpp"
#include "plim/teams.hpp"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::core {
namespace {

// The header's transform and adjoint: plain function pointers over the
// untyped plan, so that the solvers can drive any plan through its header.
void header_trafo(void *plan) { trafo(*static_cast<plim_plan *>(plan)); }
void header_adjoint(void *plan) { adjoint(*static_cast<plim_plan *>(plan)); }

constexpr unsigned kDefaultFftwFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

constexpr unsigned default_flags(int d) {
  return d < 2 ? PLIM_DEFAULT_FLAGS_1D : PLIM_DEFAULT_FLAGS;
}

// FFT length of the simple forms: twice the next power of two of N.
inline std::int64_t default_length(std::int64_t N) { return 2 * next_power_of_2(N); }

// Stores what every set-up form stores before the common step; N_of(t) and
// n_of(t) give the sizes of dimension t. Where either size array could not
// be allocated (a hook that returns null), both stay null: the plan then
// has no sizes, and every call on it returns without work.
template <class NOf, class nOf>
void store(plim_plan &p, int d, int node_count, NOf N_of, nOf n_of, int m, int K, unsigned flags,
           unsigned fftw_flags) {
  p.d = d;
  p.node_count = node_count;
  store_sizes(p, dims(p), N_of, n_of);
  p.m = m;
  p.K = K;
  p.flags = flags;
  p.fftw_flags = fftw_flags;
}

// Row of N inverse window Fourier coefficients, frequency k at k + N/2.
// PHI_HUT depends on k through (2 pi k / n)^2 alone, the same bits for k and
// -k: the non-negative frequencies are evaluated, in parallel, and mirrored.
void fill_phi_hut_inv(double *row, std::int64_t N, std::int64_t n, std::int64_t m, double b) {
  const std::int64_t h = N / 2;
  const double md = static_cast<double>(m);
#pragma omp parallel num_threads(team_for(N - h, kSetupTermsPerThread))
  {
#pragma omp for schedule(static)
    for (std::int64_t i = h; i < N; ++i) row[i] = 1.0 / window::phi_hut(i - h, n, md, b);
      // (The mirrored half by the same team: its pages are touched first here.)
#pragma omp for schedule(static)
    for (std::int64_t i = 0; i < h; ++i) {
      const std::int64_t mirror = 2 * h - i;  // frequency h - i = -(i - h)
      row[i] = mirror < N ? row[mirror] : 1.0 / window::phi_hut(i - h, n, md, b);
    }
  }
}

// Both FFT plans can be made: at least one dimension, every length a
// positive 32-bit integer.
bool fft_plannable(const plim_plan &p) {
  if (p.d < 1) return false;
  for (std::int64_t t = 0; t < p.d; ++t)
    if (p.n[t] < 1 || p.n[t] > 2147483647) return false;
  return true;
}

// The grids and both FFT plans, and after the first grid the private node
// order of a plan without SORT_NODES (core.hpp; a pair takes the room of a
// grid value). Where a grid cannot be allocated, or the window shapes are
// missing, the plan has neither grids nor FFT plans, and its transforms
// give the direct sums.
void make_fft(plim_plan &p, std::int64_t order_pairs) {
  static_assert(sizeof(node_index_pair) == sizeof(fftw_complex));
  const int threads = fft_planner_threads(non_negative(p.grid_point_count));
  if (!p.b || !make_grids<fftw_complex>(p, non_negative(p.grid_point_count), order_pairs)) return;
  if (fft_plannable(p))
    make_dft_pair(p.d, p.n, p.g_hat_buf, p.g_buf, p.fftw_flags, threads, &p.fft_forward_plan,
                  &p.fft_backward_plan);
}

// The common step, in the order in which the plan's fields depend on each
// other. Every allocation is checked (an allocation hook may return null):
// what fails is left null, and what depends on it is not made.
void init_help(plim_plan &p) {
  if (p.flags & FFT_INIT) fft_threads_init();
  if (p.flags & OMP_BLOCKWISE_ADJOINT) p.flags |= SORT_NODES;
  // The four tables share psi: keep the one the transforms would use.
  p.flags = (p.flags & ~kTableBits) | table_bit(p.flags);
  clear_window_fields(p);
  if (p.flags & FFT_INIT) p.fft_forward_plan = p.fft_backward_plan = nullptr;
  p.node_indices = nullptr;
  p.trafo_fn = header_trafo;
  p.adjoint_fn = header_adjoint;

  const std::int64_t d = dims(p);
  const std::int64_t M = non_negative(p.node_count);
  // Empty products (no dimension) are 1.
  p.coefficient_count = 1;
  p.grid_point_count = 1;
  if (d > 0 && !p.N) {
    // No sizes: nothing can be sized or filled.
    p.coefficient_count = p.grid_point_count = 0;
    return;
  }
  for (std::int64_t t = 0; t < d; ++t) {
    p.coefficient_count = signed_product(p.coefficient_count, p.N[t]);
    p.grid_point_count = signed_product(p.grid_point_count, p.n[t]);
  }

  p.sigma = alloc_array<double>(d);
  p.b = alloc_array<double>(d);
  if (p.sigma && p.b) {
    for (std::int64_t t = 0; t < d; ++t) {
      p.sigma[t] = static_cast<double>(p.n[t]) / static_cast<double>(p.N[t]);
      p.b[t] = (2.0 - 1.0 / p.sigma[t]) * window::kPi;
    }
  } else {
    release(p.sigma);
    release(p.b);
  }

  if (p.flags & MALLOC_X) p.x = alloc_array<double>(count_product(d, M));
  if (p.flags & MALLOC_F_HAT)
    p.f_hat = alloc_array<fftw_complex>(non_negative(p.coefficient_count));
  if (p.flags & MALLOC_F) p.f = alloc_array<fftw_complex>(M);

  // Without window shapes there are no coefficients to tabulate, nor a
  // table to fill; the transforms then give the direct sums.
  if (!p.b) p.flags &= ~(PRE_PHI_HUT | kTableBits);
  if (p.flags & PRE_PHI_HUT) {
    p.phi_hut_inv = make_rows(
        d, [&](std::int64_t t) { return p.N[t]; },
        [&](std::int64_t t, double *row) { fill_phi_hut_inv(row, p.N[t], p.n[t], p.m, p.b[t]); });
    if (!p.phi_hut_inv) p.flags &= ~PRE_PHI_HUT;
  }
  if ((p.flags & PRE_LIN_PSI) && p.K == 0) p.K = m2K(p.m);
  make_table(p);
  // The node order's storage (core.hpp): node_indices, or the private one
  // beside the grid.
  const bool node_copy = sorts_in_calls(p.flags);
  const std::int64_t order_pairs = node_order_pairs(M, d, node_copy);
  if (p.flags & FFT_INIT) make_fft(p, keeps_private_order(p.flags, M) ? order_pairs : 0);
  if (p.flags & SORT_NODES) p.node_indices = alloc_array<node_index_pair>(order_pairs);
  init_node_order(p, node_copy);
}

void init_default(plim_plan &p, int d, const int *N, int node_count) {
  store(
      p, d, node_count, [N](std::int64_t t) { return std::int64_t{N[t]}; },
      [N](std::int64_t t) { return default_length(N[t]); }, 8, 0, default_flags(d),
      kDefaultFftwFlags);
  init_help(p);
}

}  // namespace

void init_guru(plim_plan &p, int d, const int *N, int node_count, const int *n, int m, int K,
               unsigned flags, unsigned fftw_flags) {
  // A negative table length asks for the default, as 0 does.
  store(
      p, d, node_count, [N](std::int64_t t) { return std::int64_t{N[t]}; },
      [n](std::int64_t t) { return std::int64_t{n[t]}; }, m, K > 0 ? K : 0, flags, fftw_flags);
  init_help(p);
}

}  // namespace plim::core

extern "C" {
void plim_init(plim_plan *p, int d, int *N, int node_count) {
  plim::core::init_default(*p, d, N, node_count);
}
void plim_init_1d(plim_plan *p, int N0, int node_count) {
  const int N[] = {N0};
  plim::core::init_default(*p, 1, N, node_count);
}
void plim_init_2d(plim_plan *p, int N0, int N1, int node_count) {
  const int N[] = {N0, N1};
  plim::core::init_default(*p, 2, N, node_count);
}
void plim_init_3d(plim_plan *p, int N0, int N1, int N2, int node_count) {
  const int N[] = {N0, N1, N2};
  plim::core::init_default(*p, 3, N, node_count);
}
void plim_init_guru(plim_plan *p, int d, int *N, int node_count, int *n, int m, unsigned flags,
                    unsigned fftw_flags) {
  plim::core::init_guru(*p, d, N, node_count, n, m, 0, flags, fftw_flags);
}
void plim_init_lin(plim_plan *p, int d, int *N, int node_count, int *n, int m, int K,
                   unsigned flags, unsigned fftw_flags) {
  plim::core::init_guru(*p, d, N, node_count, n, m, K, flags, fftw_flags);
}
}
