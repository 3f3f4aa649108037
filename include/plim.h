/*
 * plim - fast nonequispaced Fourier transforms and the family around them.
 *
 * Public C interface (C99 and C++). Every plan follows one life:
 *
 *   set up      plim_init*(&plan, ...)       sizes, flags, arrays, FFT plans
 *   write       plan.x, plan.f_hat or plan.f  the caller's input
 *   precompute  plim_precompute_one_psi(&plan) the window tables the flags ask for
 *   transform   plim_trafo / plim_adjoint     any number of times
 *   release     plim_finalize(&plan)          frees what set-up allocated
 *
 * The caller owns every record and every array that the flags leave to it.
 * Set-up validates nothing; plim_check is the only validator and the library
 * never calls it. Arrays are obtained with plim_malloc and released with
 * plim_free. All arithmetic is double precision; a complex value is FFTW's
 * fftw_complex (real part first).
 */
#ifndef PLIM_H
#define PLIM_H

#include <fftw3.h>
#include <stddef.h>
#include <stdint.h>

#if defined(PLIM_BUILDING_LIBRARY)
#define PLIM_API __attribute__((visibility("default")))
#else
#define PLIM_API
#endif

#if defined(__cplusplus)
#define PLIM_NORETURN [[noreturn]]
extern "C" {
#elif defined(__GNUC__)
#define PLIM_NORETURN __attribute__((noreturn))
#else
#define PLIM_NORETURN
#endif

#define PLIM_VERSION_MAJOR 3
#define PLIM_VERSION_MINOR 4
#define PLIM_VERSION_PATCH 0

/* ------------------------------------------------------------------------ */
/* Allocation, fatal errors and assertions                                  */
/*                                                                          */
/* Every array of every plan comes from plim_malloc and goes back through   */
/* plim_free. The three hooks are null at load and written only by the     */
/* host; each is read afresh at every call. Without an allocation hook      */
/* plim_malloc never returns null (size 0 is served as 1 byte; exhaustion   */
/* calls plim_die, which exits with status 1). With a hook set the size is  */
/* passed on unchanged and the hook's result returned unchanged: a hook     */
/* must not return null for a non-zero size, and must return blocks aligned */
/* to at least 32 bytes (they go straight to FFT planning). A host that     */
/* sets plim_malloc_hook sets plim_free_hook too, before the first          */
/* allocation, and keeps both until the last block is freed.               */
/* ------------------------------------------------------------------------ */

PLIM_API extern void *(*plim_malloc_hook)(size_t n);
PLIM_API extern void (*plim_free_hook)(void *p);
PLIM_API extern void (*plim_die_hook)(const char *msg);

PLIM_API void *plim_malloc(size_t n);
PLIM_API void plim_free(void *p);
/* Tells the die hook (if any), then exits with status 1. */
PLIM_API PLIM_NORETURN void plim_die(const char *msg);
/* Flushes stdout, writes "plim: FILE:LINE: assertion failed: EXPR" to
 * stderr and aborts, in every build type. */
PLIM_API PLIM_NORETURN void plim_assertion_failed(const char *expr, int line, const char *file);

/* ------------------------------------------------------------------------ */
/* Integer helpers, machine constants and run-time queries                  */
/* ------------------------------------------------------------------------ */

typedef enum {
  PLIM_FP_SAFE_MIN = 1,  /* 2^-1022 */
  PLIM_FP_BASE = 2,      /* 2 */
  PLIM_FP_PRECISION = 3, /* 2^-51, epsilon times the base */
  PLIM_FP_MANT_DIG = 4,  /* 53 */
  PLIM_FP_ROUNDING = 5,  /* 0 */
  PLIM_FP_EXP_MIN = 6,   /* -1021 */
  PLIM_FP_VALUE_MIN = 7, /* 2^-1022 */
  PLIM_FP_EXP_MAX = 8,   /* 1024 */
  PLIM_FP_VALUE_MAX = 9  /* (1 - 2^-52) 2^1024, one step below DBL_MAX */
} plim_float_property_code;

PLIM_API int32_t plim_exp2i(int32_t k);
PLIM_API int64_t plim_log2i(int64_t m);
/* -1 for x < 0, 1 for 0, 2 for 1, else the least power of two >= x. */
PLIM_API int64_t plim_next_power_of_2(int64_t x);
PLIM_API void plim_next_power_of_2_exp(int64_t N, int64_t *N2, int64_t *t);
PLIM_API void plim_next_power_of_2_exp_int(int N, int *N2, int *t);
/* A code outside 1..9 fails an assertion and aborts. */
PLIM_API double plim_float_property(int code);
PLIM_API double plim_prod_real(const double *x, int64_t n);
/* Team size of a parallel region opened with the default thread count. */
PLIM_API int64_t plim_get_num_threads(void);
PLIM_API double plim_elapsed_seconds(uint64_t t1, uint64_t t0);
PLIM_API double plim_clock_gettime_seconds(void);
PLIM_API void plim_get_version(unsigned *major, unsigned *minor, unsigned *patch);
/* Default length of the linear-interpolation window table for cut-off m. */
PLIM_API int64_t plim_m2K(int64_t m);
/* "kaiserbessel"; static storage. */
PLIM_API const char *plim_get_window_name(void);

/* ------------------------------------------------------------------------ */
/* Special functions                                                        */
/* ------------------------------------------------------------------------ */

PLIM_API double plim_bessel_i0(double x);
PLIM_API double plim_bsplines(int64_t k, double x);
PLIM_API double plim_sinc(double x);
/* Gamma(z + eps) / Gamma(z + 1) */
PLIM_API double plim_lambda(double z, double eps);
/* sqrt(Gamma(mu + nu + 1) / (Gamma(mu + 1) Gamma(nu + 1))) */
PLIM_API double plim_lambda2(double mu, double nu);

/* ------------------------------------------------------------------------ */
/* Vector kernels, error norms and FFT shift                                */
/*                                                                          */
/* x is the vector written (read by the dot products); y, w, w2 are read.  */
/* The scalars a, b are real also in the complex kernels. n <= 0 makes     */
/* every kernel a no-op (dot products return 0.0).                          */
/* ------------------------------------------------------------------------ */

PLIM_API double plim_dot_complex(fftw_complex *x, int64_t n);
PLIM_API double plim_dot_double(const double *x, int64_t n);
PLIM_API double plim_dot_w_complex(fftw_complex *x, const double *w, int64_t n);
PLIM_API double plim_dot_w_double(const double *x, const double *w, int64_t n);
PLIM_API double plim_dot_w_w2_complex(fftw_complex *x, const double *w, const double *w2,
                                      int64_t n);
PLIM_API double plim_dot_w2_complex(fftw_complex *x, const double *w2, int64_t n);

PLIM_API void plim_cp_complex(fftw_complex *x, fftw_complex *y, int64_t n);
PLIM_API void plim_cp_double(double *x, const double *y, int64_t n);
PLIM_API void plim_cp_a_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n);
PLIM_API void plim_cp_a_double(double *x, double a, const double *y, int64_t n);
PLIM_API void plim_cp_w_complex(fftw_complex *x, const double *w, fftw_complex *y, int64_t n);
PLIM_API void plim_cp_w_double(double *x, const double *w, const double *y, int64_t n);

/* x := a x + y */
PLIM_API void plim_upd_axpy_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n);
PLIM_API void plim_upd_axpy_double(double *x, double a, const double *y, int64_t n);
/* x := x + a y */
PLIM_API void plim_upd_xpay_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n);
PLIM_API void plim_upd_xpay_double(double *x, double a, const double *y, int64_t n);
/* x := a x + b y */
PLIM_API void plim_upd_axpby_complex(fftw_complex *x, double a, fftw_complex *y, double b,
                                     int64_t n);
PLIM_API void plim_upd_axpby_double(double *x, double a, const double *y, double b, int64_t n);
/* x := x + a w y */
PLIM_API void plim_upd_xpawy_complex(fftw_complex *x, double a, const double *w, fftw_complex *y,
                                     int64_t n);
PLIM_API void plim_upd_xpawy_double(double *x, double a, const double *w, const double *y,
                                    int64_t n);
/* x := a x + w y */
PLIM_API void plim_upd_axpwy_complex(fftw_complex *x, double a, const double *w, fftw_complex *y,
                                     int64_t n);
PLIM_API void plim_upd_axpwy_double(double *x, double a, const double *w, const double *y,
                                    int64_t n);

/* Relative errors of x against the reference y (null y: the zero vector).
 * The l_infty and l_2 forms return a quiet NaN for n <= 0. */
PLIM_API double plim_error_l_infty_complex(fftw_complex *x, fftw_complex *y, int64_t n);
PLIM_API double plim_error_l_infty_double(const double *x, const double *y, int64_t n);
PLIM_API double plim_error_l_infty_1_complex(fftw_complex *x, fftw_complex *y, int64_t n,
                                             fftw_complex *z, int64_t m);
PLIM_API double plim_error_l_infty_1_double(const double *x, const double *y, int64_t n,
                                            const double *z, int64_t m);
PLIM_API double plim_error_l_2_complex(fftw_complex *x, fftw_complex *y, int64_t n);
PLIM_API double plim_error_l_2_double(const double *x, const double *y, int64_t n);

/* Exchanges the halves of every dimension of a row-major array, in place. */
PLIM_API void plim_fftshift_complex(fftw_complex *x, int64_t d, const int64_t *N);
PLIM_API void plim_fftshift_complex_int(fftw_complex *x, int d, const int *N);

/* ------------------------------------------------------------------------ */
/* Damping factors and Voronoi weights                                      */
/* ------------------------------------------------------------------------ */

PLIM_API double plim_modified_fejer(int64_t N, int64_t kk);
PLIM_API double plim_modified_jackson2(int64_t N, int64_t kk);
PLIM_API double plim_modified_jackson4(int64_t N, int64_t kk);
PLIM_API double plim_modified_sobolev(double mu, int64_t kk);
PLIM_API double plim_modified_multiquadric(double mu, double c, int64_t kk);
/* Cell lengths of M nodes sorted ascending (M = 1: w[0] = 0). */
PLIM_API void plim_voronoi_weights_1d(double *w, const double *x, int64_t M);

/* ------------------------------------------------------------------------ */
/* Vector printing and random test data                                     */
/*                                                                          */
/* A null vector makes a printer write "null pointer\n" to stdout and exit  */
/* with status -1 (255). The random fillers share the C runtime's rand()    */
/* generator; plim_srand48 seeds it.                                        */
/* ------------------------------------------------------------------------ */

PLIM_API void plim_vpr_double(const double *x, int64_t n, const char *text);
PLIM_API void plim_vpr_complex(fftw_complex *x, int64_t n, const char *text);
PLIM_API double plim_drand48(void);
PLIM_API void plim_srand48(int seed);
PLIM_API void plim_vrand_unit_complex(fftw_complex *x, int64_t n);
PLIM_API void plim_vrand_shifted_unit_double(double *x, int64_t n);
PLIM_API void plim_vrand_real(double *x, int64_t n, double a, double b);

/* ------------------------------------------------------------------------ */
/* Parallel radix sorts of node indices                                     */
/*                                                                          */
/* Stable sorts of n (key, node) records by key, 0 <= key < 2^(rhigh+1).   */
/* keys0 holds the input and receives the result; keys1 is scratch of the  */
/* same length (content unspecified on return) and must not overlap keys0.  */
/* Safe inside a parallel region.                                           */
/* ------------------------------------------------------------------------ */

typedef struct node_index_pair {
  int64_t key;
  int64_t node;
} node_index_pair;

PLIM_API void plim_sort_node_indices_radix_lsdf(int64_t n, node_index_pair *keys0,
                                                node_index_pair *keys1, int64_t rhigh);
PLIM_API void plim_sort_node_indices_radix_msdf(int64_t n, node_index_pair *keys0,
                                                node_index_pair *keys1, int64_t rhigh);

/* ------------------------------------------------------------------------ */
/* Plan headers                                                             */
/*                                                                          */
/* Every plan begins with these six fields, so a pointer to a plan is a     */
/* pointer to its header. trafo_fn reads f_hat and writes f; adjoint_fn     */
/* reads f and writes f_hat. Both read the two array pointers afresh at     */
/* every call, so a caller (the solvers) may put other arrays of the right */
/* length into them between calls.                                          */
/* ------------------------------------------------------------------------ */

typedef void (*plim_transform_fn)(void *plan);

typedef struct plan_header_complex {
  int64_t coefficient_count;
  int64_t node_count;
  fftw_complex *f_hat;
  fftw_complex *f;
  plim_transform_fn trafo_fn;
  plim_transform_fn adjoint_fn;
} plan_header_complex;

typedef struct plan_header_double {
  int64_t coefficient_count;
  int64_t node_count;
  double *f_hat;
  double *f;
  plim_transform_fn trafo_fn;
  plim_transform_fn adjoint_fn;
} plan_header_double;

/* ------------------------------------------------------------------------ */
/* Core nonequispaced transform                                             */
/*                                                                          */
/*   transform  f_j     = sum_k f_hat_k exp(-2 pi i k.x_j)                  */
/*   adjoint    f_hat_k = sum_j f_j     exp(+2 pi i k.x_j)                  */
/*                                                                          */
/* k over [-N_0/2, N_0/2) x ... (each N_t even), nodes x_j in [-0.5, 0.5)^d.*/
/* f_hat is row-major, last dimension fastest, frequency k_t at index      */
/* k_t + N_t/2. x is node-major: coordinate t of node j at x[j*d + t].     */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. plim_init / _1d / _2d / _3d / _guru / _lin fills the caller's record: */
/*     sizes, sigma, b, and what the flags ask for: x, f_hat, f (MALLOC_*), */
/*     phi_hut_inv (PRE_PHI_HUT), one window table, the two grid arrays and */
/*     both FFT plans (FFT_INIT), node_indices (SORT_NODES). Only the first */
/*     of PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI, PRE_LIN_PSI is kept in flags.  */
/*  2. The caller writes x (and sets x, f_hat, f itself where a MALLOC_*    */
/*     bit is clear).                                                       */
/*  3. plim_precompute_one_psi after every change of the nodes: it sorts    */
/*     the nodes (SORT_NODES) and fills the table. FG_PSI alone, or no      */
/*     window bit, needs no precomputation.                                 */
/*  4. plim_trafo / plim_adjoint (also through trafo_fn / adjoint_fn) any  */
/*     number of times; a call allocates nothing but the node sort's        */
/*     scratch. Sizes that fail the fast-path test (m < N_t, 2m+2 < n_t,   */
/*     n_t >= N_t in every dimension, both FFT plans present) give the exact */
/*     direct sums instead.                                                 */
/*  5. plim_finalize once; arrays the flags left to the caller stay its own.*/
/* One plan serves one call at a time; distinct plans may run concurrently. */
/* The flag bits named in flags must not change between set-up and release.*/
/* ------------------------------------------------------------------------ */

/* Core flag word. */
#define PRE_PHI_HUT (1U << 0)            /* tabulate phi_hut_inv at set-up */
#define FG_PSI (1U << 1)                 /* window computed in each call */
#define PRE_LIN_PSI (1U << 2)            /* K+1 samples per dimension, interpolated */
#define PRE_FG_PSI (1U << 3)             /* two factors per node and dimension */
#define PRE_PSI (1U << 4)                /* 2m+2 values per node and dimension */
#define PRE_FULL_PSI (1U << 5)           /* (2m+2)^d products and grid indices */
#define MALLOC_X (1U << 6)               /* set-up allocates x */
#define MALLOC_F_HAT (1U << 7)           /* set-up allocates f_hat */
#define MALLOC_F (1U << 8)               /* set-up allocates f */
#define FFT_OUT_OF_PLACE (1U << 9)       /* g_buf is an array of its own */
#define FFT_INIT (1U << 10)              /* grid arrays and FFT plans */
#define SORT_NODES (1U << 11)            /* visit nodes in grid order */
#define OMP_BLOCKWISE_ADJOINT (1U << 12) /* adjoint spreads by row blocks */

/* Defaults: 0x7d1 for d < 2, 0x1fd1 for d >= 2; planner flags 0x41. */
#define PLIM_DEFAULT_FLAGS_1D \
  (PRE_PHI_HUT | PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_OUT_OF_PLACE | FFT_INIT)
#define PLIM_DEFAULT_FLAGS (PLIM_DEFAULT_FLAGS_1D | SORT_NODES | OMP_BLOCKWISE_ADJOINT)
#define PLIM_DEFAULT_FFTW_FLAGS (FFTW_ESTIMATE | FFTW_DESTROY_INPUT)

typedef struct plim_plan {
  /* plan header */
  int64_t coefficient_count;    /* N_0 ... N_{d-1} */
  int64_t node_count;           /* M */
  fftw_complex *f_hat;          /* coefficient_count values */
  fftw_complex *f;              /* node_count samples */
  plim_transform_fn trafo_fn;   /* the fast transform */
  plim_transform_fn adjoint_fn; /* the fast adjoint */

  int64_t d;                     /* dimension */
  int64_t *N;                    /* bandwidths [d] */
  double *sigma;                 /* oversampling factors n_t / N_t [d] */
  int64_t *n;                    /* FFT lengths [d] */
  int64_t grid_point_count;      /* n_0 ... n_{d-1} */
  int64_t m;                     /* window cut-off: 2m+2 points per dimension */
  double *b;                     /* window shapes pi (2 - 1/sigma_t) [d] */
  int64_t K;                     /* intervals of the PRE_LIN_PSI table */
  uint32_t flags;                /* core flag word */
  uint32_t fftw_flags;           /* FFT planner flags */
  double *x;                     /* nodes [d * node_count], node-major */
  fftw_plan fft_forward_plan;    /* sign -1, g_hat_buf -> g_buf */
  fftw_plan fft_backward_plan;   /* sign +1, g_buf -> g_hat_buf */
  double **phi_hut_inv;          /* d rows of N_t inverse window coefficients */
  double *psi;                   /* the window table the flags select */
  int64_t *psi_grid_index;       /* grid index per full-table entry */
  int64_t *psi_count;            /* (2m+2)^d per node (full table) */
  fftw_complex *g;               /* working pointer: grid samples */
  fftw_complex *g_hat;           /* working pointer: grid coefficients */
  fftw_complex *g_hat_buf;       /* oversampled grid [grid_point_count] */
  fftw_complex *g_buf;           /* second grid, or g_hat_buf when in place */
  node_index_pair *node_indices; /* nodes in grid order (SORT_NODES) */
} plim_plan;

PLIM_API void plim_init(plim_plan *plan, int d, int *N, int node_count);
PLIM_API void plim_init_1d(plim_plan *plan, int N0, int node_count);
PLIM_API void plim_init_2d(plim_plan *plan, int N0, int N1, int node_count);
PLIM_API void plim_init_3d(plim_plan *plan, int N0, int N1, int N2, int node_count);
PLIM_API void plim_init_guru(plim_plan *plan, int d, int *N, int node_count, int *n, int m,
                             unsigned flags, unsigned fftw_flags);
/* As plim_init_guru with the PRE_LIN_PSI table length K (K <= 0: default). */
PLIM_API void plim_init_lin(plim_plan *plan, int d, int *N, int node_count, int *n, int m, int K,
                            unsigned flags, unsigned fftw_flags);
/* The first problem found as a constant text, or null. Changes nothing. */
PLIM_API const char *plim_check(plim_plan *plan);
PLIM_API void plim_finalize(plim_plan *plan);

/* Window precomputation: run after writing the nodes. */
PLIM_API void plim_precompute_one_psi(plim_plan *plan);
PLIM_API void plim_precompute_lin_psi(plim_plan *plan);
PLIM_API void plim_precompute_fg_psi(plim_plan *plan);
PLIM_API void plim_precompute_psi(plim_plan *plan);
PLIM_API void plim_precompute_full_psi(plim_plan *plan);

/* Exact sums, term by term; they overwrite their whole output. */
PLIM_API void plim_trafo_direct(plim_plan *plan);
PLIM_API void plim_adjoint_direct(plim_plan *plan);

/* Fast transform and adjoint (direct sums where the fast path cannot run).*/
PLIM_API void plim_trafo(plim_plan *plan);
PLIM_API void plim_adjoint(plim_plan *plan);
PLIM_API void plim_trafo_1d(plim_plan *plan);
PLIM_API void plim_adjoint_1d(plim_plan *plan);
PLIM_API void plim_trafo_2d(plim_plan *plan);
PLIM_API void plim_adjoint_2d(plim_plan *plan);
PLIM_API void plim_trafo_3d(plim_plan *plan);
PLIM_API void plim_adjoint_3d(plim_plan *plan);

/* ------------------------------------------------------------------------ */
/* Iterative solvers                                                        */
/*                                                                          */
/* Weighted least squares for y - A f_hat over any plan that begins with a */
/* plan header and keeps its counts there (A = trafo_fn, A^H = adjoint_fn).*/
/*  1. set up and precompute the plan;                                      */
/*  2. solver_init_advanced_* (or solver_init_*, which is CGNR);            */
/*  3. write samples, the start value of solution, weights and damping as   */
/*     the flags ask, and alpha for Landweber;                              */
/*  4. solver_before_loop_* once, solver_loop_one_step_* as often as wanted,*/
/*     reading the norms after each step: the solver never tests for       */
/*     convergence;                                                         */
/*  5. solver_finalize_* frees the solver's arrays (not the record or plan).*/
/* Around each call the solver lends its arrays to the header's f_hat / f  */
/* and afterwards adopts whatever pointer the plan left there. Between      */
/* calls the plan's own f_hat and f are the solver's scratch. A zero        */
/* denominator of a step length gives the step length 0.                   */
/* ------------------------------------------------------------------------ */

#define SOLVER_LANDWEBER (1U << 0)
#define SOLVER_STEEPEST_DESCENT (1U << 1)
#define SOLVER_CGNR (1U << 2)
#define SOLVER_CGNE (1U << 3)
#define SOLVER_LANDWEBER_NORMS (1U << 4)
#define SOLVER_WEIGHTS (1U << 5)
#define SOLVER_DAMPING (1U << 6)

typedef struct solver_state_complex {
  plan_header_complex *plan; /* never owned */
  uint32_t solver_flags;
  double *weights;               /* [node_count], SOLVER_WEIGHTS */
  double *damping;               /* [coefficient_count], SOLVER_DAMPING */
  fftw_complex *samples;         /* y [node_count] */
  fftw_complex *solution;        /* f_hat [coefficient_count] */
  fftw_complex *residual;        /* r = y - A f_hat [node_count] */
  fftw_complex *normal_residual; /* z = A^H W r; shares direction unless CGNR */
  fftw_complex *direction;       /* p [coefficient_count] */
  fftw_complex *direction_image; /* v = A D p (steepest descent, CGNR) */
  double alpha;                  /* step length (Landweber: set by caller) */
  double beta;
  double residual_norm2;
  double residual_norm2_old;
  double normal_residual_norm2;
  double normal_residual_norm2_old;
  double direction_norm2;
  double direction_image_norm2;
} solver_state_complex;

typedef struct solver_state_double {
  plan_header_double *plan;
  uint32_t solver_flags;
  double *weights;
  double *damping;
  double *samples;
  double *solution;
  double *residual;
  double *normal_residual;
  double *direction;
  double *direction_image;
  double alpha;
  double beta;
  double residual_norm2;
  double residual_norm2_old;
  double normal_residual_norm2;
  double normal_residual_norm2_old;
  double direction_norm2;
  double direction_image_norm2;
} solver_state_double;

PLIM_API void solver_init_advanced_complex(solver_state_complex *state, plan_header_complex *plan,
                                           unsigned flags);
PLIM_API void solver_init_complex(solver_state_complex *state, plan_header_complex *plan);
PLIM_API void solver_before_loop_complex(solver_state_complex *state);
PLIM_API void solver_loop_one_step_complex(solver_state_complex *state);
PLIM_API void solver_finalize_complex(solver_state_complex *state);

PLIM_API void solver_init_advanced_double(solver_state_double *state, plan_header_double *plan,
                                          unsigned flags);
PLIM_API void solver_init_double(solver_state_double *state, plan_header_double *plan);
PLIM_API void solver_before_loop_double(solver_state_double *state);
PLIM_API void solver_loop_one_step_double(solver_state_double *state);
PLIM_API void solver_finalize_double(solver_state_double *state);

/* ======== Cosine and sine transforms (plimc / plims) ======== */

/* ======== end of plimc / plims ======== */

/* ======== Transform nonequispaced in both domains (plimg) ======== */

/* ======== end of plimg ======== */

/* ======== Sparse hyperbolic-cross transform (plimh) ======== */

/* ======== end of plimh ======== */

/* ======== Magnetic-resonance operators (mri) ======== */

/* ======== end of mri ======== */

/* ======== Fast polynomial transform (fpt) ======== */

/* ------------------------------------------------------------------------ */
/* Transform m of a set is given by three real sequences alpha_k, beta_k,  */
/* gamma_k, k = 0..N (N = 2^t the set's degree bound):                      */
/*   P_0 = 1,  P_1 = alpha_1 x + beta_1,                                    */
/*   P_k = (alpha_k x + beta_k) P_{k-1} + gamma_k P_{k-2}   (k >= 2).      */
/* alpha_0 and beta_0 are never read; gamma_0 scales every output. From    */
/* complex a_k, k = k_start..k_end, the forward transform forms            */
/*   f = gamma_0 sum_k a_k P_k                                              */
/* as its Chebyshev coefficients c_0..c_{k_end} (f = sum c_j T_j) or, with */
/* FPT_VALUES, as its values at cos(pi (j + 1/2)/(k_end + 1)), j = 0..k_end.*/
/* The transposed transform applies the transposed matrix (no conjugation):*/
/* from k_end + 1 values it writes k_end - k_start + 1 coefficients. Real  */
/* and imaginary parts are transformed alike.                               */
/*                                                                          */
/* Life of a set:                                                           */
/*  1. fpt_init(M, t, flags) allocates the set for M transforms of degree  */
/*     bound N = 2^t: Chebyshev node tables, working arrays and the DCT-II */
/*     and DCT-III plans of lengths 4 ... 2N, planned with FFTW_MEASURE     */
/*     inside plim_omp_critical_fftw_plan at plim_get_num_threads() planner */
/*     threads (with many threads planning takes long: seconds for N = 256 */
/*     on a busy machine; inside a parallel region the count is 1). No     */
/*     transform is precomputed yet. t outside 1..30 or M < 0: null.       */
/*  2. fpt_precompute(set, m, alpha, beta, gamma, k_start, threshold) once */
/*     per transform used, 0 <= m < M, 0 <= k_start <= N: alpha, beta,     */
/*     gamma hold N + 1 values each. It tabulates the node values of every  */
/*     cascade step; where they exceed |threshold| in magnitude (unless     */
/*     FPT_UNSTABILIZED) the step is stabilised, folded straight onto P_0   */
/*     and P_1: a lower threshold costs precomputation time and memory and */
/*     buys accuracy. The direct forms keep copies of the three arrays, or  */
/*     under FPT_BORROW_COEFFS the caller's arrays themselves, which the    */
/*     caller then keeps valid and unchanged until fpt_finalize. A second   */
/*     call for the same transform changes nothing; a call with m, k_start */
/*     outside their ranges or a null array does nothing.                  */
/*  3. fpt_trafo / fpt_transposed (fast cascade) and fpt_trafo_direct /    */
/*     fpt_transposed_direct (Clenshaw sums) any number of times on        */
/*     precomputed transforms, with k_start <= k_end <= N; x holds          */
/*     k_end - k_start + 1 values, y k_end + 1. x and y may overlap within  */
/*     one array (y = x - k_start): each call reads all its input before   */
/*     it writes. The fast forms hand k_end <= 3 to the direct forms. With */
/*     FPT_VALUES the fast forms plan a DCT of length k_end + 1 on every    */
/*     call, and y must be aligned as plim_malloc's blocks are. A call     */
/*     allocates nothing through plim_malloc (a DCT plan that the FFT      */
/*     library could not make is replaced by its defining sums, which take */
/*     one scratch block).                                                 */
/*  4. fpt_finalize(set) releases the set and everything it owns; the      */
/*     pointer is invalid afterwards.                                       */
/* Everything comes from plim_malloc and goes back through plim_free. A   */
/* set serves one thread at a time (its transforms share the working       */
/* arrays); distinct sets may be used on distinct threads. Nothing is      */
/* reported: a call that the set cannot serve returns without touching its */
/* output: the fast forms with k_end >= 4 under FPT_DIRECT_ONLY, the direct */
/* forms (and the fast ones for k_end <= 3) under FPT_FAST_ONLY, a null    */
/* set, m outside 0..M-1, k_end outside k_start..N, a transform not        */
/* precomputed. FPT_SYMMETRIC presumes the form of the associated Legendre */
/* recurrence of order m in transform m: beta_k = 0 from index m + 1 on,   */
/* and for m >= 2 alpha_2 = beta_2 = 1, gamma_3 = 0; for other recurrences */
/* it changes the result. Callers hold a set only through the              */
/* pointer fpt_init returns; the records are laid out here for inspection. */
/* ------------------------------------------------------------------------ */

/* Set flag word (fpt_init); 0 gives the stabilised cascade and the direct */
/* forms, coefficient copies and full storage. */
#define FPT_UNSTABILIZED (1U << 0)  /* never stabilise; threshold unused */
#define FPT_DIRECT_ONLY (1U << 2)   /* no cascade data or step buffers */
#define FPT_FAST_ONLY (1U << 3)     /* no direct buffer, nodes or coefficient copies */
#define FPT_BORROW_COEFFS (1U << 4) /* direct forms read the caller's coefficient arrays */
#define FPT_SYMMETRIC (1U << 6)     /* half storage for parity-symmetric recurrences */
/* Call flag word (the transforms). */
#define FPT_VALUES (1U << 5) /* node values instead of Chebyshev coefficients */

/* One cascade step: block l of level tau. */
typedef struct fpt_cascade_step {
  uint8_t is_stable; /* 1 plain step, 0 stabilised step */
  int32_t stab_size; /* stabilised: step length Ns, a power of two */
  int32_t stab_log2; /* stabilised: log2 Ns */
  double **u11;      /* one-element holder of the node values (or null) */
  double **u12;
  double **u21;
  double **u22;
  double *step_scale; /* factor of the first output row */
} fpt_cascade_step;

/* Per-transform data. */
typedef struct fpt_transform {
  fpt_cascade_step **steps; /* [t]; entry tau (1..t-1) holds the steps of
                               level tau; null until precomputed (fast part) */
  int32_t first_degree;     /* k_start */
  double *top_alpha;        /* [t-1]: alpha, beta, gamma at degree 2^i, i = 2..t */
  double *top_beta;
  double *top_gamma;
  double alpha_first;   /* alpha_1 */
  double beta_first;    /* beta_1 */
  double gamma_scale;   /* gamma_0 */
  double *direct_alpha; /* [N+1] copies or borrowed; null without the direct part */
  double *direct_beta;
  double *direct_gamma;
} fpt_transform;

typedef struct fpt_plan_set {
  uint32_t flags;              /* set flag word */
  int32_t transform_count;     /* M */
  int32_t degree_bound;        /* N = 2^t */
  int32_t degree_log2;         /* t */
  fpt_transform *transforms;   /* [M] */
  double **node_sets;          /* [t]; set i: cos(pi/2^(i+2) (j + 0.5)), j < 2^(i+2) */
  fftw_complex *direct_buffer; /* [N+1]; null with FPT_FAST_ONLY */
  fftw_complex *work;          /* [2N] cascade coefficients; DCT planning array */
  fftw_complex *result;        /* [2N] cascade result; direct working array */
  fftw_complex *step_buffer_a; /* [N] each; null with FPT_DIRECT_ONLY */
  fftw_complex *step_buffer_b;
  fftw_complex *step_buffer_c;
  fftw_plan *dct3_plans;     /* [t]: DCT-III of length 2^(i+2), two interleaved sequences */
  fftw_plan *dct2_plans;     /* [t]: DCT-II, same lengths and layout */
  fftw_r2r_kind *dct3_kinds; /* set-up only; null afterwards */
  fftw_r2r_kind *dct2_kinds; /* set-up only; null afterwards */
  int32_t *plan_lengths;     /* set-up only; null afterwards */
  double *direct_nodes;      /* [N+1] value nodes of the direct forms; null with FPT_FAST_ONLY */
} fpt_plan_set;

PLIM_API fpt_plan_set *fpt_init(int M, int t, uint32_t flags);
PLIM_API void fpt_precompute(fpt_plan_set *set, int m, double *alpha, double *beta, double *gamma,
                             int k_start, double threshold);
PLIM_API void fpt_trafo(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y, int k_end,
                        uint32_t flags);
PLIM_API void fpt_transposed(fpt_plan_set *set, int m, fftw_complex *x, const fftw_complex *y,
                             int k_end, uint32_t flags);
PLIM_API void fpt_trafo_direct(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y,
                               int k_end, uint32_t flags);
PLIM_API void fpt_transposed_direct(fpt_plan_set *set, int m, fftw_complex *x,
                                    const fftw_complex *y, int k_end, uint32_t flags);
PLIM_API void fpt_finalize(fpt_plan_set *set);

/* ======== end of fpt ======== */

/* ======== Transform on the sphere (plimo) ======== */

/* ------------------------------------------------------------------------ */
/* Associated Legendre recurrence coefficients                              */
/*                                                                          */
/* For an order n >= 0 the recurrence, k = -1, 0, 1, ...,                   */
/*   P_{k+1}(x) = (alpha_k x + beta_k) P_k(x) + gamma_k P_{k-1}(x),         */
/* started at P_0 = 1 gives for k >= n                                      */
/*   gamma_{-1} (1 - x^2)^((n mod 2)/2) P_k(x) = P_k^n(x),                  */
/* P_k^n = sqrt((k-n)!/(k+n)!) times the associated Legendre function      */
/* without the Condon-Shortley phase (integral of (P_k^n)^2 over [-1, 1] is */
/* 2/(2k+1)); below degree n the coefficients build (1 - x^2)^(n div 2).    */
/* gamma_{-1} = sqrt(Gamma(n + 1/2) / (Gamma(n + 1) sqrt(pi))) scales the   */
/* whole recurrence.                                                        */
/*                                                                          */
/* Shapes (the caller provides every array):                                */
/*   row    order n, bound N: N+2 doubles, position k+1 holds index k,      */
/*          k = -1..N; nothing is written for N < -1, only position 0 for  */
/*          N = -1;                                                         */
/*   table  bound N: rows n = 0..N back to back, row n at n(N+2);           */
/*          (N+1)(N+2) doubles; nothing for N < 0.                          */
/* Orders n < 0 give unspecified values.                                    */
/* ------------------------------------------------------------------------ */

/* 1/sqrt(pi) */
PLIM_API extern const double KSQRTPII;

PLIM_API void alpha_al_row(double *row, int N, int n);
PLIM_API void beta_al_row(double *row, int N, int n);
PLIM_API void gamma_al_row(double *row, int N, int n);
PLIM_API void alpha_al_all(double *table, int N);
PLIM_API void beta_al_all(double *table, int N);
PLIM_API void gamma_al_all(double *table, int N);

/* y[i] := P_k(x[i]), i < size, for P_0 = 1, P_1 = a[1] x + b[1],          */
/* P_j = (a[j] x + b[j]) P_{j-1} + c[j] P_{j-2} (handed the rows above,     */
/* a[j] is alpha_{j-1}; the scale gamma_{-1} is not applied). a[0], b[0],   */
/* c[0], c[1] are not read; size <= 0 writes nothing.                       */
PLIM_API void eval_al(double *x, double *y, int size, int k, double *a, double *b, double *c);
/* As eval_al, but returns 1 as soon as a value exceeds threshold in        */
/* magnitude (the outputs of later points stay unwritten), else 0; k = 0   */
/* writes 1 everywhere and returns 0 without comparing.                     */
PLIM_API int eval_al_thresh(double *x, double *y, int size, int k, double *a, double *b,
                            double *c, double threshold);

/* ------------------------------------------------------------------------ */
/* Nonequispaced fast Fourier transform on the sphere                       */
/*                                                                          */
/* Node j is (phi_j, theta_j) in turns (the angle divided by 2 pi): phi_j   */
/* at x[2j] in [-1/2, 1/2), theta_j at x[2j+1] in [0, 1/2]. With P_k^n the  */
/* functions above,                                                         */
/*   transform  f_j = sum_{n=-N..N} sum_{k=|n|..N} s_k f_hat(k, n)          */
/*                    e^{2 pi i n phi_j} P_k^{|n|}(cos(2 pi theta_j))       */
/*   adjoint    f_hat(k, n) = s_k sum_j f_j                                 */
/*                    e^{-2 pi i n phi_j} P_k^{|n|}(cos(2 pi theta_j))      */
/* s_k = 1, or sqrt((2k+1)/(4 pi)) under PLIMO_ORTHONORMAL (the spherical  */
/* harmonics then being orthonormal on the sphere).                         */
/*                                                                          */
/* f_hat is a row-major grid of 2N+2 rows and 2N+2 columns; (k, n) sits at  */
/* (2N+2)(N+1-n) + (N+1+k). Row 0, columns 0..N and the entries with       */
/* k < |n| hold no coefficient: the transforms ignore them on input and    */
/* use them as working space (PLIMO_ZERO_UNUSED clears them after the      */
/* adjoints). (2N+2)^2 is the header's coefficient count.                   */
/*                                                                          */
/* Order of calls:                                                          */
/*  1. plimo_precompute(Nmax, threshold, flags, fpt_flags), once per        */
/*     process, with Nmax >= the bandwidth of every plan: fills the         */
/*     process-wide tables (the recurrence coefficients of all orders up to */
/*     the next power of two of Nmax) and, for every thread of a default   */
/*     parallel region, one polynomial transform set precomputed for every  */
/*     order (stabilisation threshold as fpt_precompute takes it; 1000 is   */
/*     usual). Of fpt_flags only FPT_UNSTABILIZED is used; the sets are     */
/*     always made with FPT_SYMMETRIC (and borrow the shared tables).       */
/*     Memory grows with the thread count. A later call does nothing until  */
/*     plimo_forget, whatever its arguments.                                */
/*  2. plimo_init / _advanced / _guru fills the caller's record (before or  */
/*     after step 1): sizes, flags, the arrays that PLIMO_OWN_* and        */
/*     PLIMO_KEEP_F_HAT ask for (not cleared) and, unless PLIMO_DIRECT_ONLY */
/*     or N = 0, the embedded 2-d core plan: bandwidths 2N+2, FFT lengths  */
/*     4N, cut-off 6, core flags PLIMO_DEFAULT_CORE_FLAGS (the guru form   */
/*     takes both; MALLOC_X, MALLOC_F_HAT and MALLOC_F are masked out, as   */
/*     the core plan works on this plan's arrays), planner flags            */
/*     FFTW_ESTIMATE | FFTW_DESTROY_INPUT.                                  */
/*  3. The caller writes x (and sets x, f_hat, f itself where a PLIMO_OWN_* */
/*     bit is clear), then calls plimo_precompute_x, again after every      */
/*     change of x: it fills the core plan's window table.                 */
/*  4. plimo_trafo / plimo_adjoint (also through trafo_fn / adjoint_fn) and */
/*     the direct forms any number of times. The fast forms run one         */
/*     polynomial transform per order (the orders split over the threads   */
/*     of step 1, each with its own set), turn the Chebyshev coefficients   */
/*     into Fourier coefficients on the core grid and run the 2-d core     */
/*     transform; the adjoint runs the transposed stages in reverse. The    */
/*     direct forms sum the Legendre recurrence per node or per order.      */
/*     Without PLIMO_KEEP_F_HAT the forward transforms work in f_hat itself */
/*     and leave it overwritten; with it they work in f_hat_work and leave  */
/*     f_hat unchanged. The adjoints write f_hat.                           */
/*  5. plimo_finalize once; then plimo_forget when no plan needs the        */
/*     process-wide tables any more (a later plimo_precompute may cover a  */
/*     larger bandwidth).                                                   */
/*                                                                          */
/* What bad states get: every transform returns without writing anything  */
/* when step 1 has not run (or plimo_forget undid it), when N exceeds the  */
/* degree it covers, or when an array it needs is null. The fast forms     */
/* also return when step 1 was made with PLIMO_DIRECT_ONLY, and for N <= 4 */
/* (where they take the direct forms) when it was made with                 */
/* PLIMO_FAST_ONLY; the direct forms return when it was made with           */
/* PLIMO_FAST_ONLY. A plan set up with PLIMO_DIRECT_ONLY has no core plan:  */
/* its fast forms compute the direct forms. Only one spherical transform   */
/* may run at a time in a process, and none beside plimo_precompute or     */
/* plimo_forget (they share the per-thread sets); the tables are not        */
/* locked.                                                                  */
/* ------------------------------------------------------------------------ */

/* Plan flags. */
#define PLIMO_ORTHONORMAL (1U << 0)  /* factor sqrt((2k+1)/(4 pi)) per degree */
#define PLIMO_DIRECT_CORE (1U << 1)  /* last stage by the core's direct sums */
#define PLIMO_DIRECT_POLY (1U << 2)  /* polynomial stage by the direct forms */
#define PLIMO_OWN_X (1U << 3)        /* set-up allocates x (2M doubles) */
#define PLIMO_OWN_F_HAT (1U << 5)    /* set-up allocates f_hat */
#define PLIMO_OWN_F (1U << 6)        /* set-up allocates f (M values) */
#define PLIMO_KEEP_F_HAT (1U << 7)   /* forward transforms work in f_hat_work */
#define PLIMO_ZERO_UNUSED (1U << 16) /* adjoints clear the entries outside |n| <= k <= N */
/* Bits of plimo_precompute (PLIMO_DIRECT_ONLY also a plan flag). */
#define PLIMO_FAST_ONLY (1U << 13)   /* no shared tables: no direct forms */
#define PLIMO_DIRECT_ONLY (1U << 14) /* no polynomial sets / no core plan */

/* Defaults: plimo_init flags 0x68 (the three PLIMO_OWN_* bits); core flags */
/* 0x1611, cut-off 6.                                                       */
#define PLIMO_DEFAULT_FLAGS (PLIMO_OWN_X | PLIMO_OWN_F_HAT | PLIMO_OWN_F)
#define PLIMO_DEFAULT_CORE_FLAGS \
  (PRE_PHI_HUT | PRE_PSI | FFT_OUT_OF_PLACE | FFT_INIT | OMP_BLOCKWISE_ADJOINT)

typedef struct plimo_plan {
  /* plan header */
  int64_t coefficient_count;    /* (2N+2)^2 */
  int64_t node_count;           /* M */
  fftw_complex *f_hat;          /* (2N+2)^2 coefficients, layout above */
  fftw_complex *f;              /* M samples */
  plim_transform_fn trafo_fn;   /* plimo_trafo */
  plim_transform_fn adjoint_fn; /* plimo_adjoint */

  int32_t N;                /* bandwidth */
  double *x;                /* nodes [2M]: phi, theta in turns */
  uint32_t flags;           /* PLIMO_ bits */
  plim_plan core_plan;      /* 2-d core plan on this plan's arrays */
  fftw_complex *f_hat_work; /* PLIMO_KEEP_F_HAT: (2N+2)^2 working values;
                               otherwise f_hat during the forward transforms */
} plimo_plan;

/* Process-wide precomputation and its release. */
PLIM_API void plimo_precompute(int N, double threshold, unsigned flags, unsigned fpt_flags);
PLIM_API void plimo_forget(void);

/* PLIMO_DEFAULT_FLAGS and the default core plan. */
PLIM_API void plimo_init(plimo_plan *plan, int N, int M);
PLIM_API void plimo_init_advanced(plimo_plan *plan, int N, int M, unsigned flags);
PLIM_API void plimo_init_guru(plimo_plan *plan, int N, int M, unsigned flags, unsigned core_flags,
                              int core_cutoff);
PLIM_API void plimo_precompute_x(plimo_plan *plan);
PLIM_API void plimo_trafo(plimo_plan *plan);
PLIM_API void plimo_adjoint(plimo_plan *plan);
PLIM_API void plimo_trafo_direct(plimo_plan *plan);
PLIM_API void plimo_adjoint_direct(plimo_plan *plan);
/* Releases what set-up allocated (the core plan included); every released */
/* pointer of the record becomes null. A null plan is ignored.            */
PLIM_API void plimo_finalize(plimo_plan *plan);

/* ======== end of plimo ======== */

/* ======== Transform on the rotation group SO(3) (plimr) ======== */

/* ======== end of plimr ======== */

/* ======== Spherical triangulation (triangulation) ======== */

/* ======== end of triangulation ======== */

#if defined(__cplusplus)
}
#endif

#endif /* PLIM_H */
