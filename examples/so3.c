/* The transform on the rotation group SO(3) at bandwidth N = 8 and 200
 * rotations (x0, x1, x2) in radians. Checks:
 *  - three Wigner functions, f_hat(l, k, m) = 1 at (8, 8, 8), (1, 1, 0) and
 *    (1, 0, 1): the samples must be the sum of their closed forms
 *      e^(-i (k x2 + m x0)) d^l_{m,k}(x1) with
 *      d^8_{8,8}(b) = cos(b/2)^16, d^1_{0,1}(b) = sin(b)/sqrt(2),
 *      d^1_{1,0}(b) = -sin(b)/sqrt(2),
 *    written out below;
 *  - the adjoint: <A f_hat, f> = <f_hat, A^H f> for random data.
 * Exit status 0 when both hold. Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plim.h"

#define N 8
#define M 200
#define COUNT ((N + 1) * (4 * (N + 1) * (N + 1) - 1) / 3) /* coefficients */

static const double kPi = 3.14159265358979323846;

/* Where f_hat(l, k, m) is stored: k outermost, then m, then l from
 * max(|k|, |m|) to N. */
static int at(int l, int k, int m) {
  int i = 0, kk, mm;
  for (kk = -N; kk <= N; ++kk)
    for (mm = -N; mm <= N; ++mm) {
      const int first = abs(kk) > abs(mm) ? abs(kk) : abs(mm);
      if (kk == k && mm == m) return i + l - first;
      i += N + 1 - first;
    }
  return -1;
}

/* Re and Im of sum conj(a_i) b_i. */
static void inner(fftw_complex *a, fftw_complex *b, int n, double *re, double *im) {
  int i;
  *re = *im = 0.0;
  for (i = 0; i < n; ++i) {
    *re += a[i][0] * b[i][0] + a[i][1] * b[i][1];
    *im += a[i][0] * b[i][1] - a[i][1] * b[i][0];
  }
}

int main(void) {
  plimr_plan p;
  fftw_complex *f_hat = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * COUNT);
  fftw_complex f[M], g[M];
  double e_wigner = 0.0, lr, li, rr, ri;
  int j;

  plimr_init(&p, N, M);
  for (j = 0; j < M; ++j) {
    p.x[3 * j] = kPi * (1.999999 * plim_drand48() - 1.0); /* [-pi, pi) */
    p.x[3 * j + 1] = kPi * plim_drand48();                /* [0, pi] */
    p.x[3 * j + 2] = kPi * (1.999999 * plim_drand48() - 1.0);
  }
  plimr_precompute(&p);

  /* Three Wigner functions against their closed forms. */
  memset(p.f_hat, 0, sizeof(fftw_complex) * COUNT);
  p.f_hat[at(8, 8, 8)][0] = 1.0;
  p.f_hat[at(1, 1, 0)][0] = 1.0;
  p.f_hat[at(1, 0, 1)][0] = 1.0;
  plimr_trafo(&p);
  for (j = 0; j < M; ++j) {
    const double x0 = p.x[3 * j], b = p.x[3 * j + 1], x2 = p.x[3 * j + 2];
    const double d88 = pow(cos(b / 2.0), 16.0), d01 = sin(b) / sqrt(2.0), d10 = -d01;
    const double re = cos(-8.0 * (x2 + x0)) * d88 + cos(-x2) * d01 + cos(-x0) * d10;
    const double im = sin(-8.0 * (x2 + x0)) * d88 + sin(-x2) * d01 + sin(-x0) * d10;
    const double e = hypot(p.f[j][0] - re, p.f[j][1] - im);
    if (e > e_wigner) e_wigner = e;
  }

  /* <A f_hat, f> against <f_hat, A^H f>. */
  plim_vrand_unit_complex(f_hat, COUNT);
  memcpy(p.f_hat, f_hat, sizeof(fftw_complex) * COUNT);
  plimr_trafo(&p);
  memcpy(g, p.f, sizeof g);
  plim_vrand_unit_complex(f, M);
  inner(g, f, M, &lr, &li);
  memcpy(p.f, f, sizeof f);
  plimr_adjoint(&p);
  inner(f_hat, p.f_hat, COUNT, &rr, &ri);

  printf("SO(3), N = %d, %d rotations, %d coefficients\n", N, M, COUNT);
  printf("  three Wigner functions against their closed forms: largest error %.1e\n", e_wigner);
  printf("  <A f_hat, f> = %.10f %+.10fi, <f_hat, A^H f> = %.10f %+.10fi\n", lr, li, rr, ri);
  plimr_finalize(&p);
  plim_free(f_hat);
  if (!(e_wigner < 1e-10 && hypot(lr - rr, li - ri) < 1e-10 * hypot(lr, li))) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
