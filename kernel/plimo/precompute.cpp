// The process-wide precomputation of the spherical transforms: recurrence
// tables of every order up to a power of two of the bandwidth, and one
// polynomial transform set precomputed for every order. The orders are
// precomputed in parallel into the one set (each writes only its own
// transform), and the transforms of every plan read it with workspaces of
// their own.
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
// the set serves the fast and the direct polynomial stage of every plan,
// so neither part may be left out, and rows that are freed after the
// precomputation must never be borrowed.
constexpr std::uint32_t set_flags(unsigned fpt_flags, bool borrow) {
  return (fpt_flags & FPT_UNSTABILIZED) | FPT_SYMMETRIC | (borrow ? FPT_BORROW_COEFFS : 0u);
}

std::int64_t table_length(int max_degree) {
  return (std::int64_t{max_degree} + 1) * (std::int64_t{max_degree} + 2);
}

// The three tables; on a failed allocation none.
void make_tables(Wisdom &w) {
  const std::int64_t length = table_length(w.max_degree);
  w.alpha_table = alloc_array<double>(length);
  w.beta_table = alloc_array<double>(length);
  w.gamma_table = alloc_array<double>(length);
  if (!w.alpha_table || !w.beta_table || !w.gamma_table) {
    release(w.alpha_table);
    release(w.beta_table);
    release(w.gamma_table);
    return;
  }
  alpha_all(w.alpha_table, w.max_degree);
  beta_all(w.beta_table, w.max_degree);
  gamma_all(w.gamma_table, w.max_degree);
}

// Transform n is order n with first degree n. With the shared tables the
// set borrows their rows; otherwise each thread fills rows of its own for
// its orders and the set keeps copies. The cost of an order grows with
// the order (more stabilised steps), so the orders are handed out one by
// one. An order whose allocation fails stays not precomputed: its
// transforms then give NaN.
fpt_plan_set *build_set(const Wisdom &w, double threshold, unsigned fpt_flags) {
  const int D = w.max_degree;
  const bool shared = w.alpha_table != nullptr;
  // The DCT plans are estimated, not measured: measuring the 2 log2(D)
  // plans took two thirds of the precomputation (340 of 500 ms at D = 512)
  // and bought no measurable speed of the transforms.
  fpt_plan_set *set =
      fpt::init(D + 1, w.max_degree_log2, set_flags(fpt_flags, shared), FFTW_ESTIMATE);
  if (!set) return nullptr;
#pragma omp parallel default(none) shared(w, set, D, shared, threshold)
  {
    double *rows[3] = {nullptr, nullptr, nullptr};
    if (!shared)
      for (double *&r : rows) r = alloc_array<double>(std::int64_t{D} + 2);
    const bool have_rows = shared || (rows[0] && rows[1] && rows[2]);
#pragma omp for schedule(dynamic, 1)
    for (int n = D; n >= 0; --n) {
      if (shared) {
        fpt::precompute(set, n, table_row(w.alpha_table, n), table_row(w.beta_table, n),
                        table_row(w.gamma_table, n), n, threshold);
      } else if (have_rows) {
        alpha_row(rows[0], D, n);
        beta_row(rows[1], D, n);
        gamma_row(rows[2], D, n);
        fpt::precompute(set, n, rows[0], rows[1], rows[2], n, threshold);
      }
    }
    for (double *&r : rows) release(r);
  }
  return set;
}

}  // namespace

void precompute(int N, double threshold, unsigned flags, unsigned fpt_flags) {
  Wisdom &w = wisdom;
  if (w.ready) return;

  w.precompute_flags = flags;
  // No set exists beyond degree 2^30 (and its power of two would overflow);
  // a larger request asks for that degree, whose tables no allocator serves.
  int max_degree = 0, max_degree_log2 = 0;
  next_power_of_2_exp_int(N < kLargestDegree ? N : kLargestDegree, &max_degree, &max_degree_log2);
  w.max_degree = max_degree;
  w.max_degree_log2 = max_degree_log2;

  w.alpha_table = w.beta_table = w.gamma_table = nullptr;
  if (!(flags & PLIMO_FAST_ONLY)) make_tables(w);
  // The tables are only read from here on.
  w.set = makes_sets(w) ? build_set(w, threshold, fpt_flags) : nullptr;
  w.ready = 1;
}

void forget() {
  Wisdom &w = wisdom;
  if (!w.ready) return;
  release(w.alpha_table);
  release(w.beta_table);
  release(w.gamma_table);
  fpt::finalize(w.set);
  w.set = nullptr;
  w.ready = 0;
}

}  // namespace plim::plimo

extern "C" {
void plimo_precompute(int N, double threshold, unsigned flags, unsigned fpt_flags) {
  plim::plimo::precompute(N, threshold, flags, fpt_flags);
}
void plimo_forget(void) { plim::plimo::forget(); }
}
