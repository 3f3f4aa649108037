/* The transform on the sphere at bandwidth N = 16 and 300 points, with
 * orthonormal spherical harmonics (PLIMO_ORTHONORMAL). Checks:
 *  - one harmonic, f_hat(3, -2) = 1: every sample must be
 *      Y_3^-2(theta, phi) = sqrt(7/(4 pi)) e^(-2i phi) P_3^2(cos theta),
 *    P_3^2(x) = 15 x (1 - x^2) / sqrt(5!/1!), the closed form written out
 *    below (angles theta = 2 pi x[2j+1], phi = 2 pi x[2j]);
 *  - the adjoint: <A f_hat, f> = <f_hat, A^H f> for random data;
 *  - the fast transform against the library's direct form.
 * Exit status 0 when all three hold. Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "plim.h"

#define N 16
#define M 300
#define W (2 * N + 2) /* f_hat is a W x W grid */

static const double kPi = 3.14159265358979323846;

/* Where f_hat(k, n) is stored, |n| <= k <= N. */
static int at(int k, int n) { return W * (N + 1 - n) + (N + 1 + k); }

/* Re and Im of sum conj(a_i) b_i over the coefficient entries |n| <= k. */
static void inner_coefficients(fftw_complex *a, fftw_complex *b, double *re, double *im) {
  int k, n;
  *re = *im = 0.0;
  for (k = 0; k <= N; ++k)
    for (n = -k; n <= k; ++n) {
      const double *u = a[at(k, n)], *v = b[at(k, n)];
      *re += u[0] * v[0] + u[1] * v[1];
      *im += u[0] * v[1] - u[1] * v[0];
    }
}

static double bigger(double a, double b) { return a > b ? a : b; }

int main(void) {
  plimo_plan p;
  fftw_complex *f_hat = (fftw_complex *)plim_malloc(sizeof(fftw_complex) * W * W);
  fftw_complex f[M], fast[M];
  double e_harmonic = 0.0, e_direct, lr, li, rr, ri, scale = 0.0;
  int j, k, n;

  plimo_precompute(N, 1000.0, 0U, 0U); /* once per process */
  plimo_init_advanced(&p, N, M, PLIMO_DEFAULT_FLAGS | PLIMO_ORTHONORMAL);
  for (j = 0; j < M; ++j) {
    p.x[2 * j] = 0.999999 * plim_drand48() - 0.5; /* phi in [-1/2, 1/2) turns */
    p.x[2 * j + 1] = 0.5 * plim_drand48();        /* theta in [0, 1/2] */
  }
  plimo_precompute_x(&p);

  /* One harmonic against its closed form. */
  memset(p.f_hat, 0, sizeof(fftw_complex) * W * W);
  p.f_hat[at(3, -2)][0] = 1.0;
  plimo_trafo(&p);
  for (j = 0; j < M; ++j) {
    const double phi = 2.0 * kPi * p.x[2 * j], x = cos(2.0 * kPi * p.x[2 * j + 1]);
    const double y = sqrt(7.0 / (4.0 * kPi)) * 15.0 * x * (1.0 - x * x) / sqrt(120.0);
    e_harmonic =
        bigger(e_harmonic, hypot(p.f[j][0] - y * cos(-2.0 * phi), p.f[j][1] - y * sin(-2.0 * phi)));
  }

  /* Random coefficients: fast against direct, then <A f_hat, f>. The
   * transforms use the entries outside |n| <= k as working space, so the
   * coefficients are kept apart in f_hat. */
  for (k = 0; k <= N; ++k)
    for (n = -k; n <= k; ++n) {
      f_hat[at(k, n)][0] = 2.0 * plim_drand48() - 1.0;
      f_hat[at(k, n)][1] = 2.0 * plim_drand48() - 1.0;
    }
  memcpy(p.f_hat, f_hat, sizeof(fftw_complex) * W * W);
  plimo_trafo(&p);
  memcpy(fast, p.f, sizeof fast);
  memcpy(p.f_hat, f_hat, sizeof(fftw_complex) * W * W);
  plimo_trafo_direct(&p);
  e_direct = plim_error_l_2_complex(p.f, fast, M);

  plim_vrand_unit_complex(f, M);
  for (lr = li = 0.0, j = 0; j < M; ++j) { /* <A f_hat, f> */
    lr += fast[j][0] * f[j][0] + fast[j][1] * f[j][1];
    li += fast[j][0] * f[j][1] - fast[j][1] * f[j][0];
    scale += hypot(fast[j][0], fast[j][1]) * hypot(f[j][0], f[j][1]);
  }
  memcpy(p.f, f, sizeof f);
  plimo_adjoint(&p);
  inner_coefficients(f_hat, p.f_hat, &rr, &ri); /* <f_hat, A^H f> */

  printf("sphere, N = %d, %d points, orthonormal harmonics\n", N, M);
  printf("  single harmonic (3, -2) against its closed form: largest error %.1e\n", e_harmonic);
  printf("  fast against direct transform: relative l2 error %.1e\n", e_direct);
  printf("  <A f_hat, f> = %.12f %+.12fi, <f_hat, A^H f> = %.12f %+.12fi\n", lr, li, rr, ri);
  plimo_finalize(&p);
  plimo_forget();
  plim_free(f_hat);
  if (!(e_harmonic < 1e-10 && e_direct < 1e-10 && hypot(lr - rr, li - ri) < 1e-10 * scale)) {
    fprintf(stderr, "check failed\n");
    return 1;
  }
  return 0;
}
