// The cosine and sine plans for the tests: one wrapper over both families
// (typed tests run every case for each), a naive reference sum written
// from the definitions alone, and the window strategies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace plimtest {

// The plan allocates nodes, coefficients and samples itself and prepares its FFT, so tests may
// write through p.x, p.f_hat and p.f right after set-up. No table bit is included; tests add the
// one they want.
constexpr unsigned kTrigOwned = MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_INIT;

// The exported functions of one family.
template <class P>
struct Trig;

// The macro writes one specialization per plan type and pastes the prefix onto each function name,
// so typed tests can reach the C functions by type. The cosine grid holds both 0 and 1/2, so n
// points span n - 1 steps; the sine grid holds neither and spans n + 1. For N = 12, sigma2_length
// gives 25 or 23 points, and both have half period 24 and period 48.
#define PLIMTEST_TRIG_API(P, prefix, kind_name, is_odd)                                         \
  template <>                                                                                   \
  struct Trig<P> {                                                                              \
    static constexpr const char *name = kind_name;                                              \
    static constexpr bool odd = is_odd;                                                         \
    static void init(P *p, int d, int *N, int M) { prefix##_init(p, d, N, M); }                 \
    static void init_1d(P *p, int N0, int M) { prefix##_init_1d(p, N0, M); }                    \
    static void init_2d(P *p, int N0, int N1, int M) { prefix##_init_2d(p, N0, N1, M); }        \
    static void init_3d(P *p, int N0, int N1, int N2, int M) {                                  \
      prefix##_init_3d(p, N0, N1, N2, M);                                                       \
    }                                                                                           \
    static void init_guru(P *p, int d, int *N, int M, int *n, int m, unsigned f, unsigned ff) { \
      prefix##_init_guru(p, d, N, M, n, m, f, ff);                                              \
    }                                                                                           \
    static const char *check(P *p) { return prefix##_check(p); }                                \
    static void finalize(P *p) { prefix##_finalize(p); }                                        \
    static void precompute_one_psi(P *p) { prefix##_precompute_one_psi(p); }                    \
    static void precompute_lin_psi(P *p) { prefix##_precompute_lin_psi(p); }                    \
    static void precompute_fg_psi(P *p) { prefix##_precompute_fg_psi(p); }                      \
    static void precompute_psi(P *p) { prefix##_precompute_psi(p); }                            \
    static void precompute_full_psi(P *p) { prefix##_precompute_full_psi(p); }                  \
    static void trafo(P *p) { prefix##_trafo(p); }                                              \
    static void adjoint(P *p) { prefix##_adjoint(p); }                                          \
    static void trafo_direct(P *p) { prefix##_trafo_direct(p); }                                \
    static void adjoint_direct(P *p) { prefix##_adjoint_direct(p); }                            \
    /* Grid length with the oversampling factor 2: P = 4 N. */                                  \
    static int sigma2_length(int N) { return is_odd ? 2 * N - 1 : 2 * N + 1; }                  \
    /* Half period of a grid of n points. */                                                    \
    static int top(int n) { return is_odd ? n + 1 : n - 1; }                                    \
  };

// The general template has no body, so using Trig with a type other than these two fails to
// compile.
PLIMTEST_TRIG_API(plimc_plan, plimc, "cosine", false)
PLIMTEST_TRIG_API(plims_plan, plims, "sine", true)
#undef PLIMTEST_TRIG_API

// The typed tests run each case for both families; test discovery names
// each case by its plan type (Suite.Test<plimc_plan>).
using TrigKinds = ::testing::Types<plimc_plan, plims_plan>;

struct Strategy {
  unsigned bit;
  const char *name;
};

// Every way of obtaining window values, in the order the flags rank them.
inline const std::vector<Strategy> &trig_strategies() {
  // The list is built on the first call and shared afterwards. The last entry has no bit set: no
  // table is kept and the window is evaluated when needed.
  static const std::vector<Strategy> all = {{PRE_FULL_PSI, "PRE_FULL_PSI"}, {PRE_PSI, "PRE_PSI"},
                                            {PRE_FG_PSI, "PRE_FG_PSI"},     {FG_PSI, "FG_PSI"},
                                            {PRE_LIN_PSI, "PRE_LIN_PSI"},   {0, "evaluated"}};
  return all;
}

// A guru plan that releases itself.
template <class P>
class TrigPlan {
 public:
  using Api = Trig<P>;

  // The sizes are taken by value because the guru set-up wants non-const pointers. Construction
  // does not precompute anything: the nodes must be filled first, by random_nodes or by hand
  // followed by precompute_one_psi.
  TrigPlan(std::vector<int> N, int M, std::vector<int> n, int m, unsigned flags,
           unsigned fftw_flags = FFTW_ESTIMATE) {
    Api::init_guru(&p, static_cast<int>(N.size()), N.data(), M, n.data(), m, flags, fftw_flags);
  }
  // Oversampling factor 2 in every dimension.
  TrigPlan(const std::vector<int> &N, int M, int m, unsigned flags)
      : TrigPlan(N, M, sigma2(N), m, flags) {}
  ~TrigPlan() { Api::finalize(&p); }
  // A copy would hold the same pointers, and both destructors would release them.
  TrigPlan(const TrigPlan &) = delete;
  TrigPlan &operator=(const TrigPlan &) = delete;

  static std::vector<int> sigma2(std::vector<int> N) {
    // For N = 20 this gives 41 points (cosine) or 39 (sine), both with period 80.
    for (int &v : N) v = Api::sigma2_length(v);
    return N;
  }

  // Random nodes in [0, 0.5), the first three on the edges of the grid in
  // every dimension (0, just below 0.5, and a window that reaches 0.5).
  void random_nodes(std::uint64_t seed) {
    Random r(seed);
    const std::int64_t d = p.d, M = p.node_count;
    for (std::int64_t i = 0; i < d * M; ++i) p.x[i] = r.uniform(0.0, 0.5);
    const double edge[3] = {0.0, 0.49999999999, 0.4875};
    // The index (j + t) % 3 shifts the edges from one dimension to the next. In two dimensions
    // node 0 gets (0, 0.49999999999), node 1 (0.49999999999, 0.4875) and node 2 (0.4875, 0). A
    // plan with fewer than three nodes gets only the first of these.
    for (std::int64_t j = 0; j < 3 && j < M; ++j)
      for (std::int64_t t = 0; t < d; ++t) p.x[j * d + t] = edge[(j + t) % 3];
    // Tables that depend on the nodes go stale when x changes, so this must come after the last
    // write to p.x.
    Api::precompute_one_psi(&p);
  }
  // Fills the inputs of both directions, so either transform can run next. Until then f is random
  // data, not the transform of f_hat.
  void random_data(std::uint64_t seed) {
    Random r(seed);
    r.real(p.f_hat, p.coefficient_count);
    r.real(p.f, p.node_count);
  }
  void random(std::uint64_t seed) {
    random_nodes(seed);
    // The data take another seed, so that they do not repeat the random stream of the nodes.
    random_data(seed + 1);
  }

  // Returns a copy, which stays valid when a later transform overwrites the plan's array.
  std::vector<double> f() const { return {p.f, p.f + p.node_count}; }
  std::vector<double> f_hat() const { return {p.f_hat, p.f_hat + p.coefficient_count}; }
  // The length comes from v, so v must not hold more than node_count values.
  void set_f(const std::vector<double> &v) { std::copy(v.begin(), v.end(), p.f); }
  void set_f_hat(const std::vector<double> &v) { std::copy(v.begin(), v.end(), p.f_hat); }

  // Reads f_hat and overwrites f. A test that goes on to the adjoint with its earlier samples must
  // save f beforehand and put it back with set_f.
  std::vector<double> trafo() {
    Api::trafo(&p);
    return f();
  }
  // Overwrites f_hat with the result, so the coefficients of an earlier transform are lost unless
  // they were copied.
  std::vector<double> adjoint() {
    Api::adjoint(&p);
    return f_hat();
  }
  std::vector<double> trafo_direct() {
    Api::trafo_direct(&p);
    return f();
  }
  std::vector<double> adjoint_direct() {
    Api::adjoint_direct(&p);
    return f_hat();
  }

  // Zeroed before set-up runs, and public so that tests can read its fields and hand its address
  // to the C functions.
  P p{};
};

// ||a - b||_2 / ||b||_2 (b the reference).
inline double rel_error(const std::vector<double> &a, const std::vector<double> &ref) {
  // The sums run in long double so that their own rounding stays small beside the errors being
  // measured. The length is taken from ref, so a must be at least as long.
  long double num = 0, den = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    num += (long double)(a[i] - ref[i]) * (a[i] - ref[i]);
    den += (long double)ref[i] * ref[i];
  }
  // A zero reference would divide by zero, so the absolute norm is returned instead: a = {3, 4}
  // against {0, 0} gives 5.
  return den > 0 ? double(std::sqrt(num / den)) : double(std::sqrt(num));
}

inline double dot(const std::vector<double> &a, const std::vector<double> &b) {
  long double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += (long double)a[i] * b[i];
  return double(s);
}

// The matrix of the sum: entry (j, k) = prod_t trig(2 pi k_t x_{j,t}) with
// k_t from `first` to N_t - 1, coefficients row-major, the last dimension
// fastest; each phase k_t x_{j,t} reduced modulo 1 in long double before
// the trigonometric function.
inline std::vector<long double> naive_matrix(bool odd, const std::vector<int> &N, std::int64_t M,
                                             const double *x) {
  const long double two_pi = 6.283185307179586476925286766559L;
  const int d = static_cast<int>(N.size()), first = odd ? 1 : 0;
  std::int64_t C = 1;
  for (int v : N) C *= v - first;
  std::vector<long double> A(static_cast<std::size_t>(M * C));
  for (std::int64_t j = 0; j < M; ++j) {
    for (std::int64_t q = 0; q < C; ++q) {
      long double prod = 1;
      // The column number is taken apart from the last dimension backwards. For the sine with N =
      // {3, 4} there are 2 * 3 = 6 columns; q = 4 gives k_1 = 4 % 3 + 1 = 2, then rest = 1 and k_0
      // = 1 % 2 + 1 = 2.
      std::int64_t rest = q;
      for (int t = d - 1; t >= 0; --t) {
        const std::int64_t k = rest % (N[t] - first) + first;
        rest /= N[t] - first;
        // Whole turns do not change the result but would cost digits in the product with 2 pi: k =
        // 7 at x = 0.4 has phase 2.8, which becomes 0.8.
        const long double phase = std::fmod((long double)k * x[j * d + t], 1.0L);
        prod *= odd ? std::sin(two_pi * phase) : std::cos(two_pi * phase);
      }
      A[j * C + q] = prod;
    }
  }
  return A;
}

inline std::vector<double> naive_trig_trafo(bool odd, const std::vector<int> &N, std::int64_t M,
                                            const double *x, const double *f_hat) {
  const std::vector<long double> A = naive_matrix(odd, N, M, x);
  // The column count is recovered from the matrix size. With no nodes the matrix is empty, and the
  // test on M avoids a division by zero; the result is then empty too.
  const std::int64_t C = M > 0 ? static_cast<std::int64_t>(A.size()) / M : 0;
  std::vector<double> f(static_cast<std::size_t>(M));
  for (std::int64_t j = 0; j < M; ++j) {
    long double s = 0;
    for (std::int64_t q = 0; q < C; ++q) s += A[j * C + q] * f_hat[q];
    f[j] = double(s);
  }
  return f;
}

inline std::vector<double> naive_trig_adjoint(bool odd, const std::vector<int> &N, std::int64_t M,
                                              const double *x, const double *f) {
  const std::vector<long double> A = naive_matrix(odd, N, M, x);
  const int first = odd ? 1 : 0;
  // Here the count comes from N, not from the matrix: with M = 0 the matrix is empty, yet the
  // adjoint still has C coefficients, which all come out as 0.
  std::int64_t C = 1;
  for (int v : N) C *= v - first;
  std::vector<double> f_hat(static_cast<std::size_t>(C));
  for (std::int64_t q = 0; q < C; ++q) {
    long double s = 0;
    // The matrix is real, so its adjoint is the plain transpose: the sum runs down column q with
    // no conjugation.
    for (std::int64_t j = 0; j < M; ++j) s += A[j * C + q] * f[j];
    f_hat[q] = double(s);
  }
  return f_hat;
}

}  // namespace plimtest
