// Speed of the fast polynomial transform against its direct form, for the
// Legendre recurrence (order 0) and the associated Legendre recurrence of
// order N/4 (first degree N/4), threshold 1000, k_end = N, N = 16 ... 1024.
// Counters:
//   us_per_call      time per transform
//   direct_ratio     time per call / time of the direct form of the same
//                    transform in the same run (below 1: the fast form wins)
//   ns_per_NlogN2    time per call / (N log2(N)^2): flat when the cost grows
//                    like N log^2 N
//   precompute_ms    one fpt_precompute (precompute benchmarks)
//   precompute_KiB   memory that precomputation allocates for the transform
//   init_ms, set_KiB set-up time and memory of a set of one transform
// Planning uses FFTW_MEASURE with the thread count of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plim.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes handed out through the allocation hook, for the memory counters.
std::atomic<long long> g_bytes{0};
void *counting_malloc(std::size_t n) {
  g_bytes += static_cast<long long>(n);
  return std::aligned_alloc(32, ((n ? n : 1) + 31) / 32 * 32);
}
void counting_free(void *p) { std::free(p); }

// Associated Legendre recurrence of order n in the degree, shifted so that
// index j holds the coefficient of degree j - 1 (order 0: Legendre).
struct Recurrence {
  std::vector<double> alpha, beta, gamma;
};
Recurrence associated_legendre(int N, int n) {
  Recurrence r{std::vector<double>(N + 1), std::vector<double>(N + 1), std::vector<double>(N + 1)};
  for (int j = 0; j <= N; ++j) {
    const int k = j - 1;
    if (k == -1) {
      r.gamma[j] =
          std::sqrt(std::exp(std::lgamma(n + 0.5) - std::lgamma(n + 1.0)) / std::sqrt(M_PI));
    } else if (k == 0) {
      r.alpha[j] = n == 0 ? 1.0 : (n % 2 ? 0.0 : -1.0);
      r.beta[j] = n > 0 ? 1.0 : 0.0;
    } else if (k < n) {
      r.alpha[j] = k % 2 ? 1.0 : -1.0;
      r.beta[j] = 1.0;
    } else {
      r.alpha[j] = std::sqrt((2.0 * k + 1) / (k - n + 1.0) * ((2.0 * k + 1) / (k + n + 1.0)));
      if (k > n) r.gamma[j] = -std::sqrt((k - n) / (k - n + 1.0) * (k + n) / (k + n + 1.0));
    }
  }
  return r;
}

struct Config {
  int t;
  int order;
};

std::string config_name(const Config &c) {
  return "N" + std::to_string(1 << c.t) +
         (c.order ? "_order" + std::to_string(c.order) : "_legendre");
}

// One set with one precomputed transform (index = order), kept between the
// benchmarks of a configuration.
class Bench {
 public:
  static Bench &get(const Config &c) {
    static std::unique_ptr<Bench> current;
    if (!current || current->name_ != config_name(c)) {
      current.reset();
      current.reset(new Bench(c));
    }
    return *current;
  }
  ~Bench() { fpt_finalize(set_); }

  fpt_plan_set *set() { return set_; }
  int order() const { return order_; }
  int N() const { return N_; }
  fftw_complex *x() { return x_; }
  fftw_complex *y() { return y_; }
  double init_seconds() const { return init_; }
  double set_bytes() const { return set_bytes_; }
  const Recurrence &recurrence() const { return r_; }

  // Median of 25 calls of the direct form, forward or transposed.
  double direct_seconds(bool transposed) {
    double &cached = transposed ? direct_t_ : direct_;
    if (cached > 0) return cached;
    std::vector<double> t;
    for (int rep = 0; rep < 25; ++rep) {
      const double t0 = now();
      if (transposed)
        fpt_transposed_direct(set_, order_, x_, y_, N_, 0);
      else
        fpt_trafo_direct(set_, order_, x_, y_, N_, 0);
      t.push_back(now() - t0);
    }
    std::sort(t.begin(), t.end());
    return cached = t[t.size() / 2];
  }

 private:
  explicit Bench(const Config &c)
      : name_(config_name(c)), order_(c.order), N_(1 << c.t), r_(associated_legendre(N_, c.order)) {
    const long long before = g_bytes;
    const double t0 = now();
    set_ = fpt_init(order_ + 1, c.t, 0);
    init_ = now() - t0;
    set_bytes_ = static_cast<double>(g_bytes - before);
    fpt_precompute(set_, order_, r_.alpha.data(), r_.beta.data(), r_.gamma.data(), order_, 1000.0);
    x_ = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * (N_ + 1)));
    y_ = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * (N_ + 1)));
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i <= N_; ++i)
      x_[i][0] = u(gen), x_[i][1] = u(gen), y_[i][0] = u(gen), y_[i][1] = u(gen);
  }
  std::string name_;
  int order_, N_;
  Recurrence r_;
  fpt_plan_set *set_ = nullptr;
  fftw_complex *x_ = nullptr, *y_ = nullptr;
  double init_ = 0, set_bytes_ = 0, direct_ = 0, direct_t_ = 0;
};

enum class Op { fast, transposed, direct, transposed_direct, precompute };

void run(benchmark::State &state, Config c, Op op) {
  Bench &b = Bench::get(c);
  fpt_plan_set *set = b.set();
  const int N = b.N(), m = b.order();
  double elapsed = 0, precompute_bytes = 0;
  for (auto _ : state) {
    if (op == Op::precompute) {
      // A fresh set per round, made outside the clock.
      state.PauseTiming();
      fpt_plan_set *fresh = fpt_init(m + 1, c.t, 0);
      const Recurrence &r = b.recurrence();
      const long long before = g_bytes;
      state.ResumeTiming();
      const double t0 = now();
      fpt_precompute(fresh, m, const_cast<double *>(r.alpha.data()),
                     const_cast<double *>(r.beta.data()), const_cast<double *>(r.gamma.data()), m,
                     1000.0);
      elapsed += now() - t0;
      state.PauseTiming();
      precompute_bytes = static_cast<double>(g_bytes - before);
      fpt_finalize(fresh);
      state.ResumeTiming();
      continue;
    }
    const double t0 = now();
    switch (op) {
      case Op::fast:
        fpt_trafo(set, m, b.x(), b.y(), N, 0);
        break;
      case Op::transposed:
        fpt_transposed(set, m, b.x(), b.y(), N, 0);
        break;
      case Op::direct:
        fpt_trafo_direct(set, m, b.x(), b.y(), N, 0);
        break;
      default:
        fpt_transposed_direct(set, m, b.x(), b.y(), N, 0);
        break;
    }
    elapsed += now() - t0;
    benchmark::DoNotOptimize(b.y());
    benchmark::DoNotOptimize(b.x());
  }
  const double t = elapsed / static_cast<double>(state.iterations());
  if (op == Op::precompute) {
    state.counters["precompute_ms"] = t * 1e3;
    state.counters["precompute_KiB"] = precompute_bytes / 1024;
    state.counters["init_ms"] = b.init_seconds() * 1e3;
    state.counters["set_KiB"] = b.set_bytes() / 1024;
    return;
  }
  const double lg = std::log2(static_cast<double>(N));
  state.counters["us_per_call"] = t * 1e6;
  state.counters["ns_per_NlogN2"] = t * 1e9 / (N * lg * lg);
  const bool transposed = op == Op::transposed || op == Op::transposed_direct;
  state.counters["direct_ratio"] = t / b.direct_seconds(transposed);
}

void register_all() {
  const std::pair<Op, const char *> ops[] = {{Op::fast, "fast"},
                                             {Op::direct, "direct"},
                                             {Op::transposed, "transposed"},
                                             {Op::transposed_direct, "transposed_direct"},
                                             {Op::precompute, "precompute"}};
  for (int t = 4; t <= 10; ++t)
    for (int order : {0, (1 << t) / 4}) {
      const Config c{t, order};
      for (const auto &[op, name] : ops)
        benchmark::RegisterBenchmark((config_name(c) + "/" + name).c_str(),
                                     [c, op = op](benchmark::State &s) { run(s, c, op); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.3);
    }
}

}  // namespace

int main(int argc, char **argv) {
  plim_malloc_hook = counting_malloc;
  plim_free_hook = counting_free;
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
