// Window tables of the core plan, filled after the caller has written the
// nodes. Every value comes from the window helpers, the same ones the
// transforms use when they evaluate the window on the fly, so a table entry
// equals the value it replaces.
#include "plim/core.hpp"
#include "plim/node_loops.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plim/window.hpp"
#include "plim/window_poly.hpp"

namespace plim::core {
namespace {

// Stack room of one thread's full-table walk: d rows of 2m+2 window values
// (m = 8 up to d = 7) and the per-dimension odometer.
constexpr std::int64_t kStackValues = 128;
constexpr std::int64_t kStackDims = 16;

// Each single precomputation works only on the plan whose table it sized,
// and only while the table and the sizes are there (not on a released
// record).
bool has_table(const plim_plan &p, std::uint32_t bit) {
  if (table_bit(p.flags) != bit || !p.psi) return false;
  if (p.d >= 1 && (!p.n || !p.b)) return false;
  if (bit == PRE_FULL_PSI && (!p.psi_grid_index || !p.psi_count)) return false;
  return bit == PRE_LIN_PSI || p.node_count <= 0 || p.x;
}

// The node tables' precomputation sorts the nodes into the plan's order
// (node_indices, or the private one of a plan without SORT_NODES).
void sort_if_asked(plim_plan &p) { sort_nodes(p); }

// K+1 samples per dimension from distance 0 to m+2; nodes play no part.
void fill_lin(plim_plan &p) {
  if (p.d <= 0 || p.K < 0) return;
  const std::int64_t K = p.K;
  for (std::int64_t t = 0; t < p.d; ++t)
    for (std::int64_t j = 0; j <= K; ++j)
      p.psi[t * (K + 1) + j] = window::lin_sample(j, K, p.n[t], p.m, p.b[t]);
}

// Two factors per node and dimension: the window at the first support
// point and the ratio E of the Gaussian-gridding form. Rows are indexed by
// the node's own number.
void fill_fg(plim_plan &p) {
  const std::int64_t M = p.node_count, d = dims(p), m = p.m;
  const double *x = p.x;
  double *psi = p.psi;
  for (std::int64_t t = 0; t < d; ++t) {
    const std::int64_t n = p.n[t];
    const double b = p.b[t];
#pragma omp parallel for schedule(static) default(none) shared(M, d, m, x, psi, t, n, b) \
    num_threads(team_for(count_product(non_negative(M), 2), kSetupTermsPerThread))
    for (std::int64_t j = 0; j < M; ++j) {
      const double xj = x[j * d + t];
      const std::int64_t u = window::first_point(xj, n, m);
      window::fg_factors(&psi[2 * (j * d + t)], &psi[2 * (j * d + t) + 1], xj, u, n, m, b);
    }
  }
}

// 2m+2 window values per node and dimension, in the node's own numbering:
// by the window's polynomial on the node kernels where the fit pays (for
// m = 2 .. 8), by the formula otherwise.
void fill_psi(plim_plan &p) {
  const std::int64_t M = p.node_count, d = dims(p), m = p.m, width = window_width(m);
  const double *x = p.x;
  double *psi = p.psi;
  const std::int64_t values = count_product(count_product(non_negative(M), width), d);
  if (fast::psi_by_poly(p)) {
    SmallBuffer<const fast::WindowPoly *, kStackDims> polys(d);
    for (std::int64_t t = 0; t < d; ++t) polys[t] = &fast::window_poly(m, p.b[t]);
    const fast::FillFn fill = fast::node_kernels().fill_psi[m - fast::kMinFixedM];
    const std::int64_t *n = p.n;
#pragma omp parallel num_threads(team_for(values, kSetupValuesPerThread))
    {
      std::int64_t j0, j1;
      fast::static_share(M, omp_get_thread_num(), omp_get_num_threads(), j0, j1);
      fill(&polys[0], x, d, n, psi, j0, j1);
    }
    return;
  }
  for (std::int64_t t = 0; t < d; ++t) {
    const std::int64_t n = p.n[t];
    const double b = p.b[t];
#pragma omp parallel for schedule(static) default(none) shared(M, d, m, width, x, psi, t, n, b) \
    num_threads(team_for(values / d, kSetupTermsPerThread))
    for (std::int64_t j = 0; j < M; ++j) {
      const double xj = x[j * d + t];
      window::evaluate(&psi[(j * d + t) * width], xj, window::first_point(xj, n, m), n, m, b);
    }
  }
}

// All (2m+2)^d products of a node's window values with their row-major
// grid indices, walked by an odometer whose last dimension moves fastest.
// The walk keeps prefix products P_t and prefix indices G_t over the
// dimensions; a step that changes dimension t forms P and G again from t on.
void fill_full(plim_plan &p) {
  const std::int64_t M = p.node_count, d = dims(p), m = p.m, width = window_width(m);
  const std::int64_t L = full_length(p.d, m);
  const std::int64_t *n = p.n;
  const double *x = p.x, *b = p.b;
  double *psi = p.psi;
  std::int64_t *grid_index = p.psi_grid_index, *count = p.psi_count;
  // Grid positions are remainders modulo n_t: a plan without grid points
  // in some dimension has no positions to list.
  for (std::int64_t t = 0; t < d; ++t)
    if (n[t] <= 0) return;
#pragma omp parallel default(none) shared(M, d, m, width, L, n, x, b, psi, grid_index, count) \
    num_threads(                                                                              \
        team_for(count_product(non_negative(M), count_product(d, width)), kSetupTermsPerThread))
  {
    SmallBuffer<double, kStackValues> w(d * width);
    SmallBuffer<std::int64_t, kStackDims> u(d), i(d);
    SmallBuffer<double, kStackDims + 1> P(d + 1);
    SmallBuffer<std::int64_t, kStackDims + 1> G(d + 1);
#pragma omp for schedule(static)
    for (std::int64_t j = 0; j < M; ++j) {
      for (std::int64_t t = d - 1; t >= 0; --t) {
        u[t] = window::first_point(x[j * d + t], n[t], m);
        window::evaluate(&w[t * width], x[j * d + t], u[t], n[t], m, b[t]);
      }
      P[0] = 1.0;
      G[0] = 0;
      for (std::int64_t t = 0; t < d; ++t) {
        i[t] = 0;
        P[t + 1] = P[t] * w[t * width];
        G[t + 1] = G[t] * n[t] + window::wrap(u[t], n[t]);
      }
      for (std::int64_t e = 0; e < L; ++e) {
        psi[j * L + e] = P[d];
        grid_index[j * L + e] = G[d];
        std::int64_t t = d - 1;
        while (t >= 0 && i[t] == width - 1) {
          i[t] = 0;
          --t;
        }
        if (t < 0) break;
        ++i[t];
        for (; t < d; ++t) {
          P[t + 1] = P[t] * w[t * width + i[t]];
          G[t + 1] = G[t] * n[t] + window::wrap(u[t] + i[t], n[t]);
        }
      }
      count[j] = L;
    }
  }
}

}  // namespace

void precompute_lin_psi(plim_plan &p) {
  if (has_table(p, PRE_LIN_PSI)) fill_lin(p);
}

void precompute_fg_psi(plim_plan &p) {
  if (!has_table(p, PRE_FG_PSI)) return;
  sort_if_asked(p);
  fill_fg(p);
}

void precompute_psi(plim_plan &p) {
  if (!has_table(p, PRE_PSI)) return;
  sort_if_asked(p);
  fill_psi(p);
}

void precompute_full_psi(plim_plan &p) {
  if (!has_table(p, PRE_FULL_PSI)) return;
  sort_if_asked(p);
  fill_full(p);
}

// The plan holds one table at most; a plan without one has nothing to fill
// (and its transforms sort for themselves).
void precompute_one_psi(plim_plan &p) {
  precompute_lin_psi(p);
  precompute_fg_psi(p);
  precompute_psi(p);
  precompute_full_psi(p);
}

}  // namespace plim::core

extern "C" {
void plim_precompute_one_psi(plim_plan *p) { plim::core::precompute_one_psi(*p); }
void plim_precompute_lin_psi(plim_plan *p) { plim::core::precompute_lin_psi(*p); }
void plim_precompute_fg_psi(plim_plan *p) { plim::core::precompute_fg_psi(*p); }
void plim_precompute_psi(plim_plan *p) { plim::core::precompute_psi(*p); }
void plim_precompute_full_psi(plim_plan *p) { plim::core::precompute_full_psi(*p); }
}
