/* The transform nonequispaced in both domains, in two dimensions: 150
 * frequency nodes v_k and 120 space nodes x_j in [-0.5, 0.5)^2, bandwidths
 * N = (24, 16), fast transform and adjoint against the sums written out
 * below,
 *   f_j     = sum_k f_hat_k exp(-2 pi i (N_0 v_k0 x_j0 + N_1 v_k1 x_j1)),
 *   f_hat_k = sum_j f_j     exp(+2 pi i (...)).
 * Exit status 0 when both agree to the default accuracy (about 1e-12).
 * Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define D 2
#define KV 150 /* frequency nodes */
#define M 120  /* space nodes */

static const double kPi = 3.14159265358979323846;
static int N[D] = {24, 16};

/* out = sum over the other side of in times exp(sign 2 pi i sum_t N_t v_t x_t):
 * sign -1 gives the transform (out over j, in over k), +1 the adjoint. */
static void direct_sum(int sign, const double *v, const double *x, fftw_complex *in,
                       fftw_complex *out) {
  const int n_out = sign < 0 ? M : KV, n_in = sign < 0 ? KV : M;
  int o, i, t;
  for (o = 0; o < n_out; ++o) {
    double re = 0.0, im = 0.0;
    for (i = 0; i < n_in; ++i) {
      const int k = sign < 0 ? i : o, j = sign < 0 ? o : i;
      double phase = 0.0;
      for (t = 0; t < D; ++t) phase += N[t] * v[D * k + t] * x[D * j + t];
      phase *= sign * 2.0 * kPi;
      re += in[i][0] * cos(phase) - in[i][1] * sin(phase);
      im += in[i][0] * sin(phase) + in[i][1] * cos(phase);
    }
    out[o][0] = re;
    out[o][1] = im;
  }
}

/* Coordinates in [-0.5, 0.5) (a draw of exactly 1 is taken round to -0.5). */
static void random_nodes(double *x, int n) {
  int i;
  for (i = 0; i < n; ++i) {
    const double r = plim_drand48() - 0.5;
    x[i] = r < 0.5 ? r : -0.5;
  }
}

int main(void) {
  plimg_plan p;
  fftw_complex exact[KV], f[M];
  double e_trafo, e_adjoint;

  plimg_init(&p, D, KV, M, N);
  random_nodes(p.x, D * M);
  random_nodes(p.v, D * KV);
  plimg_precompute_one_psi(&p);

  plim_vrand_unit_complex(p.f_hat, KV);
  plimg_trafo(&p);
  direct_sum(-1, p.v, p.x, p.f_hat, exact);
  e_trafo = plim_error_l_2_complex(exact, p.f, M);

  /* The adjoint leaves f multiplied by its deconvolution factors: keep a
   * copy for the sum. */
  plim_vrand_unit_complex(p.f, M);
  memcpy(f, p.f, sizeof f);
  plimg_adjoint(&p);
  direct_sum(+1, p.v, p.x, f, exact);
  e_adjoint = plim_error_l_2_complex(exact, p.f_hat, KV);

  printf("both domains, d = %d, N = (%d, %d), %d frequency and %d space nodes\n", D, N[0], N[1], KV,
         M);
  printf("  transform against the sum: relative l2 error %.1e\n", e_trafo);
  printf("  adjoint against the sum:   relative l2 error %.1e\n", e_adjoint);
  plimg_finalize(&p);
  if (!(e_trafo < 1e-10 && e_adjoint < 1e-10)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
