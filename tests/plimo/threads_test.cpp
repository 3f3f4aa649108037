// Distinct spherical plans on distinct host threads at once: each gives the
// results it gives alone. The plans share only the process-wide
// precomputation, which the transforms read; every thread of every call
// works in its own plan's arrays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sphere_plan.hpp"

namespace {

using spheretest::cplx;
using spheretest::Plan;
using spheretest::Precomputed;

// Outputs of the three transforms, kept as copies because the next transform overwrites the plan's
// arrays.
struct Results {
  std::vector<cplx> trafo, adjoint, trafo_direct;
};

// Every form on one plan, from the same input each time.
Results run(Plan &plan, const std::vector<cplx> &f_hat, const std::vector<cplx> &f) {
  Results r;
  // Plan::trafo and Plan::adjoint load their input first. The adjoint leaves its output in
  // p.f_hat, so the direct transform below must be given f_hat again.
  r.trafo = plan.trafo(plimo_trafo, f_hat);
  r.adjoint = plan.adjoint(plimo_adjoint, f);
  r.trafo_direct = plan.trafo(plimo_trafo_direct, f_hat);
  return r;
}

TEST(SphereThreads, DistinctPlansAtOnceGiveTheirResultsAlone) {
  const int bandwidths[] = {9, 16, 23, 40};
  const int host_threads = 4, rounds = 3;
  spheretest::Threads omp(2);
  // Covers the largest bandwidth, 40. Declared before the plans, it is destroyed after them, so
  // the shared tables outlive every transform.
  Precomputed wisdom(40);
  // Plan can be neither copied nor moved, so the vector holds pointers.
  std::vector<std::unique_ptr<Plan>> plans;
  std::vector<std::vector<cplx>> f_hat, f;
  std::vector<Results> alone;
  for (int i = 0; i < host_threads; ++i) {
    const int N = bandwidths[i];
    plans.push_back(
        std::make_unique<Plan>(N, 150 + 10 * i, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT));
    plans[i]->random(40 + i);
    // Taken before the first run, which overwrites both arrays of the plan.
    f_hat.push_back(plans[i]->f_hat());
    f.push_back(plans[i]->f());
    alone.push_back(run(*plans[i], f_hat[i], f[i]));
  }
  // Sized before the threads start: each one appends only to its own inner vector, and the outer
  // vector never reallocates.
  std::vector<std::vector<Results>> together(host_threads);
  std::vector<std::thread> threads;
  for (int i = 0; i < host_threads; ++i)
    threads.emplace_back([&, i] {
      for (int r = 0; r < rounds; ++r) together[i].push_back(run(*plans[i], f_hat[i], f[i]));
    });
  for (auto &t : threads) t.join();
  for (int i = 0; i < host_threads; ++i)
    for (int r = 0; r < rounds; ++r) {
      SCOPED_TRACE("plan " + std::to_string(i) + ", round " + std::to_string(r));
      // Exact comparison without a tolerance: a single differing value fails.
      EXPECT_EQ(together[i][r].trafo, alone[i].trafo);
      EXPECT_EQ(together[i][r].adjoint, alone[i].adjoint);
      EXPECT_EQ(together[i][r].trafo_direct, alone[i].trafo_direct);
    }
}

// SO(3) plans each hold their own polynomial set and core plan.
TEST(SphereThreads, DistinctSo3PlansAtOnce) {
  const int host_threads = 3;
  spheretest::Threads omp(2);
  std::vector<plimr_plan> plans(host_threads);
  std::vector<std::vector<cplx>> f_hat(host_threads), f(host_threads), alone_t(host_threads),
      alone_a(host_threads);
  const auto values = [](const fftw_complex *v, std::int64_t n) {
    std::vector<cplx> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) out[i] = {v[i][0], v[i][1]};
    return out;
  };
  const auto put = [](fftw_complex *v, const std::vector<cplx> &in) {
    for (std::size_t i = 0; i < in.size(); ++i) v[i][0] = in[i].real(), v[i][1] = in[i].imag();
  };
  for (int i = 0; i < host_threads; ++i) {
    const int N = 4 + 3 * i, M = 60;
    plimr_init(&plans[i], N, M);
    plimtest::Random rng(70 + i);
    for (int j = 0; j < 3 * M; ++j) plans[i].x[j] = rng.uniform(0.1, 3.0);
    plimr_precompute(&plans[i]);
    // Sum of (2l+1)^2 over l = 0..N. The bandwidths 4, 7 and 10 give 165, 680 and 1771
    // coefficients; for N = 4 that is 5 * 99 / 3.
    const std::int64_t count = (N + 1) * (4 * (N + 1) * (N + 1) - 1) / 3;
    f_hat[i].resize(count);
    f[i].resize(M);
    for (auto &v : f_hat[i]) v = {rng.uniform(-1, 1), rng.uniform(-1, 1)};
    for (auto &v : f[i]) v = {rng.uniform(-1, 1), rng.uniform(-1, 1)};
    put(plans[i].f_hat, f_hat[i]);
    plimr_trafo(&plans[i]);
    // Copied out before the samples in plans[i].f are replaced by the adjoint's input.
    alone_t[i] = values(plans[i].f, M);
    put(plans[i].f, f[i]);
    plimr_adjoint(&plans[i]);
    alone_a[i] = values(plans[i].f_hat, count);
  }
  // One counter per thread, so no two threads write the same element. Each differing output adds
  // 1, at most 6 over three rounds of two transforms.
  std::vector<int> mismatches(host_threads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < host_threads; ++i)
    threads.emplace_back([&, i] {
      for (int r = 0; r < 3; ++r) {
        put(plans[i].f_hat, f_hat[i]);
        plimr_trafo(&plans[i]);
        mismatches[i] += values(plans[i].f, f[i].size()) != alone_t[i];
        put(plans[i].f, f[i]);
        plimr_adjoint(&plans[i]);
        mismatches[i] += values(plans[i].f_hat, f_hat[i].size()) != alone_a[i];
      }
    });
  // The counters are read and the plans released only after every thread has ended.
  for (auto &t : threads) t.join();
  for (int i = 0; i < host_threads; ++i) {
    EXPECT_EQ(mismatches[i], 0) << "plan " << i;
    plimr_finalize(&plans[i]);
  }
}

}  // namespace
