// Plans for the tests of the fast transform and adjoint: a guru plan that
// releases itself, random data with nodes on the edges of the window's wrap
// (0, -0.5 and just below 0.5 in every dimension), and the strategies.
#pragma once

#include <omp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace plimtest {

constexpr unsigned kOwned = MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_INIT;

struct Strategy {
  unsigned bit;
  const char *name;
};

// Every way of obtaining window values, in the order the flags rank them.
inline const std::vector<Strategy> &strategies() {
  static const std::vector<Strategy> all = {{PRE_FULL_PSI, "PRE_FULL_PSI"}, {PRE_PSI, "PRE_PSI"},
                                            {PRE_FG_PSI, "PRE_FG_PSI"},     {FG_PSI, "FG_PSI"},
                                            {PRE_LIN_PSI, "PRE_LIN_PSI"},   {0, "evaluated"}};
  return all;
}

// Table intervals for PRE_LIN_PSI: a multiple of m+2 fine enough for the
// tests, far below the default (10 2^24 for m = 8).
inline int lin_K(int m) { return (m + 2) * 4096; }

class Plan {
 public:
  // K: intervals of the PRE_LIN_PSI table (0: lin_K(m)).
  Plan(std::vector<int> N, int M, std::vector<int> n, int m, unsigned flags, int K = 0) {
    const int d = static_cast<int>(N.size());
    if (flags & PRE_LIN_PSI)
      plim_init_lin(&p, d, N.data(), M, n.data(), m, K > 0 ? K : lin_K(m), flags, FFTW_ESTIMATE);
    else
      plim_init_guru(&p, d, N.data(), M, n.data(), m, flags, FFTW_ESTIMATE);
  }
  // Oversampling factor 2 in every dimension.
  Plan(std::vector<int> N, int M, int m, unsigned flags) : Plan(N, M, twice(N), m, flags) {}
  ~Plan() { plim_finalize(&p); }
  Plan(const Plan &) = delete;
  Plan &operator=(const Plan &) = delete;

  static std::vector<int> twice(std::vector<int> N) {
    for (int &v : N) v *= 2;
    return N;
  }

  // Random nodes, the first three on the wrap edges in every dimension.
  void random_nodes(std::uint64_t seed) {
    Random r(seed);
    const std::int64_t d = p.d, M = p.node_count;
    r.nodes(p.x, d * M);
    const double edge[3] = {0.0, -0.5, 0.49999999999};
    for (std::int64_t j = 0; j < 3 && j < M; ++j)
      for (std::int64_t t = 0; t < d; ++t) p.x[j * d + t] = edge[(j + t) % 3];
    plim_precompute_one_psi(&p);
  }
  void random_data(std::uint64_t seed) {
    Random r(seed);
    r.complex(p.f_hat, p.coefficient_count);
    r.complex(p.f, p.node_count);
  }
  void random(std::uint64_t seed) {
    random_nodes(seed);
    random_data(seed + 1);
  }
  void copy_from(const Plan &o) {
    for (std::int64_t i = 0; i < p.d * p.node_count; ++i) p.x[i] = o.p.x[i];
    for (std::int64_t i = 0; i < p.coefficient_count; ++i)
      p.f_hat[i][0] = o.p.f_hat[i][0], p.f_hat[i][1] = o.p.f_hat[i][1];
    for (std::int64_t i = 0; i < p.node_count; ++i)
      p.f[i][0] = o.p.f[i][0], p.f[i][1] = o.p.f[i][1];
    plim_precompute_one_psi(&p);
  }

  std::vector<cplx> f() const { return values(p.f, p.node_count); }
  std::vector<cplx> f_hat() const { return values(p.f_hat, p.coefficient_count); }
  void set_f(const std::vector<cplx> &v) { put_all(p.f, v); }
  void set_f_hat(const std::vector<cplx> &v) { put_all(p.f_hat, v); }

  // Fast result and direct result of the same input.
  std::vector<cplx> trafo() {
    plim_trafo(&p);
    return f();
  }
  std::vector<cplx> adjoint() {
    plim_adjoint(&p);
    return f_hat();
  }
  std::vector<cplx> trafo_direct() {
    plim_trafo_direct(&p);
    return f();
  }
  std::vector<cplx> adjoint_direct() {
    plim_adjoint_direct(&p);
    return f_hat();
  }

  plim_plan p{};

 private:
  static std::vector<cplx> values(const fftw_complex *a, std::int64_t n) {
    std::vector<cplx> v(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) v[i] = get(a[i]);
    return v;
  }
  static void put_all(fftw_complex *a, const std::vector<cplx> &v) {
    for (std::size_t i = 0; i < v.size(); ++i) put(a[i], v[i]);
  }
};

// ||a - ref||_2 / ||ref||_2.
inline double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &ref) {
  return rel_l2(a, ref);
}

inline cplx dot(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  cplx s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += std::conj(a[i]) * b[i];
  return s;
}

// Runs a block with a given OpenMP team size, restoring the old one.
class Threads {
 public:
  explicit Threads(int count) : saved_(omp_get_max_threads()) { omp_set_num_threads(count); }
  ~Threads() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

}  // namespace plimtest
