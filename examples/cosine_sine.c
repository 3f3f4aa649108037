/* Cosine and sine transforms of real data in two dimensions, fast and
 * adjoint, against the sums written out below:
 *   cosine  f_j = sum_k f_hat_k cos(2 pi k_0 x_j0) cos(2 pi k_1 x_j1),
 *           k_t = 0 .. N_t - 1 at index k_t,
 *   sine    the same with sin, k_t = 1 .. N_t - 1 at index k_t - 1,
 * and the adjoints f_hat_k = sum_j f_j (the same products), with nodes in
 * [0, 0.5)^2. Exit status 0 when all four agree to the cut-off's accuracy.
 * Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define N0 16
#define N1 12
#define M 100

static const double kPi = 3.14159265358979323846;

/* The relative l2 error of the fast result against the sums of one kind:
 * first = 0 (cosine) or 1 (sine) is the frequency at index 0; adjoint = 0
 * compares f (computed from f_hat), 1 compares f_hat (from f). */
static double error(double (*trig)(double), int first, int adjoint, const double *x,
                    const double *f_hat, const double *f) {
  const int n0 = N0 - first, n1 = N1 - first;
  double exact[N0 * N1 > M ? N0 * N1 : M] = {0};
  int j, i0, i1;
  for (j = 0; j < M; ++j)
    for (i0 = 0; i0 < n0; ++i0)
      for (i1 = 0; i1 < n1; ++i1) {
        const double phi = trig(2.0 * kPi * (i0 + first) * x[2 * j]) *
                           trig(2.0 * kPi * (i1 + first) * x[2 * j + 1]);
        if (adjoint)
          exact[i0 * n1 + i1] += f[j] * phi;
        else
          exact[j] += f_hat[i0 * n1 + i1] * phi;
      }
  return adjoint ? plim_error_l_2_double(exact, f_hat, n0 * n1)
                 : plim_error_l_2_double(exact, f, M);
}

/* Nodes in [0, 0.5): plim_drand48 can return 1, so it is scaled below. */
static void random_nodes(double *x) {
  int j;
  for (j = 0; j < 2 * M; ++j) x[j] = 0.4999999 * plim_drand48();
}

static double larger(double a, double b) { return a > b ? a : b; }

int main(void) {
  plimc_plan c;
  plims_plan s;
  double e_cos, e_sin;

  plimc_init_2d(&c, N0, N1, M);
  random_nodes(c.x);
  plimc_precompute_one_psi(&c);
  plim_vrand_real(c.f_hat, c.coefficient_count, -1.0, 1.0);
  plimc_trafo(&c);
  e_cos = error(cos, 0, 0, c.x, c.f_hat, c.f);
  plimc_adjoint(&c);
  e_cos = larger(e_cos, error(cos, 0, 1, c.x, c.f_hat, c.f));
  plimc_finalize(&c);

  plims_init_2d(&s, N0, N1, M);
  random_nodes(s.x);
  plims_precompute_one_psi(&s);
  plim_vrand_real(s.f_hat, s.coefficient_count, -1.0, 1.0);
  plims_trafo(&s);
  e_sin = error(sin, 1, 0, s.x, s.f_hat, s.f);
  plims_adjoint(&s);
  e_sin = larger(e_sin, error(sin, 1, 1, s.x, s.f_hat, s.f));
  plims_finalize(&s);

  printf("cosine and sine transforms, %d x %d frequencies, %d nodes in [0, 0.5)^2\n", N0, N1, M);
  printf("  cosine: fast and adjoint against the sums, relative l2 error %.1e\n", e_cos);
  printf("  sine:   fast and adjoint against the sums, relative l2 error %.1e\n", e_sin);
  if (!(e_cos < 1e-12 && e_sin < 1e-12)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
