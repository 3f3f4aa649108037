// The cascade as the fast transform and its transpose both walk it: the
// sizes of a call, and the step record of a block seen as the nodes,
// plans and variant its step runs with.
#pragma once

#include <algorithm>

#include "fpt/set.hpp"
#include "fpt/step.hpp"

namespace plim::fpt {

// Whether a transform has the cascade data of the fast forms: precomputed
// in a set made without FPT_DIRECT_ONLY.
inline bool has_cascade(const fpt_plan_set &set, const fpt_transform &T) {
  return !(set.flags & FPT_DIRECT_ONLY) && T.steps;
}

// Outputs of a transposed call: degrees k_start..k_end. A transform never
// precomputed has no first degree yet; its caller's array may be as short
// as one value, so that only the first is written.
inline index transposed_outputs(const fpt_transform &T, int k_end) {
  const bool precomputed = T.steps || T.direct_alpha;
  return precomputed ? index{k_end} - T.first_degree + 1 : 1;
}

// Sizes of a fast call: Nk = 2^tk the least power of two >= k_end, the
// highest degree ke kept in the cascade's input (degree Nk is folded by
// the recurrence first), the lowest degree ks whose block is visited.
struct CallSizes {
  int Nk = 0, tk = 0;
  index ke = 0, ks = 0;
};

inline CallSizes call_sizes(int k_start, int k_end) {
  CallSizes c;
  next_power_of_2_exp_int(k_end, &c.Nk, &c.tk);
  c.ke = std::min<index>(k_end, c.Nk - 1);
  c.ks = std::max<index>(0, std::min<index>(k_start, c.Nk - 2));
  return c;
}

// Blocks [first, last] of level tau that hold degrees ks..ke.
struct BlockRange {
  index first, last;
};
inline BlockRange block_range(const CallSizes &c, index L) {
  return {first_block(c.ks, L), block_count(c.ke + 1, L) - 1};
}

struct StepView {
  StepNodes nodes;
  Variant variant;
  double g;
  bool stabilised;
};

inline const double *values_of(double **holder) { return holder ? *holder : nullptr; }

// The step of block l at level tau; its transforms run in the workspace's
// scratch ws.c, which holds as many values as the call's longest step.
inline StepView step_view(const fpt_plan_set &set, int m, int tau, index l,
                          const fpt_cascade_step &s, const Workspace &ws) {
  const index L = index{2} << tau;
  const bool stabilised = s.is_stable == 0;
  const int plan = stabilised ? s.stab_log2 - 2 : tau - 1;
  StepView v;
  v.nodes = StepNodes{values_of(s.u11),     values_of(s.u12),
                      values_of(s.u21),     values_of(s.u22),
                      set.node_sets[plan],  stabilised ? index{s.stab_size} : L,
                      set.dct3_plans[plan], set.dct2_plans[plan],
                      ws.cosines,           ws.c};
  v.variant = stabilised ? stabilised_variant(set.flags, m, (L / 2) * (2 * l + 1))
                         : plain_variant(set.flags, m, L, l);
  v.g = *s.step_scale;
  v.stabilised = stabilised;
  return v;
}

// The accumulators (forward) or node tables (transposed) of the
// stabilised steps of length Ns = 2^ts: two arrays of Ns values in the
// workspace's fold area, the lengths 4, 8, ... one after another. used has
// bit ts set once they hold something in this call.
struct Folds {
  fftw_complex *area;
  std::uint32_t used = 0;
  fftw_complex *first(index Ns) { return area + 2 * (Ns - 4); }
  fftw_complex *second(index Ns) { return first(Ns) + Ns; }
};

// The per-call DCT of the value output, of length k_end + 1, planned on
// in and out of the set's layout (planning overwrites them).
inline fftw_plan value_plan(fftw_r2r_kind kind, int k_end, fftw_complex *in, fftw_complex *out) {
  const fftw_r2r_kind kinds[2] = {kind, kind};
  return make_dct(kinds, k_end + 1, in, out);
}

}  // namespace plim::fpt
