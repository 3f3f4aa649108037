/* The fast polynomial transform of a Legendre series of degree 64: the
 * recurrence
 *   P_0 = 1, P_1 = x, P_k = ((2k - 1)/k) x P_{k-1} - ((k - 1)/k) P_{k-2},
 * handed to the library as alpha_k = (2k-1)/k, beta_k = 0, gamma_k =
 * -(k-1)/k (gamma_0 = 1 scales the result). From coefficients a_k it gives
 * the Chebyshev coefficients c_j of f = sum_k a_k P_k, or (FPT_VALUES) the
 * values of f at the nodes cos(pi (j + 1/2)/(N + 1)); the transposed
 * transform applies the transposed matrix. Checks, against what is written
 * out below: sum_j c_j cos(j t) = f(cos t) at a few points, the values at
 * the nodes, and <y, A a> = <A^T y, a>. Exit status 0 when all hold.
 * Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>

#include "plim.h"

#define T 6        /* degree bound N = 2^T */
#define N (1 << T) /* degree */

static const double kPi = 3.14159265358979323846;

/* sum_k a_k P_k(x) (real parts) by the Legendre recurrence. */
static double legendre_series(fftw_complex *a, double x) {
  double p0 = 1.0, p1 = x, sum = a[0][0] + a[1][0] * x;
  int k;
  for (k = 2; k <= N; ++k) {
    const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
    sum += a[k][0] * p2;
    p0 = p1;
    p1 = p2;
  }
  return sum;
}

static double bigger(double a, double b) { return a > b ? a : b; }

int main(void) {
  double alpha[N + 1], beta[N + 1], gamma[N + 1];
  fftw_complex *a = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * (N + 1));
  fftw_complex *c = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * (N + 1));
  fftw_complex *y = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * (N + 1));
  fpt_plan_set *set = fpt_init(1, T, 0);
  double e_cheb = 0.0, e_values = 0.0, lhs = 0.0, rhs = 0.0, scale = 0.0;
  int k, j;

  alpha[0] = beta[0] = 0.0; /* not read */
  gamma[0] = 1.0;
  for (k = 1; k <= N; ++k) {
    alpha[k] = (2.0 * k - 1.0) / k;
    beta[k] = 0.0;
    gamma[k] = -(k - 1.0) / k;
  }
  fpt_precompute(set, 0, alpha, beta, gamma, 0, 1000.0);
  for (k = 0; k <= N; ++k) {
    a[k][0] = 2.0 * plim_drand48() - 1.0;
    a[k][1] = 0.0;
  }

  /* Chebyshev coefficients: sum_j c_j T_j(cos t) = sum_j c_j cos(j t). */
  fpt_trafo(set, 0, a, c, N, 0);
  for (k = 0; k < 7; ++k) {
    const double t = kPi * (k + 0.3) / 7.0;
    double s = 0.0;
    for (j = 0; j <= N; ++j) s += c[j][0] * cos(j * t);
    e_cheb = bigger(e_cheb, fabs(s - legendre_series(a, cos(t))));
  }

  /* Values at the Chebyshev nodes. */
  fpt_trafo(set, 0, a, y, N, FPT_VALUES);
  for (j = 0; j <= N; ++j)
    e_values = bigger(e_values, fabs(y[j][0] - legendre_series(a, cos(kPi * (j + 0.5) / (N + 1)))));

  /* Transposed: <y, A a> = <A^T y, a>, without conjugation (real data). */
  for (j = 0; j <= N; ++j) {
    y[j][0] = 2.0 * plim_drand48() - 1.0;
    y[j][1] = 0.0;
    lhs += y[j][0] * c[j][0];
    scale += fabs(y[j][0] * c[j][0]);
  }
  fpt_transposed(set, 0, c, y, N, 0); /* c := A^T y */
  for (k = 0; k <= N; ++k) rhs += c[k][0] * a[k][0];

  printf("polynomial transform, Legendre series of degree %d\n", N);
  printf("  Chebyshev series against the Legendre series: largest error %.1e\n", e_cheb);
  printf("  values at the Chebyshev nodes:                largest error %.1e\n", e_values);
  printf("  <y, A a> = %.15f, <A^T y, a> = %.15f\n", lhs, rhs);
  fpt_finalize(set);
  plim_free(a);
  plim_free(c);
  plim_free(y);
  if (!(e_cheb < 1e-10 && e_values < 1e-10 && fabs(lhs - rhs) < 1e-13 * scale)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
