// Three-term recurrences for the polynomial transform tests, and naive
// long-double references written from the definitions alone:
//   P_0 = 1, P_1 = alpha_1 x + beta_1,
//   P_k = (alpha_k x + beta_k) P_{k-1} + gamma_k P_{k-2},
//   f = gamma_0 sum_{k = k_start}^{k_end} a_k P_k,
// its Chebyshev coefficients by the discrete orthogonality of T_j at the
// k_end + 1 nodes cos(pi (i + 1/2) / (k_end + 1)), and its values there.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace fpttest {

using plimtest::cplx;
using plimtest::lcplx;

enum class Kind {
  legendre,    // P_k Legendre: alpha = (2k-1)/k, gamma = -(k-1)/k
  associated,  // associated Legendre of one order, extended below it
  monomial,    // P_k = x^k: every gamma 0
  jacobi,      // Jacobi (0.5, -0.3): beta != 0, no parity
};

inline const char *name(Kind k) {
  switch (k) {
    case Kind::legendre:
      return "legendre";
    case Kind::associated:
      return "associated";
    case Kind::monomial:
      return "monomial";
    case Kind::jacobi:
      return "jacobi";
  }
  return "?";
}

struct Recurrence {
  std::vector<double> alpha, beta, gamma;  // indices 0..N
};

// Associated Legendre functions of order n as a recurrence in the degree,
// shifted so that index j holds the coefficient of degree j - 1: below the
// order the recurrence builds the factors 1 - x, 1 + x of (1 - x^2)^(n/2)
// (times 1 + x for odd n), from the order on the normalised three-term
// recurrence; gamma_0 is the normalisation sqrt(Gamma(n + 1/2) /
// (Gamma(n + 1) sqrt(pi))).
inline Recurrence associated_legendre(int N, int n) {
  Recurrence r{std::vector<double>(N + 1), std::vector<double>(N + 1), std::vector<double>(N + 1)};
  for (int j = 0; j <= N; ++j) {
    const int k = j - 1;
    double a = 0, b = 0, g = 0;
    if (k == -1) {
      g = std::sqrt(std::exp(std::lgamma(n + 0.5) - std::lgamma(n + 1.0)) / std::sqrt(M_PI));
    } else if (k == 0 && n > 0) {
      a = (n % 2 == 1) ? 0.0 : -1.0;
      b = 1.0;
    } else if (k == 0) {
      a = 1.0;
    } else if (k < n) {
      a = (k % 2 == 0) ? -1.0 : 1.0;
      b = 1.0;
    } else {
      a = std::sqrt((2.0 * k + 1) / (k - n + 1.0) * ((2.0 * k + 1) / (k + n + 1.0)));
      if (k > n) g = -std::sqrt((k - n) / (k - n + 1.0) * (k + n) / (k + n + 1.0));
    }
    r.alpha[j] = a;
    r.beta[j] = b;
    r.gamma[j] = g;
  }
  return r;
}

inline Recurrence make_recurrence(Kind kind, int N, int order = 0) {
  if (kind == Kind::associated) return associated_legendre(N, order);
  Recurrence r{std::vector<double>(N + 1), std::vector<double>(N + 1), std::vector<double>(N + 1)};
  const double ja = 0.5, jb = -0.3;
  for (int k = 1; k <= N; ++k) {
    switch (kind) {
      case Kind::legendre:
        r.alpha[k] = (2.0 * k - 1) / k;
        r.gamma[k] = -(k - 1.0) / k;
        break;
      case Kind::monomial:
        r.alpha[k] = 1.0;
        break;
      case Kind::jacobi:
        if (k == 1) {
          r.alpha[k] = (ja + jb + 2) / 2;
          r.beta[k] = (ja - jb) / 2;
        } else {
          const double s = 2.0 * k + ja + jb;
          const double d = 2.0 * k * (k + ja + jb) * (s - 2);
          r.alpha[k] = (s - 1) * s * (s - 2) / d;
          r.beta[k] = (s - 1) * (ja * ja - jb * jb) / d;
          r.gamma[k] = -2.0 * (k + ja - 1) * (k + jb - 1) * s / d;
        }
        break;
      default:
        break;
    }
  }
  r.gamma[0] = kind == Kind::jacobi ? 0.75 : 1.0;
  if (kind == Kind::legendre) r.gamma[1] = 0.0;
  return r;
}

// f(z) = gamma_0 sum a_k P_k(z), k = k_start..k_start + a.size() - 1.
inline lcplx naive_value(const Recurrence &r, int k_start, const std::vector<cplx> &a,
                         long double z) {
  long double p_prev = 0, p = 1;  // P_{-1} unused, P_0
  lcplx sum = 0;
  const int k_end = k_start + static_cast<int>(a.size()) - 1;
  for (int k = 0; k <= k_end; ++k) {
    if (k == 1) {
      p_prev = p;
      p = r.alpha[1] * z + r.beta[1];
    } else if (k >= 2) {
      const long double next = (r.alpha[k] * z + r.beta[k]) * p + r.gamma[k] * p_prev;
      p_prev = p;
      p = next;
    }
    if (k >= k_start) sum += lcplx(a[k - k_start].real(), a[k - k_start].imag()) * p;
  }
  return sum * static_cast<long double>(r.gamma[0]);
}

inline long double value_node(int i, int n) {
  return std::cos(3.14159265358979323846264338327950288L * (i + 0.5L) / n);
}

// Node values at the k_end + 1 value nodes.
inline std::vector<lcplx> naive_values(const Recurrence &r, int k_start, int k_end,
                                       const std::vector<cplx> &a) {
  std::vector<lcplx> v(k_end + 1);
  for (int i = 0; i <= k_end; ++i) v[i] = naive_value(r, k_start, a, value_node(i, k_end + 1));
  return v;
}

// Chebyshev coefficients c_0..c_{k_end}: exact for degree <= k_end at
// k_end + 1 nodes.
inline std::vector<lcplx> naive_chebyshev(const Recurrence &r, int k_start, int k_end,
                                          const std::vector<cplx> &a) {
  const int n = k_end + 1;
  const std::vector<lcplx> v = naive_values(r, k_start, k_end, a);
  const long double pi = 3.14159265358979323846264338327950288L;
  std::vector<lcplx> c(n);
  for (int j = 0; j < n; ++j) {
    lcplx s = 0;
    for (int i = 0; i < n; ++i) s += v[i] * std::cos(pi * j * (i + 0.5L) / n);
    c[j] = s * ((j == 0 ? 1.0L : 2.0L) / n);
  }
  return c;
}

// The forward map as a dense matrix (rows: outputs, columns: k_start..),
// column by column from unit inputs.
inline std::vector<std::vector<lcplx>> naive_matrix(const Recurrence &r, int k_start, int k_end,
                                                    bool values) {
  const int cols = k_end - k_start + 1;
  std::vector<std::vector<lcplx>> M(cols);
  for (int c = 0; c < cols; ++c) {
    std::vector<cplx> e(cols, 0.0);
    e[c] = 1.0;
    M[c] = values ? naive_values(r, k_start, k_end, e) : naive_chebyshev(r, k_start, k_end, e);
  }
  return M;  // M[column][row]
}

// Complex values in a block from plim_malloc, aligned as the value output
// of the fast transforms requires.
class Values {
 public:
  explicit Values(std::size_t n)
      : n_(n), p_(static_cast<fftw_complex *>(plim_malloc(16 * (n ? n : 1)))) {
    for (std::size_t i = 0; i < n_; ++i) p_[i][0] = p_[i][1] = 0.0;
  }
  explicit Values(const std::vector<cplx> &v) : Values(v.size()) {
    for (std::size_t i = 0; i < n_; ++i) plimtest::put(p_[i], v[i]);
  }
  ~Values() { plim_free(p_); }
  Values(const Values &) = delete;
  Values &operator=(const Values &) = delete;
  fftw_complex *get() { return p_; }
  std::vector<cplx> vec() const {
    std::vector<cplx> v(n_);
    for (std::size_t i = 0; i < n_; ++i) v[i] = plimtest::get(p_[i]);
    return v;
  }
  void fill(double value) {
    for (std::size_t i = 0; i < n_; ++i) p_[i][0] = p_[i][1] = value;
  }
  // Entries [from, to) whose real and imaginary parts are both NaN.
  std::size_t nan_count(std::size_t from, std::size_t to) const {
    std::size_t c = 0;
    for (std::size_t i = from; i < to && i < n_; ++i)
      c += std::isnan(p_[i][0]) && std::isnan(p_[i][1]);
    return c;
  }

 private:
  std::size_t n_;
  fftw_complex *p_;
};

// A set that releases itself.
struct SetDeleter {
  void operator()(fpt_plan_set *s) const { fpt_finalize(s); }
};
using Set = std::unique_ptr<fpt_plan_set, SetDeleter>;

inline std::vector<cplx> random_complex(std::size_t n, std::uint64_t seed) {
  plimtest::Random rnd(seed);
  std::vector<cplx> v(n);
  for (auto &c : v) c = cplx(rnd.uniform(-1, 1), rnd.uniform(-1, 1));
  return v;
}

inline fftw_complex *as_fftw(std::vector<cplx> &v) {
  return reinterpret_cast<fftw_complex *>(v.data());
}
inline const fftw_complex *as_fftw(const std::vector<cplx> &v) {
  return reinterpret_cast<const fftw_complex *>(v.data());
}

// max |a - b| / max |b|.
template <class A, class B>
double rel_max(const std::vector<A> &a, const std::vector<B> &b) {
  long double num = 0, den = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const lcplx d = lcplx(a[i].real(), a[i].imag()) - lcplx(b[i].real(), b[i].imag());
    num = std::max(num, std::abs(d));
    den = std::max(den, std::abs(lcplx(b[i].real(), b[i].imag())));
  }
  return static_cast<double>(den > 0 ? num / den : num);
}

// sum a_i b_i (no conjugation: the transposed transform is a transpose).
inline cplx bilinear(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  cplx s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

inline double norm2(const std::vector<cplx> &v) {
  double s = 0;
  for (const cplx &c : v) s += std::norm(c);
  return std::sqrt(s);
}

// |<T a, v> - <a, T' v>| relative to the sizes of both sides.
inline double transpose_defect(const std::vector<cplx> &a, const std::vector<cplx> &Ta,
                               const std::vector<cplx> &v, const std::vector<cplx> &Tv) {
  const double scale = norm2(Ta) * norm2(v) + norm2(a) * norm2(Tv);
  return std::abs(bilinear(Ta, v) - bilinear(a, Tv)) / scale;
}

// The sets plan their DCTs with FFTW_MEASURE at the planner thread count
// of the process; with every core of a shared machine that takes seconds
// per set. The tests plan serially, as on a one-core machine; one test
// plans with two threads.
class SerialPlanning : public ::testing::Environment {
 public:
  void SetUp() override { omp_set_num_threads(1); }
};
inline ::testing::Environment *const kSerialPlanning =
    ::testing::AddGlobalTestEnvironment(new SerialPlanning);

}  // namespace fpttest
