// Speed of the SO(3) transform and adjoint against their direct forms,
// with uniform random rotations and M = (2N)^3 nodes. The direct forms
// (PLIMR_DIRECT_CORE | PLIMR_DIRECT_POLY) cost a fixed part plus a part
// linear in M that dominates; they are timed on fewer nodes, and the ratio
// extrapolates them to M. Counters:
//   ms_per_call     wall time of one call
//   ns_per_node     time per call / nodes of the plan
//   direct_ratio    (direct time per node * M) / fast time, both timed in
//                   this run
// The rows core_trafo and core_adjoint time the plan's embedded 3-d core
// plan alone (plim_trafo / plim_adjoint on the plan as the fast call
// leaves it): the polynomial stage with the row copies is the rest of a
// fast call.
// Core grids: 2(2N+2) points per dimension (oversampling 2) unless the
// name says "default" (the set-up default 8N, about 4). Run at
// OMP_NUM_THREADS=1 and 8 (bench/run.sh).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plim.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t so3_count(int N) { return (N + 1) * (4LL * (N + 1) * (N + 1) - 1) / 3; }

struct Config {
  std::string name;
  int N;
  int M;         // nodes of the fast plan
  int M_direct;  // nodes of the direct plan
  int fft_length;
};

class So3Bench {
 public:
  So3Bench(const Config &c, unsigned extra, int M) {
    const double t0 = now();
    plimr_init_guru_advanced(&p_, c.N, M, PLIMR_DEFAULT_FLAGS | extra, PLIMR_DEFAULT_CORE_FLAGS, 6,
                             1000, c.fft_length);
    setup_seconds_ = now() - t0;
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(0, 1);
    for (int j = 0; j < M; ++j) {
      p_.x[3 * j] = (2 * u(gen) - 1) * M_PI;
      p_.x[3 * j + 1] = u(gen) * M_PI;
      p_.x[3 * j + 2] = (2 * u(gen) - 1) * M_PI;
      p_.f[j][0] = u(gen) - 0.5, p_.f[j][1] = u(gen) - 0.5;
    }
    for (std::int64_t i = 0; i < so3_count(c.N); ++i)
      p_.f_hat[i][0] = u(gen) - 0.5, p_.f_hat[i][1] = u(gen) - 0.5;
    plimr_precompute(&p_);
  }
  ~So3Bench() { plimr_finalize(&p_); }
  plimr_plan &plan() { return p_; }
  double setup_seconds() const { return setup_seconds_; }

  // Median of a few calls (of the core plan alone with core).
  double seconds(bool adjoint, int repeats, bool core = false) {
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
      const double t0 = now();
      if (core)
        adjoint ? plim_adjoint(&p_.core_plan) : plim_trafo(&p_.core_plan);
      else
        adjoint ? plimr_adjoint(&p_) : plimr_trafo(&p_);
      t.push_back(now() - t0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

 private:
  plimr_plan p_{};
  double setup_seconds_ = 0;
};

// The fast plan of one configuration, and the direct time per node of each
// direction, kept while its benchmarks run (one configuration at a time).
struct Cached {
  std::string name;
  std::unique_ptr<So3Bench> fast;
  double direct_per_node[2] = {0, 0};
};

Cached &get(const Config &c) {
  static Cached cache;
  if (cache.name != c.name) {
    cache.fast.reset();
    cache.name = c.name;
    So3Bench direct(c, PLIMR_DIRECT_CORE | PLIMR_DIRECT_POLY, c.M_direct);
    for (int a = 0; a < 2; ++a) cache.direct_per_node[a] = direct.seconds(a, 3) / c.M_direct;
    cache.fast = std::make_unique<So3Bench>(c, 0u, c.M);
  }
  return cache;
}

enum class Op { trafo, adjoint, trafo_direct, adjoint_direct, setup, core_trafo, core_adjoint };

void run(benchmark::State &state, const Config &c, Op op) {
  state.counters["threads"] = omp_get_max_threads();
  if (op == Op::setup) {
    double elapsed = 0;
    for (auto _ : state) {
      plimr_plan p{};
      const double t0 = now();
      plimr_init_guru_advanced(&p, c.N, 1, PLIMR_DEFAULT_FLAGS, PLIMR_DEFAULT_CORE_FLAGS, 6, 1000,
                               c.fft_length);
      elapsed += now() - t0;
      plimr_finalize(&p);
    }
    state.counters["ms_per_call"] = elapsed / state.iterations() * 1e3;
    return;
  }
  if (op == Op::trafo_direct || op == Op::adjoint_direct) {
    So3Bench direct(c, PLIMR_DIRECT_CORE | PLIMR_DIRECT_POLY, c.M_direct);
    const bool adj = op == Op::adjoint_direct;
    double elapsed = 0;
    for (auto _ : state) elapsed += direct.seconds(adj, 1);
    const double t = elapsed / state.iterations();
    state.counters["ms_per_call"] = t * 1e3;
    state.counters["ns_per_node"] = t / c.M_direct * 1e9;
    return;
  }
  Cached &cache = get(c);
  const bool adj = op == Op::adjoint || op == Op::core_adjoint;
  const bool core = op == Op::core_trafo || op == Op::core_adjoint;
  // The core stage runs on the core plan as the fast call leaves it.
  if (core) cache.fast->seconds(adj, 1);
  double elapsed = 0;
  for (auto _ : state) {
    elapsed += cache.fast->seconds(adj, 1, core);
    benchmark::DoNotOptimize(cache.fast->plan().f);
  }
  const double t = elapsed / state.iterations();
  state.counters["ms_per_call"] = t * 1e3;
  state.counters["ns_per_node"] = t / c.M * 1e9;
  state.counters["direct_ratio"] = cache.direct_per_node[adj] * c.M / t;
}

void register_all() {
  const Config configs[] = {
      {"N16", 16, 32 * 32 * 32, 1024, 68},         {"N32", 32, 64 * 64 * 64, 256, 132},
      {"N64", 64, 128 * 128 * 128, 64, 260},       {"N16_default", 16, 32 * 32 * 32, 1024, 128},
      {"N32_default", 32, 64 * 64 * 64, 256, 256},
  };
  const std::pair<Op, const char *> ops[] = {{Op::trafo, "trafo"},
                                             {Op::adjoint, "adjoint"},
                                             {Op::trafo_direct, "trafo_direct"},
                                             {Op::adjoint_direct, "adjoint_direct"},
                                             {Op::setup, "setup"},
                                             {Op::core_trafo, "core_trafo"},
                                             {Op::core_adjoint, "core_adjoint"}};
  for (const Config &c : configs)
    for (const auto &[op, name] : ops) {
      if (c.name.find("default") != std::string::npos &&
          (op == Op::trafo_direct || op == Op::adjoint_direct || op == Op::setup ||
           op == Op::core_trafo || op == Op::core_adjoint))
        continue;
      benchmark::RegisterBenchmark((c.name + "/" + name).c_str(),
                                   [c, op = op](benchmark::State &s) { run(s, c, op); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
