// Precomputation of one transform of a set: the node values of every
// cascade step, stabilised where they grow past the threshold, and the
// coefficients of the direct forms.
//
// Storage: the records, holders, scales and node values of one level lie
// in one block (the level's entry of steps), the step pointers with the
// top coefficients in another, the direct copies in a third, so that a
// transform costs a handful of allocations and its values lie in the order
// the cascade reads them.
#include <algorithm>
#include <cstring>

#include "fpt/clenshaw.hpp"
#include "fpt/fpt.hpp"
#include "fpt/recurrence_values.hpp"
#include "fpt/set.hpp"

namespace plim::fpt {

int eval_clenshaw_thresh2(const double *x, double *z, double *y, int size, int k,
                          const double *alpha, const double *beta, const double *gamma,
                          double threshold) {
  if (k == 0) {
    for (int i = 0; i < size; ++i) y[i] = 1.0, z[i] = 0.0;
    return 0;
  }
  const double limit = std::log10(std::fabs(threshold));
  double peak = -float_property(PLIM_FP_VALUE_MAX);
  // Nodes are evaluated a group at a time but stored and tested in order:
  // nothing past the node that fires is written.
  ClenshawPair p[kClenshawGroup];
  for (int i0 = 0; i0 < size; i0 += static_cast<int>(kClenshawGroup)) {
    const int count = std::min(static_cast<int>(kClenshawGroup), size - i0);
    clenshaw_group(x + i0, count, k, alpha, beta, gamma, p);
    for (int q = 0; q < count; ++q) {
      z[i0 + q] = p[q].z;
      y[i0 + q] = p[q].y;
      peak = std::max(peak, std::log10(std::fabs(p[q].y)));
      if (peak > limit) return 1;
    }
  }
  return 0;
}

namespace {

// What one block of a level becomes.
struct BlockShape {
  index L, D, clen;  // level sizes; node values per array of the plain step
  bool stabilised;
  int Ns, ts;  // stabilised: step length and its log2
  Variant variant;
  index values() const {
    if (!stabilised) return 4 * clen;
    return (variant == Variant::even || variant == Variant::odd) ? index{Ns} : 4 * index{Ns};
  }
};

// The step of block l of level tau (L = 2^(tau+1), D = L/2) folds the
// factors of P_{Ll+D} and P_{Ll+D+1} onto those of P_{Ll} and P_{Ll+1}
// with node values of u11 = Q^{Ll+2}_{D-2}, u12 = Q^{Ll+2}_{D-1},
// u21 = Q^{Ll+1}_{D-1}, u22 = Q^{Ll+1}_D at the L nodes of node set tau - 1
// (the first D of them in a symmetric block), written to u (4 clen values,
// in that order). Where u21 or u22 grows past the threshold in magnitude
// the step is stabilised instead: the same factors are folded straight onto
// P_0 and P_1 (offset 1), at Ns >= (l + 1) L nodes.
BlockShape plain_values(const fpt_plan_set &set, int m, int tau, index l, const double *alpha,
                        const double *beta, const double *gamma, double threshold, double *u) {
  BlockShape b{};
  b.L = index{2} << tau;
  b.D = b.L / 2;
  b.clen = symmetric_block(set.flags, m, b.L, l) ? b.D : b.L;
  const double *nodes = set.node_sets[tau - 1];
  const index c = b.L * l + 1, n = b.clen;
  const int D = static_cast<int>(b.D);
  recurrence_pair(nodes, n, D, alpha + c, beta + c, gamma + c, u + 2 * n, u + 3 * n);
  recurrence_pair(nodes, n, D - 1, alpha + c + 1, beta + c + 1, gamma + c + 1, u, u + n);
  if (set.flags & FPT_UNSTABILIZED) return b;
  // |y| > |threshold|; a zero threshold (log10 0 = -infinity) stabilises
  // every step.
  const double limit = std::fabs(threshold);
  b.stabilised = limit == 0.0 || largest_magnitude(u + 2 * n, u + 3 * n, n) > limit;
  if (b.stabilised) {
    next_power_of_2_exp_int(static_cast<int>((l + 1) * b.L), &b.Ns, &b.ts);
    b.variant = stabilised_variant(set.flags, m, b.D * (2 * l + 1));
  }
  return b;
}

// The node values of a stabilised step into v (b.values() doubles); the
// four array pointers (null where the variant keeps none).
void stabilised_values(const fpt_plan_set &set, const BlockShape &b, index l, const double *alpha,
                       const double *beta, const double *gamma, double *v, double *u[4]) {
  const int idx = static_cast<int>(b.D * (2 * l + 1));
  const double *nodes = set.node_sets[b.ts - 2];
  const index Ns = b.Ns, half = Ns / 2;
  u[0] = u[1] = u[2] = u[3] = nullptr;
  switch (b.variant) {
    case Variant::plain:
    case Variant::mirrored:
      u[0] = v, u[1] = v + Ns, u[2] = v + 2 * Ns, u[3] = v + 3 * Ns;
      recurrence_pair(nodes, Ns, idx, alpha + 1, beta + 1, gamma + 1, u[2], u[3]);
      recurrence_pair(nodes, Ns, idx - 1, alpha + 2, beta + 2, gamma + 2, u[0], u[1]);
      break;
    case Variant::even:  // Q^2_{idx-2}, Q^2_{idx-1} on the first half
      u[0] = v, u[1] = v + half;
      recurrence_pair(nodes, half, idx - 1, alpha + 2, beta + 2, gamma + 2, u[0], u[1]);
      break;
    case Variant::odd:  // Q^1_{idx-1}, Q^1_idx on the first half
      u[2] = v, u[3] = v + half;
      recurrence_pair(nodes, half, idx, alpha + 1, beta + 1, gamma + 1, u[2], u[3]);
      break;
  }
}

// Per built step: four one-element holders and the scale.
constexpr index kStepExtra = 4 * sizeof(double *) + sizeof(double);

// Level tau of transform m from block first on; scratch holds 4N doubles
// for the plain values and N/2 shapes. Null when the allocation failed.
fpt_cascade_step *build_level(const fpt_plan_set &set, int m, int tau, index first,
                              const double *alpha, const double *beta, const double *gamma,
                              double threshold, double *scratch, BlockShape *shapes) {
  const index L = index{2} << tau, count = block_count(set.degree_bound, L);
  index offset = 0, values = 0;
  for (index l = first; l < count; ++l) {
    shapes[l] = plain_values(set, m, tau, l, alpha, beta, gamma, threshold, scratch + offset);
    offset += 4 * shapes[l].clen;
    values += shapes[l].values();
  }
  const index built = count > first ? count - first : 0;
  const index bytes =
      count * index{sizeof(fpt_cascade_step)} + built * kStepExtra + values * index{sizeof(double)};
  char *block = alloc_array<char>(bytes);
  if (!block) return nullptr;
  auto *level = reinterpret_cast<fpt_cascade_step *>(block);
  // Blocks below the first one are never read; they stay empty.
  for (index l = 0; l < count; ++l) level[l] = fpt_cascade_step{};
  char *extra = block + count * index{sizeof(fpt_cascade_step)};
  double *v = reinterpret_cast<double *>(extra + built * kStepExtra);
  offset = 0;
  for (index l = first; l < count; ++l, extra += kStepExtra) {
    const BlockShape &b = shapes[l];
    fpt_cascade_step &s = level[l];
    double *u[4];
    if (b.stabilised) {
      stabilised_values(set, b, l, alpha, beta, gamma, v, u);
      s.is_stable = 0;
      s.stab_size = b.Ns;
      s.stab_log2 = b.ts;
    } else {
      std::memcpy(v, scratch + offset, sizeof(double) * static_cast<std::size_t>(4 * b.clen));
      for (int i = 0; i < 4; ++i) u[i] = v + i * b.clen;
      s.is_stable = 1;
    }
    offset += 4 * b.clen;
    v += b.values();
    auto **holders = reinterpret_cast<double **>(extra);
    std::memcpy(holders, u, sizeof u);
    s.u11 = holders, s.u12 = holders + 1, s.u21 = holders + 2, s.u22 = holders + 3;
    s.step_scale = reinterpret_cast<double *>(extra + 4 * sizeof(double *));
    *s.step_scale = b.stabilised ? gamma[2] : gamma[L * l + 2];
  }
  return level;
}

// The step pointers, the top coefficients and every level; false (and
// nothing kept) when an allocation failed.
bool precompute_cascade(const fpt_plan_set &set, fpt_transform &T, int m, const double *alpha,
                        const double *beta, const double *gamma, int k_start, double threshold) {
  const int t = set.degree_log2;
  const index N = set.degree_bound;
  const index head = index{t} * index{sizeof(fpt_cascade_step *)} + 3 * index{t - 1} * 8;
  char *block = alloc_array<char>(head);
  const index shape_bytes = (N / 4 + 1) * index{sizeof(BlockShape)};
  double *scratch = alloc_array<double>(4 * N + shape_bytes / 8 + 1);
  if (!block || !scratch) {
    release(block);
    release(scratch);
    return false;
  }
  auto **steps = reinterpret_cast<fpt_cascade_step **>(block);
  for (int tau = 0; tau < t; ++tau) steps[tau] = nullptr;
  double *top = reinterpret_cast<double *>(steps + t);
  for (int i = 2; i <= t; ++i) {
    const index k = index{1} << i;
    top[i - 2] = alpha[k];
    top[t - 1 + i - 2] = beta[k];
    top[2 * (t - 1) + i - 2] = gamma[k];
  }
  auto *shapes = reinterpret_cast<BlockShape *>(scratch + 4 * N);

  const index ks = precompute_ks(k_start);
  bool ok = true;
  for (int tau = 1; tau < t && ok; ++tau) {
    steps[tau] = build_level(set, m, tau, first_block(ks, index{2} << tau), alpha, beta, gamma,
                             threshold, scratch, shapes);
    ok = steps[tau] != nullptr;
  }
  release(scratch);
  if (!ok) {
    for (int tau = 1; tau < t; ++tau) release(steps[tau]);
    release(block);
    return false;
  }
  T.steps = steps;
  T.top_alpha = top;
  T.top_beta = top + (t - 1);
  T.top_gamma = top + 2 * (t - 1);
  T.alpha_first = alpha[1];
  T.beta_first = beta[1];
  return true;
}

// Copies of alpha[0..N], beta[0..N], gamma[0..N] in one block.
bool copy_coefficients(fpt_transform &T, const double *alpha, const double *beta,
                       const double *gamma, index n) {
  double *c = alloc_array<double>(3 * n);
  if (!c) return false;
  std::copy(alpha, alpha + n, c);
  std::copy(beta, beta + n, c + n);
  std::copy(gamma, gamma + n, c + 2 * n);
  T.direct_alpha = c;
  T.direct_beta = c + n;
  T.direct_gamma = c + 2 * n;
  return true;
}

}  // namespace

void precompute(fpt_plan_set *set, int m, const double *alpha, const double *beta,
                const double *gamma, int k_start, double threshold) {
  if (!set || !set->transforms || m < 0 || m >= set->transform_count) return;
  if (!alpha || !beta || !gamma || k_start < 0 || k_start > set->degree_bound) return;
  fpt_transform &T = set->transforms[m];
  // Precomputed once: a later call changes nothing, whatever it is given.
  if (T.steps || T.direct_alpha) return;

  T.first_degree = k_start;
  T.gamma_scale = gamma[0];
  // An allocation that fails leaves the transform not precomputed.
  if (!(set->flags & FPT_DIRECT_ONLY) &&
      !precompute_cascade(*set, T, m, alpha, beta, gamma, k_start, threshold))
    return;
  if (set->flags & FPT_FAST_ONLY) return;

  if (set->flags & FPT_BORROW_COEFFS) {
    T.direct_alpha = const_cast<double *>(alpha);
    T.direct_beta = const_cast<double *>(beta);
    T.direct_gamma = const_cast<double *>(gamma);
  } else if (!copy_coefficients(T, alpha, beta, gamma, index{set->degree_bound} + 1)) {
    release_transform(T, set->flags, set->degree_log2);
  }
}

}  // namespace plim::fpt

extern "C" void fpt_precompute(fpt_plan_set *set, int m, double *alpha, double *beta, double *gamma,
                               int k_start, double threshold) {
  plim::fpt::precompute(set, m, alpha, beta, gamma, k_start, threshold);
}
