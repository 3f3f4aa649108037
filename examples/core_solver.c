/* The core transform in two dimensions, and the CGNR solver recovering the
 * coefficients from the samples.
 *
 * A plan of 16 x 16 coefficients and 24 x 24 nodes on a jittered grid:
 * first the fast transform against the sum
 *   f_j = sum_k f_hat_k exp(-2 pi i (k_0 x_j0 + k_1 x_j1)),
 * written out below; then CGNR solves for the coefficients whose samples
 * these are. Exit status 0 when both agree with what they should give.
 * Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define N 16      /* bandwidth per dimension */
#define G 24      /* nodes per dimension */
#define M (G * G) /* nodes */
#define K (N * N) /* coefficients */

static const double kPi = 3.14159265358979323846;

/* f_j = sum_k f_hat_k e^(-2 pi i k.x_j), f_hat row-major, k_t at k_t + N/2. */
static void direct_sum(const double *x, fftw_complex *f_hat, fftw_complex *f) {
  int j, k0, k1;
  for (j = 0; j < M; ++j) {
    double re = 0.0, im = 0.0;
    for (k0 = -N / 2; k0 < N / 2; ++k0)
      for (k1 = -N / 2; k1 < N / 2; ++k1) {
        const double *c = f_hat[(k0 + N / 2) * N + (k1 + N / 2)];
        const double phase = -2.0 * kPi * (k0 * x[2 * j] + k1 * x[2 * j + 1]);
        re += c[0] * cos(phase) - c[1] * sin(phase);
        im += c[0] * sin(phase) + c[1] * cos(phase);
      }
    f[j][0] = re;
    f[j][1] = im;
  }
}

int main(void) {
  plim_plan p;
  solver_state_complex s;
  fftw_complex *exact, *f_hat;
  double e_trafo, e_solve;
  int i, t, it;

  plim_init_2d(&p, N, N, M);
  /* One node in each cell of a G x G grid, moved at random inside it. */
  for (i = 0; i < G; ++i)
    for (t = 0; t < G; ++t) {
      p.x[2 * (i * G + t)] = (i + 0.5 + 0.4 * (2.0 * plim_drand48() - 1.0)) / G - 0.5;
      p.x[2 * (i * G + t) + 1] = (t + 0.5 + 0.4 * (2.0 * plim_drand48() - 1.0)) / G - 0.5;
    }
  plim_precompute_one_psi(&p);
  /* The check comes after the precomputation: it also reports a missing one. */
  if (plim_check(&p)) {
    fprintf(stderr, "plan rejected: %s\n", plim_check(&p));
    plim_finalize(&p);
    return 1;
  }
  exact = (fftw_complex *)plim_malloc(M * sizeof(fftw_complex));
  f_hat = (fftw_complex *)plim_malloc(K * sizeof(fftw_complex));

  /* The fast transform against the sum. */
  plim_vrand_unit_complex(p.f_hat, K);
  memcpy(f_hat, p.f_hat, K * sizeof(fftw_complex));
  plim_trafo(&p);
  direct_sum(p.x, f_hat, exact);
  e_trafo = plim_error_l_2_complex(exact, p.f, M);

  /* CGNR from the samples y = p.f, starting at zero. The solver owns its
   * arrays and uses the plan's f_hat and f as scratch. */
  solver_init_complex(&s, (plan_header_complex *)&p);
  memcpy(s.samples, p.f, M * sizeof(fftw_complex));
  memset(s.solution, 0, K * sizeof(fftw_complex));
  solver_before_loop_complex(&s);
  for (it = 0; it < 50 && s.residual_norm2 > 1e-26 * plim_dot_complex(s.samples, M); ++it)
    solver_loop_one_step_complex(&s);
  e_solve = plim_error_l_2_complex(f_hat, s.solution, K);

  printf("core 2-d, %d x %d coefficients, %d nodes\n", N, N, M);
  printf("  fast transform against the sum: relative l2 error %.1e\n", e_trafo);
  printf("  CGNR after %d steps: residual %.1e, coefficients' relative error %.1e\n", it,
         sqrt(s.residual_norm2 / plim_dot_complex(s.samples, M)), e_solve);

  solver_finalize_complex(&s);
  plim_finalize(&p);
  plim_free(f_hat);
  plim_free(exact);
  if (!(e_trafo < 1e-12 && e_solve < 1e-8)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
