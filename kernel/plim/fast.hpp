// The fast transform and adjoint of a core plan, one template over the
// dimension (1, 2, 3, or 0 for the general form that runs any d):
//   transform  D, forward FFT, B       (deconvolve, gather)
//   adjoint    B^T, backward FFT, D^T  (spread, deconvolve)
// The window strategy is chosen once per call, outside the node loops, and
// so is the row kernel of the window width 2m+2 (row_kernels.hpp), whose
// innermost loop has a trip count known at compile time for m = 2 .. 8.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "plim.h"
#include "plim/blockwise.hpp"
#include "plim/core.hpp"
#include "plim/deconvolve.hpp"
#include "plim/dispatch.hpp"
#include "plim/gather.hpp"
#include "plim/node_loops.hpp"
#include "plim/spread.hpp"
#include "plim/window_source.hpp"

namespace plim::fast {

// The strategies without a node-dependent table sort the current nodes
// afresh at every call; the others use the order their precomputation left.
inline void sort_if_needed(plim_plan &p) {
  if (core::sorts_in_calls(p.flags)) core::sort_nodes(p);
}

// fn(source) with the window source of the plan's strategy.
template <int D, class Fn>
inline void with_source(const plim_plan &p, std::uint32_t strategy, Fn &&fn) {
  if (strategy == PRE_PSI)
    fn(TableSource(p));
  else if (strategy == PRE_LIN_PSI)
    fn(LinSource(p));
  else
    fn(EvalSource(p));  // PRE_FG_PSI, FG_PSI and the evaluated window
}

// The node kernels' job for a plan of one to three dimensions with
// m = 2 .. 8, false otherwise.
template <int D>
bool fast_job(const plim_plan &p, std::uint32_t strategy, const CallOrder &order, NodeJob &job) {
  if constexpr (D >= 1 && D <= 3)
    return node_job<D>(p, strategy, order, job);
  else
    return false;
}

// Each thread clears its static block.
inline void clear_parallel(fftw_complex *a, int64_t count) {
#pragma omp parallel for schedule(static) num_threads(team_for(count, core::kElementsPerThread))
  for (int64_t i = 0; i < count; ++i) a[i][0] = a[i][1] = 0.0;
}

template <int D>
void convolve(plim_plan &p) {
  const std::uint32_t strategy = core::window_strategy(p.flags);
  // The full table is read in node order: no order of the call's own.
  if (strategy == PRE_FULL_PSI) return gather_full_table(p, CallOrder(p, false));
  sort_if_needed(p);
  const CallOrder order(p, gather_needs_order(p));
  // (The node kernels serve one to three dimensions: no instance of theirs
  // for the general form.)
  NodeJob job;
  if constexpr (D >= 1 && D <= 3)
    if (fast_job<D>(p, strategy, order, job)) return gather_nodes<D>(p, job);
  with_source<D>(p, strategy, [&](const auto &src) { gather<D>(p, src, order); });
}

// The spreading adds blockwise on more than one thread, in the plan's
// order or one of the call's own: no two threads add into one grid point,
// and the sums repeat bit for bit on a given team.
template <int D>
void spread(plim_plan &p) {
  const std::uint32_t strategy = core::window_strategy(p.flags);
  sort_if_needed(p);
  const bool team = spread_needs_order(p);
  const CallOrder order(p, team);
  // On one thread, or without an order (no memory for one), in one sweep.
  const bool alone = !team || !order.nodes();
  // The node kernels' blockwise spreading clears each thread's rows itself;
  // every other spreading adds into a grid cleared first.
  NodeJob job;
  // Three dimensions in slabs on any team, where the grids lie apart and
  // the nodes have an order.
  if constexpr (D == 3) {
    Slabs slabs;
    if (strategy != PRE_FULL_PSI && order.nodes() && slabs_of(p, order.shift(), slabs) &&
        fast_job<D>(p, strategy, order, job))
      return spread_nodes_slabs(p, job, order, slabs);
  }
  if constexpr (D >= 1 && D <= 3)
    if (strategy != PRE_FULL_PSI && !alone && fast_job<D>(p, strategy, order, job))
      return spread_nodes_blockwise<D>(p, job, order);
  clear_parallel(p.g, p.grid_point_count);
  if (strategy == PRE_FULL_PSI)
    return alone ? spread_full_table_alone(p, NodeOrder{order.nodes()})
                 : spread_full_table_blockwise(p, order);
  if constexpr (D >= 1 && D <= 3)
    if (fast_job<D>(p, strategy, order, job)) return spread_nodes_alone<D>(p, job);
  with_source<D>(p, strategy, [&](const auto &src) {
    if (alone) return spread_alone<D>(p, src, NodeOrder{order.nodes()});
    spread_blockwise<D>(p, src, order);
  });
}

// fn(offset, count) for each run of grid points of dimensions T .. D-1
// (from offset base) that the transform's deconvolution does not write: in
// dimension t it writes the indices of the two halves [0, N_t/2) and
// [n_t - N_t/2, n_t), so the gap of each dimension is the middle
// [N_t/2, n_t - N_t/2), whole slabs of the dimensions after it.
template <int T, int D, class Fn>
void for_each_gap(const plim_plan &p, int64_t base, Fn &fn) {
  const int64_t n = p.n[T], h = p.N[T] / 2;
  int64_t inner = 1;
  for (int t = T + 1; t < D; ++t) inner *= p.n[t];
  if constexpr (T + 1 < D)
    for (int64_t i = 0; i < h; ++i) for_each_gap<T + 1, D>(p, base + i * inner, fn);
  fn(base + h * inner, (n - 2 * h) * inner);
  if constexpr (T + 1 < D)
    for (int64_t i = n - h; i < n; ++i) for_each_gap<T + 1, D>(p, base + i * inner, fn);
}

// D with the grid points it leaves alone cleared in the same region, each
// thread an equal share of them: the points it writes are not written
// twice (half the grid in one dimension at sigma = 2, a quarter in two, an
// eighth in three).
template <int D>
void deconvolve_clearing_gaps(plim_plan &p) {
  int64_t total = 0;
  auto count = [&](int64_t, int64_t c) { total += c; };
  for_each_gap<0, D>(p, 0, count);
  fftw_complex *g = p.g_hat;
  deconvolve<D, false>(p, total + p.coefficient_count, [&](int64_t t, int64_t T) {
    const int64_t e0 = total * t / T, e1 = total * (t + 1) / T;
    int64_t at = 0;  // the share's position of the current run's start
    auto mine = [&](int64_t offset, int64_t c) {
      const int64_t lo = std::max(at, e0), hi = std::min(at + c, e1);
      if (lo < hi) clear(g + offset + (lo - at), hi - lo);
      at += c;
    };
    for_each_gap<0, D>(p, 0, mine);
  });
}

template <int D>
void trafo_fast(plim_plan &p) {
  p.g_hat = p.g_hat_buf;
  p.g = p.g_buf;
  if constexpr (D == 0) {
    clear_parallel(p.g_hat, p.grid_point_count);
    deconvolve<D, false>(p);
  } else {
    deconvolve_clearing_gaps<D>(p);
  }
  fftw_execute(p.fft_forward_plan);
  if constexpr (D == 0) clear_parallel(p.f, p.node_count);
  convolve<D>(p);
}

template <int D>
void adjoint_fast(plim_plan &p) {
  p.g_hat = p.g_hat_buf;
  p.g = p.g_buf;
  spread<D>(p);  // (which clears the grid first)
  fftw_execute(p.fft_backward_plan);
  // The dimension paths assign every coefficient (the fast path has even
  // bandwidths); the general one clears first.
  if constexpr (D == 0) clear_parallel(p.f_hat, p.coefficient_count);
  deconvolve<D, true>(p);
}

// fn(integral_constant<int, D>) with the instance for a plan of d
// dimensions: D = d for d = 1, 2, 3, the general one (D = 0) otherwise.
template <class Fn>
inline void with_dimension(int64_t d, Fn &&fn) {
  with_constant<1, 3>(d, static_cast<Fn &&>(fn));
}

extern template void trafo_fast<0>(plim_plan &);
extern template void trafo_fast<1>(plim_plan &);
extern template void trafo_fast<2>(plim_plan &);
extern template void trafo_fast<3>(plim_plan &);
extern template void adjoint_fast<0>(plim_plan &);
extern template void adjoint_fast<1>(plim_plan &);
extern template void adjoint_fast<2>(plim_plan &);
extern template void adjoint_fast<3>(plim_plan &);

}  // namespace plim::fast
