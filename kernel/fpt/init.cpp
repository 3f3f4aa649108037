// Set-up of a polynomial transform set: Chebyshev node tables, working
// arrays and the cached DCT plans of every length the cascade and the
// direct forms use (4, 8, ..., 2N).
#include "fpt/dct.hpp"
#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "plim/core.hpp"

namespace plim::fpt {

fpt_plan_set *init(int M, int t, std::uint32_t flags) {
  if (t < 1 || t > 30 || M < 0) return nullptr;
  core::fft_threads_init();

  auto *set = alloc_array<fpt_plan_set>(1);
  *set = fpt_plan_set{};
  set->flags = flags;
  set->transform_count = M;
  set->degree_log2 = t;
  const index N = index{1} << t;
  set->degree_bound = static_cast<int32_t>(N);

  // Not precomputed: no steps, no direct arrays.
  set->transforms = alloc_array<fpt_transform>(M);
  for (int m = 0; m < M; ++m) set->transforms[m] = fpt_transform{};

  set->node_sets = alloc_array<double *>(t);
  for (int i = 0; i < t; ++i) {
    const index n = index{4} << i;
    double *nodes = alloc_array<double>(n);
    for (index j = 0; j < n; ++j) nodes[j] = chebyshev_node(j, n);
    set->node_sets[i] = nodes;
  }

  set->work = alloc_array<fftw_complex>(2 * N);
  set->result = alloc_array<fftw_complex>(2 * N);
  set->plan_lengths = alloc_array<int32_t>(t);
  set->dct2_plans = alloc_array<fftw_plan>(t);
  set->dct2_kinds = alloc_array<fftw_r2r_kind>(2);
  set->dct2_kinds[0] = set->dct2_kinds[1] = FFTW_REDFT10;
  // In-place plans on work: the cascade and the direct forms always run
  // them in place on arrays of work's layout and alignment.
  for (int i = 0; i < t; ++i) {
    set->plan_lengths[i] = 4 << i;
    set->dct2_plans[i] = make_dct(set->dct2_kinds, set->plan_lengths[i], set->work, set->work);
  }

  if (!(flags & FPT_DIRECT_ONLY)) {
    set->step_buffer_a = alloc_array<fftw_complex>(N);
    set->step_buffer_b = alloc_array<fftw_complex>(N);
    set->step_buffer_c = alloc_array<fftw_complex>(N);
  }

  // The DCT-III plans serve the transposed direct form too, so every mode
  // makes them.
  set->dct3_plans = alloc_array<fftw_plan>(t);
  set->dct3_kinds = alloc_array<fftw_r2r_kind>(2);
  set->dct3_kinds[0] = set->dct3_kinds[1] = FFTW_REDFT01;
  for (int i = 0; i < t; ++i)
    set->dct3_plans[i] = make_dct(set->dct3_kinds, set->plan_lengths[i], set->work, set->work);

  release(set->plan_lengths);
  release(set->dct3_kinds);
  release(set->dct2_kinds);
  set->plan_lengths = nullptr;
  set->dct3_kinds = nullptr;
  set->dct2_kinds = nullptr;

  if (!(flags & FPT_FAST_ONLY)) {
    set->direct_nodes = alloc_array<double>(N + 1);
    set->direct_buffer = alloc_array<fftw_complex>(N + 1);
  }
  return set;
}

}  // namespace plim::fpt

extern "C" fpt_plan_set *fpt_init(int M, int t, uint32_t flags) {
  return plim::fpt::init(M, t, flags);
}
