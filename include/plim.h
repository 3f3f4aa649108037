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
/* Without a hook, blocks of 4 MiB or more are advised for transparent huge */
/* pages (madvise) where the system offers them: fewer page faults at       */
/* set-up and fewer page walks in the transforms.                           */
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
/* generator; plim_srand48 seeds it. plim_drand48 is rand() / RAND_MAX, in  */
/* the closed interval [0, 1]: both ends can be drawn. So                   */
/* plim_drand48() - 0.5 (and every value of plim_vrand_shifted_unit_double) */
/* lies in [-0.5, 0.5] and can be 0.5, which plim_check rejects as a core   */
/* node: take such a draw as -0.5 (examples/quickstart.c does). The complex */
/* filler draws both parts in [0, 1]; plim_vrand_real draws in [a, b].      */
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
/* reports a coordinate outside that range (NaN included), yet the          */
/* transforms take every coordinate modulo 1: a node up to 2^30 grid steps  */
/* out (|n_t x| < 2^30) gives the values of the sums, to a rounding error   */
/* that grows with its distance as that of the sums does (about 1e-13 at    */
/* 100 periods out). Farther out, and for a non-finite coordinate, its      */
/* values are meaningless; no call reads or writes outside its arrays.      */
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
/* Beyond that a wider window only loses: its values and Fourier factors    */
/* grow as exp(b m) and their products cancel, so the rounding grows as     */
/* eps exp(m (b - 2 pi sqrt(1 - 1/sigma))). The window formula (values,     */
/* tables, phi_hut_inv) therefore uses the cut-off                          */
/*   min(m, max(8, round(ln(2^53) / b_t)))                                  */
/* (8 at sigma = 2, 10 at 1.25, 12 at 1): every m up to 8 as given, and     */
/* any larger m as accurate as the best of them, never overflowing. The     */
/* support keeps its 2m+2 points (and their cost), the outer ones holding   */
/* the window's continuation. Grid lengths need not be powers of two: each  */
/* distance n_t x - l is formed to one rounding of its own (the rounding of */
/* n_t x recovered with a fused multiply-add, in software on a processor    */
/* without one), so the accuracy does not fall with n_t or x.               */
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
/*     the nodes (SORT_NODES) and fills the table the flags select. A       */
/*     table that no precomputation has filled since set-up holds NaN in    */
/*     its first entry: the fast transform then sets every sample, the fast */
/*     adjoint every coefficient, to NaN (never numbers that pass for       */
/*     results), and plim_check reports it. (The direct sums, also where    */
/*     the sizes call for them, need no table.)                             */
/*  4. plim_trafo / plim_adjoint (also through trafo_fn / adjoint_fn) any   */
/*     number of times; a call allocates nothing but, where it sorts on a   */
/*     team, the sort's counters (16 kB per thread) and, on a plan without  */
/*     SORT_NODES whose grids are the caller's (no FFT_INIT), an order of   */
/*     its own (32 bytes per node, where the call runs on more than one     */
/*     thread).                                                             */
/*  5. plim_finalize once: it frees what set-up allocated, destroys both    */
/*     FFT plans and leaves every field it released null, so the record     */
/*     can be set up again. Arrays the flags left to the caller stay its    */
/*     own. On a released record the transforms, direct sums and            */
/*     precomputations do nothing.                                          */
/* An allocation hook that returns null (which a hook must not do) leaves   */
/* a plan that every call takes without writing through null and that       */
/* plim_finalize releases whole: set-up leaves null what it could not       */
/* allocate and makes nothing that depends on it. A plan without its table  */
/* drops the table bit (and one without phi_hut_inv PRE_PHI_HUT) and        */
/* evaluates the window; one without grids or FFT plans gives the direct    */
/* sums; one without x, f_hat, f or its sizes does nothing.                 */
/* One plan serves one call at a time; distinct plans may run concurrently, */
/* on distinct host threads. The flag bits must not change between set-up   */
/* and release.                                                             */
/*                                                                          */
/* Window values, by the first set of PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI,    */
/* FG_PSI, PRE_LIN_PSI:                                                     */
/*   PRE_FULL_PSI  psi and psi_grid_index, (2m+2)^d entries per node, and   */
/*                 psi_count, filled by the precomputation, read per call.  */
/*   PRE_PSI       psi, (2m+2) d values per node, filled; read per call, in */
/*                 the order of the precomputation's sort where the plan    */
/*                 has one (calls that read the rows are as fast as or      */
/*                 faster than calls that evaluate the window's polynomial  */
/*                 below).                                                  */
/*   PRE_FG_PSI    psi, 2 d factors per node, filled as asked; the calls    */
/*                 evaluate the window itself, since the two-factor form    */
/*                 holds only for a Gaussian window.                        */
/*   FG_PSI        no table; the window is evaluated, as with no bit.       */
/*   PRE_LIN_PSI   psi, K+1 samples per dimension (independent of the       */
/*                 nodes), filled and interpolated.                         */
/*   no bit        the window is evaluated at every point.                  */
/* Their memory, in bytes, with M nodes: PRE_PSI 8 (2m+2) d M (144 d M at   */
/* m = 8); PRE_FULL_PSI 16 (2m+2)^d M for psi and psi_grid_index and 8 M    */
/* for psi_count (5.2 kB per node in 2-d, 93 kB in 3-d at m = 8);           */
/* PRE_FG_PSI 16 d M; PRE_LIN_PSI 8 (K+1) d whatever M, which the default K */
/* (plim_m2K, (m+2) 2^24 from m = 8 on) makes 1.34e9 per dimension at       */
/* m = 8: with plim_init_lin and K = (m+2) 4096 it is 3.3e5 per dimension   */
/* at m = 8, for about 2e-7 more error. Each grid takes 16 n_0...n_{d-1}    */
/* (two grids with FFT_OUT_OF_PLACE). SORT_NODES: node_indices, 16 M, and  */
/* beside it a copy of the coordinates taken at each sort, in the order's   */
/* positions, 8 d M (16 d M for the last three strategies below, whose      */
/* calls also keep one in node order), at least 16 M: the calls read the    */
/* nodes in grid order from it, and the sort uses its room as scratch;      */
/* in all 16 (M+1) + max(16 M, 8 d M) bytes, or 16 (M+1) + max(16 M,        */
/* 16 d M) for the last three. A plan without SORT_NODES set up with        */
/* FFT_INIT keeps the same storage, as many bytes, after the grid values    */
/* in g_hat_buf's block (node_indices stays null): a node order of its own  */
/* that its calls follow as a sorted plan's follow node_indices, made by    */
/* the precomputation of a node table and otherwise by the first call after */
/* the nodes changed (32 M bytes in 1-d, 48 M in 2-d and 64 M in 3-d        */
/* without a table; 32 M, 32 M and 40 M beside PRE_PSI). The last three     */
/* strategies sort the nodes in a call unless every coordinate still        */
/* equals, bit for bit, the copy taken at the last sort (a comparison in    */
/* turn, a tenth of an FFT or less).                                        */
/* Where the window is evaluated (or PRE_PSI filled) for enough points, at  */
/* m = 2 .. 8, it comes from a piecewise polynomial fitted to it (once per  */
/* m and sigma in a process) at the node's exact offset: for the PRE_PSI    */
/* fill within a few units of rounding of the window formula, each value to */
/* its own last digits; where the calls evaluate it, of lower degree,       */
/* within the rounding of the window's largest value, all that the sums     */
/* formed from it keep.                                                     */
/*                                                                          */
/* The fast path runs when, in every dimension, N_t is even, n_t > N_t,     */
/* 0 <= m < N_t and 2m+2 < n_t, and both FFT plans exist. Otherwise every   */
/* transform and adjoint computes the exact direct sums (N_0...N_{d-1} M    */
/* terms): the sizes plim_check reports give exact, slow results.           */
/*                                                                          */
/* Repeatability: one plan run twice with the same thread count on the same */
/* machine gives the same bits. The transform gives the same bits for any   */
/* node order and thread count. The adjoint gives each thread its own block */
/* of grid rows, so no addition is shared or atomic, and repeats bit for    */
/* bit for a given thread count, whatever the flags: over the plan's sorted */
/* nodes (node_indices under SORT_NODES, with or without                    */
/* OMP_BLOCKWISE_ADJOINT, else the order beside the grid), and where the    */
/* grids are the caller's over an order the call makes for itself (one      */
/* radix pass over coarse keys; two in three dimensions). In three          */
/* dimensions, where the grids lie apart (FFT_OUT_OF_PLACE) and the first   */
/* dimension holds two slabs of 2m+1 rows, the spreading goes by slabs      */
/* instead: the nodes whose windows start in a slab are walked once, the    */
/* rows of their windows past the slab go to a halo in the room of g_hat    */
/* (which the backward FFT overwrites) and are added once the team has      */
/* joined, so that every grid point sums in one order and the adjoint gives */
/* the same bits on any team. The gather and the spreading of one to three  */
/* dimensions with m = 2 .. 8 run on the widest registers the processor has */
/* (AVX-512, AVX2 with fused multiply-add, or the SSE2 baseline), chosen at */
/* run time: processors of different kinds round differently.               */
/*                                                                          */
/* Threads: every parallel region runs on the OpenMP runtime's default team */
/* (OMP_NUM_THREADS) or, where the call has little work (a plan of a few    */
/* thousand nodes), on one thread; never on a part of the team, which would */
/* make the runtime end idle threads and start them again at every call.    */
/* The FFTs run on the team, or on one thread for fewer than 2^16 grid      */
/* points. Set-up and the precomputation take the team only where their     */
/* work takes a millisecond or more on one thread (a 1-d table of 10^5      */
/* nodes, a sort of 2^16). On a machine busy with other work the runtime's  */
/* default of active waiting lets idle threads spin on the processors the   */
/* working ones need: there set OMP_WAIT_POLICY=PASSIVE (a 2-d set-up of    */
/* 256^2, 10^5 nodes measured 174 ms at 15 spinning threads, 4 ms passive,  */
/* 2.5 ms on one thread, before set-up's teams were sized; now 3 ms at 15   */
/* spinning), or fewer threads than processors.                             */
/*                                                                          */
/* Choosing a flag word (PRE_PHI_HUT, the MALLOC_* bits, FFT_OUT_OF_PLACE   */
/* and FFT_INIT beside the bits named; FFT units: the FFT of the plan's own */
/* grid, 8 threads; bench/README.md has the measurements):                  */
/*   many calls on the same nodes: PRE_PSI | SORT_NODES |                   */
/*     OMP_BLOCKWISE_ADJOINT (PLIM_DEFAULT_FLAGS), or the same word without */
/*     PRE_PSI: calls of 2.1 to 2.3 FFTs in 1-d, 1.7 to 2.1 in 2-d, in 3-d  */
/*     12 to 14 a transform and 18 to 20 an adjoint (the word with the      */
/*     table as fast or up to a tenth faster). PRE_PSI                      */
/*     adds a table of 8 (2m+2) d M bytes and a set-up of 1.4 to 3.5 FFTs   */
/*     (the sort and the table fill); without it the set-up is 0.25 to 1.1  */
/*     FFTs and the first call after the nodes change sorts them (0.5 to    */
/*     1.1 FFTs). SORT_NODES without OMP_BLOCKWISE_ADJOINT costs the same,  */
/*     and so, with FFT_INIT, does a word without SORT_NODES (PRE_PSI alone */
/*     is the 1-d default): its calls follow the order beside its grid,     */
/*     which its precomputation sorts (so the 1-d default's set-up is that  */
/*     of the best word, some 3 FFTs). Only where the grids are the         */
/*     caller's does every call order the nodes for itself, 1.4 to 1.7      */
/*     times as long in 1-d and 2-d, the 3-d adjoint 1.4 times.             */
/*   one call, or new nodes at every call: no window bit, with or without   */
/*     SORT_NODES | OMP_BLOCKWISE_ADJOINT: set-up and one transform 4.3 to  */
/*     5.8 FFTs in 1-d, 2.8 to 5.1 in 2-d, 17 to 22 in 3-d (the FFT and the */
/*     gather 1.9 to 2.4 in 1-d and 2-d; the rest is set-up, the sort and   */
/*     the first touch of the arrays).                                      */
/*   PRE_FULL_PSI only for small plans: (2m+2)^d entries per node.          */
/*   For an accuracy eps, m and sigma (the guru set-up's n_t = sigma N_t):  */
/*   the table of errors above per sigma, and bench/README.md for the       */
/*   (sigma, m) that cost least per dimension.                              */
/*   FFT planner flags for many calls: FFTW's estimated plans of large      */
/*     grids run well below its measured ones (8 threads: a 2-d FFT of      */
/*     1024^2 5 to 6 ms against 0.7). fftw_flags FFTW_MEASURE |             */
/*     FFTW_DESTROY_INPUT halves the best word's 2-d transform and adjoint  */
/*     (10 to 12 ms -> 5 to 6.6), the 1-d one takes a fifth less, the 3-d   */
/*     one a tenth or less. Planning takes 0.4 to 2 s for those 2-d and 3-d */
/*     grids, 4 to 8 s for a 1-d grid of 2^21 points, once per grid and     */
/*     thread count in a process: FFTW keeps what it measured (wisdom), and */
/*     later plans of the grid, FFTW_ESTIMATE ones too, take the measured   */
/*     plan at once; fftw_export_wisdom_to_filename and                     */
/*     fftw_import_wisdom_from_filename carry it to later runs. Measured    */
/*     plans may differ between processes, and so may the bits of results.  */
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
 *   "Member psi not initialized."     (a window table that no
 *                                      precomputation has filled: check
 *                                      after plim_precompute_one_psi)
 * Plans with the two size messages run the direct sums. */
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
/*  2. solver_init_advanced_* (or solver_init_*, which is CGNR) allocates,  */
/*     contents unset, samples, solution, residual and direction, also      */
/*     normal_residual (CGNR), direction_image (steepest descent, CGNR),    */
/*     weights (SOLVER_WEIGHTS) and damping (SOLVER_DAMPING). The solver    */
/*     owns them all; the plan stays the caller's;                          */
/*  3. write every entry of samples (y), of solution (the start value),     */
/*     of weights w_j and of damping d_k as the flags ask, and alpha for    */
/*     Landweber (without its bit, every w_j or d_k is 1);                  */
/*  4. solver_before_loop_* once, solver_loop_one_step_* as often as wanted,*/
/*     reading the norms after each step: the solver never tests for       */
/*     convergence. solution holds the current iterate and residual         */
/*     r = y - A f_hat of it; the norms are weighted squares (below), and   */
/*     plain Landweber keeps none unless SOLVER_LANDWEBER_NORMS is set;     */
/*  5. solver_finalize_* frees the solver's arrays (not the record or plan):*/
/*     copy the solution out before.                                        */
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
  double *weights;                  /* [node_count], SOLVER_WEIGHTS */
  double *damping;                  /* [coefficient_count], SOLVER_DAMPING */
  fftw_complex *samples;            /* y [node_count] */
  fftw_complex *solution;           /* f_hat [coefficient_count] */
  fftw_complex *residual;           /* r = y - A f_hat [node_count] */
  fftw_complex *normal_residual;    /* z = A^H W r; shares direction unless CGNR */
  fftw_complex *direction;          /* p [coefficient_count] */
  fftw_complex *direction_image;    /* v = A D p (steepest descent, CGNR) */
  double alpha;                     /* step length (Landweber: set by caller) */
  double beta;                      /* direction update of the last step (CG) */
  double residual_norm2;            /* sum_j w_j |r_j|^2, a squared norm */
  double residual_norm2_old;        /* the same before the last step (CGNE) */
  double normal_residual_norm2;     /* sum_k d_k |z_k|^2 */
  double normal_residual_norm2_old; /* the same before the last step (CGNR) */
  double direction_norm2;           /* sum_k d_k |p_k|^2 (CGNE) */
  double direction_image_norm2;     /* sum_j w_j |v_j|^2 */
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

/* ------------------------------------------------------------------------ */
/* Cosine and sine transforms on real data                                  */
/*                                                                          */
/*   cosine  f_j     = sum_k f_hat_k prod_t cos(2 pi k_t x_{j,t})           */
/*           f_hat_k = sum_j f_j     prod_t cos(2 pi k_t x_{j,t})  (adjoint)*/
/*   sine    the same with sin                                              */
/*                                                                          */
/* Cosine: k over [0, N_0) x ... x [0, N_{d-1}), frequency k_t at index k_t.*/
/* Sine: k over [1, N_0) x ..., frequency k_t at index k_t - 1 (N_t - 1    */
/* coefficients per dimension). f_hat is row-major, last dimension fastest;*/
/* x is node-major (coordinate t of node j at x[j*d + t]), each coordinate */
/* in [0, 0.5). All data are real (double). The two plans have the same    */
/* fields and functions under the prefixes plimc_ (cosine) and plims_      */
/* (sine); plimc_ stands for both below.                                    */
/*                                                                          */
/* Each is the core's scheme on a real grid that covers [0, 0.5] only: the */
/* cosine data are even about 0 and 0.5, the sine data odd, so a window    */
/* point outside the grid is mirrored back onto it (with the sign, for the */
/* sine). One real-to-real FFT per call: a DCT-I (FFTW_REDFT00) in every   */
/* dimension for the cosine, a DST-I (FFTW_RODFT00) for the sine; the      */
/* transform and the adjoint run the same FFT plan. Grid of n_t points,    */
/* window period P_t and oversampling factor sigma_t = P_t / (2 N_t):      */
/*   cosine  P_t = 2 (n_t - 1), grid point l at l / P_t (0 .. 0.5)          */
/*   sine    P_t = 2 (n_t + 1), grid point l at (l + 1) / P_t (inside)      */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. plimc_init / _1d / _2d / _3d / _guru fills the caller's record:      */
/*     d, N, n, sigma, b, r2r_kinds and, as the flags ask, x, f_hat, f      */
/*     (MALLOC_*), phi_hut_inv (PRE_PHI_HUT: d rows of N_t, sine N_t - 1,  */
/*     inverse window coefficients, filled now), one window table (below;  */
/*     allocated, not filled), the grids g_hat_buf and g_buf and the FFT   */
/*     plan (FFT_INIT; g_buf is g_hat_buf itself without FFT_OUT_OF_PLACE).*/
/*     Set-up validates nothing.                                            */
/*     Defaults of the simple forms: m = 8, planner flags 0x41 (ESTIMATE | */
/*     DESTROY_INPUT), flags 0x7d1 for d < 2 and 0xfd1 (with SORT_NODES)   */
/*     for d >= 2, and                                                      */
/*       cosine  n_t = 2 next_power_of_2(N_t) - 2, sigma_t = (n_t-1)/N_t    */
/*       sine    n_t = 2 next_power_of_2(N_t) - 1, sigma_t = (n_t+1)/N_t    */
/*     (N_t = 16: cosine n_t = 30, sigma_t = 1.8125; sine n_t = 31, 2.0).   */
/*     The guru form takes n, m and both flag words; OMP_BLOCKWISE_ADJOINT */
/*     adds SORT_NODES, as in the core. Neither bit has an effect here.    */
/*  2. The caller writes x, and f_hat or f (and sets x, f_hat, f itself     */
/*     where a MALLOC_* bit is clear).                                      */
/*  3. plimc_precompute_one_psi after every change of the nodes fills the  */
/*     table that the flags name; the single precomputations fill only     */
/*     their own table and do nothing on a plan with another one. Until a  */
/*     precomputation fills it, the table's first entry is NaN: the fast   */
/*     transform then gives NaN in every sample, the fast adjoint in every */
/*     coefficient, and plimc_check reports it.                            */
/*  4. plimc_trafo / plimc_adjoint (also through trafo_fn / adjoint_fn) and*/
/*     the direct sums any number of times, in any order. A transform      */
/*     allocates nothing.                                                   */
/*  5. plimc_finalize once: it frees what set-up allocated (by the flags)  */
/*     and destroys the FFT plan, and leaves every field it freed null.    */
/* The caller owns the record and every array whose MALLOC_* bit is clear; */
/* without FFT_INIT the grids and the FFT plan are the caller's too (zero  */
/* the record or supply them).                                             */
/*                                                                          */
/* Window tables: the first set of PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI and    */
/* PRE_LIN_PSI is kept in flags, the others cleared. PRE_PSI holds 2m+2    */
/* window values per node and dimension (d node_count (2m+2) doubles);     */
/* PRE_FULL_PSI (2m+2)^d products with their grid indices per node, in     */
/* psi, psi_grid_index and psi_count (the sine's products carry the signs */
/* of the mirroring, 0 where a point falls on 0 or 0.5); PRE_LIN_PSI K + 1 */
/* samples per dimension, K = (m + 2) 1024 set at set-up (K is not written */
/* otherwise), independent of the nodes; PRE_FG_PSI two factors per node  */
/* and dimension. The transforms read the PRE_PSI, PRE_FULL_PSI and        */
/* PRE_LIN_PSI tables; PRE_FG_PSI's table is filled, but under PRE_FG_PSI  */
/* and FG_PSI the transforms evaluate the window itself (the two-factor    */
/* form is exact for a Gaussian window only), as they do without a window */
/* bit. Without PRE_PHI_HUT each call evaluates the window's coefficients. */
/*                                                                          */
/* Accuracy: relative l2 error of the fast transforms against the direct  */
/* sums, measured at sigma = 2 in one to three dimensions: about 3e-4      */
/* (m = 2), 4e-6 (3), 5e-8 (4), 5e-10 (5), 5e-12 (6), 6e-14 (7) and 1e-14 */
/* (m = 8); PRE_LIN_PSI (1024 samples per grid step) stops near 2e-7. A     */
/* larger m is as accurate as the best cut-off up to it, and the period P_t */
/* need not be a power of two: the window rules of the core hold here (its  */
/* cut-off for large m, distances P_t x - q to one rounding), at every      */
/* bandwidth (the default cosine grid at N = 2^16 as at 256).               */
/*                                                                          */
/* Bad input: plimc_check names the first problem found, or returns null:  */
/* "Member f not initialized.", "Member x not initialized.", "Member f_hat */
/* not initialized.", "ths->x out of range [0.0,0.5)" (also for a NaN),    */
/* and per dimension "Oversampling factor too small" (sigma_t <= 1),       */
/* "Polynomial degree N is smaller than cut-off m" (N_t - 1 <= m) and      */
/* "polynomial degree N has to be even", and last "Member psi not          */
/* initialized." (a window table that no precomputation has filled: check  */
/* after the precomputation). Where it reports one of the three size       */
/* problems, or m < 0, or the plan has no FFT plan or grid, the fast       */
/* transforms compute the direct sums instead. Nodes outside [0, 0.5) are  */

/* mirrored like window points, so a few periods out they still give the  */
/* sums' values (beyond 2^30 grid steps, and for a non-finite coordinate, */
/* taken as 0, a meaningless one): no call reads or writes outside its     */
/* arrays. The direct sums and the transforms do nothing where x, f_hat or */
/* f is null, and on a released record. An allocation hook that returns    */
/* null (which a hook must not do) leaves a plan that every call takes     */
/* safely and plimc_finalize releases whole: what set-up could not         */
/* allocate stays null; without its table the plan drops the table bit     */
/* (the window is evaluated), without phi_hut_inv PRE_PHI_HUT, and         */
/* without grids or FFT plan it gives the direct sums.                     */
/*                                                                          */
/* Threads: the fast transforms and the precomputations run their loops    */
/* over nodes, grid rows and coefficients in OpenMP parallel regions (small */
/* loops on the calling thread alone); every sample, coefficient and grid  */
/* value is summed by one thread in a fixed order, so the results do not   */
/* depend on the thread count, and the adjoint repeats bit for bit. The    */
/* direct sums are serial. Set-up does not set the FFT library's planner   */
/* thread count: the FFT plan takes the count of the last core set-up (1   */
/* before any) and runs on that many threads. One plan serves one call at  */
/* a time; distinct plans may run concurrently.                            */
/* ------------------------------------------------------------------------ */

/* The fields of both records, in this order. */
#define PLIM_TRIG_PLAN_FIELDS                                               \
  /* plan header */                                                         \
  int64_t coefficient_count;    /* cosine prod N_t, sine prod (N_t - 1) */  \
  int64_t node_count;           /* M */                                     \
  double *f_hat;                /* coefficient_count values */              \
  double *f;                    /* node_count samples */                    \
  plim_transform_fn trafo_fn;   /* the fast transform */                    \
  plim_transform_fn adjoint_fn; /* the fast adjoint */                      \
                                                                            \
  int64_t d;                /* dimension */                                 \
  int64_t *N;               /* bandwidths [d] */                            \
  int64_t *n;               /* real-to-real FFT lengths [d] */              \
  int64_t grid_point_count; /* n_0 ... n_{d-1} */                           \
  double *sigma;            /* oversampling factors P_t / (2 N_t) [d] */    \
  int64_t m;                /* window cut-off: 2m+2 points per dimension */ \
  double *b;                /* window shapes pi (2 - 1/sigma_t) [d] */      \
  int64_t K;                /* intervals of the PRE_LIN_PSI table */        \
  uint32_t flags;           /* core flag word */                            \
  uint32_t fftw_flags;      /* FFT planner flags */                         \
  double *x;                /* nodes [d * node_count], node-major */        \
  fftw_plan r2r_plan;       /* g_hat_buf -> g_buf, transform and adjoint */ \
  int32_t *r2r_kinds;       /* FFTW_REDFT00 or FFTW_RODFT00 [d] */          \
  double **phi_hut_inv;     /* d rows of inverse window coefficients */     \
  double *psi;              /* the window table the flags select */         \
  int64_t *psi_grid_index;  /* grid index per full-table entry */           \
  int64_t *psi_count;       /* (2m+2)^d per node (full table) */            \
  double *g;                /* working pointer: window side of the grid */  \
  double *g_hat;            /* working pointer: coefficient side */         \
  double *g_hat_buf;        /* FFT input [grid_point_count] */              \
  double *g_buf;            /* FFT output, or g_hat_buf when in place */

typedef struct plimc_plan {
  PLIM_TRIG_PLAN_FIELDS
} plimc_plan;

typedef struct plims_plan {
  PLIM_TRIG_PLAN_FIELDS
} plims_plan;

PLIM_API void plimc_init(plimc_plan *plan, int d, int *N, int node_count);
PLIM_API void plimc_init_1d(plimc_plan *plan, int N0, int node_count);
PLIM_API void plimc_init_2d(plimc_plan *plan, int N0, int N1, int node_count);
PLIM_API void plimc_init_3d(plimc_plan *plan, int N0, int N1, int N2, int node_count);
PLIM_API void plimc_init_guru(plimc_plan *plan, int d, int *N, int node_count, int *n, int m,
                              unsigned flags, unsigned fftw_flags);
/* The first problem found as a constant text, or null. Changes nothing. */
PLIM_API const char *plimc_check(plimc_plan *plan);
PLIM_API void plimc_finalize(plimc_plan *plan);
PLIM_API void plimc_precompute_one_psi(plimc_plan *plan);
PLIM_API void plimc_precompute_lin_psi(plimc_plan *plan);
PLIM_API void plimc_precompute_fg_psi(plimc_plan *plan);
PLIM_API void plimc_precompute_psi(plimc_plan *plan);
PLIM_API void plimc_precompute_full_psi(plimc_plan *plan);
PLIM_API void plimc_trafo(plimc_plan *plan);
PLIM_API void plimc_adjoint(plimc_plan *plan);
/* Exact sums, term by term; they overwrite their whole output. */
PLIM_API void plimc_trafo_direct(plimc_plan *plan);
PLIM_API void plimc_adjoint_direct(plimc_plan *plan);

PLIM_API void plims_init(plims_plan *plan, int d, int *N, int node_count);
PLIM_API void plims_init_1d(plims_plan *plan, int N0, int node_count);
PLIM_API void plims_init_2d(plims_plan *plan, int N0, int N1, int node_count);
PLIM_API void plims_init_3d(plims_plan *plan, int N0, int N1, int N2, int node_count);
PLIM_API void plims_init_guru(plims_plan *plan, int d, int *N, int node_count, int *n, int m,
                              unsigned flags, unsigned fftw_flags);
PLIM_API const char *plims_check(plims_plan *plan);
PLIM_API void plims_finalize(plims_plan *plan);
PLIM_API void plims_precompute_one_psi(plims_plan *plan);
PLIM_API void plims_precompute_lin_psi(plims_plan *plan);
PLIM_API void plims_precompute_fg_psi(plims_plan *plan);
PLIM_API void plims_precompute_psi(plims_plan *plan);
PLIM_API void plims_precompute_full_psi(plims_plan *plan);
PLIM_API void plims_trafo(plims_plan *plan);
PLIM_API void plims_adjoint(plims_plan *plan);
PLIM_API void plims_trafo_direct(plims_plan *plan);
PLIM_API void plims_adjoint_direct(plims_plan *plan);

/* ======== end of plimc / plims ======== */

/* ======== Transform nonequispaced in both domains (plimg) ======== */

/* ------------------------------------------------------------------------ */
/* Nonequispaced in space and in frequency: coefficient_count frequency     */
/* nodes v_k and node_count space nodes x_j, both d-dimensional, and a      */
/* bandwidth N_t per dimension:                                             */
/*                                                                          */
/*   transform  f_j     = sum_k f_hat_k exp(-2 pi i sum_t N_t v_kt x_jt)    */
/*   adjoint    f_hat_k = sum_j f_j     exp(+2 pi i sum_t N_t v_kt x_jt)    */
/*                                                                          */
/* Both node sets are node-major (coordinate t of node k at v[k*d + t]),    */
/* every coordinate in [-0.5, 0.5) for the accuracy of the window. The fast */
/* calls spread the coefficients with a Kaiser-Bessel window of cut-off m   */
/* onto an equispaced frequency grid of aN1_t points per dimension (the     */
/* frequency node v_kt at its exact position N1_t v_kt grid steps, the      */
/* rounding of the product carried into the window; positions taken modulo  */
/* aN1_t), evaluate that grid at the nodes x_jt / sigma_t with an inner     */
/* core plan and multiply every sample by a deconvolution factor of its     */
/* node (the adjoint runs the transposed steps in the opposite order).      */
/*                                                                          */
/* Accuracy. With the defaults (N1_t = 1.5 N_t, m = 8) the relative error   */
/* is about 1e-12; m = 6 gives about 1e-9, m = 4 about 1e-6; the linear     */
/* table (step 1/1024 grid step) adds about 5e-7. The rounding of the       */
/* products of the nodes with the bandwidths adds about 1e-16 N_t (1e-11 at */
/* N = 2^16 in one dimension), as it does to the direct sums. The windows,  */
/* tables, deconvolution factors and the inner plan take the cut-off in     */
/* effect, m' = min(m, 8), min(m, 9) in two dimensions: beyond it a larger  */
/* cut-off only loses accuracy (the truncation of the window is below the   */
/* rounding of the grid values, which the deconvolutions lift at the band's */
/* edge by the windows' dynamic range, growing with m), so every larger m   */
/* gives the accuracy of m', up to any m (the window at m itself would      */
/* overflow a double near m = 170). Below, W = 2m'+2; the grid sizes a_t    */
/* and aN1_t keep the plan's m.                                             */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. Without MALLOC_X, store your node array in x before set-up: the      */
/*     inner plan takes that pointer once, at set-up. Without MALLOC_V,     */
/*     MALLOC_F_HAT or MALLOC_F, set v, f_hat or f before the first call.   */
/*  2. plimg_init_1d / plimg_init / plimg_init_guru: sizes (N1_t = ceil(1.5 */
/*     N_t) raised to even in the simple forms, a_t = 1 + 2m/N1_t, aN1_t =  */
/*     (int)(a_t N1_t) raised to even, sigma_t = N1_t / N_t, b_t =          */
/*     pi (2 - 1/sigma_t)), the arrays of the flags, and the inner core     */
/*     plan: allocated with plim_malloc and owned by this plan, of          */
/*     bandwidths aN1_t, FFT lengths ceil(aN1_t sigma_t) raised to the next */
/*     even length whose prime factors are at most 7 and which has at most  */
/*     six factors 3 (where the FFT is fast), cut-off m', planner flags     */
/*     FFTW_ESTIMATE | FFTW_DESTROY_INPUT                                   */
/*     and the core word (flags & 0x34) | 0x1681 (the core adds             */
/*     SORT_NODES). Its x and f are this plan's x and f; its f_hat          */
/*     (inner_f_hat) is the frequency grid. Only the first of PRE_FULL_PSI, */
/*     PRE_PSI, PRE_LIN_PSI is kept in flags. The table psi holds NaN (and  */
/*     K = (m'+1) 1024 under PRE_LIN_PSI) until its precomputation.         */
/*  3. Write x and v, then plimg_precompute_one_psi, again after every      */
/*     change of the nodes: the table of the flags for the frequency nodes  */
/*     (with PRE_PSI and PRE_FULL_PSI also their order on the grid), the    */
/*     inner plan's table and node order at the scaled nodes, and           */
/*     phi_hut_inv (PRE_PHI_HUT; null until the first precomputation, which */
/*     allocates it, later ones refill it; a fast call before it computes   */
/*     the factors itself, the same values). From 4096 node-dimensions on   */
/*     the factors of the valid nodes come from a piecewise polynomial in   */
/*     x^2 fitted per dimension (within 1e-15 to 5e-15 of I0 in long        */
/*     double, the formula's 3e-15 to 1.3e-14; some 4 ns per node and       */
/*     dimension instead of 15), where the fit meets its test points; the   */
/*     formula otherwise. A fast call whose table of the frequency nodes    */
/*     was never filled writes NaN to its whole output (the adjoint then    */
/*     leaves f as it was) instead of numbers that look like results.       */
/*  4. plimg_trafo / plimg_adjoint (also through trafo_fn / adjoint_fn) any */
/*     number of times. Each hands f to the inner plan anew. The frequency  */
/*     nodes go through the core's node kernels in parallel (d = 1 .. 3,    */
/*     m' = 2 .. 8; other sizes through its general window traversal), and  */
/*     one plan gives the same bits for any thread count (but for the inner */
/*     plan's adjoint in four or more dimensions). The inner plan reads the */
/*     window rows of its PRE_PSI table (where the core's own plans would   */
/*     evaluate the window's polynomial instead: for these plans the reads  */
/*     are 1.7 to 2.4 times faster). With PRE_PSI or PRE_FULL_PSI a call    */
/*     allocates nothing on the heap beyond scratch for d > 16 or a box of  */
/*     more than 512 words (and, without the table of PRE_PHI_HUT, the fits */
/*     of the factors for d > 3); with PRE_LIN_PSI or no table              */
/*     it sorts the frequency nodes (32 bytes per node while it runs) and   */
/*     makes their window values in batches of 256 nodes per thread, and    */
/*     the inner plan sorts its nodes at every call.                        */
/*  5. plimg_finalize once: frees the inner plan and every array the plan   */
/*     owns, and leaves those fields null.                                  */
/*                                                                          */
/* Memory in bytes, with K = coefficient_count, M = node_count, G = prod_t  */
/* aN1_t and n_t the inner FFT lengths: the frequency grid 16 G, the inner  */
/* FFT arrays 32 prod_t n_t, the inner factors 8 sum_t aN1_t, the inner     */
/* node order 16 M; MALLOC_X 8 d M, MALLOC_V 8 d K, MALLOC_F 16 M,          */
/* MALLOC_F_HAT 16 K; PRE_PHI_HUT 8 M (from the first precomputation). Each */
/* table bit costs this plan's table for the frequency nodes plus the inner */
/* plan's for the space nodes:                                              */
/*   PRE_PSI       8 d W K + 16 K (the order)  +  8 d W M                   */
/*   PRE_FULL_PSI  12 W^d K + 20 K             +  16 W^d M + 8 M            */
/*   PRE_LIN_PSI   8 d ((m'+1) 1024 + 1)       +  8 d (plim_m2K(m') + 1):   */
/*                 the inner table has the core's default length, 10 2^24   */
/*                 samples per dimension at m' = 8: 1.34 GB per dimension   */
/*                 (1.34, 2.7, 4.0 GB for d = 1, 2, 3), 25 MB at m' = 6,    */
/*                 0.8 MB at m' = 4                                         */
/*   no table      nothing.                                                 */
/* The precomputation's sorts take 16 K or 16 M bytes more while they run.  */
/* In two dimensions with bandwidths 256 x 256, K = M = 2^18 and m = 8 the  */
/* default plan holds 192 MB after its precomputation (194 MB at the peak   */
/* of it), 155 MB of it for PRE_PSI: both tables are read by every call.    */
/* With no table it holds 37 MB (45 MB while a call sorts its nodes) and    */
/* its calls take 2.3 times as long (both sorts and every window in each    */
/* call).                                                                   */
/*                                                                          */
/* Arrays the calls change:                                                 */
/*  - plimg_adjoint leaves every f_j multiplied by the deconvolution factor */
/*    of its node: two adjoints of one unchanged f give different f_hat.    */
/*  - The fast calls, plimg_precompute_psi and plimg_precompute_full_psi    */
/*    divide x by sigma_t in place and multiply it back before they return  */
/*    (a coordinate may then differ in its last bit): nobody else may read  */
/*    or write x during these calls.                                        */
/* Nothing is checked and there is no check function. Sizes that leave the  */
/* window no room on the frequency grid (d < 1, m < 0, some aN1_t < W), an  */
/* inner oversampling sigma_t = N1_t / N_t not above 1 (N1_t <= N_t) or a   */
/* zero or non-finite sigma_t make the fast calls compute the direct sums   */
/* (and the precomputations leave the inner plan alone); the inner plan     */
/* falls back to its direct sums by its own test. PRE_FULL_PSI is not used  */
/* (the window is evaluated instead) for a frequency grid of more than      */
/* 2^31 - 1 points, whose indices the 32-bit table cannot hold. The direct  */
/* sums are serial, one complex exponential per pair. One plan serves one   */
/* call at a time.                                                          */
/* ------------------------------------------------------------------------ */

/* Bit of the both-domains flag word beside the core bits PRE_PHI_HUT,      */
/* PRE_LIN_PSI, PRE_PSI, PRE_FULL_PSI, MALLOC_X, MALLOC_F_HAT, MALLOC_F     */
/* (the same value as the core's SORT_NODES, which means nothing here).     */
#define MALLOC_V (1U << 11) /* set-up allocates v, release frees it */

/* Default 0x9d1. */
#define PLIMG_DEFAULT_FLAGS (PRE_PHI_HUT | PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F | MALLOC_V)

typedef struct plimg_plan {
  /* plan header */
  int64_t coefficient_count;    /* number of frequency nodes */
  int64_t node_count;           /* number of space nodes */
  fftw_complex *f_hat;          /* coefficient_count values (MALLOC_F_HAT) */
  fftw_complex *f;              /* node_count samples (MALLOC_F) */
  plim_transform_fn trafo_fn;   /* plimg_trafo */
  plim_transform_fn adjoint_fn; /* plimg_adjoint */

  int32_t d;                 /* dimension */
  double *sigma;             /* N1_t / N_t [d]; space nodes are divided by it */
  double *a;                 /* 1 + 2m / N1_t [d] */
  int32_t *N;                /* bandwidths [d] */
  int32_t *N1;               /* frequency-side scale [d] */
  int32_t *aN1;              /* frequency grid size per dimension, even [d] */
  int32_t m;                 /* window cut-off (in effect m' = min(m, 8 or 9)) */
  double *b;                 /* window shapes pi (2 - 1/sigma_t) [d] */
  int32_t K;                 /* intervals of the linear table, (m'+1) 1024 */
  int32_t aN1_total;         /* grid points, prod aN1_t (INT32_MAX if larger) */
  plim_plan *inner_plan;     /* the core plan that evaluates the grid */
  uint32_t flags;            /* both-domains flag word */
  int32_t *n;                /* the same array as N1 */
  double *x;                 /* space nodes [d * node_count] (MALLOC_X) */
  double *v;                 /* frequency nodes [d * coefficient_count] (MALLOC_V) */
  double *phi_hut_inv;       /* deconvolution factor per space node */
  double *psi;               /* window table of the frequency nodes */
  int32_t *psi_grid_index;   /* grid index per full-table entry */
  int32_t *psi_count;        /* (2m+2)^d per frequency node (full table) */
  fftw_complex *inner_f_hat; /* the frequency grid, the inner plan's f_hat */
} plimg_plan;

/* d, counts, bandwidths N[d], scales N1[d], cut-off m, flag word. */
PLIM_API void plimg_init_guru(plimg_plan *plan, int d, int coefficient_count, int node_count,
                              int *N, int *N1, int m, unsigned flags);
/* m = 8, N1_t = ceil(1.5 N_t) raised to even, flags PLIMG_DEFAULT_FLAGS. */
PLIM_API void plimg_init(plimg_plan *plan, int d, int coefficient_count, int node_count, int *N);
/* One dimension with N frequency nodes: plimg_init(plan, 1, N, node_count, &N). */
PLIM_API void plimg_init_1d(plimg_plan *plan, int N, int node_count);
PLIM_API void plimg_finalize(plimg_plan *plan);

/* Tables: run after writing x and v. Each single precomputation returns   */
/* at once unless its table is the plan's (phi_hut: unless PRE_PHI_HUT).   */
PLIM_API void plimg_precompute_one_psi(plimg_plan *plan);
PLIM_API void plimg_precompute_phi_hut(plimg_plan *plan);
PLIM_API void plimg_precompute_lin_psi(plimg_plan *plan);
PLIM_API void plimg_precompute_psi(plimg_plan *plan);
PLIM_API void plimg_precompute_full_psi(plimg_plan *plan);

/* Fast transform (reads f_hat, writes f) and adjoint (reads f and leaves  */
/* it multiplied by the deconvolution factors, writes f_hat).              */
PLIM_API void plimg_trafo(plimg_plan *plan);
PLIM_API void plimg_adjoint(plimg_plan *plan);
/* Exact sums; they overwrite their whole output and need no table. */
PLIM_API void plimg_trafo_direct(plimg_plan *plan);
PLIM_API void plimg_adjoint_direct(plimg_plan *plan);

/* ======== end of plimg ======== */

/* ======== Sparse hyperbolic-cross transform (plimh) ======== */

/*
 * Trigonometric sums whose frequencies form the dyadic hyperbolic cross of
 * level J in d = 2 or 3 dimensions, inside the full grid of Nf = 2^(J+2)
 * frequencies per dimension (-Nf/2 ... Nf/2 - 1):
 *
 *   transform  f_j     = sum_i f_hat_i exp(-2 pi i k(i).x_j)   every node j
 *   adjoint    f_hat_i = sum_j f_j     exp(+2 pi i k(i).x_j)   every coefficient i
 *
 * The fast forms split the cross into rectangular blocks whose sides are
 * powers of two, transform each with a core plan as a centred block and
 * move it to its place by a modulation exp(-+i c x_jt) of one coordinate.
 *
 * Index set and order of f_hat, with g = (J+1)/2 (integer division),
 * B+ = [2^(J-l), 2^(J-l+1)), B- = [-2^(J-l+1), -2^(J-l)) and
 * S = [-2^(l-1), 2^(l-1)) (S = {0} for l = 0):
 *   d = 2: levels l = 0..g, four blocks of 2^J coefficients each; block q
 *          of level l starts at 2^J (4l + q): q = 0: k1 in B+, k0 in S;
 *          q = 1: k0 in B+, k1 in S; q = 2, 3: the same with B-. The centre
 *          starts at 2^J 4 (g+1).
 *   d = 3: levels r = 0..g (read r for l above), six blocks of 2^(J+r)
 *          coefficients; block q starts at 6 2^J (2^r - 1) + q 2^(J+r):
 *          q = 0, 1, 2: k_q in B+, q = 3, 4, 5: k_(q-3) in B-, the two
 *          other coordinates in S. The centre starts at 6 2^J (2^(g+1) - 1).
 *   Inside a block the coefficients are row-major over the block's own
 *   dimensions, the shorter ones first (ties in coordinate order), each
 *   running upward. The centre is the cube [-2^(J-g), 2^(J-g))^d that the
 *   level blocks leave open, stored as a core plan's coefficients.
 *   coefficient_count = centre start + 2^((J-g+1) d).
 * sparse_to_full[i] is the row-major index (first dimension slowest) of
 * coefficient i in the full grid: k_t = (digit t in base Nf) - Nf/2.
 *
 * No set-up of the library fills this plan. plimh_init writes
 * "\nError in kernel/plimh_init: require GAUSSIAN window function\n" to
 * standard error and returns without touching the plan; it reads none of
 * its arguments. A host fills the record itself, every array from
 * plim_malloc (plimh_finalize frees them):
 *   d (any value but 2 takes the three-dimensional paths and node
 *     layout), J, sigma (integer oversampling of every block), flags,
 *   coefficient_count, node_count; f_hat and f;
 *   sparse_to_full as above (with FULL_GRID_INDEX set the plan owns it);
 *   act_plan: a d-dimensional core plan with FFT_INIT, MALLOC_X and
 *     MALLOC_F (its x holds the nodes, d per node), no MALLOC_F_HAT, no
 *     PRE_PHI_HUT and no per-node window table (PRE_PSI, PRE_FULL_PSI,
 *     PRE_FG_PSI), since its bandwidths change from block to block; the
 *     window is then evaluated in each call (PRE_LIN_PSI is allowed: that
 *     table depends only on m and sigma; precompute it once; SORT_NODES
 *     and OMP_BLOCKWISE_ADJOINT are allowed too, the nodes being sorted
 *     afresh in every call). A PRE_LIN_PSI table takes 8 (K+1) bytes per
 *     dimension of each core plan that has one: with the core's default K
 *     at m = 8 (plim_m2K, 1.7e8) 1.34e9 bytes, so that act_plan,
 *     centre_plan and the four line plans of m = 8 hold some 11 GB for
 *     d = 2 whatever J (24 GB with the plane plans of d = 3);
 *     plim_init_lin with K = (m+2) 4096 takes 3.3e5 bytes per dimension
 *     (about 2e-7 more error). Its grid
 *     arrays hold the largest block grid: sigma^2 2^J points (d = 2),
 *     sigma^3 2^(J+g) (d = 3). Its sigma is n_t / N_t = sigma.
 *   fwd_fft_plans, bwd_fft_plans: the forward (sign -1, g_hat_buf to g_buf)
 *     and backward (sign +1, g_buf to g_hat_buf) FFTs on act_plan's grid
 *     arrays for every block shape: entries 0..J/2 (d = 2, entry s for
 *     the shape (2^s, 2^(J-s)) of the levels l with min(l, J-l) = s) or
 *     0..g (d = 3, entry r for level r), each grid of lengths sigma N_t;
 *     entry 0 is act_plan's own pair. The host makes them with the FFT
 *     library itself (fftw_plan_dft), not beside a set-up or release of
 *     the library on another thread; plimh_finalize destroys entries 1 and
 *     up inside the library's planner lock. Block shapes, s = min(r, J-r):
 *     d = 2: (2^s, 2^(J-s)); d = 3: (2^s, 2^(J-s), 2^(J-s)) for r > J - r,
 *     else (2^s, 2^s, 2^(J-s)).
 *   centre_plan: a d-dimensional core plan of bandwidth 2^(J-g+1) in every
 *     dimension, no MALLOC_F_HAT, with the nodes in its x (it may point at
 *     act_plan's x, then without MALLOC_X; with a per-node window table
 *     the host precomputes it after every change of the nodes).
 *   line_plans: one-dimensional core plans, entry s of bandwidth 2^(J-s),
 *     for every s with 2^s <= m (d = 3: only where also 2^(J-s) > m; for
 *     d = 2 the entries with 2^(J-s) <= m are never used but are released,
 *     so any one-dimensional plan does there, bandwidth 1 where s > J);
 *   plane_plans (d = 3): two-dimensional, entry s of 2^(J-s) x 2^(J-s),
 *     for the same s. Each line and plane plan has node_count nodes, its
 *     own x and f (MALLOC_X, MALLOC_F), no MALLOC_F_HAT and no per-node
 *     window table: its nodes are copied in at every call.
 *     (m is act_plan's cut-off.)
 *   x_swapped (d = 2) or x_102, x_201, x_120, x_021 (d = 3): the node
 *     copies; plimh_init_random_nodes_coeffs fills them, a host that writes
 *     its own nodes into act_plan's x fills them itself.
 *   trafo_fn, adjoint_fn: the library leaves them alone; a host that lets
 *     the solvers drive the plan stores there functions of void * that
 *     call plimh_trafo and plimh_adjoint.
 * The records behind act_plan and centre_plan belong to the host:
 * plimh_finalize finalizes them but does not free them.
 *
 * Life: the host fills the record, writes the nodes (act_plan's x and the
 * copies) and f_hat; transforms, adjoints and direct sums run any number
 * of times; plimh_finalize releases once and leaves every pointer it
 * freed or destroyed null. The functions allocate nothing (the core's
 * node sort aside) and are serial apart from the core calls; one plan
 * serves one call at a time. A level J outside 0..30 makes the fast
 * forms compute the direct sums, and so does a record without centre_plan,
 * FFT plans or node copies (a host's line or plane plans missing, their
 * blocks); on a released record (f_hat and f null) every call returns
 * without work.
 */

/* Flag word of plimh_plan. */
#define FULL_GRID_INDEX (1U << 12) /* the plan owns sparse_to_full */

typedef struct plimh_plan {
  /* plan header */
  int64_t coefficient_count;    /* sparse coefficients */
  int64_t node_count;           /* M */
  fftw_complex *f_hat;          /* coefficient_count values, block order */
  fftw_complex *f;              /* node_count samples */
  plim_transform_fn trafo_fn;   /* not written by the library */
  plim_transform_fn adjoint_fn; /* not written by the library */

  int32_t d;                /* 2: two-dimensional paths, otherwise three */
  int32_t J;                /* level of the hyperbolic cross */
  int32_t sigma;            /* oversampling factor of every block */
  uint32_t flags;           /* FULL_GRID_INDEX */
  int32_t *sparse_to_full;  /* full-grid index per coefficient */
  plim_plan *act_plan;      /* core plan reused for every level block */
  plim_plan *centre_plan;   /* core plan of the centre block */
  fftw_plan *fwd_fft_plans; /* forward FFT per block shape */
  fftw_plan *bwd_fft_plans; /* backward FFT per block shape */
  plim_plan *line_plans;    /* 1-d core plans for short blocks */
  plim_plan *plane_plans;   /* 2-d core plans for short blocks (d = 3) */
  double *x_swapped;        /* d = 2: (x_j1, x_j0) */
  double *x_102;            /* d = 3: (x_j1, x_j0, x_j2) */
  double *x_201;            /* d = 3: (x_j2, x_j0, x_j1) */
  double *x_120;            /* d = 3: (x_j1, x_j2, x_j0) */
  double *x_021;            /* d = 3: (x_j0, x_j2, x_j1) */
} plimh_plan;

/* Prints the message above and returns; reads and writes nothing else. */
PLIM_API void plimh_init(plimh_plan *plan, int d, int J, int node_count, int m, int sigma,
                         unsigned flags);
/* Copies the plan into a full core plan of dimension d and bandwidth Nf in
 * every dimension: zeroes its coefficient_count coefficients, stores
 * f_hat_i at sparse_to_full[i] (indices outside the full plan's
 * coefficients are skipped) and copies the nodes of act_plan into its x
 * (d node_count doubles, at most as many as the full plan holds). */
PLIM_API void plimh_cp(plimh_plan *plan, plim_plan *full);
/* Random f_hat (plim_vrand_unit_complex), random nodes in act_plan's x
 * (plim_vrand_shifted_unit_double), then the node copies. */
PLIM_API void plimh_init_random_nodes_coeffs(plimh_plan *plan);
/* Exact sums over the sparse_to_full frequencies, serial, nodes from
 * act_plan's x; each overwrites its whole output. */
PLIM_API void plimh_trafo_direct(plimh_plan *plan);
PLIM_API void plimh_adjoint_direct(plimh_plan *plan);
/* Fast forms: f from f_hat, and f_hat from f. */
PLIM_API void plimh_trafo(plimh_plan *plan);
PLIM_API void plimh_adjoint(plimh_plan *plan);
PLIM_API void plimh_finalize(plimh_plan *plan);

/* ======== end of plimh ======== */

/* ======== Magnetic-resonance operators (mri) ======== */

/* ------------------------------------------------------------------------ */
/* Imaging with field inhomogeneity: an image of N_0 x N_1 pixels, one      */
/* coefficient f_hat_k and one field-map value w_k per pixel (row-major,    */
/* frequency k_t at k_t + N_t/2 as in the core), samples at 2-d k-space     */
/* nodes x_j with readout times t_j, and a bandwidth N3 of the time         */
/* direction:                                                               */
/*                                                                          */
/*   transform  f_j     = sum_k f_hat_k exp(-2 pi i (k.x_j + N3 t_j w_k))   */
/*   adjoint    f_hat_k = sum_j f_j     exp(+2 pi i (k.x_j + N3 t_j w_k))   */
/*                                                                          */
/* The coupling of t and w goes through a Kaiser-Bessel window of the       */
/* core plan's cut-off m and oversampling sigma3 in the time direction,     */
/*   PHI3(u)     = the core window at N3 u grid steps, used for             */
/*                 |u| < m/N3 only (0 elsewhere),                           */
/*   PHI_HUT3(w) = I0(m sqrt(b3^2 - (2 pi w)^2)), b3 = pi (2 - 1/sigma3).   */
/*                                                                          */
/* 2d1d operators: the time direction is split into the segments l = -N3/2 */
/* .. N3/2 (N3/2 rounded toward zero: N3+1 segments for even N3, N3 for     */
/* odd); each is one 2-d core transform of f_hat_k exp(-+2 pi i l w_k),     */
/* combined with the weights PHI3(t_j - l/N3). Accurate for |t_j| <= 1/2 -  */
/* m/N3 and |w_k| <= 1/(2 sigma3).                                          */
/* 3d operators: the time direction is the third dimension (bandwidth N3)   */
/* of one 3-d core transform; f_hat_k is spread along it with PHI3(w_k -    */
/* l/N3) over the core's frequencies of that dimension, l = -(N3/2) .. N3 - */
/* N3/2 - 1 (N3/2 rounded toward zero: -N3/2 .. N3/2 - 1 for even N3, and   */
/* for odd N3 up to (N3-1)/2), and every sample divided by PHI_HUT3 of its  */
/* time, the third coordinate of its node. Accurate for |w_k| <= 1/2 - m/N3 */
/* and |t_j| <= 1/(2 sigma3). (An odd N3 makes the core's third bandwidth   */
/* odd: the core then computes its direct sums.) Both windows follow the    */
/* core's rule for large m.                                                 */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. mri_inh_2d1d_init_guru / mri_inh_3d_init_guru(plan, N = {N_0, N_1,   */
/*     N3}, node_count, n (the core's FFT lengths: 2 for 2d1d, 3 for 3d),   */
/*     m, sigma3, flags, fftw_flags): core_plan is set up with the core     */
/*     flag word and planner flags unchanged (2-d bandwidths N_0, N_1, or    */
/*     3-d N_0, N_1, N3). The plan allocates w (coefficient_count doubles)  */
/*     and, 2d1d, t (node_count doubles); 3d: f_hat (N_0 N_1 values, the    */
/*     plan's own; the core's f_hat is the grid of N_0 N_1 N3 values).      */
/*  2. Write the nodes into core_plan.x (2 per node for 2d1d; 3 for 3d, the */
/*     third being the time), the times into t (2d1d), the field map into  */
/*     w, then run plim_precompute_one_psi(&plan.core_plan) if the core     */
/*     flags select a table. Arrays the core flags leave to you: core_plan.x */
/*     (MALLOC_X); 2d1d: the header's f_hat and f (MALLOC_F_HAT, MALLOC_F), */
/*     from plim_malloc; 3d: core_plan.f_hat, the grid (MALLOC_F_HAT), and  */
/*     the header's f (MALLOC_F).                                           */
/*  3. Transforms and adjoints any number of times; each call allocates and */
/*     frees its own working arrays.                                        */
/*  4. mri_inh_2d1d_finalize / mri_inh_3d_finalize once.                    */
/*                                                                          */
/* Arrays the calls replace or change:                                      */
/*  - mri_inh_2d1d_trafo releases (plim_free) the array that f held at      */
/*    entry and leaves a new array from plim_malloc with the result in f    */
/*    (and core_plan.f); f_hat keeps its array and values.                  */
/*    mri_inh_2d1d_adjoint does the same with f_hat; f keeps its array and  */
/*    values. So an array put into f before a transform, or into f_hat      */
/*    before an adjoint, must come from plim_malloc and must not be used    */
/*    after the call: read the result through the header after each call.  */
/*    The solvers do so. At release the arrays the header then holds go to */
/*    the core plan, which frees them under MALLOC_F_HAT / MALLOC_F;        */
/*    without those bits they stay yours, to be freed with plim_free.       */
/*  - mri_inh_3d_adjoint leaves every f_j divided by PHI_HUT3 of its time.  */
/*    The 3d operators replace nothing; each call re-binds core_plan.f to   */
/*    the header's f, and so does mri_inh_3d_finalize before the core plan */
/*    frees f under MALLOC_F (so an array a solver lent for one call is     */
/*    never freed in its place).                                            */
/* Nothing is checked. The core plan's fast path and its fallback to the    */
/* direct sums are the core's; a core plan whose window table was never     */
/* filled makes every sample (transform) or pixel (adjoint) NaN. A plan     */
/* that lacks an array it needs (set-up met an allocation hook that         */
/* returned null, or the record was released) takes every call without      */
/* work and the finalize function releases what it holds; a 2d1d call       */
/* that cannot allocate its working arrays sets its output to NaN and       */
/* replaces nothing. The time window is formed on the stack (no block of    */
/* its own). One plan serves one call at a time.                            */
/* ------------------------------------------------------------------------ */

typedef struct mri_inh_2d1d_plan {
  /* plan header */
  int64_t coefficient_count;    /* N_0 N_1 pixels */
  int64_t node_count;           /* samples */
  fftw_complex *f_hat;          /* image, replaced by each adjoint */
  fftw_complex *f;              /* samples, replaced by each transform */
  plim_transform_fn trafo_fn;   /* mri_inh_2d1d_trafo */
  plim_transform_fn adjoint_fn; /* mri_inh_2d1d_adjoint */

  plim_plan core_plan; /* 2-d core plan of the k-space nodes */
  int32_t N3;          /* bandwidth of the time direction */
  double sigma3;       /* oversampling of the time direction */
  double *t;           /* readout time per node [node_count] */
  double *w;           /* field-map value per pixel [coefficient_count] */
} mri_inh_2d1d_plan;

typedef struct mri_inh_3d_plan {
  /* plan header */
  int64_t coefficient_count;    /* N_0 N_1 pixels */
  int64_t node_count;           /* samples */
  fftw_complex *f_hat;          /* image, the plan's own array */
  fftw_complex *f;              /* samples, core_plan.f at set-up */
  plim_transform_fn trafo_fn;   /* mri_inh_3d_trafo */
  plim_transform_fn adjoint_fn; /* mri_inh_3d_adjoint */

  plim_plan core_plan; /* 3-d core plan, time as third coordinate */
  int32_t N3;          /* bandwidth of the time direction */
  double sigma3;       /* oversampling of the time direction */
  double *t;           /* not used: the time of node j is core_plan.x[3j + 2] */
  double *w;           /* field-map value per pixel [coefficient_count] */
} mri_inh_3d_plan;

PLIM_API void mri_inh_2d1d_init_guru(mri_inh_2d1d_plan *plan, int *N, int node_count, int *n, int m,
                                     double sigma3, unsigned flags, unsigned fftw_flags);
PLIM_API void mri_inh_2d1d_trafo(mri_inh_2d1d_plan *plan);
PLIM_API void mri_inh_2d1d_adjoint(mri_inh_2d1d_plan *plan);
PLIM_API void mri_inh_2d1d_finalize(mri_inh_2d1d_plan *plan);

PLIM_API void mri_inh_3d_init_guru(mri_inh_3d_plan *plan, int *N, int node_count, int *n, int m,
                                   double sigma3, unsigned flags, unsigned fftw_flags);
PLIM_API void mri_inh_3d_trafo(mri_inh_3d_plan *plan);
PLIM_API void mri_inh_3d_adjoint(mri_inh_3d_plan *plan);
PLIM_API void mri_inh_3d_finalize(mri_inh_3d_plan *plan);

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
/*  1. fpt_init(M, t, flags) allocates the set for M transforms of degree */
/*     bound N = 2^t: Chebyshev node tables, working arrays and the       */
/*     DCT-II and DCT-III plans of lengths 4 ... 2N, planned with         */
/*     FFTW_MEASURE inside plim_omp_critical_fftw_plan, each at the       */
/*     planner thread count the core gives an FFT of its size (one thread */
/*     per 2^15 points, at most plim_get_num_threads(); 1 inside a        */
/*     parallel region). No transform is precomputed yet. t outside 1..30 */
/*     or M < 0: null. With an allocation hook that returns null the      */
/*     set-up releases what it got and returns null.                      */
/*  2. fpt_precompute(set, m, alpha, beta, gamma, k_start, threshold)     */
/*     once per transform used, 0 <= m < M, 0 <= k_start <= N: alpha,     */
/*     beta, gamma hold N + 1 values each. It tabulates the node values   */
/*     of every cascade step; where they exceed |threshold| in magnitude  */
/*     (unless FPT_UNSTABILIZED) the step is stabilised, folded straight  */
/*     onto P_0 and P_1: a lower threshold costs precomputation time and  */
/*     memory and buys accuracy. The direct forms keep copies of the      */
/*     three arrays, or under FPT_BORROW_COEFFS the caller's arrays       */
/*     themselves, which the caller then keeps valid and unchanged until  */
/*     fpt_finalize. A second call for the same transform changes         */
/*     nothing; a call with m, k_start outside their ranges or a null     */
/*     array does nothing; a call whose allocation fails leaves the       */
/*     transform not precomputed. Distinct transforms of one set may be   */
/*     precomputed on distinct threads at once (each writes only its own  */
/*     record).                                                           */
/*  3. fpt_trafo / fpt_transposed (fast cascade) and fpt_trafo_direct /   */
/*     fpt_transposed_direct (Clenshaw sums) any number of times on       */
/*     precomputed transforms, with k_start <= k_end <= N; x holds k_end  */
/*     - k_start + 1 values, y k_end + 1. x and y may overlap within one  */
/*     array (y = x - k_start): each call reads all its input before it   */
/*     writes. The fast forms hand k_end <= 3 to the direct forms. With   */
/*     FPT_VALUES the fast forms plan a DCT of length k_end + 1 on every  */
/*     call, and y must be aligned as plim_malloc's blocks are. A call    */
/*     allocates nothing through plim_malloc (a DCT plan that the FFT     */
/*     library could not make is replaced by its defining sums, which     */
/*     take one scratch block).                                           */
/*  4. fpt_finalize(set) releases the set and everything it owns; the     */
/*     pointer is invalid afterwards.                                     */
/* Everything comes from plim_malloc and goes back through plim_free. A   */
/* set serves one thread at a time (its transforms share the working      */
/* arrays); distinct sets may be used on distinct threads. Nothing is     */
/* reported. A call with arguments no set has (a null set, m outside      */
/* 0..M-1, k_end outside k_start..N) returns without touching its output. */
/* A call that the set cannot serve although its arguments are valid has  */
/* no result and writes NaN to its output, so that nothing stale passes   */
/* for one: a transform not precomputed (the transposed forms, whose      */
/* first degree is then unknown, write only the first output value), the  */
/* fast forms with k_end >= 4 under FPT_DIRECT_ONLY, the direct forms     */
/* (and the fast ones for k_end <= 3) under FPT_FAST_ONLY. FPT_SYMMETRIC  */
/* presumes the form of the associated Legendre recurrence of order m in  */
/* transform m: beta_k = 0 from index m + 1 on, and for m >= 2 alpha_2 =  */
/* beta_2 = 1, gamma_3 = 0; for other recurrences it changes the result.  */
/* Callers hold a set only through the pointer fpt_init returns; the      */
/* records are laid out here for inspection (the values of one level, its */
/* records and their holders lie in one block, the entry of steps).       */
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
PLIM_API int eval_al_thresh(double *x, double *y, int size, int k, double *a, double *b, double *c,
                            double threshold);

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
/* Order of calls. The process-wide precomputation (step 1) and its       */
/* release plimo_forget change what every plan reads: they run alone,     */
/* never beside another spherical call on another thread. Everything else */
/* may run on distinct plans on distinct host threads at once (one plan   */
/* serves one call at a time); the transforms only read the process-wide  */
/* data, and each works in its own plan's arrays.                         */
/*  1. plimo_precompute(Nmax, threshold, flags, fpt_flags), once per      */
/*     process, with Nmax >= the bandwidth of every plan: fills the       */
/*     process-wide tables (the recurrence coefficients of all orders up  */
/*     to D, the next power of two of Nmax: 3 (D+1)(D+2) doubles) and one */
/*     polynomial transform set precomputed for every order, the orders   */
/*     in parallel on the default team (stabilisation threshold as        */
/*     fpt_precompute takes it; 1000 is usual; its DCT plans are          */
/*     estimated, FFTW_ESTIMATE). Of fpt_flags only FPT_UNSTABILIZED is   */
/*     used; the set is always made with FPT_SYMMETRIC (and borrows the   */
/*     shared tables). Its memory does not depend on the thread count: at */
/*     threshold 1000 about 0.6, 2.8, 13 and 69 MB for D = 64, 128, 256,  */
/*     512 (tables included), some 3.5 D^2 log2(D) doubles. A later call */
/*     does nothing until plimo_forget, whatever its arguments; a failed  */
/*     allocation leaves the tables or the orders concerned out (the      */
/*     transforms that need them then give NaN).                          */
/*  2. plimo_init / _advanced / _guru fills the caller's record (before   */
/*     or after step 1): sizes, flags, the arrays that PLIMO_OWN_* and    */
/*     PLIMO_KEEP_F_HAT ask for (not cleared) and, unless                 */
/*     PLIMO_DIRECT_ONLY or N = 0, the embedded 2-d core plan: bandwidths */
/*     2N+2, FFT lengths 4N, cut-off 6, core flags                        */
/*     PLIMO_DEFAULT_CORE_FLAGS (the guru form takes both; MALLOC_X,      */
/*     MALLOC_F_HAT and MALLOC_F are masked out, as the core plan works   */
/*     on this plan's arrays), planner flags FFTW_ESTIMATE |              */
/*     FFTW_DESTROY_INPUT.                                                */
/*  3. The caller writes x (and sets x, f_hat, f itself where a           */
/*     PLIMO_OWN_* bit is clear), then calls plimo_precompute_x, again    */
/*     after every change of x: it fills the core plan's window table.    */
/*  4. The caller writes f_hat before every forward transform: without    */
/*     PLIMO_KEEP_F_HAT the forward transforms work in f_hat itself and   */
/*     leave it overwritten (scaled, transformed and converted in place); */
/*     with it they work in f_hat_work and leave f_hat unchanged. The     */
/*     adjoints write f_hat.                                              */
/*  5. plimo_trafo / plimo_adjoint (also through trafo_fn / adjoint_fn)   */
/*     and the direct forms any number of times. The fast forms run one   */
/*     polynomial transform per order (the orders split round robin over  */
/*     the default team, whose working arrays lie in the core plan's grid */
/*     between its uses; each order on one thread alone, so the results   */
/*     do not depend on the thread count), turn the Chebyshev             */
/*     coefficients into Fourier coefficients on the core grid and run    */
/*     the 2-d core transform; the adjoint runs the transposed stages in  */
/*     reverse. The core transform runs its phases with the 2-d FFT on    */
/*     the 2N+2 grid rows that hold coefficients and the grid columns the */
/*     nodes' windows reach (theta in [0, 1/2]: about half of each; found */
/*     from the nodes at each call), which gives the values of the full   */
/*     FFT; nodes that reach every column, or core flags without          */
/*     FFT_OUT_OF_PLACE, take the core plan's own call. The               */
/*     normalisation, the copy that PLIMO_KEEP_F_HAT keeps f_hat by and   */
/*     PLIMO_ZERO_UNUSED run per order on the same threads.               */
/*     The direct forms sum the Legendre recurrence per node or per       */
/*     order.                                                             */
/*  6. plimo_finalize once; then plimo_forget when no plan needs the      */
/*     process-wide tables any more (a later plimo_precompute may cover a */
/*     larger bandwidth).                                                 */
/*                                                                        */
/* What bad states get. A transform whose precomputation does not serve   */
/* it has no result and sets its output to NaN (f for the transforms, all */
/* of f_hat for the adjoints), so that neither stale nor zero values pass */
/* for one: every transform when step 1 has not run (or plimo_forget      */
/* undid it) or when N exceeds the degree it covers; the fast forms also  */
/* when step 1 was made with PLIMO_DIRECT_ONLY, and for N <= 4 (where     */
/* they take the direct forms) when it was made with PLIMO_FAST_ONLY; the */
/* direct forms when it was made with PLIMO_FAST_ONLY. A transform        */
/* returns without writing anything when an array it needs is null. A     */
/* plan set up with PLIMO_DIRECT_ONLY has no core plan: its fast forms    */
/* compute the direct forms. The process-wide data are not locked.        */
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

/* ------------------------------------------------------------------------ */
/* Wigner-d recurrence coefficients                                         */
/*                                                                          */
/* For a pair of orders (m1, m2), M = max(|m1|, |m2|), the recurrence       */
/*   P_{j+1}(x) = (alpha_j x + beta_j) P_j(x) + gamma_j P_{j-1}(x),         */
/* started at P_0 = 1, gives for l >= M                                     */
/*   gamma_{-1} (sin beta)^((m1+m2) mod 2) P_l(cos beta) = d^l_{m2,m1}(beta)*/
/* with d^l the Wigner-d function (Wigner's sign convention, unnormalised); */
/* below degree M the coefficients build the start function. gamma_{-1},   */
/* the scale of the whole recurrence, is +-sqrt(binomial(2M, |m1 - m2|)).   */
/*                                                                          */
/* Shapes (the caller provides every array):                                */
/*   row     pair (m1, m2), bound N: N+2 doubles, position j+1 holds        */
/*           degree j, j = -1..N; nothing is written for N < -1;            */
/*   matrix  fixed m2, bound N: rows m1 = -N..N, row m1 at (m1+N)(N+2);     */
/*           (2N+1)(N+2) doubles; nothing for N < 0;                        */
/*   table   bound N: matrices m2 = -N..N, the row of (m1, m2) at           */
/*           ((m2+N)(2N+1) + (m1+N))(N+2); (2N+1)^2 (N+2) doubles; nothing  */
/*           for N < 0. SO3_alpha_all also prints every entry it stores, in */
/*           storage order, as "alpha_all_%d^[%d,%d]=%f\n" (j, m1, m2,      */
/*           value) to standard output.                                     */
/* Every entry equals the scalar form's value for its (m1, m2, j).          */
/* ------------------------------------------------------------------------ */

PLIM_API double SO3_alpha(int m1, int m2, int j);
PLIM_API double SO3_beta(int m1, int m2, int j);
PLIM_API double SO3_gamma(int m1, int m2, int j);
PLIM_API void SO3_alpha_row(double *row, int N, int m1, int m2);
PLIM_API void SO3_beta_row(double *row, int N, int m1, int m2);
PLIM_API void SO3_gamma_row(double *row, int N, int m1, int m2);
PLIM_API void SO3_alpha_matrix(double *rows, int N, int m2);
PLIM_API void SO3_beta_matrix(double *rows, int N, int m2);
PLIM_API void SO3_gamma_matrix(double *rows, int N, int m2);
PLIM_API void SO3_alpha_all(double *rows, int N);
PLIM_API void SO3_beta_all(double *rows, int N);
PLIM_API void SO3_gamma_all(double *rows, int N);

/* eval_al and eval_al_thresh under their SO(3) names: the same             */
/* evaluation of the recurrence, here on the Wigner rows above.             */
PLIM_API void eval_wigner(double *x, double *y, int size, int k, double *a, double *b, double *c);
PLIM_API int eval_wigner_thresh(double *x, double *y, int size, int k, double *a, double *b,
                                double *c, double threshold);
/* sqrt((2M+1)/2) d^M_{m1,m2}(theta) in closed form, M = max(|m1|, |m2|).  */
PLIM_API double wigner_start(int m1, int m2, double theta);

/* ------------------------------------------------------------------------ */
/* Nonequispaced transform on the rotation group SO(3)                      */
/*                                                                          */
/* A rotation is (x0, x1, x2) in radians, x1 in [0, pi], x0 and x2 in      */
/* [-pi, pi). With D^l_{k,m}(x1) = d^l_{m,k}(x1) (the recurrence above for  */
/* the pair (k, m)):                                                        */
/*   transform  f_j = sum_{l=0..N} sum_{k,m=-l..l} s f_hat(l,k,m)           */
/*                    e^{-i (k x2 + m x0)} D^l_{k,m}(x1)                    */
/*   adjoint    f_hat(l,k,m) = s sum_j f_j e^{+i (k x2 + m x0)} D^l_{k,m}(x1)*/
/* s = 1, times sqrt((2l+1)/2)/(2 pi) under PLIMR_ORTHONORMAL and times     */
/* -1 once for each of (k < 0, k odd), (m < 0, m odd), (k + m odd) under    */
/* PLIMR_PHASE_SIGNS. f_hat holds k = -N..N outermost, m = -N..N next,      */
/* l = max(|k|, |m|)..N fastest: (N+1)(4(N+1)^2 - 1)/3 values. x holds     */
/* rotation j at x[3j], x[3j+1], x[3j+2].                                   */
/*                                                                          */
/* Life of a plan:                                                          */
/*  1. plimr_init / _advanced / _guru / _guru_advanced fills the caller's */
/*     record: N in the first header field (not a coefficient count, so   */
/*     the solvers cannot drive this plan), node_count, flags, the arrays */
/*     that PLIMR_OWN_* ask for, the three working rows, a 3-d core plan  */
/*     of bandwidths 2N+2 (which owns its own x, f_hat, f: MALLOC_X,      */
/*     MALLOC_F_HAT and MALLOC_F are added to any core flag word; its     */
/*     nodes are NaN until step 3) and the polynomial transform set of    */
/*     all pairs, precomputed at once ((2Np+1)^2 transforms of degree Np, */
/*     Np the padded degree: max(N, 2) under PLIMR_DIRECT_POLY, else 2    */
/*     for N <= 1 and the next power of two of N; the pairs in parallel   */
/*     on the default team, into the one set). A core PRE_LIN_PSI         */
/*     table is filled here. With an allocation hook that returns null,   */
/*     set-up writes "Allocation failed!\n" to stdout and goes on; the    */
/*     plan can then still be released, and its transforms return without */
/*     work. N = 0 makes no core plan.                                    */
/*     Memory, in bytes, with L the FFT length per dimension (8N by       */
/*     default), B = 2N+2 and m the cut-off: the core grids 32 L^3 (16    */
/*     L^3 without FFT_OUT_OF_PLACE) and coefficients 16 B^3; per         */
/*     rotation 96 + 24 (2m+2) (432 at m = 6: the core's and the plan's   */
/*     nodes and samples, the node order and the PRE_PSI table); the      */
/*     coefficients 16 (N+1)(4(N+1)^2 - 1)/3; the polynomial set about    */
/*     650 N^3 (2.5 MB at N = 16, 22 MB at N = 32). With the default      */
/*     length the grids dominate: 16384 N^3, 537 MB at N = 32 and 4.3 GB  */
/*     at N = 64 (with L = 2B, 32 (2B)^3: 74 MB at N = 32).               */
/*  2. The caller writes x (and sets x, f_hat, f itself where a           */
/*     PLIMR_OWN_* bit is clear).                                         */
/*  3. plimr_precompute after every change of x: the rotations go to the  */
/*     core plan, scaled to [-0.5, 0.5) as (x2, x0, x1)/(2 pi), and its   */
/*     window table is filled (any of the core's tables).                 */
/*  4. plimr_trafo / plimr_adjoint (also through trafo_fn / adjoint_fn)   */
/*     any number of times; they allocate nothing. Before step 3 they     */
/*     have no result and write NaN to f (all of f_hat for the adjoint).  */
/*     N = 0: f_j = s f_hat[0] and f_hat[0] = s sum_j f_j, without the    */
/*     core plan.                                                         */
/*  5. plimr_finalize once: the core plan, the polynomial set, the        */
/*     working rows and the PLIMR_OWN_* arrays; every released pointer of */
/*     the record becomes null. Arrays the flags left to the caller stay  */
/*     its own.                                                           */
/* The polynomial stage of a transform runs its pairs on the default      */
/* team, round robin, each thread in its own part of the core plan's grid */
/* (which the core overwrites before it reads it), or on one thread when  */
/* the grid is too short for every thread's part; each pair is computed   */
/* by one thread alone, so the results do not depend on the thread count. */
/* The core plan runs its own parallel regions. One plan serves one call  */
/* at a time, and distinct plans may run on distinct threads at once      */
/* (each holds its own polynomial set and core plan).                     */
/* ------------------------------------------------------------------------ */

#define PLIMR_ORTHONORMAL (1U << 0)   /* factor sqrt((2l+1)/2)/(2 pi) per degree */
#define PLIMR_DIRECT_CORE (1U << 1)   /* core stage by the direct sums */
#define PLIMR_DIRECT_POLY (1U << 2)   /* polynomial stage by the direct forms */
#define PLIMR_OWN_X (1U << 3)         /* set-up allocates x (3M doubles) */
#define PLIMR_PHASE_SIGNS (1U << 4)   /* the sign rule above */
#define PLIMR_OWN_F_HAT (1U << 5)     /* set-up allocates f_hat */
#define PLIMR_OWN_F (1U << 6)         /* set-up allocates f (M values) */
#define PLIMR_UNSTABILIZED (1U << 13) /* polynomial set made with FPT_UNSTABILIZED */

/* Defaults: plimr_init flags 0x68 (the three PLIMR_OWN_* bits); core flags */
/* 0x17d1 (PRE_PHI_HUT | PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F |     */
/* FFT_OUT_OF_PLACE | FFT_INIT | OMP_BLOCKWISE_ADJOINT), cut-off 6,         */
/* stabilisation threshold 1000, FFT length 8N per dimension.               */
#define PLIMR_DEFAULT_FLAGS (PLIMR_OWN_X | PLIMR_OWN_F_HAT | PLIMR_OWN_F)
#define PLIMR_DEFAULT_CORE_FLAGS                                                              \
  (PRE_PHI_HUT | PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_OUT_OF_PLACE | FFT_INIT | \
   OMP_BLOCKWISE_ADJOINT)

typedef struct plimr_plan {
  /* plan header */
  int64_t bandwidth;            /* N (in place of a coefficient count) */
  int64_t node_count;           /* M */
  fftw_complex *f_hat;          /* (N+1)(4(N+1)^2 - 1)/3 coefficients */
  fftw_complex *f;              /* M samples */
  plim_transform_fn trafo_fn;   /* plimr_trafo */
  plim_transform_fn adjoint_fn; /* plimr_adjoint */

  double *x;                   /* rotations [3M], radians */
  fftw_complex *wigner_coeffs; /* [next power of two of N, + 1]: one pair's degrees */
  fftw_complex *cheby_coeffs;  /* [2N+2]: one row of Fourier coefficients in x1 */
  fftw_complex *aux_coeffs;    /* [2N+4]: working row of the sine step */
  uint32_t flags;              /* PLIMR_ bits */
  plim_plan core_plan;         /* 3-d core plan; owns its arrays */
  fpt_plan_set *poly_set;      /* (2Np+1)^2 transforms, pair (k, m) at (k+Np)(2Np+1) + m+Np */
  int32_t stab_threshold;      /* handed to fpt_precompute */
} plimr_plan;

/* Set-up; fft_length is the core grid length per dimension. */
PLIM_API void plimr_init_guru_advanced(plimr_plan *plan, int N, int M, unsigned flags,
                                       unsigned core_flags, int core_cutoff, int threshold,
                                       int fft_length);
/* fft_length 8N. */
PLIM_API void plimr_init_guru(plimr_plan *plan, int N, int M, unsigned flags, unsigned core_flags,
                              int core_cutoff, int threshold);
/* Default core flags, cut-off, threshold and FFT length. */
PLIM_API void plimr_init_advanced(plimr_plan *plan, int N, int M, unsigned flags);
/* PLIMR_DEFAULT_FLAGS and the defaults of plimr_init_advanced. */
PLIM_API void plimr_init(plimr_plan *plan, int N, int M);
PLIM_API void plimr_precompute(plimr_plan *plan);
PLIM_API void plimr_trafo(plimr_plan *plan);
PLIM_API void plimr_adjoint(plimr_plan *plan);
PLIM_API void plimr_finalize(plimr_plan *plan);

/* The polynomial stage of one pair (k, m), L = max(|k|, |m|) <= N, on a   */
/* set made as plimr set-up makes it (flags: the plan's PLIMR_ bits, of     */
/* which PLIMR_DIRECT_POLY chooses the direct forms and the padded degree). */
/* SO3_fpt reads coeffs[0..N-L] (degree L+i at i) and writes the Chebyshev  */
/* coefficients c_0..c_N to coeffs[0..N]; SO3_fpt_transposed reads         */
/* coeffs[0..N] and writes degree l to coeffs[l], l = L..N (coeffs[0..L)    */
/* become 0). Each allocates one scratch row of Np+1 values per call.       */
/* Arguments outside N >= 0, |k|, |m| <= N leave coeffs untouched.          */
PLIM_API void SO3_fpt(fftw_complex *coeffs, fpt_plan_set *set, int N, int k, int m, unsigned flags);
PLIM_API void SO3_fpt_transposed(fftw_complex *coeffs, fpt_plan_set *set, int N, int k, int m,
                                 unsigned flags);

/* sum_{i=-B}^{n-1} (B + 1 - max(|i|, |m|)); 0 for n <= -B. */
PLIM_API int posN(int n, int m, int B);

/* ======== end of plimr ======== */

/* ======== Spherical triangulation (triangulation) ======== */

/* ------------------------------------------------------------------------ */
/* Delaunay triangulation of points on the unit sphere                      */
/*                                                                          */
/* Conventions, shared by every routine of this section:                    */
/*  - names in lower case with a trailing underscore; every argument is     */
/*    passed by reference, scalars too (int32_t and double pointers);       */
/*  - arrays are indexed from 1: entry i is element i-1 of the C array,     */
/*    nodes are numbered 1..n and node k is (x[k], y[k], z[k]), a unit      */
/*    vector (none of the routines normalises);                             */
/*  - failures are reported through a status argument (or a result of 0);  */
/*    nothing is printed. Only trmesh_ allocates (scratch of about 40      */
/*    bytes a node, freed before it returns; without that memory it takes */
/*    a path that allocates nothing), and nearnd_ a few bytes a candidate */
/*    past its first 32 (a point that sees many boundary nodes);           */
/*  - array sizes given here are exact minimums and are not checked: a    */
/*    shorter array is overrun;                                            */
/*  - the routines keep working state in static storage (the seeds of the  */
/*    point location's generator): no two calls may run at the same time,  */
/*    on the same or on different triangulations. They call nothing else   */
/*    of the library.                                                       */
/*                                                                          */
/* The triangulation lives in four caller-owned items:                      */
/*   nbr       int32_t[6(n-2)]  entries: the number of a neighbouring node;  */
/*                              a boundary node's last neighbour negated    */
/*   nbr_next  int32_t[6(n-2)]  entry -> next entry of the same node's list */
/*   nbr_last  int32_t[n]       node -> entry of its last neighbour         */
/*   nbr_free  int32_t          first free entry (1 .. nbr_free-1 in use)   */
/* Each node's neighbours form a circular list, counterclockwise as seen    */
/* from outside the sphere; the first neighbour follows the entry at        */
/* nbr_last. A node is a boundary node iff nbr[nbr_last[k]] < 0; following  */
/* first neighbours then walks the boundary counterclockwise. With nb       */
/* boundary nodes there are nt = 2n - nb - 2 triangles and na = nt + n - 1  */
/* arcs (2n - 4 and 3n - 6 on a triangulation that covers the sphere), and  */
/* 2 na <= 6n - 12 entries are in use.                                      */
/*                                                                          */
/* Every geometric decision takes the exact sign of its determinant (the   */
/* orientation p1 . (p2 x p0), or the circumcircle test of four nodes), so */
/* that decisions about nearly coincident or nearly collinear nodes never  */
/* contradict each other; exact zeros (points on one great circle, four on */
/* one circle) count as in the descriptions below.                        */
/*                                                                          */
/* Life: trmesh_ builds the triangulation of nodes 1..n (addnod_ adds node  */
/* k to that of 1..k-1); the queries read it; delnod_, delarc_ and edge_    */
/* change it. Every routine assumes a valid structure; the statuses below   */
/* are the only checks made.                                                */
/*                                                                          */
/* Point location (trfind_, and addnod_ and nearnd_ through it) walks from  */
/* a start node across the triangles towards p, crossing about one triangle */
/* for every node it passes. Pass a start near p: for a sequence of nearby  */
/* points, the previous answer (a vertex of the previous triangle, the      */
/* previous nearest node), from which the walk takes a few steps. A start   */
/* farther from p than 4 times its distance to its first neighbour is       */
/* replaced by the node nearest to p of a fixed sample of about 4 n^(1/3)   */
/* nodes, so that a query from a poor start costs about n^(1/3) distance    */
/* tests and steps instead of sqrt(n) steps; the answer is the same.        */
/* Without a start (start_node outside 1..n) trfind_ starts at a random     */
/* node, nearnd_ at node 1 and addnod_ at node k-1, each then treated as    */
/* any start. The walk restarts from random nodes when rounding makes it    */
/* come back on itself. The generator's seeds start at 1, 2, 3 when the     */
/* library is loaded and are shared by every triangulation of the process,  */
/* so the walk taken may depend on the calls made before (its answer only   */
/* where p lies on an arc or a node, or sees the whole boundary).           */
/* ------------------------------------------------------------------------ */

/* Links node k in as an interior node of the triangle (i1, i2, i3), given  */
/* counterclockwise; nbr_free grows by 6.                                   */
PLIM_API void intadd_(const int32_t *k, const int32_t *i1, const int32_t *i2, const int32_t *i3,
                      int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free);
/* Links node k in outside the boundary, seeing the boundary nodes from i1  */
/* backwards (through last neighbours) to i2; k becomes a boundary node.    */
PLIM_API void bdyadd_(const int32_t *k, const int32_t *i1, const int32_t *i2, int32_t *nbr,
                      int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free);
/* Links node k in when it sees every boundary node (boundary_node is any   */
/* of them); afterwards the triangulation covers the sphere.                */
PLIM_API void covsph_(const int32_t *k, const int32_t *boundary_node, int32_t *nbr,
                      int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free);
/* Puts k at entry nbr_free, linked in right after entry lp; nbr_free + 1.  */
PLIM_API void insert_(const int32_t *k, const int32_t *lp, int32_t *nbr, int32_t *nbr_next,
                      int32_t *nbr_free);
/* Replaces the arc io1-io2 by in1-in2, where (io1, io2, in1) and           */
/* (io2, io1, in2) are triangles. lp21 = the entry of in1 in in2's list, or */
/* 0 when in1 and in2 are adjacent already (then nothing changes). No entry */
/* is added or lost.                                                        */
PLIM_API void swap_(const int32_t *in1, const int32_t *in2, const int32_t *io1, const int32_t *io2,
                    int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *lp21);
/* 1 if in2 lies strictly inside the circumcircle of (io1, io2, in1), so    */
/* that io1-io2 is to be replaced by in1-in2; 0 otherwise (ties keep it).   */
PLIM_API int32_t swptst_(const int32_t *in1, const int32_t *in2, const int32_t *io1,
                         const int32_t *io2, const double *x, const double *y, const double *z);
/* Makes the na arcs of arcs[2 na] (pairs of ends) locally optimal by       */
/* passes of swaps; a swapped pair is replaced by the new arc's ends. nit:  */
/* the pass limit on entry, the passes made on return. status 0 success;    */
/* 1 the limit was reached while swaps still occurred; 2 nit <= 0 or na < 0 */
/* (nit = 0); 3 an arc's second end is not a neighbour of its first; 4 a    */
/* swap found the new arc present already. na = 0 gives status 0, nit = 0.  */
PLIM_API void optim_(const double *x, const double *y, const double *z, const int32_t *na,
                     int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *nit,
                     int32_t *arcs, int32_t *status);
/* The entry holding nb in the list whose last entry is lpl; lpl itself     */
/* when nb is the last neighbour or no neighbour at all.                    */
PLIM_API int32_t lstptr_(const int32_t *lpl, const int32_t *nb, const int32_t *nbr,
                         const int32_t *nbr_next);
/* The number of entries of the circle through lpl.                         */
PLIM_API int32_t nbcnt_(const int32_t *lpl, const int32_t *nbr_next);
/* 1 if point 0 lies in the closed left hemisphere of the directed arc from */
/* point 1 to point 2, that is p1 . (p2 x p0) >= 0; else 0.                 */
PLIM_API int32_t left_(const double *x1, const double *y1, const double *z1, const double *x2,
                       const double *y2, const double *z2, const double *x0, const double *y0,
                       const double *z0);
/* A pseudo-random integer in 1..n from the combined multiplicative         */
/* generator on the seeds ix, iy, iz, which it advances.                    */
PLIM_API int32_t jrand_(const int32_t *n, int32_t *ix, int32_t *iy, int32_t *iz);
/* Returns x (rounded to double in memory).                                 */
PLIM_API double store_(const double *x);

/* Delaunay triangulation of nodes 1..n (one of them where four or more     */
/* nodes lie on one circle), in expected time O(n log n) whatever the order */
/* of the nodes: after the first triangle (nodes 1, 2, 3) the nodes are     */
/* inserted in an order of the routine's own, spread over the set in random */
/* rounds and local within each, with scratch it allocates. The             */
/* triangulation does not depend on the order of the nodes where it is      */
/* unique; which entries of the lists hold which arcs does. near_node,      */
/* near_next (int32_t[n]) and near_dist (double[n]) are work arrays for a   */
/* construction in the caller's order, used only where the routine's own    */
/* order cannot be taken (no memory for its scratch, or coordinates it      */
/* cannot place); their content on return is unspecified. status 0          */
/* complete; -1 n < 3; -2 the first three nodes are collinear (or one of    */
/* them has a non-finite coordinate), or a later node cannot be located     */
/* (all nodes on one great circle, a non-finite coordinate); L > 0 a later  */
/* node coincides with node L, and the arrays hold the triangulation of the */
/* nodes before it. With several such nodes the first by position counts:   */
/* the arrays hold the triangulation of nodes 1..k-1, k the first node that */
/* has a non-finite coordinate or coincides with an earlier one.            */
PLIM_API void trmesh_(const int32_t *n, const double *x, const double *y, const double *z,
                      int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free,
                      int32_t *near_node, int32_t *near_next, double *near_dist, int32_t *status);
/* Adds node k to the triangulation of nodes 1..k-1, locating it from      */
/* start_node (node k-1 when start_node < 1; see the point location       */
/* above: pass a node near node k). status 0 success; -1 k < 4;           */
/* -2 node k cannot be located (see trfind_); L node k coincides with node  */
/* L and is not added.                                                      */
PLIM_API void addnod_(const int32_t *start_node, const int32_t *k, const double *x, const double *y,
                      const double *z, int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last,
                      int32_t *nbr_free, int32_t *status);
/* Locates p (3 doubles) in the triangulation of nodes 1..n, walking from */
/* start_node (a random node when outside 1..n; see the point location    */
/* above). In a triangle:                                                 */
/* i1, i2, i3 its vertices counterclockwise, b1, b2, b3 >= 0 the            */
/* unnormalised barycentric coordinates of p's central projection onto its */
/* plane. Outside the convex hull: i1, i2 the rightmost and leftmost        */
/* visible boundary nodes (i1 = i2 when all are visible), i3 = 0, b1..b3    */
/* not written. i1 = i2 = i3 = 0 (b1..b3 not written) when p and all nodes  */
/* lie on one great circle, when n < 3, or when p cannot be located (a      */
/* non-finite coordinate, or coordinates so large that the orientation      */
/* tests overflow).                                                         */
PLIM_API void trfind_(const int32_t *start_node, const double *p, const int32_t *n, const double *x,
                      const double *y, const double *z, const int32_t *nbr, const int32_t *nbr_next,
                      const int32_t *nbr_last, double *b1, double *b2, double *b3, int32_t *i1,
                      int32_t *i2, int32_t *i3);

/* ---- Removal of nodes and arcs, constraint arcs ---------------------- */

/* Deletes nb from the list of c0 (the arc is then stored once only: the   */
/* caller removes the other end too) and fills the freed entry with the    */
/* last used one (nbr_free - 1). hole = the filled entry; -1 when c0 or nb */
/* is outside 1..n or n < 3, -2 when nb is not a neighbour of c0. An       */
/* interior c0 that loses a boundary neighbour becomes a boundary node.    */
PLIM_API void delnb_(const int32_t *c0, const int32_t *nb, const int32_t *n, int32_t *nbr,
                     int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *hole);
/* Deletes the boundary arc io1-io2 (either order), the triangle behind it */
/* becoming exterior. status 0 success; 1 n < 4, an end outside 1..n or    */
/* io1 = io2; 2 not a boundary arc; 3 the node opposite the arc is a       */
/* boundary node already; 4 invalid structure.                             */
PLIM_API void delarc_(const int32_t *n, const int32_t *io1, const int32_t *io2, int32_t *nbr,
                      int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *status);
/* Deletes node k: nodes k+1..n are renumbered down by one (x, y, z and    */
/* nbr_last move with them) and n decreases by 1. arcs holds 2 lwk ints:   */
/* on return lwk = (number of k's neighbours, plus one for a boundary k) - */
/* 3, and the first columns hold the arcs made by the swaps that reduced   */
/* k's degree (renumbered, after optimisation), the others (0, 0). An     */
/* interior k whose neighbours all lie across a plane through the origin  */
/* from it leaves a hole (the triangulation gains a boundary). status 0   */
/* success; 1 k outside 1..n, n < 4 or lwk < 0 (lwk unchanged); 2 lwk too */
/* small, nothing changed; 3 invalid structure; 4 k cannot be deleted     */
/* (an interior node with four or more neighbours none of which can be    */
/* swapped out, in a triangulation that has a boundary already: the swaps */
/* made are kept, the triangulation is valid and still holds k); 5 the    */
/* optimisation failed and the triangulation may be invalid; 6 the        */
/* optimisation reached its pass limit (valid, possibly not Delaunay).    */
PLIM_API void delnod_(const int32_t *k, int32_t *n, double *x, double *y, double *z, int32_t *nbr,
                      int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *lwk,
                      int32_t *arcs, int32_t *status);
/* Makes in1-in2 an arc by swapping out the arcs that cross it, then makes */
/* the other new arcs locally optimal. arcs holds 2 lwk ints; on return    */
/* lwk = the number of arcs that crossed, and the columns hold the new     */
/* arcs left of in1->in2, then (0, 0) for in1-in2, then those right of it. */
/* in1 and in2 must be node numbers of the triangulation. status 0 success */
/* (also when the two are adjacent already); 1 in1 < 1, in2 < 1, in1 = in2 */
/* or lwk < 0; 2 more crossing arcs than lwk (lwk unchanged); 3 the arc    */
/* cannot be forced (it leaves the triangulation, passes through a node,   */
/* or no crossing arc can be swapped); 4 the optimisation failed; 5 it     */
/* reached its pass limit.                                                 */
PLIM_API void edge_(const int32_t *in1, const int32_t *in2, const double *x, const double *y,
                    const double *z, int32_t *lwk, int32_t *arcs, int32_t *nbr, int32_t *nbr_next,
                    int32_t *nbr_last, int32_t *status);

/* ---- Queries ----------------------------------------------------------- */

/* The node nearest to p (3 doubles), inside the hull of the nodes or out */
/* of it, located from start_node (node 1 when outside 1..n; see the      */
/* point location above: for nearby queries pass the previous answer);    */
/* arc = its arc length from p. 0 (arc unchanged) when n < 3 or p cannot  */
/* be located.                                                            */
PLIM_API int32_t nearnd_(const double *p, const int32_t *start_node, const int32_t *n,
                         const double *x, const double *y, const double *z, const int32_t *nbr,
                         const int32_t *nbr_next, const int32_t *nbr_last, double *arc);
/* Given in npts[1..l-1] the l-1 nearest nodes to npts[1] (npts[1] itself  */
/* first), sets npts[l] to the l-th nearest and df to minus the cosine of  */
/* its angle to npts[1]; npts[l] = 0 and df = 2 when no node is left.      */
/* nbr_last is changed during the call and restored. status 1 when l < 2.  */
PLIM_API void getnp_(const double *x, const double *y, const double *z, const int32_t *nbr,
                     const int32_t *nbr_next, int32_t *nbr_last, const int32_t *l, int32_t *npts,
                     double *df, int32_t *status);
/* The boundary nodes in counterclockwise order (nodes[n]), their number   */
/* nb, and the numbers of arcs na and triangles nt; nb = 0, na = 3n - 6,   */
/* nt = 2n - 4 without boundary.                                           */
PLIM_API void bnodes_(const int32_t *n, const int32_t *nbr, const int32_t *nbr_next,
                      const int32_t *nbr_last, int32_t *nodes, int32_t *nb, int32_t *na,
                      int32_t *nt);
/* The triangle list, nrow (6 or 9) ints per triangle in ltri[nrow nt]    */
/* (nt <= 2n - 4): triangle t (from 1) holds ltri[nrow (t-1)] to          */
/* ltri[nrow t - 1] in C, row i (from 1) at ltri[nrow (t-1) + i - 1].     */
/* Rows 1-3: the vertices counterclockwise, smallest first; rows 4-6: the */
/* triangles across the sides opposite them (0 at the boundary); rows 7-9 */
/* (nrow = 9): the numbers of those arcs. Triangles are numbered by       */
/* smallest vertex, then by that vertex's list. status 1 n < 3 or nrow    */
/* not 6 or 9; 2 invalid structure (nt = 0 in both).                      */
PLIM_API void trlist_(const int32_t *n, const int32_t *nbr, const int32_t *nbr_next,
                      const int32_t *nbr_last, const int32_t *nrow, int32_t *nt, int32_t *ltri,
                      int32_t *status);
/* Voronoi diagram. Vertex kt is the circumcentre (xc, yc, zc)[kt] of      */
/* triangle kt with circumradius rc[kt] (arc length); a boundary of nb     */
/* nodes is closed by nb - 2 pseudo-triangles outside it (vertices 1 to    */
/* nb - 2, their rows in the work array ltri[6 ncol]), the triangles follow */
/* in trlist_ order. listc (parallel to nbr): the entry at position lp of  */
/* node c0's list holds the vertex of the triangle (c0, nbr[lp], next      */
/* neighbour), so that walking c0's list walks its region; for a boundary  */
/* node, further entries are appended at nbr_free and linked in after its  */
/* last entry (nbr is not written there): afterwards nbr_next and nbr_free */
/* describe the Voronoi structure, and a caller that still needs the       */
/* triangulation keeps copies of them. Note the argument order nbr,        */
/* nbr_last, nbr_next. xc..rc hold 2n - 4 doubles. status 1 n < 3; 2       */
/* ncol < nb - 2; 3 a triangle or pseudo-triangle with its vertices on one */
/* great circle.                                                           */
PLIM_API void crlist_(const int32_t *n, const int32_t *ncol, const double *x, const double *y,
                      const double *z, const int32_t *nbr, int32_t *nbr_last, int32_t *nbr_next,
                      int32_t *nbr_free, int32_t *ltri, int32_t *listc, int32_t *nb, double *xc,
                      double *yc, double *zc, double *rc, int32_t *status);
/* c = (t2 - t1) x (t3 - t1) normalised: for counterclockwise vertices the */
/* circumcentre on their side. status 1 (c not written) when the three are */
/* collinear.                                                              */
PLIM_API void circum_(const double *t1, const double *t2, const double *t3, double *c,
                      int32_t *status);
/* The area of the spherical triangle (t1, t2, t3); 0 when two vertices    */
/* coincide or are antipodal.                                              */
PLIM_API double areas_(const double *t1, const double *t2, const double *t3);
/* p = the intersection of the line through p1 and p2 with the plane       */
/* through the origin normal to cn, projected onto the sphere. status 1    */
/* the line is parallel to the plane; 2 the intersection is the origin (p  */
/* not written in both).                                                   */
PLIM_API void intrsc_(const double *p1, const double *p2, const double *cn, double *p,
                      int32_t *status);
/* 1 if p lies in the region left of the closed polygon of vertices        */
/* (xv, yv, zv)[listv[1..nv]] (lv vertices in all), else 0. status 0; 1    */
/* nv < 3 or lv < nv; 2 a vertex index outside 1..lv; 3 the polygon        */
/* crosses itself; 4 no consistent reference point (p = 0, or a degenerate */
/* polygon); the result is 0 with every nonzero status.                    */
PLIM_API int32_t inside_(const double *p, const int32_t *lv, const double *xv, const double *yv,
                         const double *zv, const int32_t *nv, const int32_t *listv,
                         int32_t *status);
/* x, y, z[k] of latitude lat[k] and longitude lon[k] (radians), k < n.    */
PLIM_API void trans_(const int32_t *n, const double *lat, const double *lon, double *x, double *y,
                     double *z);
/* Latitude and longitude (radians) of (px, py, pz) and its norm pnrm;     */
/* lon = 0 on the axis, lat = 0 at the origin.                             */
PLIM_API void scoord_(const double *px, const double *py, const double *pz, double *lat,
                      double *lon, double *pnrm);

/* ======== end of triangulation ======== */

#if defined(__cplusplus)
}
#endif

#endif /* PLIM_H */
