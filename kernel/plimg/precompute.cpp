// Window tables of the both-domains plan, filled after the caller has
// written the space and the frequency nodes: the plan's own table for the
// frequency nodes, the inner plan's table and node order at the scaled
// space nodes, and the deconvolution factors of the space nodes. Each
// single precomputation works only on the plan whose table it is.
#include "plim/core.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {

void precompute_phi_hut(plimg_plan &p) {
  if (!(p.flags & PRE_PHI_HUT)) return;
  const int64_t M = non_negative(p.node_count);
  // Made once; a later run (after the nodes moved) refills it.
  if (!p.phi_hut_inv) p.phi_hut_inv = alloc_array<double>(M);
  for (int64_t j = 0; j < M; ++j) p.phi_hut_inv[j] = deconvolution_factor(p, j);
}

// K+1 samples per dimension from distance 0 to m+1 grid steps. The step
// (m+1)/K is formed in double: a product N1 K would leave the 32-bit range
// for bandwidths above a few hundred thousand.
void precompute_lin_psi(plimg_plan &p) {
  if (table_bit(p.flags) != PRE_LIN_PSI) return;
  // (The inner table does not depend on the nodes.)
  core::precompute_lin_psi(*p.inner_plan);
  if (p.d <= 0 || p.K < 0) return;
  const int64_t K = p.K;
  const double step = static_cast<double>(int64_t{p.m} + 1) / static_cast<double>(K);
  const double m = static_cast<double>(p.m);
  for (int64_t t = 0; t < p.d; ++t)
    for (int64_t i = 0; i <= K; ++i)
      p.psi[t * (K + 1) + i] = window::phi(static_cast<double>(i) * step, m, p.b[t]);
}

void precompute_psi(plimg_plan &p) {
  if (table_bit(p.flags) != PRE_PSI) return;
  const int64_t d = dims(p), count = non_negative(p.coefficient_count), width = box_width(p);
  for (int64_t t = 0; t < d; ++t)
    for (int64_t k = 0; k < count; ++k)
      window::evaluate(&p.psi[(k * d + t) * width], p.v[k * d + t], box_start(p, k, t), p.N1[t],
                       p.m, p.b[t]);
  // The inner plan sees the scaled nodes only where the fast calls run.
  if (!fast_path_ok(p)) return;
  ScaledNodes scaled(p);
  core::precompute_psi(*p.inner_plan);
}

namespace {

// All (2m+2)^d products of a frequency node's window values with their
// grid indices, in odometer order.
template <int D>
void fill_full(plimg_plan &p) {
  const int64_t count = non_negative(p.coefficient_count);
  const int64_t L = core::full_length(p.d, p.m);
  Box<D> box(p);
  const EvalBox src(p);
  for (int64_t k = 0; k < count; ++k) {
    box.set(src, k);
    double *psi = p.psi + k * L;
    int32_t *index = p.psi_grid_index + k * L;
    int64_t e = 0;
    box.points([&](int64_t g, double w) {
      psi[e] = w;
      index[e] = static_cast<int32_t>(g);
      ++e;
    });
    p.psi_count[k] = static_cast<int32_t>(L);
  }
}

}  // namespace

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
  with_dimension(p.d, [&](auto D) { fill_full<decltype(D)::value>(p); });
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
