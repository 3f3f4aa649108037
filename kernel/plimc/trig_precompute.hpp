// Window tables of a cosine or sine plan, filled after the caller has
// written the nodes. In grid units the window of dimension t is
// phi_t(y) = PHI(P_t y) (window.hpp) for an offset y in x units; a node's
// 2m+2 positions u .. u+2m+1 start at u = round(P_t x) - m. Each fill
// writes only the entries of the table that set-up sized for the plan's
// flags, node by node (in parallel: the entries of a node depend on that
// node alone).
#pragma once

#include <cmath>

#include "plim/core.hpp"
#include "plim/small_buffer.hpp"
#include "plimc/trig_window.hpp"

namespace plim::trig {

// Each single precomputation works only on the plan whose table it sized,
// on a window of at least two points and on grids that have a period.
template <class Plan>
bool fills(const Plan &p, std::uint32_t bit) {
  if (core::table_bit(p.flags) != bit || p.d < 1 || p.m < 0 || !p.psi) return false;
  for (int64_t t = 0; t < p.d; ++t)
    if (!mirror(p, t).valid()) return false;
  return bit == PRE_LIN_PSI || (p.x && p.node_count > 0);
}

// K+1 samples per dimension from distance 0 to m+2 grid steps; the nodes
// play no part.
template <class Plan>
void precompute_lin_psi(Plan &p) {
  if (!fills(p, PRE_LIN_PSI) || p.K < 0) return;
  const int64_t K = p.K;
  for (int64_t t = 0; t < p.d; ++t) {
    const int64_t P = mirror(p, t).period();
    for (int64_t i = 0; i <= K; ++i)
      p.psi[t * (K + 1) + i] = window::lin_sample(i, K, P, p.m, p.b[t]);
  }
}

// Two factors per node and dimension: the window at the first position,
// phi_t(x - u / P_t), and exp(2 (P_t x - u) / b_t), from the exact offset
// P_t x - u (window.hpp: the period is rarely a power of two).
template <class Plan>
void precompute_fg_psi(Plan &p) {
  if (!fills(p, PRE_FG_PSI)) return;
  const Geometry<Plan> geo(p);
  const int64_t M = p.node_count, d = p.d;
#pragma omp parallel for schedule(static) if (worth_a_team(M * d))
  for (int64_t j = 0; j < M; ++j)
    for (int64_t t = 0; t < d; ++t)
      window::fg_factors(&p.psi[2 * (j * d + t)], &p.psi[2 * (j * d + t) + 1], p.x[j * d + t],
                         geo.first_position(j, t), geo.P[t], p.m, p.b[t]);
}

// 2m+2 values per node and dimension: phi_t(x - q / P_t) at the positions
// q = u .. u+2m+1, from the exact offset P_t x - u.
template <class Plan>
void precompute_psi(Plan &p) {
  if (!fills(p, PRE_PSI)) return;
  const Geometry<Plan> geo(p);
  const int64_t M = p.node_count, d = p.d, W = geo.width;
#pragma omp parallel for schedule(static) if (worth_a_team(M * W * d))
  for (int64_t j = 0; j < M; ++j)
    for (int64_t t = 0; t < d; ++t)
      window::evaluate(p.psi + (j * d + t) * W, p.x[j * d + t], geo.first_position(j, t), geo.P[t],
                       p.m, p.b[t]);
}

// All (2m+2)^d points of every node's window in window order (the last
// dimension fastest), unfolded: each point's weight, the product over the
// dimensions of its factor (sine: the sign of the mirroring, 0 on 0 and
// 1/2; cosine: 1) and its window value, and its row-major grid index. The
// products and the index run from the first dimension whose point changed.
template <class Plan>
void precompute_full_psi(Plan &p) {
  if (!fills(p, PRE_FULL_PSI)) return;
  const Geometry<Plan> geo(p);
  const int64_t M = p.node_count, d = p.d, W = geo.width, L = core::full_length(d, p.m);
  const int64_t *n = p.n;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    core::SmallBuffer<double, 4 * 18> value(d * W), factor(d * W);
    core::SmallBuffer<int64_t, 4 * 18> grid(d * W);
    core::SmallBuffer<int64_t, kStackDims> l(d);
    core::SmallBuffer<double, kStackDims + 1> prod(d + 1);
    core::SmallBuffer<int64_t, kStackDims + 1> at(d + 1);
#pragma omp for schedule(static)
    for (int64_t j = 0; j < M; ++j) {
      for (int64_t t = 0; t < d; ++t) {
        const int64_t u = geo.first_position(j, t);
        window::evaluate(&value[t * W], p.x[j * d + t], u, geo.P[t], p.m, p.b[t]);
        window::mirror_walk(geo.mirrors[t], u, W, [&](int64_t i, int64_t index, double f) {
          grid[t * W + i] = index;
          factor[t * W + i] = f;
        });
      }
      prod[0] = 1.0;
      at[0] = 0;
      for (int64_t t = 0; t < d; ++t) {
        l[t] = 0;
        prod[t + 1] = prod[t] * factor[t * W] * value[t * W];
        at[t + 1] = at[t] * n[t] + grid[t * W];
      }
      double *weight = p.psi + j * L;
      int64_t *index = p.psi_grid_index + j * L;
      for (int64_t e = 0; e < L; ++e) {
        weight[e] = prod[d];
        index[e] = at[d];
        int64_t t = d - 1;
        while (t >= 0 && l[t] == W - 1) l[t--] = 0;
        if (t < 0) break;
        ++l[t];
        for (; t < d; ++t) {
          const int64_t i = t * W + l[t];
          prod[t + 1] = prod[t] * factor[i] * value[i];
          at[t + 1] = at[t] * n[t] + grid[i];
        }
      }
      p.psi_count[j] = L;
    }
  }
}

// The plan holds one table at most.
template <class Plan>
void precompute_one_psi(Plan &p) {
  precompute_psi(p);
  precompute_full_psi(p);
  precompute_fg_psi(p);
  precompute_lin_psi(p);
}

}  // namespace plim::trig

// The exported precomputations of a family.
#define PLIM_TRIG_EXPORT_PRECOMPUTE(prefix, Plan)                                     \
  extern "C" {                                                                        \
  void prefix##_precompute_one_psi(Plan *p) { plim::trig::precompute_one_psi(*p); }   \
  void prefix##_precompute_lin_psi(Plan *p) { plim::trig::precompute_lin_psi(*p); }   \
  void prefix##_precompute_fg_psi(Plan *p) { plim::trig::precompute_fg_psi(*p); }     \
  void prefix##_precompute_psi(Plan *p) { plim::trig::precompute_psi(*p); }           \
  void prefix##_precompute_full_psi(Plan *p) { plim::trig::precompute_full_psi(*p); } \
  }
