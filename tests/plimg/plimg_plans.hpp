// Both-domains plans for the tests: a guru plan that releases itself,
// random nodes with the edge cases of the frequency window among them, and
// an independent reference sum.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace plimgtest {

using plimtest::cplx;
using plimtest::lcplx;

constexpr unsigned kOwned = MALLOC_X | MALLOC_F_HAT | MALLOC_F | MALLOC_V;

// N1 = 1.5 N raised to even, as the simple set-up forms choose it.
inline std::vector<int> default_N1(const std::vector<int> &N) {
  std::vector<int> N1;
  for (int n : N) {
    const int v = static_cast<int>(std::ceil(1.5 * n));
    N1.push_back(v + v % 2);
  }
  return N1;
}

class Plan {
 public:
  Plan(std::vector<int> N, int K, int M, int m, unsigned flags)
      : Plan(N, default_N1(N), K, M, m, flags) {}
  Plan(std::vector<int> N, std::vector<int> N1, int K, int M, int m, unsigned flags) {
    plimg_init_guru(&p, static_cast<int>(N.size()), K, M, N.data(), N1.data(), m, flags);
  }
  ~Plan() { plimg_finalize(&p); }
  Plan(const Plan &) = delete;
  Plan &operator=(const Plan &) = delete;

  std::int64_t d() const { return p.d; }
  std::int64_t K() const { return p.coefficient_count; }
  std::int64_t M() const { return p.node_count; }

  // Random nodes in [-0.5, 0.5)^d. The first frequency nodes sit on the
  // edges of the window: at -0.5 (its box wraps round the grid), at an
  // integer grid position below and above 0 (the box reaches m+1 steps on
  // one side) and at 0; the first space nodes at -0.5, 0 and just below 0.5.
  void random_nodes(std::uint64_t seed) {
    plimtest::Random r(seed);
    r.nodes(p.x, d() * M());
    r.nodes(p.v, d() * K());
    for (std::int64_t k = 0; k < 4 && k < K(); ++k)
      for (std::int64_t t = 0; t < d(); ++t) {
        const double on_grid[4] = {-0.5, -2.0 / p.N1[t], 1.0 / p.N1[t], 0.0};
        p.v[k * d() + t] = on_grid[(k + t) % 4];
      }
    const double edge[3] = {-0.5, 0.0, 0.49999999999};
    for (std::int64_t j = 0; j < 3 && j < M(); ++j)
      for (std::int64_t t = 0; t < d(); ++t) p.x[j * d() + t] = edge[(j + t) % 3];
    plimg_precompute_one_psi(&p);
  }
  void random_data(std::uint64_t seed) {
    plimtest::Random r(seed);
    r.complex(p.f_hat, K());
    r.complex(p.f, M());
  }
  void random(std::uint64_t seed) {
    random_nodes(seed);
    random_data(seed + 1);
  }

  std::vector<cplx> f_hat() const { return read(p.f_hat, K()); }
  std::vector<cplx> f() const { return read(p.f, M()); }
  void set_f(const std::vector<cplx> &v) { write(p.f, v); }
  void set_f_hat(const std::vector<cplx> &v) { write(p.f_hat, v); }

  std::vector<cplx> trafo() { return plimg_trafo(&p), f(); }
  std::vector<cplx> adjoint() { return plimg_adjoint(&p), f_hat(); }
  std::vector<cplx> trafo_direct() { return plimg_trafo_direct(&p), f(); }
  std::vector<cplx> adjoint_direct() { return plimg_adjoint_direct(&p), f_hat(); }

  plimg_plan p{};

 private:
  static std::vector<cplx> read(const fftw_complex *a, std::int64_t n) {
    std::vector<cplx> out;
    for (std::int64_t i = 0; i < n; ++i) out.push_back(plimtest::get(a[i]));
    return out;
  }
  static void write(fftw_complex *a, const std::vector<cplx> &v) {
    for (std::size_t i = 0; i < v.size(); ++i) plimtest::put(a[i], v[i]);
  }
};

// The sums by their definition, phases in long double:
//   f_j = sum_k f_hat_k exp(-2 pi i sum_t N_t v_kt x_jt), and its adjoint.
inline long double phase(const plimg_plan &p, std::int64_t j, std::int64_t k) {
  long double s = 0;
  for (std::int64_t t = 0; t < p.d; ++t)
    s += static_cast<long double>(p.N[t]) * p.v[k * p.d + t] * p.x[j * p.d + t];
  return 6.283185307179586476925286766559L * s;
}

inline std::vector<cplx> naive_trafo(const plimg_plan &p) {
  std::vector<cplx> out;
  for (std::int64_t j = 0; j < p.node_count; ++j) {
    lcplx acc = 0;
    for (std::int64_t k = 0; k < p.coefficient_count; ++k)
      acc += lcplx(p.f_hat[k][0], p.f_hat[k][1]) * std::polar(1.0L, -phase(p, j, k));
    out.emplace_back(double(acc.real()), double(acc.imag()));
  }
  return out;
}

inline std::vector<cplx> naive_adjoint(const plimg_plan &p) {
  std::vector<cplx> out;
  for (std::int64_t k = 0; k < p.coefficient_count; ++k) {
    lcplx acc = 0;
    for (std::int64_t j = 0; j < p.node_count; ++j)
      acc += lcplx(p.f[j][0], p.f[j][1]) * std::polar(1.0L, phase(p, j, k));
    out.emplace_back(double(acc.real()), double(acc.imag()));
  }
  return out;
}

using plimtest::inner;
using plimtest::rel_l2;

}  // namespace plimgtest
