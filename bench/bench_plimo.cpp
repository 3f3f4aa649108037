// Speed of the spherical transform and adjoint, fast and direct, with
// M = (2N)^2 uniform random nodes and default flags, and of the
// process-wide precomputation. The direct forms are timed in the same run
// and each fast figure is set beside them. Counters:
//   ms_per_call    wall time of one call
//   speedup        time of the direct form / time of the fast form
//   rel_error      ||fast - direct||_2 / ||direct||_2 (adjoint: over the
//                  coefficients |n| <= k <= N)
//   megabytes      memory of the precomputation (through the allocation
//                  hooks; the FFT library's own plans not counted)
// The direct forms cost O(N^2 M); where that exceeds a few seconds per call
// (N = 256) they run on the first M/16 nodes of the same node set and their
// time is scaled by 16 (it is linear in M); the errors are then measured on
// that subset, with the fast forms run on it too. Run at OMP_NUM_THREADS=1
// and 8 (bench/run.sh).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plim.h"

namespace {

using cplx = std::complex<double>;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Allocation hooks that keep the number of bytes outstanding.
std::atomic<std::int64_t> g_bytes{0};
constexpr std::size_t kHeader = 64;  // keeps the blocks 64-byte aligned

void *counting_alloc(std::size_t n) {
  void *p = std::aligned_alloc(kHeader, (n + kHeader + kHeader - 1) / kHeader * kHeader);
  if (!p) return nullptr;
  std::memcpy(p, &n, sizeof n);
  g_bytes += static_cast<std::int64_t>(n);
  return static_cast<char *>(p) + kHeader;
}
void counting_free(void *p) {
  if (!p) return;
  char *base = static_cast<char *>(p) - kHeader;
  std::size_t n;
  std::memcpy(&n, base, sizeof n);
  g_bytes -= static_cast<std::int64_t>(n);
  std::free(base);
}

constexpr double kThreshold = 1000.0;

// The process-wide precomputation for exactly bandwidth N.
int g_precomputed = -1;
void precompute_for(int N) {
  if (g_precomputed == N) return;
  plimo_forget();
  plimo_precompute(N, kThreshold, 0, 0);
  g_precomputed = N;
}

struct Config {
  int N;
  int direct_subset;  // the direct forms run on M / direct_subset nodes
  int M() const { return 4 * N * N; }
};

std::vector<cplx> read(const fftw_complex *v, std::int64_t n) {
  std::vector<cplx> out(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out[i] = {v[i][0], v[i][1]};
  return out;
}

// Coefficients |n| <= k <= N of a grid.
std::vector<cplx> used(const fftw_complex *f_hat, int N) {
  std::vector<cplx> out;
  for (int k = 0; k <= N; ++k)
    for (int n = -k; n <= k; ++n)
      out.push_back({f_hat[(2 * N + 2) * (N + 1 - n) + N + 1 + k][0],
                     f_hat[(2 * N + 2) * (N + 1 - n) + N + 1 + k][1]});
  return out;
}

double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  double num = 0, den = 0;
  for (std::size_t i = 0; i < a.size(); ++i) num += std::norm(a[i] - b[i]), den += std::norm(b[i]);
  return std::sqrt(num / den);
}

// One spherical plan with random nodes, coefficients and samples; the
// first M nodes of the same seed for every plan of one bandwidth.
class Sphere {
 public:
  Sphere(int N, int M) : N_(N) {
    plimo_init_advanced(&p_, N, M, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT);
    std::mt19937_64 gen(static_cast<std::uint64_t>(N));
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (int j = 0; j < M; ++j) {
      p_.x[2 * j] = u(gen);                     // phi in [-1/2, 1/2)
      p_.x[2 * j + 1] = 0.5 * (u(gen) + 0.5);  // theta in [0, 1/2)
    }
    plimo_precompute_x(&p_);
    std::mt19937_64 data(7);
    for (std::int64_t i = 0; i < p_.coefficient_count; ++i)
      p_.f_hat[i][0] = u(data), p_.f_hat[i][1] = u(data);
    for (int j = 0; j < M; ++j) p_.f[j][0] = u(data), p_.f[j][1] = u(data);
    f_ = read(p_.f, M);
  }
  ~Sphere() { plimo_finalize(&p_); }
  plimo_plan &plan() { return p_; }
  void restore_f() {
    for (std::size_t j = 0; j < f_.size(); ++j) p_.f[j][0] = f_[j].real(), p_.f[j][1] = f_[j].imag();
  }
  int N() const { return N_; }

 private:
  int N_;
  plimo_plan p_{};
  std::vector<cplx> f_;
};

// What the direct run of a configuration leaves for its fast run.
struct DirectResult {
  double seconds = 0;  // per call, scaled to all M nodes
  double error = 0;    // of the fast form on the direct form's nodes
};
std::map<std::string, DirectResult> g_direct;

enum class Op { trafo, adjoint };

std::string key(const Config &c, Op op) {
  return std::to_string(c.N) + (op == Op::trafo ? "/trafo" : "/adjoint");
}

// The direct form on its subset plan, and once the fast form on the same
// plan for the error.
void run_direct(benchmark::State &state, Config c, Op op) {
  precompute_for(c.N);
  Sphere s(c.N, c.M() / c.direct_subset);
  plimo_plan &p = s.plan();
  double elapsed = 0;
  for (auto _ : state) {
    s.restore_f();
    const double t0 = now();
    (op == Op::trafo ? plimo_trafo_direct : plimo_adjoint_direct)(&p);
    elapsed += now() - t0;
  }
  const double t = elapsed / static_cast<double>(state.iterations()) * c.direct_subset;
  std::vector<cplx> exact, fast;
  if (op == Op::trafo) {
    exact = read(p.f, p.node_count);
    plimo_trafo(&p);
    fast = read(p.f, p.node_count);
  } else {
    exact = used(p.f_hat, c.N);
    s.restore_f();
    plimo_adjoint(&p);
    fast = used(p.f_hat, c.N);
  }
  DirectResult &r = g_direct[key(c, op)];
  r.seconds = t;
  r.error = rel_error(fast, exact);
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = t * 1e3;
  state.counters["nodes_timed"] = static_cast<double>(p.node_count);
}

std::unique_ptr<Sphere> g_plan;

void run_fast(benchmark::State &state, Config c, Op op) {
  precompute_for(c.N);
  if (!g_plan || g_plan->N() != c.N) {
    g_plan.reset();
    g_plan = std::make_unique<Sphere>(c.N, c.M());
  }
  plimo_plan &p = g_plan->plan();
  double elapsed = 0;
  for (auto _ : state) {
    const double t0 = now();
    (op == Op::trafo ? plimo_trafo : plimo_adjoint)(&p);
    elapsed += now() - t0;
    benchmark::DoNotOptimize(p.f);
    benchmark::DoNotOptimize(p.f_hat);
  }
  const double t = elapsed / static_cast<double>(state.iterations());
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = t * 1e3;
  const auto it = g_direct.find(key(c, op));
  if (it != g_direct.end()) {
    state.counters["speedup"] = it->second.seconds / t;
    state.counters["rel_error"] = it->second.error;
  }
}

// plimo_precompute from nothing, and the memory it keeps.
void run_precompute(benchmark::State &state, Config c) {
  g_plan.reset();
  plimo_forget();
  g_precomputed = -1;
  double elapsed = 0, bytes = 0;
  for (auto _ : state) {
    plimo_forget();
    const std::int64_t before = g_bytes.load();
    const double t0 = now();
    plimo_precompute(c.N, kThreshold, 0, 0);
    elapsed += now() - t0;
    bytes = static_cast<double>(g_bytes.load() - before);
  }
  g_precomputed = c.N;
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = elapsed / static_cast<double>(state.iterations()) * 1e3;
  state.counters["megabytes"] = bytes / (1 << 20);
}

void register_all() {
  const Config configs[] = {{64, 1}, {128, 1}, {256, 16}};
  for (const Config &c : configs) {
    const std::string n = "N" + std::to_string(c.N) + "/";
    auto set = [](benchmark::internal::Benchmark *b) {
      b->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    set(benchmark::RegisterBenchmark((n + "precompute").c_str(),
                                     [c](benchmark::State &s) { run_precompute(s, c); })
            ->Iterations(2));
    for (Op op : {Op::trafo, Op::adjoint}) {
      const char *name = op == Op::trafo ? "trafo" : "adjoint";
      set(benchmark::RegisterBenchmark((n + name + "_direct").c_str(),
                                       [c, op](benchmark::State &s) { run_direct(s, c, op); })
              ->Iterations(1));
      set(benchmark::RegisterBenchmark((n + name).c_str(),
                                       [c, op](benchmark::State &s) { run_fast(s, c, op); })
              ->MinTime(1.0));
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  plim_malloc_hook = counting_alloc;
  plim_free_hook = counting_free;
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_plan.reset();
  plimo_forget();
  return 0;
}
