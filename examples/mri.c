/* Magnetic-resonance operators with field inhomogeneity: an image of
 * 12 x 12 pixels with a field map w_k, 80 k-space samples x_j with readout
 * times t_j, time bandwidth N3 = 48, both forms (2d1d: time segments of
 * 2-d transforms; 3d: time as a third dimension) against the sum written
 * out below,
 *   f_j = sum_k f_hat_k exp(-2 pi i (k.x_j + N3 t_j w_k)),
 * and its adjoint. Each form is accurate where its window reaches: 2d1d for
 * |t_j| <= 1/2 - m/N3 and |w_k| <= 1/(2 sigma3), 3d with the roles of t
 * and w exchanged. Exit status 0 when all four agree to 1e-9.
 * Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define N0 12
#define N1 12
#define N3 48
#define K (N0 * N1) /* pixels */
#define M 80        /* samples */
#define CUTOFF 6

static const double kPi = 3.14159265358979323846;
static const double kSigma3 = 2.0;

/* The sum (sign -1, f from f_hat) or its adjoint (sign +1, f_hat from f),
 * pixel k = (k0 + N0/2) N1 + (k1 + N1/2). x holds `stride` numbers per node. */
static void direct_sum(int sign, const double *x, int stride, const double *t, const double *w,
                       fftw_complex *in, fftw_complex *out) {
  const int n_out = sign < 0 ? M : K, n_in = sign < 0 ? K : M;
  int o, i;
  for (o = 0; o < n_out; ++o) {
    double re = 0.0, im = 0.0;
    for (i = 0; i < n_in; ++i) {
      const int k = sign < 0 ? i : o, j = sign < 0 ? o : i;
      const double k0 = k / N1 - N0 / 2, k1 = k % N1 - N1 / 2;
      const double phase =
          sign * 2.0 * kPi * (k0 * x[stride * j] + k1 * x[stride * j + 1] + N3 * t[j] * w[k]);
      re += in[i][0] * cos(phase) - in[i][1] * sin(phase);
      im += in[i][0] * sin(phase) + in[i][1] * cos(phase);
    }
    out[o][0] = re;
    out[o][1] = im;
  }
}

static double uniform(double a, double b) { return a + (b - a) * plim_drand48(); }

/* The relative l2 errors of transform and adjoint, given a plan's header,
 * its nodes (stride numbers each), times and field map, all written. */
static double check(plan_header_complex *h, const double *x, int stride, const double *t,
                    const double *w) {
  fftw_complex exact[K], f[M];
  double e, e_adj;
  plim_vrand_unit_complex(h->f_hat, K);
  h->trafo_fn(h); /* 2d1d: f is a new array now; read it through h */
  direct_sum(-1, x, stride, t, w, h->f_hat, exact);
  e = plim_error_l_2_complex(exact, h->f, M);
  plim_vrand_unit_complex(h->f, M);
  memcpy(f, h->f, sizeof f); /* 3d: the adjoint divides f by its time factors */
  h->adjoint_fn(h);
  direct_sum(+1, x, stride, t, w, f, exact);
  e_adj = plim_error_l_2_complex(exact, h->f_hat, K);
  return e > e_adj ? e : e_adj;
}

int main(void) {
  int N[3] = {N0, N1, N3}, n2[2] = {2 * N0, 2 * N1}, n3[3] = {2 * N0, 2 * N1, 2 * N3};
  const double spread = 0.95 * (0.5 - (double)CUTOFF / N3), alias = 0.95 * 0.5 / kSigma3;
  mri_inh_2d1d_plan a;
  mri_inh_3d_plan b;
  double t[M], e_2d1d, e_3d;
  int j, k;

  /* 2d1d: times up to 1/2 - m/N3, field map up to 1/(2 sigma3). */
  mri_inh_2d1d_init_guru(&a, N, M, n2, CUTOFF, kSigma3, PLIM_DEFAULT_FLAGS, FFTW_ESTIMATE);
  for (j = 0; j < M; ++j) {
    a.core_plan.x[2 * j] = uniform(-0.5, 0.499);
    a.core_plan.x[2 * j + 1] = uniform(-0.5, 0.499);
    a.t[j] = uniform(-spread, spread);
  }
  for (k = 0; k < K; ++k) a.w[k] = uniform(-alias, alias);
  plim_precompute_one_psi(&a.core_plan);
  e_2d1d = check((plan_header_complex *)&a, a.core_plan.x, 2, a.t, a.w);
  mri_inh_2d1d_finalize(&a);

  /* 3d: the time is each node's third coordinate, up to 1/(2 sigma3); the
   * field map up to 1/2 - m/N3. */
  mri_inh_3d_init_guru(&b, N, M, n3, CUTOFF, kSigma3, PLIM_DEFAULT_FLAGS, FFTW_ESTIMATE);
  for (j = 0; j < M; ++j) {
    b.core_plan.x[3 * j] = uniform(-0.5, 0.499);
    b.core_plan.x[3 * j + 1] = uniform(-0.5, 0.499);
    t[j] = b.core_plan.x[3 * j + 2] = uniform(-alias, alias);
  }
  for (k = 0; k < K; ++k) b.w[k] = uniform(-spread, spread);
  plim_precompute_one_psi(&b.core_plan);
  e_3d = check((plan_header_complex *)&b, b.core_plan.x, 3, t, b.w);
  mri_inh_3d_finalize(&b);

  printf("magnetic resonance, %d x %d pixels, %d samples, N3 = %d, m = %d\n", N0, N1, M, N3,
         CUTOFF);
  printf("  2d1d transform and adjoint against the sum: relative l2 error %.1e\n", e_2d1d);
  printf("  3d   transform and adjoint against the sum: relative l2 error %.1e\n", e_3d);
  if (!(e_2d1d < 1e-9 && e_3d < 1e-9)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
