// Set-up of a polynomial transform set: Chebyshev node tables, working
// arrays and the cached DCT plans of every length the cascade and the
// direct forms use (4, 8, ..., 2N).
#include "fpt/dct.hpp"
#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "plim/core.hpp"

namespace plim::fpt {

namespace {

// n null pointers (arrays of pointers or plans), so that a set whose
// set-up stopped half way releases exactly what it got.
template <class T>
T *null_array(index n) {
  T *p = alloc_array<T>(n);
  if (p)
    for (index i = 0; i < n; ++i) p[i] = nullptr;
  return p;
}

// Everything but the plans; false when an allocation failed.
bool allocate_arrays(fpt_plan_set &set, index N) {
  const int t = set.degree_log2, M = set.transform_count;
  set.transforms = alloc_array<fpt_transform>(M);
  if (!set.transforms) return false;
  // Not precomputed: no steps, no direct arrays.
  for (int m = 0; m < M; ++m) set.transforms[m] = fpt_transform{};

  set.node_sets = null_array<double *>(t);
  if (!set.node_sets) return false;
  for (int i = 0; i < t; ++i) {
    const index n = index{4} << i;
    double *nodes = alloc_array<double>(n);
    if (!nodes) return false;
    for (index j = 0; j < n; ++j) nodes[j] = chebyshev_node(j, n);
    set.node_sets[i] = nodes;
  }

  set.work = alloc_array<fftw_complex>(2 * N);
  set.result = alloc_array<fftw_complex>(2 * N);
  if (!set.work || !set.result) return false;
  if (!(set.flags & FPT_DIRECT_ONLY)) {
    set.step_buffer_a = alloc_array<fftw_complex>(N);
    set.step_buffer_b = alloc_array<fftw_complex>(N);
    set.step_buffer_c = alloc_array<fftw_complex>(N);
    if (!set.step_buffer_a || !set.step_buffer_b || !set.step_buffer_c) return false;
  }
  if (!(set.flags & FPT_FAST_ONLY)) {
    set.direct_nodes = alloc_array<double>(N + 1);
    set.direct_buffer = alloc_array<fftw_complex>(N + 1);
    if (!set.direct_nodes || !set.direct_buffer) return false;
  }
  set.dct2_plans = null_array<fftw_plan>(t);
  set.dct3_plans = null_array<fftw_plan>(t);
  set.plan_lengths = alloc_array<int32_t>(t);
  set.dct2_kinds = alloc_array<fftw_r2r_kind>(2);
  set.dct3_kinds = alloc_array<fftw_r2r_kind>(2);
  return set.dct2_plans && set.dct3_plans && set.plan_lengths && set.dct2_kinds && set.dct3_kinds;
}

}  // namespace

fpt_plan_set *init(int M, int t, std::uint32_t flags, unsigned planner_flags) {
  if (t < 1 || t > 30 || M < 0) return nullptr;
  core::fft_threads_init();

  auto *set = alloc_array<fpt_plan_set>(1);
  if (!set) return nullptr;
  *set = fpt_plan_set{};
  set->flags = flags;
  set->transform_count = M;
  set->degree_log2 = t;
  const index N = index{1} << t;
  set->degree_bound = static_cast<int32_t>(N);
  // An allocation hook that returns null: no set, and nothing kept.
  if (!allocate_arrays(*set, N)) {
    finalize(set);
    return nullptr;
  }

  set->dct2_kinds[0] = set->dct2_kinds[1] = FFTW_REDFT10;
  set->dct3_kinds[0] = set->dct3_kinds[1] = FFTW_REDFT01;
  // In-place plans on work: the cascade and the direct forms always run
  // them in place on arrays of work's layout and alignment. The DCT-III
  // plans serve the transposed direct form too, so every mode makes them.
  for (int i = 0; i < t; ++i) {
    set->plan_lengths[i] = 4 << i;
    set->dct2_plans[i] =
        make_dct(set->dct2_kinds, set->plan_lengths[i], set->work, set->work, planner_flags);
  }
  for (int i = 0; i < t; ++i)
    set->dct3_plans[i] =
        make_dct(set->dct3_kinds, set->plan_lengths[i], set->work, set->work, planner_flags);

  release(set->plan_lengths);
  release(set->dct3_kinds);
  release(set->dct2_kinds);
  return set;
}

}  // namespace plim::fpt

extern "C" fpt_plan_set *fpt_init(int M, int t, uint32_t flags) {
  return plim::fpt::init(M, t, flags);
}
