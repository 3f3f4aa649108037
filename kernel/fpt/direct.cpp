// Direct polynomial transforms: f = g0 sum a_k P_k by Clenshaw summation
// at Chebyshev nodes, and the transposed map by the transposed summation.
// The coefficient output passes through one DCT of the set. These are the
// reference forms of the cascade and its path for k_end <= 3.
#include <algorithm>

#include "fpt/cascade.hpp"
#include "fpt/dct.hpp"
#include "fpt/fpt.hpp"

namespace plim::fpt {

namespace {

// Whether a transform has the direct data: precomputed in a set made
// without FPT_FAST_ONLY.
bool has_direct(const fpt_plan_set &set, const fpt_transform &T) {
  return !(set.flags & FPT_FAST_ONLY) && T.direct_alpha && T.direct_beta && T.direct_gamma;
}

// Node count and node set of the coefficient output: Nk >= k_end + 1
// nodes, at least the 4 of node set 0, the smallest the set holds.
struct DirectGrid {
  int Nk, set_index;
};
DirectGrid direct_grid(int k_end) {
  int Nk = 0, tk = 0;
  next_power_of_2_exp_int(k_end + 1, &Nk, &tk);
  if (tk < 2) return {4, 0};
  return {Nk, tk - 2};
}

void fill_value_nodes(double *z, int k_end) {
  for (index j = 0; j <= k_end; ++j) z[j] = chebyshev_node(j, index{k_end} + 1);
}

// out[j] = g0 sum_{k <= K} c_k P_k(z_j), j < count, by Clenshaw's
// recurrence. The recurrence of one node is a chain of dependent steps;
// the nodes go through it in groups, so that the steps of a group's
// independent chains overlap (each value sees the same operations).
void clenshaw_sums(const fftw_complex *c, int K, const double *z, index count,
                   const fpt_transform &T, fftw_complex *out) {
  const double *alpha = T.direct_alpha, *beta = T.direct_beta, *gamma = T.direct_gamma;
  const double g0 = T.gamma_scale;
  if (K == 0) {
    for (index j = 0; j < count; ++j) {
      out[j][0] = g0 * c[0][0];
      out[j][1] = g0 * c[0][1];
    }
    return;
  }
  constexpr index G = 4;
  for (index j0 = 0; j0 < count; j0 += G) {
    const index g = std::min(G, count - j0);
    double zj[G] = {0, 0, 0, 0}, a[G][2], b[G][2];
    for (index q = 0; q < G; ++q) {
      zj[q] = q < g ? z[j0 + q] : 0.0;
      for (int i = 0; i < 2; ++i) a[q][i] = c[K][i], b[q][i] = c[K - 1][i];
    }
    for (int k = K; k >= 2; --k)
      for (index q = 0; q < G; ++q) {
        const double p = alpha[k] * zj[q] + beta[k];
        for (int i = 0; i < 2; ++i) {
          const double a_new = b[q][i] + p * a[q][i];
          b[q][i] = c[k - 2][i] + gamma[k] * a[q][i];
          a[q][i] = a_new;
        }
      }
    for (index q = 0; q < g; ++q) {
      const double p = alpha[1] * zj[q] + beta[1];
      for (int i = 0; i < 2; ++i) out[j0 + q][i] = g0 * (p * a[q][i] + b[q][i]);
    }
  }
}

// a[k] = lambda sum_{j <= M} v_j P_k(x_j), k = 0..N, passing the values
// lambda v_j P_k(x_j) up the recurrence in v (tmp holds P_{k-1}). alpha,
// beta, gamma start at the coefficients of index 1.
void eval_sum_clenshaw_transposed(int N, int M, fftw_complex *a, const double *x, fftw_complex *v,
                                  fftw_complex *tmp, const double *alpha, const double *beta,
                                  const double *gamma, double lambda) {
  a[0][0] = a[0][1] = 0.0;
  for (index j = 0; j <= M; ++j)
    for (int i = 0; i < 2; ++i) {
      v[j][i] = lambda * v[j][i];
      a[0][i] += v[j][i];
    }
  if (N <= 0) return;
  a[1][0] = a[1][1] = 0.0;
  for (index j = 0; j <= M; ++j) {
    const double p = alpha[0] * x[j] + beta[0];
    for (int i = 0; i < 2; ++i) {
      tmp[j][i] = v[j][i];
      v[j][i] = p * v[j][i];
      a[1][i] += v[j][i];
    }
  }
  for (int k = 2; k <= N; ++k) {
    double s[2] = {0.0, 0.0};
    for (index j = 0; j <= M; ++j) {
      const double p = alpha[k - 1] * x[j] + beta[k - 1];
      for (int i = 0; i < 2; ++i) {
        const double previous = v[j][i];
        v[j][i] = p * v[j][i] + gamma[k - 1] * tmp[j][i];
        tmp[j][i] = previous;
        s[i] += v[j][i];
      }
    }
    a[k][0] = s[0];
    a[k][1] = s[1];
  }
}

}  // namespace

void trafo_direct(const fpt_plan_set &set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
                  std::uint32_t flags, const Workspace &ws) {
  const fpt_transform *T = transform_for_call(&set, m, k_end);
  if (!T) return;
  if (!has_direct(set, *T)) {
    fill_nan(y, index{k_end} + 1);
    return;
  }
  const int k_start = T->first_degree;
  fftw_complex *R = ws.result, *X = ws.direct_buffer;

  if (flags & FPT_VALUES) {
    double *z = ws.direct_nodes;
    fill_value_nodes(z, k_end);
    zero(R, k_start);
    copy(R + k_start, x, k_end - k_start + 1);
    clenshaw_sums(R, k_end, z, index{k_end} + 1, *T, y);
    return;
  }

  const DirectGrid grid = direct_grid(k_end);
  const double *nodes = set.node_sets[grid.set_index];
  zero(X, k_start);
  copy(X + k_start, x, k_end - k_start + 1);
  clenshaw_sums(X, k_end, nodes, grid.Nk, *T, R);
  run_dct(set.dct2_plans[grid.set_index], FFTW_REDFT10, grid.Nk, R, R);
  halve_first(R);
  scale(R, 2.0 / (2.0 * grid.Nk), grid.Nk);
  copy(y, R, k_end + 1);
}

void transposed_direct(const fpt_plan_set &set, int m, fftw_complex *x, const fftw_complex *y,
                       int k_end, std::uint32_t flags, const Workspace &ws) {
  const fpt_transform *T = transform_for_call(&set, m, k_end);
  if (!T) return;
  if (!has_direct(set, *T)) {
    fill_nan(x, transposed_outputs(*T, k_end));
    return;
  }
  const int k_start = T->first_degree;
  fftw_complex *R = ws.result, *W = ws.work, *X = ws.direct_buffer;
  const double *alpha = T->direct_alpha + 1, *beta = T->direct_beta + 1;
  const double *gamma = T->direct_gamma + 1;

  if (flags & FPT_VALUES) {
    double *z = ws.direct_nodes;
    fill_value_nodes(z, k_end);
    copy(X, y, k_end + 1);
    eval_sum_clenshaw_transposed(k_end, k_end, R, z, X, W, alpha, beta, gamma, T->gamma_scale);
    copy(x, R + k_start, k_end - k_start + 1);
    return;
  }

  // The transpose of the DCT-II with entry 0 halved and the factor 1/Nk is
  // the DCT-III with the same factor: the doubling it implies on entry 0
  // cancels the halving.
  const DirectGrid grid = direct_grid(k_end);
  copy(R, y, k_end + 1);
  zero(R + k_end + 1, grid.Nk - (k_end + 1));
  scale(R, 2.0 / (2.0 * grid.Nk), grid.Nk);
  run_dct(set.dct3_plans[grid.set_index], FFTW_REDFT01, grid.Nk, R, R);
  eval_sum_clenshaw_transposed(k_end, grid.Nk - 1, X, set.node_sets[grid.set_index], R, W, alpha,
                               beta, gamma, T->gamma_scale);
  copy(x, X + k_start, k_end - k_start + 1);
}

void trafo_direct(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
                  std::uint32_t flags) {
  if (set) trafo_direct(*set, m, x, y, k_end, flags, workspace_of(*set));
}

void transposed_direct(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y, int k_end,
                       std::uint32_t flags) {
  if (set) transposed_direct(*set, m, x, y, k_end, flags, workspace_of(*set));
}

}  // namespace plim::fpt

extern "C" void fpt_trafo_direct(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y,
                                 int k_end, uint32_t flags) {
  plim::fpt::trafo_direct(set, m, x, y, k_end, flags);
}

extern "C" void fpt_transposed_direct(fpt_plan_set *set, int m, fftw_complex *x,
                                      const fftw_complex *y, int k_end, uint32_t flags) {
  plim::fpt::transposed_direct(set, m, x, y, k_end, flags);
}
