/* Quickstart: the life of one plan, a one-dimensional transform with the
 * default settings, checked against the exact sums.
 *
 *   quickstart [N]     bandwidth N (even, default 1024), M = 2N nodes
 *
 * Set up, write random nodes, precompute the window, then run the fast
 * transform and its adjoint beside the direct sums and print the times and
 * the relative l2 errors. Each time is the shortest of five calls after a
 * first one (which also starts the thread teams), so that other work on a
 * busy machine shows as little as it can. Exit status 0 when the fast
 * results agree with the exact ones: the largest difference within
 * 1e-13 (1 + N/1024) of the sum of the input's magnitudes (the rounding of
 * the phases of the exact sums grows with N). Plain C99; links only
 * libplim. */
#include <stdio.h>
#include <stdlib.h>

#include "plim.h"

/* The shortest time of five calls of fn(p), after a first untimed one. */
static double shortest(void (*fn)(plim_plan *), plim_plan *p) {
  double best = 0.0;
  int r;
  fn(p);
  for (r = 0; r < 5; ++r) {
    double t0 = plim_clock_gettime_seconds(), t;
    fn(p);
    t = plim_clock_gettime_seconds() - t0;
    if (r == 0 || t < best) best = t;
  }
  return best;
}

static void copy(fftw_complex *to, fftw_complex *from, int64_t n) {
  int64_t i;
  for (i = 0; i < n; ++i) {
    to[i][0] = from[i][0];
    to[i][1] = from[i][1];
  }
}

int main(int argc, char **argv) {
  int N = 1024, M;
  int64_t j;
  plim_plan p;
  const char *problem;
  fftw_complex *fast;
  double t0, t_pre, t_fast, t_direct, t_fast_adj, t_direct_adj, e_trafo, e_adjoint;
  double e_max_trafo, e_max_adjoint, bound;
  unsigned major, minor, patch;

  if (argc > 1) {
    char *end;
    long v = strtol(argv[1], &end, 10);
    if (*end != '\0' || v < 2 || v > (1L << 24) || v % 2 != 0) {
      fprintf(stderr, "usage: %s [N]   (N even, 2 .. 2^24)\n", argv[0]);
      return 2;
    }
    N = (int)v;
  }
  M = 2 * N;

  /* Set up: sizes, default flags, window table, FFT plans. */
  plim_init_1d(&p, N, M);

  /* Nodes in [-0.5, 0.5) (plim_drand48 lies in [0, 1]: a draw of exactly 1
   * is taken round to -0.5), then the window values of every node. */
  for (j = 0; j < p.node_count; ++j) {
    double v = plim_drand48() - 0.5;
    p.x[j] = v < 0.5 ? v : -0.5;
  }
  t0 = plim_clock_gettime_seconds();
  plim_precompute_one_psi(&p);
  t_pre = plim_clock_gettime_seconds() - t0;
  /* After the precomputation, which the check also looks for. */
  problem = plim_check(&p);
  if (problem) {
    fprintf(stderr, "plan rejected: %s\n", problem);
    plim_finalize(&p);
    return 1;
  }

  fast = (fftw_complex *)plim_malloc((size_t)M * sizeof(fftw_complex));

  /* Transform: samples f from coefficients f_hat, fast and exact (the
   * transform reads only f_hat, so every call gives the same samples). */
  plim_vrand_unit_complex(p.f_hat, p.coefficient_count);
  t_fast = shortest(plim_trafo, &p);
  copy(fast, p.f, p.node_count);
  t_direct = shortest(plim_trafo_direct, &p);
  e_trafo = plim_error_l_2_complex(p.f, fast, p.node_count);
  /* max_j |error| / sum_k |f_hat_k|, meaningful even where f is 0. */
  e_max_trafo = plim_error_l_infty_1_complex(p.f, fast, p.node_count, p.f_hat, p.coefficient_count);

  /* Adjoint: coefficients f_hat from samples f, fast and exact. */
  plim_vrand_unit_complex(p.f, p.node_count);
  t_fast_adj = shortest(plim_adjoint, &p);
  copy(fast, p.f_hat, p.coefficient_count);
  t_direct_adj = shortest(plim_adjoint_direct, &p);
  e_adjoint = plim_error_l_2_complex(p.f_hat, fast, p.coefficient_count);
  e_max_adjoint =
      plim_error_l_infty_1_complex(p.f_hat, fast, p.coefficient_count, p.f, p.node_count);

  plim_get_version(&major, &minor, &patch);
  printf("plim %u.%u.%u: N = %d, M = %d, n = %lld, m = %lld, %lld threads\n", major, minor, patch,
         N, M, (long long)p.n[0], (long long)p.m, (long long)plim_get_num_threads());
  printf("             fast (s)   direct (s)   rel. l2 error\n");
  printf("precompute   %.3e\n", t_pre);
  printf("trafo        %.3e  %.3e    %.2e\n", t_fast, t_direct, e_trafo);
  printf("adjoint      %.3e  %.3e    %.2e\n", t_fast_adj, t_direct_adj, e_adjoint);

  plim_free(fast);
  plim_finalize(&p);
  bound = 1e-13 * (1.0 + N / 1024.0);
  if (!(e_max_trafo < bound && e_max_adjoint < bound)) {
    fprintf(stderr, "check failed: largest error / sum of input magnitudes %.1e, %.1e\n",
            e_max_trafo, e_max_adjoint);
    return 1;
  }
  return 0;
}
