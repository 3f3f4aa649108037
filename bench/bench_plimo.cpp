// Speed of the spherical transform and adjoint, fast and direct, with
// M = (2N)^2 uniform random nodes and default flags, and of the
// process-wide precomputation. The direct forms are timed in the same run
// and each fast figure is set beside them. Counters:
//   ms_per_call    wall time of one call
//   speedup        (direct forms) time of the direct form / time of the fast
//                  form, the fast form timed right after each direct call
//   rel_error      (direct forms) ||fast - direct||_2 / ||direct||_2
//                  (adjoint: over the coefficients |n| <= k <= N)
//   megabytes      memory of the precomputation (through the allocation
//                  hooks; the FFT library's own plans not counted)
//   peak_megabytes the most it held at once while it ran
// The rows core_trafo and core_adjoint time the plan's embedded 2-d core
// plan's own calls (plim_trafo_2d / plim_adjoint_2d on the bound plan,
// with the full 2-d FFT): the core stage of the build before the sphere
// ran the core's phases with the FFT restricted to the grid it needs
// (the restricted stage is internal; bench/README.md times it beside).
// The direct forms cost O(N^2 M); where that exceeds a few seconds per call
// (N = 256) they run on the first M/16 nodes of the same node set and their
// time is scaled by 16 (it is linear in M); the errors are then measured on
// that subset, with the fast forms run on it too. Run at OMP_NUM_THREADS=1
// and 8 (bench/run.sh).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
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

// Allocation hooks that keep the number of bytes outstanding and the most
// outstanding at once.
std::atomic<std::int64_t> g_bytes{0}, g_peak{0};
constexpr std::size_t kHeader = 64;  // keeps the blocks 64-byte aligned

void *counting_alloc(std::size_t n) {
  void *p = std::aligned_alloc(kHeader, (n + kHeader + kHeader - 1) / kHeader * kHeader);
  if (!p) return nullptr;
  std::memcpy(p, &n, sizeof n);
  const std::int64_t now_held = g_bytes += static_cast<std::int64_t>(n);
  std::int64_t peak = g_peak.load();
  while (now_held > peak && !g_peak.compare_exchange_weak(peak, now_held)) {
  }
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
      p_.x[2 * j] = u(gen);                    // phi in [-1/2, 1/2)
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
    for (std::size_t j = 0; j < f_.size(); ++j)
      p_.f[j][0] = f_[j].real(), p_.f[j][1] = f_[j].imag();
  }
  int N() const { return N_; }

 private:
  int N_;
  plimo_plan p_{};
  std::vector<cplx> f_;
};

enum class Op { trafo, adjoint, core_trafo, core_adjoint };

void call(Op op, bool direct, plimo_plan &p) {
  if (op == Op::trafo)
    (direct ? plimo_trafo_direct : plimo_trafo)(&p);
  else if (op == Op::adjoint)
    (direct ? plimo_adjoint_direct : plimo_adjoint)(&p);
  else if (op == Op::core_trafo)
    plim_trafo_2d(&p.core_plan);
  else
    plim_adjoint_2d(&p.core_plan);
}

// The plan of the fast runs: all M nodes.
std::unique_ptr<Sphere> g_plan;
Sphere &full_plan(const Config &c) {
  precompute_for(c.N);
  if (!g_plan || g_plan->N() != c.N) {
    g_plan.reset();
    g_plan = std::make_unique<Sphere>(c.N, c.M());
  }
  return *g_plan;
}

// The median time of a few fast calls on all M nodes.
double fast_seconds(const Config &c, Op op) {
  plimo_plan &p = full_plan(c).plan();
  std::vector<double> t;
  for (int r = 0; r < 5; ++r) {
    const double t0 = now();
    call(op, false, p);
    t.push_back(now() - t0);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The direct form on its subset plan, each call followed by fast calls on
// all nodes, so that both see the same load of the machine: the speedup
// of an iteration is the ratio of the two. The fast form on the direct
// form's plan gives the error.
void run_direct(benchmark::State &state, Config c, Op op) {
  Sphere &full = full_plan(c);
  (void)full;
  Sphere s(c.N, c.M() / c.direct_subset);
  plimo_plan &p = s.plan();
  double elapsed = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    s.restore_f();
    const double t0 = now();
    call(op, true, p);
    const double t = (now() - t0) * c.direct_subset;
    elapsed += t;
    ratios.push_back(t / fast_seconds(c, op));
  }
  std::sort(ratios.begin(), ratios.end());
  std::vector<cplx> exact, fast;
  if (op == Op::trafo) {
    exact = read(p.f, p.node_count);
    call(op, false, p);
    fast = read(p.f, p.node_count);
  } else {
    exact = used(p.f_hat, c.N);
    s.restore_f();
    call(op, false, p);
    fast = used(p.f_hat, c.N);
  }
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = elapsed / static_cast<double>(state.iterations()) * 1e3;
  state.counters["nodes_timed"] = static_cast<double>(p.node_count);
  state.counters["speedup"] = ratios[ratios.size() / 2];
  state.counters["rel_error"] = rel_error(fast, exact);
}

void run_fast(benchmark::State &state, Config c, Op op) {
  plimo_plan &p = full_plan(c).plan();
  // The core stage alone runs on the core plan as the fast call leaves it.
  if (op == Op::core_trafo) plimo_trafo(&p);
  if (op == Op::core_adjoint) plimo_adjoint(&p);
  double elapsed = 0;
  for (auto _ : state) {
    const double t0 = now();
    call(op, false, p);
    elapsed += now() - t0;
    benchmark::DoNotOptimize(p.f);
    benchmark::DoNotOptimize(p.f_hat);
  }
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = elapsed / static_cast<double>(state.iterations()) * 1e3;
}

// plimo_precompute from nothing, and the memory it keeps.
void run_precompute(benchmark::State &state, Config c) {
  g_plan.reset();
  plimo_forget();
  g_precomputed = -1;
  double elapsed = 0, bytes = 0, peak = 0;
  for (auto _ : state) {
    plimo_forget();
    const std::int64_t before = g_bytes.load();
    g_peak = before;
    const double t0 = now();
    plimo_precompute(c.N, kThreshold, 0, 0);
    elapsed += now() - t0;
    bytes = static_cast<double>(g_bytes.load() - before);
    peak = static_cast<double>(g_peak.load() - before);
  }
  g_precomputed = c.N;
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = elapsed / static_cast<double>(state.iterations()) * 1e3;
  state.counters["megabytes"] = bytes / (1 << 20);
  state.counters["peak_megabytes"] = peak / (1 << 20);
}

void register_all() {
  // At N = 512 the direct forms would take minutes per call: not run.
  const Config configs[] = {{64, 1}, {128, 1}, {256, 16}, {512, 0}};
  for (const Config &c : configs) {
    const std::string n = "N" + std::to_string(c.N) + "/";
    auto set = [](benchmark::internal::Benchmark *b) {
      b->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    set(benchmark::RegisterBenchmark((n + "precompute").c_str(), [c](benchmark::State &s) {
          run_precompute(s, c);
        })->Iterations(2));
    for (Op op : {Op::trafo, Op::adjoint}) {
      const char *name = op == Op::trafo ? "trafo" : "adjoint";
      if (c.direct_subset > 0)
        set(benchmark::RegisterBenchmark((n + name + "_direct").c_str(), [c,
                                                                          op](benchmark::State &s) {
              run_direct(s, c, op);
            })->Iterations(1));
      set(benchmark::RegisterBenchmark((n + name).c_str(), [c, op](benchmark::State &s) {
            run_fast(s, c, op);
          })->MinTime(1.0));
    }
    for (Op op : {Op::core_trafo, Op::core_adjoint}) {
      const char *name = op == Op::core_trafo ? "core_trafo" : "core_adjoint";
      set(benchmark::RegisterBenchmark((n + name).c_str(), [c, op](benchmark::State &s) {
            run_fast(s, c, op);
          })->MinTime(1.0));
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
