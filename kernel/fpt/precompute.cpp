// Precomputation of one transform of a set: the node values of every
// cascade step, stabilised where they grow past the threshold, and the
// coefficients of the direct forms.
#include <algorithm>
#include <initializer_list>

#include "fpt/clenshaw.hpp"
#include "fpt/fpt.hpp"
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

double *new_doubles(index n) { return alloc_array<double>(n); }

double **holder(double *values) {
  double **h = alloc_array<double *>(1);
  *h = values;
  return h;
}

double *scale_holder(double g) {
  double *h = alloc_array<double>(1);
  *h = g;
  return h;
}

double *copy_of(const double *v, index n) {
  double *c = new_doubles(n);
  std::copy(v, v + n, c);
  return c;
}

// The step of block l of level tau (L = 2^(tau+1), D = L/2), which folds
// the factors of P_{Ll+D} and P_{Ll+D+1} onto those of P_{Ll} and P_{Ll+1}
// with node values of u11 = Q^{Ll+2}_{D-2}, u12 = Q^{Ll+2}_{D-1},
// u21 = Q^{Ll+1}_{D-1}, u22 = Q^{Ll+1}_D at the L nodes of node set tau - 1
// (the first D of them in a symmetric block). Where those values grow past
// the threshold the step is stabilised instead: the same factors are
// folded straight onto P_0 and P_1 (offset 1), at Ns >= (l + 1) L nodes.
void build_step(const fpt_plan_set &set, int m, int tau, index l, const double *alpha,
                const double *beta, const double *gamma, double threshold, fpt_cascade_step &s) {
  const index L = index{2} << tau, D = L / 2;
  const index clen = symmetric_block(set.flags, m, L, l) ? D : L;
  const double *nodes = set.node_sets[tau - 1];
  const index c = L * l + 1;
  const double *wa = alpha + c, *wb = beta + c, *wg = gamma + c;
  double *u11 = new_doubles(clen), *u12 = new_doubles(clen);
  double *u21 = new_doubles(clen), *u22 = new_doubles(clen);
  const int k = static_cast<int>(D);
  const int n = static_cast<int>(clen);

  bool stabilised = false;
  if (set.flags & FPT_UNSTABILIZED) {
    eval_clenshaw2(nodes, u11, u21, n, k - 1, wa, wb, wg);
    eval_clenshaw2(nodes, u12, u22, n, k, wa, wb, wg);
  } else {
    stabilised = eval_clenshaw_thresh2(nodes, u11, u21, n, k - 1, wa, wb, wg, threshold) ||
                 eval_clenshaw_thresh2(nodes, u12, u22, n, k, wa, wb, wg, threshold);
  }

  if (!stabilised) {
    s.is_stable = 1;
    s.u11 = holder(u11);
    s.u12 = holder(u12);
    s.u21 = holder(u21);
    s.u22 = holder(u22);
    s.step_scale = scale_holder(gamma[L * l + 2]);
    return;
  }

  for (double *u : {u11, u12, u21, u22}) release(u);
  int Ns = 0, ts = 0;
  next_power_of_2_exp_int(static_cast<int>((l + 1) * L), &Ns, &ts);
  const index idx = D * (2 * l + 1);
  const double *snodes = set.node_sets[ts - 2];
  const int di = static_cast<int>(idx);
  double *v11 = nullptr, *v12 = nullptr, *v21 = nullptr, *v22 = nullptr;
  switch (stabilised_variant(set.flags, m, idx)) {
    case Variant::plain:
    case Variant::mirrored:
      v11 = new_doubles(Ns), v12 = new_doubles(Ns), v21 = new_doubles(Ns), v22 = new_doubles(Ns);
      eval_clenshaw2(snodes, v11, v21, Ns, di - 1, alpha + 1, beta + 1, gamma + 1);
      eval_clenshaw2(snodes, v12, v22, Ns, di, alpha + 1, beta + 1, gamma + 1);
      break;
    case Variant::even:
      v11 = new_doubles(Ns / 2), v12 = new_doubles(Ns / 2);
      eval_clenshaw2(snodes, nullptr, v11, Ns / 2, di - 2, alpha + 2, beta + 2, gamma + 2);
      eval_clenshaw2(snodes, nullptr, v12, Ns / 2, di - 1, alpha + 2, beta + 2, gamma + 2);
      break;
    case Variant::odd:
      v21 = new_doubles(Ns / 2), v22 = new_doubles(Ns / 2);
      eval_clenshaw2(snodes, nullptr, v21, Ns / 2, di - 1, alpha + 1, beta + 1, gamma + 1);
      eval_clenshaw2(snodes, nullptr, v22, Ns / 2, di, alpha + 1, beta + 1, gamma + 1);
      break;
  }
  s.u11 = holder(v11);
  s.u12 = holder(v12);
  s.u21 = holder(v21);
  s.u22 = holder(v22);
  s.step_scale = scale_holder(gamma[2]);
  s.is_stable = 0;
  s.stab_size = Ns;
  s.stab_log2 = ts;
}

void precompute_cascade(const fpt_plan_set &set, fpt_transform &T, int m, const double *alpha,
                        const double *beta, const double *gamma, int k_start, double threshold) {
  const int t = set.degree_log2;
  const index N = set.degree_bound;
  T.top_alpha = new_doubles(t - 1);
  T.top_beta = new_doubles(t - 1);
  T.top_gamma = new_doubles(t - 1);
  for (int i = 2; i <= t; ++i) {
    const index k = index{1} << i;
    T.top_alpha[i - 2] = alpha[k];
    T.top_beta[i - 2] = beta[k];
    T.top_gamma[i - 2] = gamma[k];
  }
  T.alpha_first = alpha[1];
  T.beta_first = beta[1];

  const index ks = precompute_ks(k_start);
  T.steps = alloc_array<fpt_cascade_step *>(t);
  T.steps[0] = nullptr;
  for (int tau = 1; tau < t; ++tau) {
    const index L = index{2} << tau;
    const index count = block_count(N, L);
    fpt_cascade_step *level = alloc_array<fpt_cascade_step>(count);
    // Blocks below the first one are never read; they stay empty.
    for (index l = 0; l < count; ++l) level[l] = fpt_cascade_step{};
    for (index l = first_block(ks, L); l < count; ++l)
      build_step(set, m, tau, l, alpha, beta, gamma, threshold, level[l]);
    T.steps[tau] = level;
  }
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
  if (!(set->flags & FPT_DIRECT_ONLY))
    precompute_cascade(*set, T, m, alpha, beta, gamma, k_start, threshold);
  if (set->flags & FPT_FAST_ONLY) return;

  const index n = index{set->degree_bound} + 1;
  if (set->flags & FPT_BORROW_COEFFS) {
    T.direct_alpha = const_cast<double *>(alpha);
    T.direct_beta = const_cast<double *>(beta);
    T.direct_gamma = const_cast<double *>(gamma);
  } else {
    T.direct_alpha = copy_of(alpha, n);
    T.direct_beta = copy_of(beta, n);
    T.direct_gamma = copy_of(gamma, n);
  }
}

}  // namespace plim::fpt

extern "C" void fpt_precompute(fpt_plan_set *set, int m, double *alpha, double *beta, double *gamma,
                               int k_start, double threshold) {
  plim::fpt::precompute(set, m, alpha, beta, gamma, k_start, threshold);
}
