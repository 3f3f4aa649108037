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

/* The GNU form in C++ too: a standard attribute may not follow PLIM_API. */
#if defined(__GNUC__)
#define PLIM_NORETURN __attribute__((noreturn))
#elif defined(__cplusplus)
#define PLIM_NORETURN [[noreturn]]
#else
#define PLIM_NORETURN
#endif

#if defined(__cplusplus)
extern "C" {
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
/*                                                                          */
/* An exhausted allocator (no allocation hook) ends the process with      */
/* status 1 and prints nothing, unless a die hook is set. A hook that      */
/* prints:                                                                  */
/*                                                                          */
/*   static void say(const char *msg) { fputs(msg, stderr); }               */
/*   ...                                                                    */
/*   plim_die_hook = say;  (told "plim_malloc: out of memory\n")            */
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

/* Relative errors of y against the reference x, normalised by the FIRST
 * argument: l_infty max_k |x_k - y_k| / max_k |x_k|, l_2 ||x - y|| / ||x||,
 * l_infty_1 max_k |x_k - y_k| / sum_k |z_k| (m entries of z). Pass the exact
 * values as x. A null y stands for the zero vector. The l_infty and l_2
 * forms return a quiet NaN for n <= 0. */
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
/* k over [-N_0/2, N_0/2) x ... (each N_t even). f_hat is row-major, last   */
/* dimension fastest, frequency k_t at index k_t + N_t/2. x is node-major:  */
/* coordinate t of node j at x[j*d + t], each in [-0.5, 0.5). plim_check    */
/* reports a coordinate outside that range (NaN included); the transforms   */
/* take such a node periodically and stay inside their arrays, but its      */
/* samples are then not those of the sums.                                  */
/*                                                                          */
/* Set-up and its defaults:                                                 */
/*   plim_init, _1d, _2d, _3d  m = 8; n_t = 2 * plim_next_power_of_2(N_t)   */
/*                             (sigma_t = n_t / N_t from 2 to 4); flags     */
/*                             PLIM_DEFAULT_FLAGS_1D (0x7d1) for d < 2,     */
/*                             PLIM_DEFAULT_FLAGS (0x1fd1, with SORT_NODES  */
/*                             and OMP_BLOCKWISE_ADJOINT) for d >= 2;       */
/*                             planner flags 0x41.                          */
/*   plim_init_guru            d, N, M, n, m, flags and planner flags as    */
/*                             given.                                       */
/*   plim_init_lin             the same and the PRE_LIN_PSI table length K  */
/*                             (K <= 0: plim_m2K(m), 10 * 2^24 for m = 8).  */
/*                                                                          */
/* Accuracy: relative l2 error of the fast transform against the direct     */
/* sums at sigma = 2, random nodes and coefficients, measured (the          */
/* adjoint's is about half):                                                */
/*   m      1      2      3      4      5       6       7       8           */
/*   1-d  2e-2   3e-4   3e-6   4e-8   5e-10   6e-12   9e-14   6e-15         */
/*   3-d  3e-2   6e-4   8e-6   1e-7   2e-9    2e-11   2e-13   1e-14         */
/* It falls about as exp(-2 pi m sqrt(1 - 1/sigma)) per dimension, down to  */
/* rounding; PRE_LIN_PSI adds about 3 ((m+2)/K)^2 per dimension.            */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. plim_init* fills the caller's record: sizes, sigma, b, and what the  */
/*     flags ask for: x, f_hat, f (MALLOC_*), phi_hut_inv (PRE_PHI_HUT),    */
/*     one window table, the two grid arrays and both FFT plans (FFT_INIT), */
/*     node_indices (SORT_NODES). Only the first of PRE_FULL_PSI, PRE_PSI,  */
/*     PRE_FG_PSI, PRE_LIN_PSI is kept in flags. Without FFT_INIT the grid  */
/*     arrays and FFT plans are the caller's, and set-up leaves them as the */
/*     record held them: zero the record first (plim_plan p = {0};) or      */
/*     supply them; while they are null the transforms give the direct      */
/*     sums.                                                                */
/*  2. The caller writes x (and sets x, f_hat, f itself where a MALLOC_*    */
/*     bit is clear).                                                       */
/*  3. plim_precompute_one_psi after every change of the nodes: it sorts    */
/*     the nodes (SORT_NODES) and fills the table the flags select.         */
/*  4. plim_trafo / plim_adjoint (also through trafo_fn / adjoint_fn) any   */
/*     number of times; a call allocates nothing but the node sort's        */
/*     scratch.                                                             */
/*  5. plim_finalize once: it frees what set-up allocated, destroys both    */
/*     FFT plans and leaves every field it released null, so the record     */
/*     can be set up again. Arrays the flags left to the caller stay its    */
/*     own. On a released record the transforms, direct sums and            */
/*     precomputations do nothing.                                          */
/* One plan serves one call at a time; distinct plans may run concurrently, */
/* on distinct host threads. The flag bits must not change between set-up   */
/* and release.                                                             */
/*                                                                          */
/* Window values, by the first set of PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI,    */
/* FG_PSI, PRE_LIN_PSI:                                                     */
/*   PRE_FULL_PSI  psi and psi_grid_index, (2m+2)^d entries per node, and   */
/*                 psi_count, filled by the precomputation, read per call.  */
/*   PRE_PSI       psi, (2m+2) d values per node, filled and read.          */
/*   PRE_FG_PSI    psi, 2 d factors per node, filled as asked; the calls    */
/*                 evaluate the window itself, since the two-factor form    */
/*                 holds only for a Gaussian window.                        */
/*   FG_PSI        no table; the window is evaluated, as with no bit.       */
/*   PRE_LIN_PSI   psi, K+1 samples per dimension (independent of the       */
/*                 nodes), filled and interpolated.                         */
/*   no bit        the window is evaluated at every point.                  */
/* Under SORT_NODES the last three sort the nodes afresh in every call.     */
/* Where the window is evaluated (or PRE_PSI filled) for enough points, at  */
/* m = 2 .. 8, it comes from a piecewise polynomial fitted to it, within a  */
/* few units of rounding of the window formula.                             */
/*                                                                          */
/* The fast path runs when, in every dimension, N_t is even, n_t > N_t,     */
/* 0 <= m < N_t and 2m+2 < n_t, and both FFT plans exist. Otherwise every   */
/* transform and adjoint computes the exact direct sums (N_0...N_{d-1} M    */
/* terms): the sizes plim_check reports give exact, slow results.           */
/*                                                                          */
/* Repeatability: one plan run twice with the same thread count on the same */
/* machine gives the same bits, but for the atomic adjoint (below). The     */
/* transform gives the same bits for any node order and thread count. The   */
/* adjoint with OMP_BLOCKWISE_ADJOINT (and SORT_NODES) gives each thread    */
/* its own block of grid rows and repeats bit for bit for a given thread    */
/* count; without it, threads add into shared grid points atomically, in an */
/* order that varies from run to run, so the last bits may differ between   */
/* two runs of the same plan. The gather and the spreading of one to three  */
/* dimensions with m = 2 .. 8 run on the widest registers the processor has */
/* (AVX-512, AVX2 with fused multiply-add, or the SSE2 baseline), chosen at */
/* run time: processors of different kinds round differently.               */
/*                                                                          */
/* Threads: every parallel region runs on up to the OpenMP runtime's        */
/* default team (OMP_NUM_THREADS), on fewer threads where the call has      */
/* little work (a plan of a few thousand nodes runs on one), and the FFTs   */
/* on up to one thread per 2^15 grid points.                                */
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
/* The first problem found, as a constant text in static storage, or null;
 * changes nothing, and the library never calls it. In this order:
 *   "Member f not initialized."       (likewise x, then f_hat: null)
 *   "Number of nodes too small to use PRE_LIN_PSI."  (K < node_count)
 *   "ths->x out of range [-0.5,0.5)"  (a coordinate outside, or NaN)
 *   "Oversampling factor too small"   (n_t <= N_t, per dimension t...)
 *   "polynomial degree N has to be even"   (... then N_t odd)
 * Plans with the last two run the direct sums. */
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

/* ======== end of fpt ======== */

/* ======== Transform on the sphere (plimo) ======== */

/* ======== end of plimo ======== */

/* ======== Transform on the rotation group SO(3) (plimr) ======== */

/* ======== end of plimr ======== */

/* ======== Spherical triangulation (triangulation) ======== */

/* ======== end of triangulation ======== */

#if defined(__cplusplus)
}
#endif

#endif /* PLIM_H */
