// Speed of the core plan's fast transform and adjoint, with uniform random
// nodes and default flags unless the name says otherwise ("sorted": a 1-d
// plan with SORT_NODES and OMP_BLOCKWISE_ADJOINT; "full": PRE_FULL_PSI;
// "evaluated": no window table). "setup" is plim_init_guru and
// plim_precompute_one_psi of a fresh plan. Each figure is set beside the
// bare FFT of the same oversampled grid, timed in the same run. Counters:
//   ns_per_node     time per call / M
//   updates_per_s   window-point updates per second and thread,
//                   M (2m+2)^d / time / threads
//   fft_ratio       time per call / time of one FFT of the grid
// Run at OMP_NUM_THREADS=1 and 8 (bench/run.sh). The library advises
// transparent huge pages for its large arrays; with PLIM_BENCH_SMALLPAGES=1
// the plans' arrays come from an allocation hook that gives plain FFTW
// blocks without that advice, which shows what the page faults at set-up and
// the page walks of the node-ordered tables cost. With
// PLIM_BENCH_FFTW_MEASURE=1 every plan is made with the FFT planner flags
// FFTW_MEASURE | FFTW_DESTROY_INPUT instead of the default FFTW_ESTIMATE |
// FFTW_DESTROY_INPUT (the FFT timed beside each call is then the measured
// plan, and "setup" includes its planning).
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plim.h"
#include "small_pages.hpp"

namespace {

// The flag words measured. Each plan also has PRE_PHI_HUT, the MALLOC_*
// bits, FFT_OUT_OF_PLACE and FFT_INIT.
enum class Word {
  best,               // PRE_PSI | SORT_NODES | OMP_BLOCKWISE_ADJOINT
  default_word,       // plim_init_*'s own: in 1-d PRE_PSI alone (no SORT_NODES)
  sorted,             // PRE_PSI | SORT_NODES, no OMP_BLOCKWISE_ADJOINT
  no_table,           // SORT_NODES | OMP_BLOCKWISE_ADJOINT, the window evaluated
  no_table_unsorted,  // no table, no sort
  full,               // PRE_FULL_PSI | SORT_NODES | OMP_BLOCKWISE_ADJOINT
};

struct Config {
  std::string name;
  std::vector<int> N;
  int M;
  int m;
  Word word;
  double sigma = 2.0;  // n_t = sigma N_t (even), or the next power of two of 2 N_t when 2
};

unsigned flags_of(const Config &c) {
  const int d = static_cast<int>(c.N.size());
  const unsigned base = PLIM_DEFAULT_FLAGS_1D & ~unsigned{PRE_PSI};
  const unsigned sort = SORT_NODES | OMP_BLOCKWISE_ADJOINT;
  switch (c.word) {
    case Word::best:
      return base | PRE_PSI | sort;
    case Word::default_word:
      return d < 2 ? PLIM_DEFAULT_FLAGS_1D : PLIM_DEFAULT_FLAGS;
    case Word::sorted:
      return base | PRE_PSI | SORT_NODES;
    case Word::no_table:
      return base | sort;
    case Word::no_table_unsorted:
      return base;
    case Word::full:
      return base | PRE_FULL_PSI | sort;
  }
  return base;
}

std::vector<int> grid_of(const Config &c) {
  std::vector<int> n(c.N);
  for (int &v : n)
    v = c.sigma == 2.0 ? 2 * static_cast<int>(plim_next_power_of_2(v))
                       : 2 * static_cast<int>(std::ceil(c.sigma * v / 2.0));
  return n;
}

// The FFT planner flags of every plan of the run.
unsigned fftw_flags() {
  static const unsigned flags = [] {
    const char *v = std::getenv("PLIM_BENCH_FFTW_MEASURE");
    return v && v[0] == '1' ? unsigned{FFTW_MEASURE | FFTW_DESTROY_INPUT}
                            : unsigned{PLIM_DEFAULT_FFTW_FLAGS};
  }();
  return flags;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One live plan at a time: the largest take several hundred megabytes.
class Bench {
 public:
  static Bench &get(const Config &c) {
    static std::unique_ptr<Bench> current;
    if (!current || current->name_ != c.name) {
      current.reset();
      current.reset(new Bench(c));
    }
    return *current;
  }
  ~Bench() { plim_finalize(&p_); }

  plim_plan &plan() { return p_; }
  double points() const { return points_; }

 private:
  explicit Bench(const Config &c) : name_(c.name) {
    const int d = static_cast<int>(c.N.size());
    std::vector<int> N = c.N, n = grid_of(c);
    plim_init_guru(&p_, d, N.data(), c.M, n.data(), c.m, flags_of(c), fftw_flags());
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (std::int64_t i = 0; i < d * p_.node_count; ++i) p_.x[i] = u(gen);
    for (std::int64_t i = 0; i < p_.coefficient_count; ++i)
      p_.f_hat[i][0] = u(gen), p_.f_hat[i][1] = u(gen);
    for (std::int64_t i = 0; i < p_.node_count; ++i) p_.f[i][0] = u(gen), p_.f[i][1] = u(gen);
    plim_precompute_one_psi(&p_);
    points_ = static_cast<double>(c.M) * std::pow(2.0 * c.m + 2.0, d);
  }
  std::string name_;
  plim_plan p_{};
  double points_ = 0;
};

// A plan of its own set up and precomputed for the nodes x: the time of
// plim_init_guru and plim_precompute_one_psi (writing the nodes and the
// release not counted); with one_call also the first transform of the plan
// (its coefficients copied in uncounted), what a caller of a single
// transform pays.
double setup_seconds(const Config &c, const double *x, const fftw_complex *f_hat, bool one_call) {
  const int d = static_cast<int>(c.N.size());
  std::vector<int> N = c.N, n = grid_of(c);
  plim_plan q;
  const double t0 = now();
  plim_init_guru(&q, d, N.data(), c.M, n.data(), c.m, flags_of(c), fftw_flags());
  const double t1 = now();
  std::copy(x, x + static_cast<std::int64_t>(d) * c.M, q.x);
  std::copy(&f_hat[0][0], &f_hat[0][0] + 2 * q.coefficient_count, &q.f_hat[0][0]);
  const double t2 = now();
  plim_precompute_one_psi(&q);
  if (one_call) plim_trafo(&q);
  const double t3 = now();
  plim_finalize(&q);
  return (t1 - t0) + (t3 - t2);
}

enum class Op { fft, trafo, adjoint, precompute, setup, oneshot };

void run(benchmark::State &state, Config c, Op op) {
  Bench &b = Bench::get(c);
  plim_plan &p = b.plan();
  // One FFT of the plan's grid beside every call: the ratio holds even where
  // the machine's load changes from one second to the next.
  double elapsed = 0, elapsed_fft = 0;
  for (auto _ : state) {
    const double f0 = now();
    fftw_execute(p.fft_forward_plan);
    elapsed_fft += now() - f0;
    if (op == Op::setup || op == Op::oneshot) {
      elapsed += setup_seconds(c, p.x, p.f_hat, op == Op::oneshot);
      continue;
    }
    const double t0 = now();
    switch (op) {
      case Op::fft:
        fftw_execute(p.fft_forward_plan);
        break;
      case Op::trafo:
        plim_trafo(&p);
        break;
      case Op::adjoint:
        plim_adjoint(&p);
        break;
      case Op::precompute:
        plim_precompute_one_psi(&p);
        break;
      default:
        break;
    }
    elapsed += now() - t0;
    benchmark::DoNotOptimize(p.f);
    benchmark::DoNotOptimize(p.f_hat);
  }
  const double t = elapsed / static_cast<double>(state.iterations());
  const double threads = omp_get_max_threads();
  state.counters["threads"] = threads;
  state.counters["ms_per_call"] = t * 1e3;
  state.counters["ns_per_node"] = t / static_cast<double>(p.node_count) * 1e9;
  // (Every run has every counter, as the CSV output asks.)
  state.counters["updates_per_s"] =
      op == Op::trafo || op == Op::adjoint ? b.points() / t / threads : 0.0;
  state.counters["fft_ratio"] = elapsed / elapsed_fft;
}

// The three cases of the comparison, each under every word a user meets.
void register_all() {
  struct Case {
    const char *name;
    std::vector<int> N;
    int M, m;
  };
  const Case cases[] = {{"1d_N2^20_m5", {1 << 20}, 1 << 21, 5},
                        {"2d_N512_m7", {512, 512}, 1000000, 7},
                        {"3d_N64_m7", {64, 64, 64}, 1000000, 7}};
  const std::pair<Word, const char *> words[] = {{Word::best, "best"},
                                                 {Word::default_word, "default"},
                                                 {Word::sorted, "sorted"},
                                                 {Word::no_table, "notable"},
                                                 {Word::no_table_unsorted, "notable_unsorted"}};
  std::vector<Config> configs;
  for (const Case &k : cases)
    for (const auto &[w, wname] : words) {
      // The default word of two and three dimensions is the best one.
      if (w == Word::default_word && k.N.size() > 1) continue;
      configs.push_back({std::string(k.name) + "_" + wname, k.N, k.M, k.m, w});
    }
  const std::pair<Op, const char *> ops[] = {
      {Op::fft, "fft"},         {Op::trafo, "trafo"},
      {Op::adjoint, "adjoint"}, {Op::precompute, "precompute"},
      {Op::setup, "setup"},     {Op::oneshot, "oneshot"}};
  for (const Config &c : configs)
    for (const auto &[op, name] : ops) {
      const std::string full = c.name + "/" + name;
      benchmark::RegisterBenchmark(full.c_str(),
                                   [c, op = op](benchmark::State &s) { run(s, c, op); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
}

}  // namespace

int main(int argc, char **argv) {
  bench::small_pages_if_asked();
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
