// Speed of the cosine and sine transforms and adjoints beside the core's
// complex transform of the same bandwidths and nodes, in the same run and
// at the same thread count. Every plan has the default flags and cut-off of
// its simple set-up (m = 8; PRE_PSI; the core's 2-d plan sorts its nodes and
// spreads blockwise), nodes uniform at random in the plan's own range. The
// core plan is made first, so the real-to-real FFT plans take its thread
// count. Counters:
//   ms_per_call   wall time of one call
//   core_ms       time of the core's call of the same direction, timed
//                 right after each call of the plan
//   core_ratio    ms_per_call / core_ms
//   fft_ratio     time per call / time of one FFT of the plan's own grid
// "cosine_pow2" is the cosine with n = 2 N + 1, whose DCT-I has the period
// 4 N, a power of two, where the default n = 2 N - 2 has the period 4 N - 6;
// "sine_fft1" the sine whose FFT plan was made with the planner at one
// thread (the host set it so before the set-up).
// Run at OMP_NUM_THREADS=1 and 8 (bench/run.sh).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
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

template <class Fn>
double median_seconds(Fn &&fn, int runs = 5) {
  std::vector<double> t;
  for (int r = 0; r < runs; ++r) {
    const double t0 = now();
    fn();
    t.push_back(now() - t0);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

struct Config {
  std::string name;
  std::vector<int> N;
  int M;
};

enum class Kind { core, cosine, cosine_pow2, sine, sine_fft1 };

// The plans of one configuration, alive together (the largest take about a
// gigabyte); the core plan is set up first.
class Plans {
 public:
  static Plans &get(const Config &c) {
    static std::unique_ptr<Plans> current;
    if (!current || current->name_ != c.name) {
      current.reset();
      current.reset(new Plans(c));
    }
    return *current;
  }
  ~Plans() {
    plim_finalize(&core_);
    plimc_finalize(&cosine_);
    plimc_finalize(&cosine_pow2_);
    plims_finalize(&sine_);
    plims_finalize(&sine_fft1_);
  }

  void call(Kind k, bool adjoint) {
    switch (k) {
      case Kind::core:
        return adjoint ? plim_adjoint(&core_) : plim_trafo(&core_);
      case Kind::cosine:
        return adjoint ? plimc_adjoint(&cosine_) : plimc_trafo(&cosine_);
      case Kind::cosine_pow2:
        return adjoint ? plimc_adjoint(&cosine_pow2_) : plimc_trafo(&cosine_pow2_);
      case Kind::sine:
        return adjoint ? plims_adjoint(&sine_) : plims_trafo(&sine_);
      case Kind::sine_fft1:
        return adjoint ? plims_adjoint(&sine_fft1_) : plims_trafo(&sine_fft1_);
    }
  }
  void fft(Kind k) {
    switch (k) {
      case Kind::core:
        return fftw_execute(core_.fft_forward_plan);
      case Kind::cosine:
        return fftw_execute(cosine_.r2r_plan);
      case Kind::cosine_pow2:
        return fftw_execute(cosine_pow2_.r2r_plan);
      case Kind::sine:
        return fftw_execute(sine_.r2r_plan);
      case Kind::sine_fft1:
        return fftw_execute(sine_fft1_.r2r_plan);
    }
  }

 private:
  explicit Plans(const Config &c) : name_(c.name) {
    const int d = static_cast<int>(c.N.size());
    std::vector<int> N = c.N;
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-0.5, 0.5), h(0.0, 0.5);
    plim_init(&core_, d, N.data(), c.M);
    for (std::int64_t i = 0; i < d * core_.node_count; ++i) core_.x[i] = u(gen);
    for (std::int64_t i = 0; i < core_.coefficient_count; ++i)
      core_.f_hat[i][0] = u(gen), core_.f_hat[i][1] = u(gen);
    for (std::int64_t i = 0; i < core_.node_count; ++i)
      core_.f[i][0] = u(gen), core_.f[i][1] = u(gen);
    plim_precompute_one_psi(&core_);

    plimc_init(&cosine_, d, N.data(), c.M);
    std::vector<int> n(N);
    for (int &v : n) v = 2 * v + 1;
    plimc_init_guru(&cosine_pow2_, d, N.data(), c.M, n.data(), 8, cosine_.flags,
                    PLIM_DEFAULT_FFTW_FLAGS);
    plims_init(&sine_, d, N.data(), c.M);
    // The host sets the planner's count itself: this plan's FFT runs on
    // one thread, its node loops on the team.
    fftw_plan_with_nthreads(1);
    plims_init(&sine_fft1_, d, N.data(), c.M);
    for (auto *header : {reinterpret_cast<plan_header_double *>(&cosine_),
                         reinterpret_cast<plan_header_double *>(&cosine_pow2_),
                         reinterpret_cast<plan_header_double *>(&sine_),
                         reinterpret_cast<plan_header_double *>(&sine_fft1_)}) {
      for (std::int64_t i = 0; i < header->coefficient_count; ++i) header->f_hat[i] = u(gen);
      for (std::int64_t i = 0; i < header->node_count; ++i) header->f[i] = u(gen);
    }
    for (std::int64_t i = 0; i < d * cosine_.node_count; ++i)
      cosine_.x[i] = cosine_pow2_.x[i] = sine_.x[i] = sine_fft1_.x[i] = h(gen);
    plimc_precompute_one_psi(&cosine_);
    plimc_precompute_one_psi(&cosine_pow2_);
    plims_precompute_one_psi(&sine_);
    plims_precompute_one_psi(&sine_fft1_);
  }
  std::string name_;
  plim_plan core_{};
  plimc_plan cosine_{}, cosine_pow2_{};
  plims_plan sine_{}, sine_fft1_{};
};

// Each iteration times the plan's call and then the core's call of the
// same direction, so that both see the same load of the machine.
void run(benchmark::State &state, Config c, Kind kind, bool adjoint) {
  Plans &plans = Plans::get(c);
  const double fft = median_seconds([&] { plans.fft(kind); });
  double elapsed = 0, core = 0;
  for (auto _ : state) {
    const double t0 = now();
    plans.call(kind, adjoint);
    const double t1 = now();
    plans.call(Kind::core, adjoint);
    elapsed += t1 - t0;
    core += now() - t1;
  }
  const double t = elapsed / static_cast<double>(state.iterations());
  state.counters["threads"] = omp_get_max_threads();
  state.counters["ms_per_call"] = t * 1e3;
  state.counters["core_ms"] = core / static_cast<double>(state.iterations()) * 1e3;
  state.counters["core_ratio"] = elapsed / core;
  state.counters["fft_ratio"] = t / fft;
}

void register_all() {
  const Config configs[] = {
      {"1d_N2^20_M2^21", {1 << 20}, 1 << 21},
      {"2d_N512_M10^6", {512, 512}, 1000000},
  };
  const std::pair<Kind, const char *> kinds[] = {{Kind::cosine, "cosine"},
                                                 {Kind::cosine_pow2, "cosine_pow2"},
                                                 {Kind::sine, "sine"},
                                                 {Kind::sine_fft1, "sine_fft1"}};
  for (const Config &c : configs)
    for (bool adjoint : {false, true})
      for (const auto &[kind, name] : kinds)
        benchmark::RegisterBenchmark(
            (c.name + "/" + name + (adjoint ? "/adjoint" : "/trafo")).c_str(),
            [c, kind = kind, adjoint](benchmark::State &s) { run(s, c, kind, adjoint); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
