// Release of a polynomial transform set and everything it owns (the
// borrowed coefficient arrays excepted).
#include <initializer_list>

#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

namespace {

// The node values of a step, their one-element holders and the scale.
void release_step(fpt_cascade_step &s) {
  for (double **holder : {s.u11, s.u12, s.u21, s.u22}) {
    if (holder) release(*holder);
    release(holder);
  }
  release(s.step_scale);
  s = fpt_cascade_step{};
}

void release_transform(fpt_transform &T, std::uint32_t flags, int t) {
  if (T.steps) {
    release(T.top_alpha);
    release(T.top_beta);
    release(T.top_gamma);
    const index N = index{1} << t;
    for (int tau = 1; tau < t; ++tau) {
      fpt_cascade_step *level = T.steps[tau];
      if (!level) continue;
      // Records below the first block were never built and hold nulls.
      const index count = block_count(N, index{2} << tau);
      for (index l = 0; l < count; ++l) release_step(level[l]);
      release(level);
    }
    release(T.steps);
  }
  if (T.direct_alpha || T.direct_beta || T.direct_gamma) {
    if (!(flags & FPT_BORROW_COEFFS)) {
      release(T.direct_alpha);
      release(T.direct_beta);
      release(T.direct_gamma);
    }
    T.direct_alpha = T.direct_beta = T.direct_gamma = nullptr;
  }
}

}  // namespace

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
  release(set);
}

}  // namespace plim::fpt

extern "C" void fpt_finalize(fpt_plan_set *set) { plim::fpt::finalize(set); }
