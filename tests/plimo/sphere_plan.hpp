// Small fixtures of the spherical tests: the process-wide precomputation
// for the length of a scope, and a plan with random nodes and data.
#pragma once

#include <omp.h>

#include <cstdint>
#include <vector>

#include "plim.h"
#include "sphere_reference.hpp"

namespace spheretest {

// plimo_precompute for the scope; whatever was precomputed before is
// forgotten first.
class Precomputed {
 public:
  explicit Precomputed(int N, double threshold = 1000.0, unsigned flags = 0,
                       unsigned fpt_flags = 0) {
    plimo_forget();
    plimo_precompute(N, threshold, flags, fpt_flags);
  }
  ~Precomputed() { plimo_forget(); }
  Precomputed(const Precomputed &) = delete;
  Precomputed &operator=(const Precomputed &) = delete;
};

// The OpenMP default thread count for the scope.
class Threads {
 public:
  explicit Threads(int count) : saved_(omp_get_max_threads()) { omp_set_num_threads(count); }
  ~Threads() { omp_set_num_threads(saved_); }
  Threads(const Threads &) = delete;
  Threads &operator=(const Threads &) = delete;

 private:
  int saved_;
};

class Plan {
 public:
  Plan(int N, int M, unsigned flags = PLIMO_DEFAULT_FLAGS,
       unsigned core_flags = PLIMO_DEFAULT_CORE_FLAGS, int cutoff = 6)
      : N_(N), M_(M) {
    plimo_init_guru(&p, N, M, flags, core_flags, cutoff);
  }
  ~Plan() { plimo_finalize(&p); }
  Plan(const Plan &) = delete;
  Plan &operator=(const Plan &) = delete;

  // Random nodes (precomputed), coefficients at |n| <= k <= N, samples.
  void random(std::uint64_t seed) {
    plimtest::Random rng(seed);
    random_nodes(rng, p.x, M_);
    plimo_precompute_x(&p);
    random_coefficients(rng, p.f_hat, N_);
    for (std::int64_t j = 0; j < M_; ++j) {
      p.f[j][0] = rng.uniform(-1, 1);
      p.f[j][1] = rng.uniform(-1, 1);
    }
  }

  std::int64_t count() const { return p.coefficient_count; }
  std::vector<cplx> f_hat() const { return values(p.f_hat, count()); }
  std::vector<cplx> f() const { return values(p.f, M_); }
  void set_f_hat(const std::vector<cplx> &v) {
    for (std::int64_t i = 0; i < count(); ++i) plimtest::put(p.f_hat[i], v[i]);
  }
  void set_f(const std::vector<cplx> &v) {
    for (std::int64_t j = 0; j < M_; ++j) plimtest::put(p.f[j], v[j]);
  }

  // Each transform from the given input; returns its output.
  std::vector<cplx> trafo(void (*fn)(plimo_plan *), const std::vector<cplx> &f_hat) {
    set_f_hat(f_hat);
    fn(&p);
    return f();
  }
  std::vector<cplx> adjoint(void (*fn)(plimo_plan *), const std::vector<cplx> &f) {
    set_f(f);
    fn(&p);
    return f_hat();
  }

  int N() const { return N_; }
  int M() const { return M_; }
  plimo_plan p;

 private:
  int N_, M_;
};

}  // namespace spheretest
