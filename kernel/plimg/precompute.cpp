// Window tables of the both-domains plan, filled after the caller has
// written the space and the frequency nodes: the plan's own table for the
// frequency nodes with their order on the grid, the inner plan's table and
// node order at the scaled space nodes, and the deconvolution factors of
// the space nodes. Each single precomputation works only on the plan whose
// table it is. Every pass runs in parallel, each value formed alone.
#include <omp.h>

#include "plim/core.hpp"
#include "plim/node_loops.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plimg/deconvolution.hpp"
#include "plimg/frequency_rows.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

// The array of the frequency nodes' order for the table's calls, made once
// and refilled by later runs.
node_index_pair *frequency_order(plimg_plan &p) {
  InnerRecord &rec = inner_record(p);
  if (!rec.order) rec.order = alloc_array<node_index_pair>(non_negative(p.coefficient_count));
  return rec.order;
}

// All (2m+2)^d products of a frequency node's window values with their
// grid indices, in odometer order (last dimension fastest), the products
// formed as ((w_0 w_1) w_2 ...).
void fill_full(plimg_plan &p) {
  const int64_t count = non_negative(p.coefficient_count), d = dims(p), W = box_width(p);
  const int64_t L = core::full_length(p.d, cut_off(p));
  const RowMaker rows(p, 0);
#pragma omp parallel num_threads(team_for(count_product(count, L), core::kPointsPerThread))
  {
    core::SmallBuffer<double, 128> w(d * W + d);
    core::SmallBuffer<int64_t, 16> s(d), i(d);
    core::SmallBuffer<double, 17> P(d + 1);
    core::SmallBuffer<int64_t, 17> G(d + 1);
#pragma omp for schedule(static)
    for (int64_t k = 0; k < count; ++k) {
      rows.fill([&](int64_t) { return k; }, 1, w.data(), w.data() + d * W);
      for (int64_t t = 0; t < d; ++t) s[t] = box_grid_start(box_place(p, k, t), p.aN1[t]);
      P[0] = 1.0;
      G[0] = 0;
      for (int64_t t = 0; t < d; ++t) {
        i[t] = 0;
        P[t + 1] = t == 0 ? w[0] : P[t] * w[t * W];
        G[t + 1] = G[t] * p.aN1[t] + s[t];
      }
      double *psi = p.psi + k * L;
      int32_t *index = p.psi_grid_index + k * L;
      for (int64_t e = 0; e < L; ++e) {
        psi[e] = P[d];
        index[e] = static_cast<int32_t>(G[d]);
        int64_t t = d - 1;
        while (t >= 0 && i[t] == W - 1) {
          i[t] = 0;
          --t;
        }
        if (t < 0) break;
        ++i[t];
        for (; t < d; ++t) {
          const double wt = w[t * W + i[t]];
          P[t + 1] = t == 0 ? wt : P[t] * wt;
          const int64_t q = s[t] + i[t];
          G[t + 1] = G[t] * p.aN1[t] + (q < p.aN1[t] ? q : q - p.aN1[t]);
        }
      }
      p.psi_count[k] = static_cast<int32_t>(L);
    }
  }
}

}  // namespace

void precompute_phi_hut(plimg_plan &p) {
  if (!(p.flags & PRE_PHI_HUT)) return;
  const int64_t M = non_negative(p.node_count);
  // Made once; a later run (after the nodes moved) refills it.
  if (!p.phi_hut_inv) p.phi_hut_inv = alloc_array<double>(M);
  double *table = p.phi_hut_inv;
  const DeconvolutionFactors factors(p);
#pragma omp parallel for schedule(static) \
    num_threads(team_for(count_product(M, dims(p)), core::kSetupTermsPerThread))
  for (int64_t j = 0; j < M; ++j) table[j] = factors.of(j);
}

// K+1 samples per dimension from distance 0 to m+1 grid steps. The step
// (m+1)/K is formed in double: a product N1 K would leave the 32-bit range
// for bandwidths above a few hundred thousand.
void precompute_lin_psi(plimg_plan &p) {
  if (table_bit(p.flags) != PRE_LIN_PSI) return;
  // (The inner table does not depend on the nodes.)
  if (fast_path_ok(p)) core::precompute_lin_psi(*p.inner_plan);
  if (p.d <= 0 || p.K < 0 || p.m < 0) return;
  const int64_t K = p.K, m = cut_off(p);
  const double step = static_cast<double>(m + 1) / static_cast<double>(K);
  for (int64_t t = 0; t < p.d; ++t) {
    double *row = p.psi + t * (K + 1);
    const double b = p.b[t];
#pragma omp parallel for schedule(static) num_threads(team_for(K + 1, core::kTermsPerThread))
    for (int64_t i = 0; i <= K; ++i) row[i] = phi_at(static_cast<double>(i) * step, m, m, b);
  }
}

void precompute_psi(plimg_plan &p) {
  if (table_bit(p.flags) != PRE_PSI) return;
  // The order and the inner plan's table only where the fast calls run
  // (the inner plan sees the scaled nodes).
  if (!fast_path_ok(p)) return fill_table_rows(p, p.psi, nullptr);
  fill_table_rows(p, p.psi, frequency_order(p));
  ScaledNodes scaled(p);
  core::precompute_psi(*p.inner_plan);
}

void precompute_full_psi(plimg_plan &p) {
  if (table_bit(p.flags) != PRE_FULL_PSI) return;
  // Sizes without a fast path use no table; a grid too large for 32-bit
  // indices uses none of its own.
  if (!fast_path_ok(p)) return;
  {
    ScaledNodes scaled(p);
    core::precompute_full_psi(*p.inner_plan);
  }
  if (!full_table_fits(p)) return;
  fill_full(p);
  make_order(p, frequency_order(p));
}

void precompute_one_psi(plimg_plan &p) {
  if (p.flags & PRE_PSI) precompute_psi(p);
  if (p.flags & PRE_FULL_PSI) precompute_full_psi(p);
  if (p.flags & PRE_LIN_PSI) precompute_lin_psi(p);
  if (p.flags & PRE_PHI_HUT) precompute_phi_hut(p);
}

}  // namespace plim::plimg

extern "C" {
void plimg_precompute_one_psi(plimg_plan *p) { plim::plimg::precompute_one_psi(*p); }
void plimg_precompute_phi_hut(plimg_plan *p) { plim::plimg::precompute_phi_hut(*p); }
void plimg_precompute_lin_psi(plimg_plan *p) { plim::plimg::precompute_lin_psi(*p); }
void plimg_precompute_psi(plimg_plan *p) { plim::plimg::precompute_psi(*p); }
void plimg_precompute_full_psi(plimg_plan *p) { plim::plimg::precompute_full_psi(*p); }
}
