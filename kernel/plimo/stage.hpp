// What the fast and the direct forms share: the guards on the process-wide
// precomputation and on the plan's arrays, the working coefficients of the
// forward forms, and the per-order polynomial stage.
#pragma once

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "fpt/stage.hpp"
#include "plimo/layout.hpp"
#include "plimo/plimo.hpp"

namespace plim::plimo {

// The precomputation has run and covers the plan's bandwidth.
inline bool wisdom_covers(const plimo_plan &p) { return wisdom.ready && p.N <= wisdom.max_degree; }

inline bool has_tables() {
  return !(wisdom.precompute_flags & PLIMO_FAST_ONLY) && wisdom.alpha_table && wisdom.beta_table &&
         wisdom.gamma_table;
}

// Every array a transform reads or writes is there (the node arrays only
// when there are nodes).
inline bool arrays_present(const plimo_plan &p, bool forward) {
  if (!p.f_hat) return false;
  if (forward && (p.flags & PLIMO_KEEP_F_HAT) && !p.f_hat_work) return false;
  return p.node_count <= 0 || (p.f && p.x);
}

// A transform whose precomputation is missing (or does not cover the
// bandwidth, or was made without the part it needs) has no result: its
// output becomes NaN, so that neither stale nor zero values pass for one.
inline void mark_no_result(plimo_plan &p, bool forward) {
  fftw_complex *v = forward ? p.f : p.f_hat;
  const std::int64_t n = forward ? p.node_count : p.coefficient_count;
  for (std::int64_t i = 0; i < n; ++i) v[i][0] = v[i][1] = std::nan("");
}

// The array the forward forms work in: a copy of f_hat in f_hat_work with
// PLIMO_KEEP_F_HAT, otherwise f_hat itself.
inline fftw_complex *forward_coefficients(plimo_plan &p) {
  if (p.flags & PLIMO_KEEP_F_HAT) {
    const std::int64_t count = p.coefficient_count;
    if (count > 0)
      std::memcpy(p.f_hat_work, p.f_hat, sizeof(fftw_complex) * static_cast<std::size_t>(count));
  } else {
    p.f_hat_work = p.f_hat;
  }
  return p.f_hat_work;
}

// The polynomial stage runs between two uses of the core plan's grid, which
// the core overwrites before it reads it: the grid holds the stage's
// tables and the threads' workspaces (fpt::Stage), so that the stage needs
// no memory beyond the plan and distinct plans share nothing.
inline std::int64_t grid_values(const plim_plan &core) {
  return core.g_hat_buf ? core.grid_point_count : 0;
}
inline bool stage_has_work_space(const plim_plan &core, int K) {
  return fpt::Stage::fits(grid_values(core), K, 0);
}

// fn(set, workspace, n) for the orders n = -N..N, handed out round robin: the
// cost of an order depends on |n|, and a thread takes orders from the whole
// range. Each order is computed by one thread alone, so the result does not
// depend on the split.
template <class Fn>
void for_each_order(plim_plan &core, std::int64_t N, int K, Fn fn) {
  const fpt_plan_set *set = wisdom.set;
  const fpt::Stage stage(core.g_hat_buf, grid_values(core), K, 0);
  if (!stage.usable()) return;
#pragma omp parallel num_threads(stage.threads()) default(none) shared(N, fn, set, stage)
  {
    const fpt::Workspace ws = stage.workspace(omp_get_thread_num());
#pragma omp for schedule(static, 1)
    for (std::int64_t n = -N; n <= N; ++n) fn(*set, ws, n);
  }
}

}  // namespace plim::plimo
