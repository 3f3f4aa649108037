// The fast polynomial transform: coefficients a_k of P_k, k_start..k_end,
// to the Chebyshev coefficients (or node values) of g0 sum a_k P_k.
//
// The work array W holds, per level, segments of Chebyshev coefficients:
// the factors that multiply the P_k in the expansion of f / g0. Level tau
// merges each block of four segments (factors of P_{Ll}, P_{Ll+1},
// P_{Ll+h}, P_{Ll+h+1}, L = 2^(tau+1), h = L/2) into two of twice the
// length (factors of P_{Ll}, P_{Ll+1}); after the last level only the
// factors of P_0 and P_1 remain. Stabilised steps fold straight onto P_0
// and P_1 and collect in R.
#include "fpt/cascade.hpp"
#include "fpt/fpt.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

namespace {

// Level tau on block l.
void forward_block(const fpt_plan_set &set, const fpt_transform &T, int m, int tau, index l, int Nk,
                   const Workspace &ws, Folds &folds) {
  fftw_complex *W = ws.work, *R = ws.result;
  fftw_complex *A = ws.a, *B = ws.b;
  const index L = index{2} << tau, h = L / 2, o = 2 * L * l;
  // The factors of P_{Ll+h} and P_{Ll+h+1} become the operands; the block
  // keeps those of P_{Ll} and P_{Ll+1} as [S0 | 0 | S1 | 0].
  copy(A, W + o + L, h);
  zero(A + h, h);
  copy(B, W + o + 3 * h, h);
  zero(B + h, h);
  copy(W + o + L, W + o + h, h);
  zero(W + o + h, h);
  zero(W + o + 3 * h, h);

  const StepView v = step_view(set, m, tau, l, T.steps[tau][l], ws);
  const index n = v.nodes.n;
  if (v.stabilised) {
    // Short operands are summed from their h coefficients alone; the DCT
    // of the others reads them padded to n.
    if (!folds.area || h > kShortSeries) {
      zero(A + h, n - h);
      zero(B + h, n - h);
    }
    if (folds.area) {
      const std::uint32_t bit = std::uint32_t{1} << T.steps[tau][l].stab_log2;
      if (!(folds.used & bit)) zero(folds.first(n), 2 * n);
      folds.used |= bit;
      fold_forward(v.variant, v.nodes, v.g, h, A, B, folds.first(n), folds.second(n));
      return;
    }
  }
  if (!v.stabilised && n == 4)
    with_variant(v.variant,
                 [&](auto tag) { step4_forward<decltype(tag)::value>(v.nodes, v.g, A, B); });
  else
    run_step<false>(v.variant, v.nodes, v.g, A, B);
  fftw_complex *lower = v.stabilised ? R : W + o;
  fftw_complex *upper = v.stabilised ? R + Nk : W + o + L;
  if (v.g != 0.0)
    for (index j = 0; j < n; ++j) {
      lower[j][0] += A[j][0];
      lower[j][1] += A[j][1];
    }
  for (index j = 0; j < n; ++j) {
    upper[j][0] += B[j][0];
    upper[j][1] += B[j][1];
  }
}

}  // namespace

void trafo(const fpt_plan_set &set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
           std::uint32_t flags, const Workspace &ws) {
  if (k_end <= 3) {
    trafo_direct(set, m, x, y, k_end, flags, ws);
    return;
  }
  const fpt_transform *Tp = transform_for_call(&set, m, k_end);
  if (!Tp) return;
  if (!has_cascade(set, *Tp)) {
    fill_nan(y, index{k_end} + 1);
    return;
  }
  const fpt_transform &T = *Tp;
  const int k_start = T.first_degree;
  const CallSizes c = call_sizes(k_start, k_end);
  const index Nk = c.Nk;
  fftw_complex *W = ws.work, *R = ws.result;

  // Planning overwrites W, so the value plan comes before W is filled.
  const bool values = flags & FPT_VALUES;
  fftw_plan plan = values ? value_plan(FFTW_REDFT01, k_end, W, W) : nullptr;

  // Level 0: the factor of P_k is the constant a_k.
  zero(R, 2 * Nk);
  zero(W, 2 * index{k_start});
  for (index k = k_start; k <= c.ke; ++k) {
    W[2 * k][0] = x[k - k_start][0];
    W[2 * k][1] = x[k - k_start][1];
    W[2 * k + 1][0] = W[2 * k + 1][1] = 0.0;
  }
  zero(W + 2 * (c.ke + 1), 2 * Nk - 2 * (c.ke + 1));
  if (k_end == Nk) {
    // a P_Nk = a (alpha x + beta) P_{Nk-1} + a gamma P_{Nk-2}.
    const double *a = x[k_end - k_start];
    const double ta = T.top_alpha[c.tk - 2], tb = T.top_beta[c.tk - 2];
    const double tg = T.top_gamma[c.tk - 2];
    for (int i = 0; i < 2; ++i) {
      W[2 * Nk - 4][i] += a[i] * tg;
      W[2 * Nk - 2][i] += a[i] * tb;
      W[2 * Nk - 1][i] = a[i] * ta;
    }
  }

  Folds folds{ws.folds};
  for (int tau = 1; tau < c.tk; ++tau) {
    const BlockRange blocks = block_range(c, index{2} << tau);
    for (index l = blocks.first; l <= blocks.last; ++l)
      forward_block(set, T, m, tau, l, Nk, ws, folds);
  }
  // The accumulated folds of each length to coefficients, onto P_0, P_1.
  for (int ts = 2; ts <= c.tk; ++ts) {
    if (!(folds.used & (std::uint32_t{1} << ts))) continue;
    const index Ns = index{1} << ts;
    for (fftw_complex *acc : {folds.first(Ns), folds.second(Ns)}) {
      cosine_transform(ws.cosines, set.dct2_plans[ts - 2], FFTW_REDFT10, Ns, acc, acc, ws.c);
      halve_first(acc);
      fftw_complex *to = acc == folds.first(Ns) ? R : R + Nk;
      for (index j = 0; j < Ns; ++j) {
        to[j][0] += acc[j][0];
        to[j][1] += acc[j][1];
      }
    }
  }

  // f / g0 = r + s (a1 x + b1) with r = R[0..Nk), s = R[Nk..2Nk); with
  // x T_0 = T_1 and x T_k = (T_{k-1} + T_{k+1}) / 2.
  for (index k = 0; k < 2 * Nk; ++k) {
    R[k][0] += W[k][0];
    R[k][1] += W[k][1];
  }
  const fftw_complex *r = R, *s = R + Nk;
  const double g0 = T.gamma_scale, a1 = T.alpha_first, b1 = T.beta_first, a1h = a1 / 2.0;
  for (int i = 0; i < 2; ++i) {
    y[0][i] = g0 * (r[0][i] + b1 * s[0][i] + a1h * s[1][i]);
    y[1][i] = g0 * (r[1][i] + b1 * s[1][i] + a1 * (s[0][i] + s[2][i] / 2.0));
    for (index k = 2; k <= k_end - 2; ++k)
      y[k][i] = g0 * (r[k][i] + b1 * s[k][i] + a1h * (s[k - 1][i] + s[k + 1][i]));
    y[k_end - 1][i] = g0 * (r[k_end - 1][i] + b1 * s[k_end - 1][i] + a1h * s[k_end - 2][i]);
    y[k_end][i] = g0 * (a1h * s[k_end - 1][i]);
  }

  if (values) {
    // sum c_j T_j at cos(pi (j + 1/2)/(k_end + 1)): a DCT-III with entry 0
    // counted once.
    double_first(y);
    run_dct(plan, FFTW_REDFT01, k_end + 1, y, y);
    core::destroy_fft_plan(plan);
    scale(y, 0.5, k_end + 1);
  }
}

void trafo(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
           std::uint32_t flags) {
  if (set) trafo(*set, m, x, y, k_end, flags, workspace_of(*set));
}

}  // namespace plim::fpt

extern "C" void fpt_trafo(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y,
                          int k_end, uint32_t flags) {
  plim::fpt::trafo(set, m, x, y, k_end, flags);
}
