// Test plans for the solvers: a dense matrix A behind a plan header, real
// or complex, whose transform is f = A f_hat and whose adjoint is
// f_hat = A^H f. Optionally the plan replaces its header arrays during each
// call, as some plans of the library do: its transform frees the f it is
// given and installs a fresh array, its adjoint does the same with f_hat.
// Beside it, independent references in long double: least-squares and
// minimum-norm solutions by Gaussian elimination, and the residuals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/support.hpp"

namespace soltest {

using plimtest::cplx;
using lcplx = std::complex<long double>;

inline double cj(double x) { return x; }
inline cplx cj(cplx x) { return std::conj(x); }
inline long double cj(long double x) { return x; }
inline lcplx cj(lcplx x) { return std::conj(x); }
inline double abs2(double x) { return x * x; }
inline double abs2(cplx x) { return std::norm(x); }

// One variant of the solver: element, header and state types, the scalar
// used by the tests (double or std::complex<double>), and the exported
// functions.
struct RealKind {
  using T = double;
  using Header = plan_header_double;
  using State = solver_state_double;
  using S = double;
  using L = long double;
  static S get(const T *v, int64_t k) { return v[k]; }
  static void put(T *v, int64_t k, S s) { v[k] = s; }
  static S random(plimtest::Random &r) { return r.uniform(-1, 1); }
  static void init_advanced(State *s, Header *h, unsigned f) {
    solver_init_advanced_double(s, h, f);
  }
  static void init(State *s, Header *h) { solver_init_double(s, h); }
  static void before_loop(State *s) { solver_before_loop_double(s); }
  static void step(State *s) { solver_loop_one_step_double(s); }
  static void finalize(State *s) { solver_finalize_double(s); }
};

struct ComplexKind {
  using T = fftw_complex;
  using Header = plan_header_complex;
  using State = solver_state_complex;
  using S = cplx;
  using L = lcplx;
  static S get(const T *v, int64_t k) { return {v[k][0], v[k][1]}; }
  static void put(T *v, int64_t k, S s) {
    v[k][0] = s.real();
    v[k][1] = s.imag();
  }
  static S random(plimtest::Random &r) {
    const double re = r.uniform(-1, 1);
    return {re, r.uniform(-1, 1)};
  }
  static void init_advanced(State *s, Header *h, unsigned f) {
    solver_init_advanced_complex(s, h, f);
  }
  static void init(State *s, Header *h) { solver_init_complex(s, h); }
  static void before_loop(State *s) { solver_before_loop_complex(s); }
  static void step(State *s) { solver_loop_one_step_complex(s); }
  static void finalize(State *s) { solver_finalize_complex(s); }
};

template <class K>
using Vec = std::vector<typename K::S>;

template <class K>
Vec<K> read(const typename K::T *v, int64_t n) {
  Vec<K> out(static_cast<std::size_t>(n));
  for (int64_t k = 0; k < n; ++k) out[k] = K::get(v, k);
  return out;
}
template <class K>
void write(typename K::T *v, const Vec<K> &x) {
  for (std::size_t k = 0; k < x.size(); ++k) K::put(v, int64_t(k), x[k]);
}
template <class K>
Vec<K> random_vec(int64_t n, std::uint64_t seed) {
  plimtest::Random r(seed);
  Vec<K> out(static_cast<std::size_t>(n));
  for (auto &v : out) v = K::random(r);
  return out;
}

// ||a - b||_2 / ||b||_2
template <class S>
double rel_err(const std::vector<S> &a, const std::vector<S> &b) {
  long double num = 0, den = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    num += abs2(a[i] - b[i]);
    den += abs2(b[i]);
  }
  return double(std::sqrt(num / den));
}

template <class K>
class DensePlan {
 public:
  using T = typename K::T;
  using S = typename K::S;
  using Header = typename K::Header;

  DensePlan(int64_t rows, int64_t cols, std::uint64_t seed, bool replacing = false)
      : rows_(rows), cols_(cols), replacing_(replacing), a_(random_vec<K>(rows * cols, seed)) {
    rec_.self = this;
    Header &h = rec_.header;
    h.coefficient_count = cols;
    h.node_count = rows;
    h.f_hat = static_cast<T *>(plim_malloc(sizeof(T) * cols));
    h.f = static_cast<T *>(plim_malloc(sizeof(T) * rows));
    h.trafo_fn = &DensePlan::trafo_entry;
    h.adjoint_fn = &DensePlan::adjoint_entry;
  }
  ~DensePlan() {
    plim_free(rec_.header.f_hat);
    plim_free(rec_.header.f);
  }
  DensePlan(const DensePlan &) = delete;
  DensePlan &operator=(const DensePlan &) = delete;

  Header *header() { return &rec_.header; }
  int64_t rows() const { return rows_; }
  int64_t cols() const { return cols_; }
  S a(int64_t j, int64_t k) const { return a_[j * cols_ + k]; }
  int trafo_calls = 0, adjoint_calls = 0;

  // References in the test's own arithmetic (long double sums).
  Vec<K> apply(const Vec<K> &x) const {
    using L = typename K::L;
    Vec<K> out(rows_);
    for (int64_t j = 0; j < rows_; ++j) {
      L acc = 0;
      for (int64_t k = 0; k < cols_; ++k) acc += L(a(j, k)) * L(x[k]);
      out[j] = S(acc);
    }
    return out;
  }
  Vec<K> apply_adjoint(const Vec<K> &y) const {
    using L = typename K::L;
    Vec<K> out(cols_);
    for (int64_t k = 0; k < cols_; ++k) {
      L acc = 0;
      for (int64_t j = 0; j < rows_; ++j) acc += cj(L(a(j, k))) * L(y[j]);
      out[k] = S(acc);
    }
    return out;
  }

 private:
  struct Record {
    Header header;  // first: a pointer to the record is a pointer to its header
    DensePlan *self;
  };
  static DensePlan &of(void *p) { return *static_cast<Record *>(p)->self; }
  static void trafo_entry(void *p) { of(p).trafo(); }
  static void adjoint_entry(void *p) { of(p).adjoint(); }

  // Either writes into the array the header names or, when replacing,
  // frees it and installs a fresh one holding the result.
  T *output(T *Header::*field, int64_t n) {
    Header &h = rec_.header;
    if (!replacing_) return h.*field;
    T *fresh = static_cast<T *>(plim_malloc(sizeof(T) * n));
    plim_free(h.*field);
    h.*field = fresh;
    return fresh;
  }
  void trafo() {
    ++trafo_calls;
    const Vec<K> x = read<K>(rec_.header.f_hat, cols_);
    T *f = output(&Header::f, rows_);
    for (int64_t j = 0; j < rows_; ++j) {
      S acc = 0;
      for (int64_t k = 0; k < cols_; ++k) acc += a(j, k) * x[k];
      K::put(f, j, acc);
    }
  }
  void adjoint() {
    ++adjoint_calls;
    const Vec<K> y = read<K>(rec_.header.f, rows_);
    T *f_hat = output(&Header::f_hat, cols_);
    for (int64_t k = 0; k < cols_; ++k) {
      S acc = 0;
      for (int64_t j = 0; j < rows_; ++j) acc += cj(a(j, k)) * y[j];
      K::put(f_hat, k, acc);
    }
  }

  int64_t rows_, cols_;
  bool replacing_;
  Vec<K> a_;
  Record rec_{};
};

// Solves the dense n x n system M u = b by Gaussian elimination with
// partial pivoting in long double.
template <class L>
std::vector<L> gauss_solve(std::vector<L> m, std::vector<L> b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::abs(m[r * n + c]) > std::abs(m[piv * n + c])) piv = r;
    if (piv != c) {
      for (std::size_t k = 0; k < n; ++k) std::swap(m[c * n + k], m[piv * n + k]);
      std::swap(b[c], b[piv]);
    }
    for (std::size_t r = c + 1; r < n; ++r) {
      const L f = m[r * n + c] / m[c * n + c];
      for (std::size_t k = c; k < n; ++k) m[r * n + k] -= f * m[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<L> u(n);
  for (std::size_t i = n; i-- > 0;) {
    L acc = b[i];
    for (std::size_t k = i + 1; k < n; ++k) acc -= m[i * n + k] * u[k];
    u[i] = acc / m[i * n + i];
  }
  return u;
}

// The weighted least-squares solution: (A^H W A) f = A^H W y, from the
// entries a(j, k) of any operator (an empty w means W = I).
template <class K, class Entry>
Vec<K> least_squares(int64_t rows, int64_t cols, Entry a, const std::vector<double> &w,
                     const Vec<K> &y) {
  using L = typename K::L;
  std::vector<L> m(cols * cols), b(cols);
  for (int64_t j = 0; j < rows; ++j) {
    const long double wj = w.empty() ? 1.0L : w[j];
    for (int64_t k = 0; k < cols; ++k) {
      const L ajk = cj(L(a(j, k))) * wj;
      b[k] += ajk * L(y[j]);
      for (int64_t l = 0; l < cols; ++l) m[k * cols + l] += ajk * L(a(j, l));
    }
  }
  const std::vector<L> u = gauss_solve(m, b);
  Vec<K> out(cols);
  for (int64_t k = 0; k < cols; ++k) out[k] = typename K::S(u[k]);
  return out;
}

// The minimum-norm solution of an underdetermined A f = y: f = A^H u with
// (A A^H) u = y.
template <class K>
Vec<K> minimum_norm(const DensePlan<K> &p, const Vec<K> &y) {
  using L = typename K::L;
  const int64_t rows = p.rows(), cols = p.cols();
  std::vector<L> m(rows * rows), b(rows);
  for (int64_t i = 0; i < rows; ++i) {
    b[i] = L(y[i]);
    for (int64_t j = 0; j < rows; ++j)
      for (int64_t k = 0; k < cols; ++k) m[i * rows + j] += L(p.a(i, k)) * cj(L(p.a(j, k)));
  }
  const std::vector<L> u = gauss_solve(m, b);
  Vec<K> uu(rows);
  for (int64_t i = 0; i < rows; ++i) uu[i] = typename K::S(u[i]);
  return p.apply_adjoint(uu);
}

// sum w_k |x_k|^2 (empty w: plain sum)
template <class S>
double weighted_norm2(const std::vector<S> &x, const std::vector<double> &w) {
  long double s = 0;
  for (std::size_t k = 0; k < x.size(); ++k) s += (w.empty() ? 1.0 : w[k]) * abs2(x[k]);
  return double(s);
}

// A solver state over a plan header, loaded with samples y, start value
// f0, and the weights w and damping d the flags ask for (empty: all 1).
template <class K>
struct Solve {
  using State = typename K::State;
  Solve(typename K::Header *h, unsigned flags, const Vec<K> &y, const Vec<K> &f0,
        const std::vector<double> &w = {}, const std::vector<double> &d = {}, double alpha = 0) {
    K::init_advanced(&s, h, flags);
    load(y, f0, w, d, alpha);
  }
  explicit Solve(typename K::Header *h) { K::init(&s, h); }  // the default method
  ~Solve() {
    if (!released) K::finalize(&s);
  }
  Solve(const Solve &) = delete;
  Solve &operator=(const Solve &) = delete;

  void load(const Vec<K> &y, const Vec<K> &f0, const std::vector<double> &w,
            const std::vector<double> &d, double alpha) {
    write<K>(s.samples, y);
    write<K>(s.solution, f0);
    if (s.solver_flags & SOLVER_WEIGHTS)
      for (int64_t j = 0; j < s.plan->node_count; ++j) s.weights[j] = w.empty() ? 1.0 : w[j];
    if (s.solver_flags & SOLVER_DAMPING)
      for (int64_t k = 0; k < s.plan->coefficient_count; ++k) s.damping[k] = d.empty() ? 1.0 : d[k];
    s.alpha = alpha;
  }
  void before_loop() { K::before_loop(&s); }
  void step() { K::step(&s); }
  void finalize() {
    K::finalize(&s);
    released = true;
  }
  Vec<K> solution() const { return read<K>(s.solution, s.plan->coefficient_count); }
  Vec<K> direction() const { return read<K>(s.direction, s.plan->coefficient_count); }
  Vec<K> normal_residual() const { return read<K>(s.normal_residual, s.plan->coefficient_count); }

  State s{};
  bool released = false;
};

// r = y - A f and z = A^H W r, recomputed from the iterate.
template <class K>
std::pair<Vec<K>, Vec<K>> residuals(const DensePlan<K> &p, const Vec<K> &y, const Vec<K> &f,
                                    const std::vector<double> &w) {
  Vec<K> r = p.apply(f);
  for (std::size_t j = 0; j < r.size(); ++j) r[j] = y[j] - r[j];
  Vec<K> wr = r;
  if (!w.empty())
    for (std::size_t j = 0; j < r.size(); ++j) wr[j] *= w[j];
  return {r, p.apply_adjoint(wr)};
}

inline std::vector<double> positive(int64_t n, std::uint64_t seed) {
  plimtest::Random r(seed);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double &x : v) x = r.uniform(0.5, 2.0);
  return v;
}

}  // namespace soltest
