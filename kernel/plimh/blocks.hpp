// The walk of the fast transform and adjoint over the blocks of the
// hyperbolic cross: the centre first, then level by level the blocks in
// storage order, each run through act_plan under its level's shape and FFT
// plans. Everything here is serial; the core calls run their own parallel
// regions. Nothing is allocated: the shapes' FFT plans and the node orders
// were made by the set-up and are installed by pointer.
#pragma once

#include <complex>
#include <utility>

#include "plim/core.hpp"
#include "plimh/layout.hpp"
#include "plimh/phase.hpp"
#include "plimh/sparse.hpp"

namespace plim::sparse {

// What a direct sum reads and writes is there. plimh_finalize frees f_hat
// and f and leaves them null, so on a released record every call returns
// without work.
inline bool direct_ready(const plimh_plan &p) {
  return p.f_hat && p.f && p.act_plan && (p.node_count <= 0 || p.act_plan->x) &&
         (p.coefficient_count <= 0 || p.sparse_to_full);
}

// The node copies of the plan's dimension are there.
inline bool copies_present(const plimh_plan &p) {
  if (dims(p.d) == 2) return p.x_swapped;
  return p.x_102 && p.x_201 && p.x_120 && p.x_021;
}

// The fast forms need a level whose block sizes can be formed, and the
// core plans, FFT plans and node copies that the host fills in.
inline bool fast_ready(const plimh_plan &p) {
  if (!(p.J >= 0 && p.J <= kMaxLevel) || !direct_ready(p)) return false;
  const plim_plan *a = p.act_plan, *c = p.centre_plan;
  return a->N && a->n && c && c->N && c->n && p.fwd_fft_plans && p.bwd_fft_plans &&
         copies_present(p);
}

// Gives act_plan the shape of level L: bandwidths, grid lengths sigma N_t
// and, for d = 3 where the block sizes vary, the two products (for d = 2
// every block has 2^J coefficients on sigma^2 2^J grid points, as set-up
// left them), and the FFT plans of the shape: the forward plan for the
// transform, the backward plan for the adjoint (d = 3 installs both).
inline void install_level(const plimh_plan &p, const Level &L, int dim, bool adjoint) {
  plim_plan &act = *p.act_plan;
  const int64_t e = L.fft_entry;
  if (!adjoint || dim == 3) act.fft_forward_plan = p.fwd_fft_plans[e];
  if (adjoint) act.fft_backward_plan = p.bwd_fft_plans[e];
  for (int t = 0; t < dim; ++t) {
    act.N[t] = L.N[t];
    act.n[t] = p.sigma * L.N[t];
  }
  if (dim == 3) {
    act.coefficient_count = L.N[0] * L.N[1] * L.N[2];
    act.grid_point_count = act.n[0] * act.n[1] * act.n[2];
  }
}

// The block of act_plan's current shape: fast, as sums over lines or
// planes, or directly (layout.hpp, block_path). Line and plane plans are
// picked by the short side's exponent s, N_0 = 2^s.
template <bool Adjoint>
void run_block_plan(const plimh_plan &p, int dim, int64_t s) {
  plim_plan &act = *p.act_plan;
  BlockPath path = block_path(dim, act.N, act.m);
  // A host that gave no line or plane plans gets the direct sum there.
  if ((path == BlockPath::kLines2d || path == BlockPath::kLines3d) && !p.line_plans)
    path = BlockPath::kDirect;
  if (path == BlockPath::kPlanes3d && !p.plane_plans) path = BlockPath::kDirect;
  switch (path) {
    case BlockPath::kFast:
      return Adjoint ? core::adjoint(act) : core::trafo(act);
    case BlockPath::kLines2d:
      return Adjoint ? short_plim_adjoint_2d(act, p.line_plans[s])
                     : short_plim_trafo_2d(act, p.line_plans[s]);
    case BlockPath::kPlanes3d:
      return Adjoint ? short_plim_adjoint_3d_2(act, p.plane_plans[s])
                     : short_plim_trafo_3d_2(act, p.plane_plans[s]);
    case BlockPath::kLines3d:
      return Adjoint ? short_plim_adjoint_3d_1(act, p.line_plans[s])
                     : short_plim_trafo_3d_1(act, p.line_plans[s]);
    case BlockPath::kDirect:
      return Adjoint ? core::adjoint_direct(act) : core::trafo_direct(act);
  }
}

// act_plan's f_hat at the block, its nodes in the block's order for the
// duration of the block plan (the copy's pointer exchanged with x and back).
template <bool Adjoint>
void run_block(plimh_plan &p, const Block &b, int dim, int64_t s) {
  plim_plan &act = *p.act_plan;
  act.f_hat = p.f_hat + b.offset;
  if (b.copy) std::swap(act.x, p.*b.copy);
  run_block_plan<Adjoint>(p, dim, s);
  if (b.copy) std::swap(act.x, p.*b.copy);
}

// exp(i angle x_j,coordinate) from the nodes in their natural order.
inline std::complex<double> modulation(const plimh_plan &p, const Block &b, int dim, int64_t j) {
  return expi(b.angle * p.act_plan->x[j * dim + b.coordinate]);
}

// The centre's core plan: fast when its cut-off is below its bandwidth.
template <bool Adjoint>
void run_centre(plimh_plan &p, int dim) {
  plim_plan &c = *p.centre_plan;
  c.f_hat = p.f_hat + centre_offset(dim, p.J);
  const bool fast = c.m < c.N[0];
  if constexpr (Adjoint)
    fast ? core::adjoint(c) : core::adjoint_direct(c);
  else
    fast ? core::trafo(c) : core::trafo_direct(c);
}

// fn(level, block, s) for every level block in storage order, after
// installing the block's level in act_plan.
template <class Fn>
void for_each_block(const plimh_plan &p, bool adjoint, Fn fn) {
  const int dim = dims(p.d);
  for (int64_t l = 0; l <= top_level(p.J); ++l) {
    const Level L = level(dim, p.J, l);
    install_level(p, L, dim, adjoint);
    const int64_t s = std::min(l, p.J - l);
    for (int q = 0; q < 2 * dim; ++q) fn(block(dim, L, q), s);
  }
}

}  // namespace plim::sparse
