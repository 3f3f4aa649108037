// The node loops of one to three dimensions with m = 2 .. 8 on the node
// kernels of the processor's widest instruction set (node_kernels_table.hpp):
// the job of a plan, and the parallel regions that hand each thread its
// node positions (a contiguous share for the gather and the atomic
// spreading, the key ranges of its row block for the blockwise spreading).
// Teams are sized by the work of the call.
#pragma once

#include <omp.h>

#include <cstdint>

#include "plim.h"
#include "plim/blockwise.hpp"
#include "plim/call_order.hpp"
#include "plim/core.hpp"
#include "plim/node_kernels_table.hpp"
#include "plim/teams.hpp"
#include "plim/window_poly.hpp"
#include "util/util.hpp"

namespace plim::fast {

// The job of plan p for the node kernels, or false where they do not serve
// it (another dimension or width).
template <int D>
bool node_job(const plim_plan &p, std::uint32_t strategy, const CallOrder &order, NodeJob &job) {
  if (D < 1 || D > 3 || p.d != D || p.m < kMinFixedM || p.m > kMaxFixedM) return false;
  job.d = D;
  job.m = p.m;
  job.node_count = p.node_count;
  job.n = p.n;
  job.order = order.nodes();
  job.x = p.x;
  job.g = p.g[0];
  job.f = p.f[0];
  // The plan's sorted nodes carry the first point of their window in their
  // keys (the tables' sort, or the call's own under SORT_NODES).
  job.starts_from_keys = order.keys_are_starts();
  // The plan's order carries the nodes' coordinates in its positions: read
  // in turn, not at random.
  if (job.starts_from_keys) job.sorted_x = core::sorted_coordinates(p);
  if (strategy == PRE_PSI) {
    // A PRE_PSI plan reads its table, in every dimension and order: in 2-d
    // a node's rows, fetched ahead a batch at a time, arrive faster than
    // the calls' polynomial evaluates them (10^6 nodes, m = 7, sorted:
    // gather and spreading 1.2 times faster on one thread, the same on
    // eight). In 1-d a gather or spreading timed alone evaluates faster
    // (2^21 nodes, m = 5, sorted: 0.7 to 0.9 of the rows' time), but whole
    // calls did not gain (transform 1.01, adjoint 1.05 of their time at
    // eight threads).
    job.kind = kWindowTable;
    job.psi = p.psi;
  } else if (strategy == PRE_LIN_PSI) {
    job.kind = kWindowLin;
    job.psi = p.psi;
    job.K = p.K;
    job.lin_step = static_cast<double>(p.K) / static_cast<double>(p.m + 2);
  } else {
    // The evaluated window, also for FG_PSI and PRE_FG_PSI: by the formula,
    // or by its polynomial where the fit pays.
    const int64_t evaluated =
        core::count_product(core::non_negative(p.node_count), (2 * p.m + 2) * D);
    if (poly_pays(evaluated)) {
      for (int t = 0; t < D; ++t) job.poly[t] = &window_poly(p.m, p.b[t]);
      job.kind = kWindowPoly;
    } else {
      job.kind = kWindowEval;
      job.b = p.b;
    }
  }
  return true;
}

// Positions i0 .. i1-1 of thread t of T over M positions: contiguous blocks
// of M div T, the first M mod T threads one more.
inline void static_share(int64_t M, int64_t t, int64_t T, int64_t &i0, int64_t &i1) {
  const int64_t q = M / T, r = M % T;
  i0 = t * q + (t < r ? t : r);
  i1 = i0 + q + (t < r ? 1 : 0);
}

// fn(i0, i1) on every thread of a team sized by the plan's work, with its
// static share of the node positions.
template <class Fn>
void for_shares(const plim_plan &p, Fn &&fn) {
  const int64_t M = p.node_count;
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    int64_t i0, i1;
    static_share(M, omp_get_thread_num(), omp_get_num_threads(), i0, i1);
    fn(i0, i1);
  }
}

template <int D>
void gather_nodes(const plim_plan &p, const NodeJob &job) {
  const GatherFn fn = node_kernels().gather[D - 1][p.m - kMinFixedM];
  for_shares(p, [&](int64_t i0, int64_t i1) { fn(job, i0, i1); });
}

// On a team of one thread the spreading needs no order: every node in the
// plan's numbering, all rows the thread's.
template <int D>
void spread_nodes_alone(const plim_plan &p, const NodeJob &job) {
  const SpreadFn plain = node_kernels().spread[D - 1][p.m - kMinFixedM];
  plain(job, 0, p.node_count, 0, p.n[0] - 1);
}

// The slab form (blockwise.hpp), on any team: each thread clears the rows
// and halo rows of its parts of slabs and spreads their slabs' nodes into
// them; after the barrier the halos are added where they fall.
inline void spread_nodes_slabs(const plim_plan &p, const NodeJob &job, const CallOrder &order,
                               const Slabs &s) {
  const SpreadFn fn = node_kernels().spread[2][p.m - kMinFixedM];
  const int64_t M = p.node_count, plane = s.rest;
  const node_index_pair *ni = order.nodes();
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    const int64_t T = omp_get_num_threads(), t = omp_get_thread_num();
    for_each_slab_part(s, T, t, [&](int64_t k, int64_t e0, int64_t e1) {
      const int64_t f = s.first(k), d = s.depth(k);
      // The part's rows of the slab, lo .. hi (none when lo > hi), and of
      // its halo, c0 .. c1.
      const int64_t lo = f + e0, hi = f + std::min(e1, d - 1);
      const int64_t c0 = std::max(e0, d) - d, c1 = e1 - d;
      NodeJob part = job;
      part.halo = slab_halo(p, s, k)[c0 * plane];
      part.halo_first = (f + d + c0) % s.n0;
      part.halo_rows = std::max<int64_t>(c1 - c0 + 1, 0);
      clear(p.g + std::min(lo, s.n0) * plane, (hi - lo + 1) * plane);
      clear(slab_halo(p, s, k) + c0 * plane, part.halo_rows * plane);
      // The slab's nodes that reach the part: a window that starts in row
      // f + a covers the part's rows a .. a+2m+1 (rest is a multiple of
      // 2^shift: the shifted keys of those rows are exactly these).
      const int64_t a = std::max<int64_t>(e0 - s.h, 0), b = std::min(e1, d - 1);
      int64_t i0, i1;
      if (key_positions(ni, M, (plane * (f + a)) >> s.shift, (plane * (f + b + 1) - 1) >> s.shift,
                        i0, i1))
        fn(part, i0, i1, lo, hi);
    });
#pragma omp barrier
    add_slab_halos(p, s, T, t);
  }
}

// Each thread clears its rows of the grid and spreads the nodes of its key
// ranges into them: the rows are its own, so the clearing needs no pass of
// its own before the region (and the blocks cover every row). In one
// dimension, where the keys are the windows' first points, the rows are
// cleared as the walk comes to them, kClearAhead nodes at a time, so that
// they are still in the core's caches when the spreading adds into them
// (2^21 nodes on 2^21 points, 8 threads: the spreading 4 to 5 per cent
// faster; in two dimensions no faster, and there the block is cleared at
// once).
constexpr int64_t kClearAhead = 8192;

template <int D>
void spread_nodes_blockwise(const plim_plan &p, const NodeJob &job, const CallOrder &order) {
  const SpreadFn fn = node_kernels().spread[D - 1][p.m - kMinFixedM];
  const int64_t M = p.node_count, W = 2 * p.m + 2;
  const node_index_pair *ni = order.nodes();
  const bool as_walked = D == 1 && order.keys_are_starts() && order.shift() == 0;
#pragma omp parallel num_threads(core::team_for_points(p))
  {
    const Block bl = this_thread_block(p, order.shift());
    const int64_t rest = row_length(p);
    int64_t cleared = bl.first_row;  // rows first_row .. cleared-1 are clear
    auto clear_to = [&](int64_t row) {
      if (row > bl.last_row) row = bl.last_row;
      if (bl.first_row < 0 || row < cleared) return;  // (a thread without rows)
      clear(p.g + cleared * rest, (row - cleared + 1) * rest);
      cleared = row + 1;
    };
    if (!as_walked) clear_to(bl.last_row);
    const int64_t ranges[2][2] = {{bl.a_lower, bl.a_upper}, {bl.b_lower, bl.b_upper}};
    for (const auto &range : ranges) {
      int64_t i0, i1;
      if (!key_positions(ni, M, range[0], range[1], i0, i1)) continue;
      // The second range wraps round the end of the grid into the block's
      // first rows.
      if (&range != &ranges[0]) clear_to(bl.last_row);
      // (Elsewhere the range in one piece: a run of nodes that share their
      // rows is not cut.)
      const int64_t piece = as_walked ? kClearAhead : i1 - i0;
      for (int64_t c0 = i0; c0 < i1; c0 += piece) {
        const int64_t c1 = i1 - c0 > piece ? c0 + piece : i1;
        // The last node of the piece starts the last window.
        clear_to(ni[c1 - 1].key / rest + W - 1);
        fn(job, c0, c1, bl.first_row, bl.last_row);
      }
    }
    clear_to(bl.last_row);
  }
}

}  // namespace plim::fast
