/* The sparse transform over the dyadic hyperbolic cross of level J = 5 in
 * two dimensions, with the plan filled by the host as include/plim.h lays
 * it out (the library has no set-up for it): index set and full-grid
 * indices, the block plan with the FFT plans of every block shape, the
 * centre plan, the line plans of the short blocks and the swapped nodes.
 * Fast transform and adjoint against the sums written out below,
 *   f_j = sum_i f_hat_i exp(-2 pi i k(i).x_j),  f_hat_i = sum_j f_j exp(+...),
 * with k(i) read back from sparse_to_full. Exit status 0 when both agree to
 * the cut-off's accuracy. Plain C99; links libplim (and calls the FFT
 * library that its header includes).  */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define LEVEL 5               /* J */
#define G ((LEVEL + 1) / 2)   /* levels 0 .. G */
#define NF (1 << (LEVEL + 2)) /* full grid per dimension */
#define M 200
#define CUTOFF 6
#define SIGMA 2
#define FFT_FLAGS (FFTW_ESTIMATE | FFTW_DESTROY_INPUT)

static const double kPi = 3.14159265358979323846;

/* Appends the block k0 in [a0, a0 + n0), k1 in [a1, a1 + n1) to the index
 * set: row-major over the block's coordinates, the shorter first (k0 first
 * on a tie), each running upward. */
static int add_block(int32_t *index, int i, int a0, int n0, int a1, int n1) {
  int u, v;
  for (u = 0; u < (n0 <= n1 ? n0 : n1); ++u)
    for (v = 0; v < (n0 <= n1 ? n1 : n0); ++v) {
      const int k0 = n0 <= n1 ? a0 + u : a0 + v, k1 = n0 <= n1 ? a1 + v : a1 + u;
      index[i++] = (k0 + NF / 2) * NF + (k1 + NF / 2);
    }
  return i;
}

/* A core plan of bandwidths N (d of them) with FFT lengths SIGMA N. */
static void core_plan(plim_plan *p, int d, int *N, unsigned flags) {
  int n[2] = {SIGMA * N[0], d > 1 ? SIGMA * N[1] : 0};
  plim_init_guru(p, d, N, M, n, CUTOFF, flags, FFT_FLAGS);
}

/* f_j = sum_i f_hat_i e^(-2 pi i k(i).x_j) (sign -1), or the adjoint (+1). */
static void direct_sum(int sign, const plimh_plan *p, fftw_complex *in, fftw_complex *out) {
  const int n_out = sign < 0 ? (int)p->node_count : (int)p->coefficient_count;
  const int n_in = sign < 0 ? (int)p->coefficient_count : (int)p->node_count;
  const double *x = p->act_plan->x;
  int o, i;
  for (o = 0; o < n_out; ++o) {
    double re = 0.0, im = 0.0;
    for (i = 0; i < n_in; ++i) {
      const int c = sign < 0 ? i : o, j = sign < 0 ? o : i;
      const int k0 = p->sparse_to_full[c] / NF - NF / 2, k1 = p->sparse_to_full[c] % NF - NF / 2;
      const double phase = sign * 2.0 * kPi * (k0 * x[2 * j] + k1 * x[2 * j + 1]);
      re += in[i][0] * cos(phase) - in[i][1] * sin(phase);
      im += in[i][0] * sin(phase) + in[i][1] * cos(phase);
    }
    out[o][0] = re;
    out[o][1] = im;
  }
}

int main(void) {
  const int centre = 1 << (LEVEL - G + 1), shapes = LEVEL / 2 + 1;
  const int lines = (int)plim_log2i(CUTOFF) + 1; /* short sides 2^s <= m */
  const unsigned sub_flags = PRE_PHI_HUT | FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_X | MALLOC_F;
  plimh_plan p;
  plim_plan act, mid;
  fftw_complex *exact, *f;
  double e_trafo, e_adjoint;
  int i = 0, l, s, j;

  memset(&p, 0, sizeof p);
  p.d = 2;
  p.J = LEVEL;
  p.sigma = SIGMA;
  p.flags = FULL_GRID_INDEX; /* the plan frees sparse_to_full */
  p.node_count = M;

  /* Levels l = 0 .. G: four blocks of 2^J frequencies, one coordinate in
   * the band B+ = [2^(J-l), 2^(J-l+1)) or B- = -B+ shifted, the other in
   * S = [-2^(l-1), 2^(l-1)) ({0} at level 0); then the centre square. */
  p.coefficient_count = 4 * (G + 1) * (1 << LEVEL) + centre * centre;
  p.sparse_to_full = (int32_t *)plim_malloc(sizeof(int32_t) * p.coefficient_count);
  for (l = 0; l <= G; ++l) {
    const int band = 1 << (LEVEL - l), small = 1 << l, first = l == 0 ? 0 : -(small / 2);
    i = add_block(p.sparse_to_full, i, first, small, band, band);      /* k1 in B+ */
    i = add_block(p.sparse_to_full, i, band, band, first, small);      /* k0 in B+ */
    i = add_block(p.sparse_to_full, i, first, small, -2 * band, band); /* k1 in B- */
    i = add_block(p.sparse_to_full, i, -2 * band, band, first, small); /* k0 in B- */
  }
  add_block(p.sparse_to_full, i, -centre / 2, centre, -centre / 2, centre);
  p.f_hat = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * p.coefficient_count);
  p.f = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * M);

  /* The block plan, grid arrays for SIGMA^2 2^J points, and the FFTs of
   * every block shape (2^s, 2^(J-s)) on them; entry 0 is its own pair. */
  {
    int N[2] = {1, 1 << LEVEL};
    core_plan(&act, 2, N, FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_X | MALLOC_F);
  }
  p.act_plan = &act;
  p.fwd_fft_plans = (fftw_plan *)plim_malloc(sizeof(fftw_plan) * shapes);
  p.bwd_fft_plans = (fftw_plan *)plim_malloc(sizeof(fftw_plan) * shapes);
  p.fwd_fft_plans[0] = act.fft_forward_plan;
  p.bwd_fft_plans[0] = act.fft_backward_plan;
  for (s = 1; s < shapes; ++s) {
    int n[2] = {SIGMA << s, SIGMA << (LEVEL - s)};
    p.fwd_fft_plans[s] = fftw_plan_dft(2, n, act.g_hat_buf, act.g_buf, FFTW_FORWARD, FFT_FLAGS);
    p.bwd_fft_plans[s] = fftw_plan_dft(2, n, act.g_buf, act.g_hat_buf, FFTW_BACKWARD, FFT_FLAGS);
  }

  /* The centre plan reads the block plan's nodes. */
  {
    int N[2] = {centre, centre};
    core_plan(&mid, 2, N, PRE_PHI_HUT | FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_F);
    mid.x = act.x;
  }
  p.centre_plan = &mid;

  /* One-dimensional plans of bandwidth 2^(J-s) for the short sides. */
  p.line_plans = (plim_plan *)plim_malloc(sizeof(plim_plan) * lines);
  for (s = 0; s < lines; ++s) {
    int N[1] = {s <= LEVEL ? 1 << (LEVEL - s) : 1};
    core_plan(&p.line_plans[s], 1, N, sub_flags);
  }

  /* Nodes in [-0.5, 0.5)^2 and their swapped copy (x_j1, x_j0). */
  p.x_swapped = (double *)plim_malloc(sizeof(double) * 2 * M);
  for (j = 0; j < 2 * M; ++j) act.x[j] = 0.999999 * plim_drand48() - 0.5;
  for (j = 0; j < M; ++j) {
    p.x_swapped[2 * j] = act.x[2 * j + 1];
    p.x_swapped[2 * j + 1] = act.x[2 * j];
  }

  exact = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * p.coefficient_count);
  f = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * M);
  plim_vrand_unit_complex(p.f_hat, p.coefficient_count);
  plimh_trafo(&p);
  direct_sum(-1, &p, p.f_hat, exact);
  e_trafo = plim_error_l_2_complex(exact, p.f, M);
  plim_vrand_unit_complex(p.f, M);
  memcpy(f, p.f, sizeof(fftw_complex) * M);
  plimh_adjoint(&p);
  direct_sum(+1, &p, f, exact);
  e_adjoint = plim_error_l_2_complex(exact, p.f_hat, p.coefficient_count);

  printf("sparse hyperbolic cross, d = 2, J = %d: %lld of %d x %d frequencies, %d nodes\n", LEVEL,
         (long long)p.coefficient_count, NF, NF, M);
  printf("  transform against the sum: relative l2 error %.1e\n", e_trafo);
  printf("  adjoint against the sum:   relative l2 error %.1e\n", e_adjoint);
  plim_free(exact);
  plim_free(f);
  plimh_finalize(&p); /* finalizes act and mid, frees the arrays above */
  if (!(e_trafo < 1e-9 && e_adjoint < 1e-9)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
