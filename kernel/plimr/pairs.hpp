// The pairs (k, m), |k|, |m| <= N, as the polynomial stage of the SO(3)
// transform and adjoint walks them: on the threads of the default team,
// each with working rows of its own in the core plan's grid.
#pragma once

#include <omp.h>

#include "fpt/set.hpp"
#include "fpt/stage.hpp"
#include "plimr/plimr.hpp"

namespace plim::so3 {

// Values beside the workspace that each thread of the stage works in: a
// row of coefficients (the pair's degrees in, its Chebyshev coefficients
// out; padded_degree + 1 values) and the working row of the sine step
// (2N + 4 values).
inline i64 coefficient_row_values(const plimr_plan &p) {
  const i64 Np = padded_degree(p.bandwidth, p.flags), P = next_power_of_2(p.bandwidth);
  return (Np > P ? Np : P) + 1;
}
inline i64 pair_extra_values(const plimr_plan &p) {
  return fpt::whole_lines(coefficient_row_values(p)) + 2 * p.bandwidth + 4;
}

// What one thread works in: the polynomial transforms' workspace (null:
// the set's own arrays), the coefficient row and the sine step's row.
struct PairRows {
  fpt::Workspace space;
  bool in_grid;
  fftw_complex *coeffs, *aux;
  const fpt::Workspace *workspace() const { return in_grid ? &space : nullptr; }
};

// fn(rows, k, m) for every pair, k outermost, m next, handed out round
// robin (the cost of a pair falls with max(|k|, |m|), and a thread takes
// pairs from the whole range). The polynomial stage runs between two uses
// of the core plan's grid, which the core overwrites before it reads it:
// the grid holds the stage's tables and the threads' rows (fpt::Stage).
// Where it is too short, one thread runs on the set's own arrays and the
// plan's rows. Each pair is computed by one thread alone, so the results
// do not depend on the thread count. fn must write only what its pair
// owns.
template <class Fn>
void for_each_pair(const plimr_plan &p, Fn fn) {
  const i64 N = p.bandwidth, side = 2 * N + 1, pairs = side * side;
  const plim_plan &c = p.core_plan;
  const int K = static_cast<int>(padded_degree(N, p.flags));
  const fpt::Stage stage(c.g_hat_buf, c.g_hat_buf ? c.grid_point_count : 0, K,
                         pair_extra_values(p));
#pragma omp parallel num_threads(stage.threads()) default(none) shared(p, fn, N, side, pairs, stage)
  {
    PairRows rows{};
    if (stage.usable()) {
      const int i = omp_get_thread_num();
      rows.space = stage.workspace(i);
      rows.in_grid = true;
      rows.coeffs = stage.extra(i);
      rows.aux = rows.coeffs + fpt::whole_lines(coefficient_row_values(p));
    } else {
      rows.coeffs = p.wigner_coeffs;
      rows.aux = p.aux_coeffs;
    }
#pragma omp for schedule(static, 1)
    for (i64 q = 0; q < pairs; ++q) fn(rows, q / side - N, q % side - N);
  }
}

}  // namespace plim::so3
