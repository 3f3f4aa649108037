// Release of a polynomial transform set and everything it owns (the
// borrowed coefficient arrays excepted).
#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

// A level's records, holders, scales and values are one block (the level's
// entry of steps); the step pointers and the top coefficients another; the
// direct copies a third (direct_alpha at its start).
void release_transform(fpt_transform &T, std::uint32_t flags, int t) {
  if (T.steps) {
    for (int tau = 1; tau < t; ++tau) release(T.steps[tau]);
    release(T.steps);
    T.top_alpha = T.top_beta = T.top_gamma = nullptr;
  }
  if (T.direct_alpha && !(flags & FPT_BORROW_COEFFS)) release(T.direct_alpha);
  T.direct_alpha = T.direct_beta = T.direct_gamma = nullptr;
}

void finalize(fpt_plan_set *set) {
  if (!set) return;
  const int t = set->degree_log2;
  if (set->transforms)
    for (int m = 0; m < set->transform_count; ++m)
      release_transform(set->transforms[m], set->flags, t);
  release(set->transforms);

  if (set->node_sets)
    for (int i = 0; i < t; ++i) release(set->node_sets[i]);
  release(set->node_sets);
  release(set->work);
  release(set->result);
  release(set->step_buffer_a);
  release(set->step_buffer_b);
  release(set->step_buffer_c);

  // One entry of the FFT lock per plan, the DCT-III before the DCT-II of
  // each length.
  for (int i = 0; i < t; ++i) {
    if (set->dct3_plans) core::destroy_fft_plan(set->dct3_plans[i]);
    if (set->dct2_plans) core::destroy_fft_plan(set->dct2_plans[i]);
  }
  release(set->dct3_plans);
  release(set->dct2_plans);

  release(set->direct_nodes);
  release(set->direct_buffer);
  // Set-up's own arrays, if it stopped before releasing them.
  release(set->plan_lengths);
  release(set->dct3_kinds);
  release(set->dct2_kinds);
  release(set);
}

}  // namespace plim::fpt

extern "C" void fpt_finalize(fpt_plan_set *set) { plim::fpt::finalize(set); }
