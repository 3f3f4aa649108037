// What the fast and the direct forms share: the guards on the process-wide
// precomputation and on the plan's arrays, the working coefficients of the
// forward forms, and the per-order polynomial stage.
#pragma once

#include <omp.h>

#include <cstdint>
#include <cstring>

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

// fn(set, n) for the orders n = -N..N in a region of the precomputation's
// thread count, split statically into contiguous blocks; each thread hands
// its own set. A team smaller than requested takes the first sets.
template <class Fn>
void for_each_order(std::int64_t N, Fn fn) {
  fpt_plan_set **sets = wisdom.thread_sets;
#pragma omp parallel num_threads(wisdom.thread_count) default(none) shared(N, fn, sets)
  {
    fpt_plan_set *set = sets[omp_get_thread_num()];
#pragma omp for schedule(static)
    for (std::int64_t n = -N; n <= N; ++n) fn(set, n);
  }
}

}  // namespace plim::plimo
