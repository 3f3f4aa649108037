// The process-wide precomputation of the spherical transforms: recurrence
// tables of every order up to a power of two of the bandwidth, and one
// polynomial transform set per thread, each precomputed for every order,
// so that the per-order transforms run in parallel without two threads
// sharing a set's working arrays.
#include <omp.h>

#include "fpt/fpt.hpp"
#include "plimo/plimo.hpp"
#include "util/util.hpp"

namespace plim::plimo {

Wisdom wisdom;

namespace {

constexpr int kLargestDegree = 1 << 30;

bool makes_sets(const Wisdom &w) {
  return !(w.precompute_flags & PLIMO_DIRECT_ONLY) && w.max_degree > kDirectBandwidth;
}

// Of the caller's set flags only the choice of stabilisation is taken:
// the sets serve the fast and the direct polynomial stage of every plan,
// so neither part may be left out, and rows that are freed after the
// precomputation must never be borrowed.
constexpr std::uint32_t set_flags(unsigned fpt_flags, bool borrow) {
  return (fpt_flags & FPT_UNSTABILIZED) | FPT_SYMMETRIC | (borrow ? FPT_BORROW_COEFFS : 0u);
}

std::int64_t table_length(int max_degree) {
  return (std::int64_t{max_degree} + 1) * (std::int64_t{max_degree} + 2);
}

// Set of the calling thread: transform n is order n with first degree n.
// With the shared tables the set borrows their rows; otherwise the thread
// fills rows of its own for each order and the set keeps copies.
fpt_plan_set *build_set(const Wisdom &w, double threshold, unsigned fpt_flags) {
  const int D = w.max_degree;
  const bool shared = w.alpha_table != nullptr;
  fpt_plan_set *set = fpt::init(D + 1, w.max_degree_log2, set_flags(fpt_flags, shared));
  if (shared) {
    for (int n = 0; n <= D; ++n)
      fpt::precompute(set, n, table_row(w.alpha_table, n), table_row(w.beta_table, n),
                      table_row(w.gamma_table, n), n, threshold);
    return set;
  }
  double *a = alloc_array<double>(std::int64_t{D} + 2);
  double *b = alloc_array<double>(std::int64_t{D} + 2);
  double *g = alloc_array<double>(std::int64_t{D} + 2);
  for (int n = 0; n <= D; ++n) {
    alpha_row(a, D, n);
    beta_row(b, D, n);
    gamma_row(g, D, n);
    fpt::precompute(set, n, a, b, g, n, threshold);
  }
  release(g);
  release(b);
  release(a);
  return set;
}

}  // namespace

void precompute(int N, double threshold, unsigned flags, unsigned fpt_flags) {
  Wisdom &w = wisdom;
  if (w.ready) return;

#pragma omp parallel default(none) shared(w)
  {
#pragma omp single
    w.thread_count = omp_get_num_threads();
  }

  w.precompute_flags = flags;
  // No set exists beyond degree 2^30 (and its power of two would overflow);
  // a larger request asks for that degree, whose tables no allocator serves.
  int max_degree = 0, max_degree_log2 = 0;
  next_power_of_2_exp_int(N < kLargestDegree ? N : kLargestDegree, &max_degree, &max_degree_log2);
  w.max_degree = max_degree;
  w.max_degree_log2 = max_degree_log2;

  if (!(flags & PLIMO_FAST_ONLY)) {
    const std::int64_t length = table_length(w.max_degree);
    w.alpha_table = alloc_array<double>(length);
    w.beta_table = alloc_array<double>(length);
    w.gamma_table = alloc_array<double>(length);
    alpha_all(w.alpha_table, w.max_degree);
    beta_all(w.beta_table, w.max_degree);
    gamma_all(w.gamma_table, w.max_degree);
  } else {
    w.alpha_table = w.beta_table = w.gamma_table = nullptr;
  }

  if (makes_sets(w)) {
    // The tables are only read from here on.
#pragma omp parallel default(none) shared(w, threshold, fpt_flags)
    {
#pragma omp single
      {
        w.thread_count = omp_get_num_threads();
        w.thread_sets = alloc_array<fpt_plan_set *>(w.thread_count);
      }
      w.thread_sets[omp_get_thread_num()] = build_set(w, threshold, fpt_flags);
    }
  }

  w.ready = 1;
}

void forget() {
  Wisdom &w = wisdom;
  if (!w.ready) return;
  if (!(w.precompute_flags & PLIMO_FAST_ONLY)) {
    release(w.alpha_table);
    release(w.beta_table);
    release(w.gamma_table);
    w.alpha_table = w.beta_table = w.gamma_table = nullptr;
  }
  if (makes_sets(w) && w.thread_sets) {
    for (std::int32_t t = 0; t < w.thread_count; ++t) fpt::finalize(w.thread_sets[t]);
    release(w.thread_sets);
    w.thread_sets = nullptr;
  }
  w.ready = 0;
}

}  // namespace plim::plimo

extern "C" {
void plimo_precompute(int N, double threshold, unsigned flags, unsigned fpt_flags) {
  plim::plimo::precompute(N, threshold, flags, fpt_flags);
}
void plimo_forget(void) { plim::plimo::forget(); }
}
