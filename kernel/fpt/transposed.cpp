// The transposed fast polynomial transform: the forward cascade read
// backwards, each level's steps replaced by their transposes, so that the
// result is the matrix transpose of the forward map (no conjugation).
#include "fpt/cascade.hpp"
#include "fpt/fpt.hpp"
#include "plim/fft.hpp"

namespace plim::fpt {

namespace {

// Level tau on block l: the weights of the two merged factors in W become
// those of the four factors of the level below. R keeps the weights of
// P_0 and P_1, which the stabilised steps fold onto.
void transposed_block(const fpt_plan_set &set, const fpt_transform &T, int m, int tau, index l,
                      int Nk, const Workspace &ws, Folds &folds) {
  fftw_complex *W = ws.work, *R = ws.result;
  fftw_complex *A = ws.a, *B = ws.b;
  const index L = index{2} << tau, h = L / 2, o = 2 * L * l;
  copy(A, W + o, L);
  copy(B, W + o + L, L);
  copy(W + o + h, W + o + L, h);

  const StepView v = step_view(set, m, tau, l, T.steps[tau][l], ws);
  const index n = v.nodes.n;
  if (v.stabilised && folds.area) {
    // The node values of the weights of P_0 and P_1 at this length, made
    // once per call.
    const std::uint32_t bit = std::uint32_t{1} << T.steps[tau][l].stab_log2;
    fftw_complex *first = folds.first(n), *second = folds.second(n);
    if (!(folds.used & bit)) {
      copy(first, R, n);
      copy(second, R + Nk, n);
      dct3(v.nodes, first);
      dct3(v.nodes, second);
      folds.used |= bit;
    }
    fold_transposed(v.variant, v.nodes, v.g, h, first, second, A, B);
  } else if (v.stabilised) {
    copy(A, R, n);
    copy(B, R + Nk, n);
    run_step<true>(v.variant, v.nodes, v.g, A, B);
  } else if (n == 4) {
    with_variant(v.variant,
                 [&](auto tag) { step4_transposed<decltype(tag)::value>(v.nodes, v.g, A, B); });
  } else {
    run_step<true>(v.variant, v.nodes, v.g, A, B);
  }
  copy(W + o + L, A, h);
  copy(W + o + L + h, B, h);
}

}  // namespace

void transposed(const fpt_plan_set &set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                std::uint32_t flags, const Workspace &ws) {
  if (k_end <= 3) {
    transposed_direct(set, m, x, y, k_end, flags, ws);
    return;
  }
  const fpt_transform *Tp = transform_for_call(&set, m, k_end);
  if (!Tp) return;
  if (!has_cascade(set, *Tp)) {
    fill_nan(x, transposed_outputs(*Tp, k_end));
    return;
  }
  const fpt_transform &T = *Tp;
  const int k_start = T.first_degree;
  const CallSizes c = call_sizes(k_start, k_end);
  const index Nk = c.Nk;
  fftw_complex *W = ws.work, *R = ws.result;

  // All of y is read here, before x is written.
  if (flags & FPT_VALUES) {
    // Transpose of the value output: a DCT-II, entry 0 counted once.
    fftw_plan plan = value_plan(FFTW_REDFT10, k_end, W, R);
    run_dct(plan, FFTW_REDFT10, k_end + 1, y, R);
    core::destroy_fft_plan(plan);
    scale(R, 0.5, k_end + 1);
  } else {
    copy(R, y, k_end + 1);
  }

  // Transpose of the last forward stage, from Chebyshev coefficients back
  // to the factors of P_0 (W[0..Nk)) and P_1 (W[Nk..2Nk)).
  const double g0 = T.gamma_scale, a1 = T.alpha_first, b1 = T.beta_first, a1h = a1 / 2.0;
  zero(W, 2 * Nk);
  for (int i = 0; i < 2; ++i) {
    for (index k = 0; k < k_end; ++k) W[k][i] = g0 * R[k][i];
    W[Nk][i] = g0 * (b1 * R[0][i] + a1 * R[1][i]);
    for (index j = 1; j < k_end; ++j)
      W[Nk + j][i] = g0 * (b1 * R[j][i] + a1h * (R[j - 1][i] + R[j + 1][i]));
  }
  copy(R, W, 2 * Nk);

  Folds folds{ws.folds};
  for (int tau = c.tk - 1; tau >= 1; --tau) {
    const BlockRange blocks = block_range(c, index{2} << tau);
    for (index l = blocks.first; l <= blocks.last; ++l)
      transposed_block(set, T, m, tau, l, Nk, ws, folds);
  }

  for (index k = k_start; k <= c.ke; ++k) {
    x[k - k_start][0] = W[2 * k][0];
    x[k - k_start][1] = W[2 * k][1];
  }
  if (k_end == Nk) {
    const double ta = T.top_alpha[c.tk - 2], tb = T.top_beta[c.tk - 2];
    const double tg = T.top_gamma[c.tk - 2];
    for (int i = 0; i < 2; ++i)
      x[k_end - k_start][i] = tb * W[2 * Nk - 2][i] + tg * W[2 * Nk - 4][i] + ta * W[2 * Nk - 1][i];
  }
}

void transposed(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                std::uint32_t flags) {
  if (set) transposed(*set, m, x, y, k_end, flags, workspace_of(*set));
}

}  // namespace plim::fpt

extern "C" void fpt_transposed(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y,
                               int k_end, uint32_t flags) {
  plim::fpt::transposed(set, m, x, y, k_end, flags);
}
