// Speed of the transform nonequispaced in both domains and of the
// magnetic-resonance operators, with uniform random nodes.
//
//   plimg/<d>d/{trafo,adjoint}  default flags (m = 8, PRE_PSI, PRE_PHI_HUT,
//       N1 = 1.5 N): 1-d N = M = 2^16 (plimg_init_1d), 2-d 256^2 frequency
//       nodes with bandwidths 256 x 256 and M = 2^16 space nodes. Beside
//       each call, its direct sum in the same run. The direct sums are
//       serial and cost exactly one exponential per pair, so they are timed
//       on 1/64 of the nodes (the space nodes for the transform, the
//       frequency nodes for the adjoint) and scaled by 64; the fast result
//       on those nodes gives the error.
//   mri/2d1d/{trafo,adjoint}  256^2 image, 2^16 samples, N3 = 32, m = 6,
//       sigma3 = 2, core FFT lengths 512^2; beside the 2-d core transform
//       (or adjoint) of its own core plan, timed in the same run.
//
//   plimg_sized/<d>/<m>/{trafo,adjoint}  default flags at cut-off m (6 or 8)
//       and N1 = 1.5 N raised to even: 1-d N = M = 2^16 (as many frequency
//       nodes as the bandwidth), 2-d bandwidths 256 x 256 with 2^18
//       frequency and 2^18 space nodes. Only the call is timed.
//   plimg_setup/<d>/<m>  the same plans' set-up and precomputation (the
//       nodes written in between, untimed), and the release untimed.
//
// Counters: ms_per_call (plimg_sized, plimg_setup: also median_ms, the
// median of the run's calls); direct_ms (scaled to all nodes), speedup =
// direct_ms / ms_per_call, rel_error (l2, on the subset); core_ms,
// core_ratio = ms_per_call / core_ms. Run at OMP_NUM_THREADS=1 and 8
// (bench/run.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plim.h"

namespace {

constexpr int kSubset = 64;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void fill(std::mt19937_64 &gen, double *a, std::int64_t n, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  for (std::int64_t i = 0; i < n; ++i) a[i] = u(gen);
}

double rel_error(const fftw_complex *a, const fftw_complex *b, std::int64_t n) {
  double num = 0, den = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    num += std::norm(std::complex<double>(a[i][0] - b[i][0], a[i][1] - b[i][1]));
    den += std::norm(std::complex<double>(b[i][0], b[i][1]));
  }
  return std::sqrt(num / den);
}

// One both-domains plan with its data, and a plan without arrays of its own
// that sees the same nodes for the direct sums on a subset.
class BothDomains {
 public:
  static BothDomains &get(int d) {
    static std::unique_ptr<BothDomains> current;
    if (!current || current->d_ != d) {
      current.reset();
      current.reset(new BothDomains(d));
    }
    return *current;
  }
  ~BothDomains() {
    plimg_finalize(&sub_);
    plim_free(sub_f_);
    plim_free(sub_f_hat_);
    plimg_finalize(&p_);
  }

  void trafo() { plimg_trafo(&p_); }
  // The adjoint leaves f deconvolved: every call starts from the samples.
  void adjoint() {
    std::memcpy(static_cast<void *>(p_.f), samples_.data(), samples_.size() * sizeof(double));
    plimg_adjoint(&p_);
  }

  // Direct transform on the first M/64 space nodes: seconds scaled to all,
  // and the error of the fast result there.
  void direct_trafo(double *seconds, double *error) {
    sub_.coefficient_count = p_.coefficient_count;
    sub_.node_count = p_.node_count / kSubset;
    sub_.f_hat = p_.f_hat;
    sub_.f = sub_f_;
    const double t0 = now();
    plimg_trafo_direct(&sub_);
    *seconds = (now() - t0) * kSubset;
    *error = rel_error(p_.f, sub_.f, sub_.node_count);
  }
  // Direct adjoint for the first K/64 frequency nodes.
  void direct_adjoint(double *seconds, double *error) {
    sub_.coefficient_count = p_.coefficient_count / kSubset;
    sub_.node_count = p_.node_count;
    sub_.f_hat = sub_f_hat_;
    std::memcpy(static_cast<void *>(sub_f_), samples_.data(), samples_.size() * sizeof(double));
    sub_.f = sub_f_;
    const double t0 = now();
    plimg_adjoint_direct(&sub_);
    *seconds = (now() - t0) * kSubset;
    *error = rel_error(p_.f_hat, sub_.f_hat, sub_.coefficient_count);
  }

 private:
  explicit BothDomains(int d) : d_(d) {
    const int M = 1 << 16;
    std::vector<int> N = d == 1 ? std::vector<int>{1 << 16} : std::vector<int>{256, 256};
    if (d == 1)
      plimg_init_1d(&p_, N[0], M);
    else
      plimg_init(&p_, 2, 256 * 256, M, N.data());
    const std::int64_t K = p_.coefficient_count;
    std::mt19937_64 gen(7);
    fill(gen, p_.x, d * M, -0.5, 0.5);
    fill(gen, p_.v, d * K, -0.5, 0.5);
    fill(gen, &p_.f_hat[0][0], 2 * K, -1, 1);
    samples_.resize(2 * M);
    fill(gen, samples_.data(), 2 * M, -1, 1);
    plimg_precompute_one_psi(&p_);

    std::vector<int> N1(p_.N1, p_.N1 + d);
    sub_.x = p_.x;
    plimg_init_guru(&sub_, d, static_cast<int>(K), M, N.data(), N1.data(), 8, 0);
    sub_.x = p_.x;
    sub_.v = p_.v;
    sub_f_ = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * M));
    sub_f_hat_ = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * K));
  }

  int d_;
  plimg_plan p_{}, sub_{};
  fftw_complex *sub_f_ = nullptr, *sub_f_hat_ = nullptr;
  std::vector<double> samples_;
};

void BM_plimg(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0));
  const bool adjoint = state.range(1) != 0;
  BothDomains &b = BothDomains::get(d);
  const double t0 = now();
  for (auto _ : state) adjoint ? b.adjoint() : b.trafo();
  const double per_call = (now() - t0) / static_cast<double>(state.iterations());
  double direct = 0, error = 0;
  if (adjoint)
    b.direct_adjoint(&direct, &error);
  else
    b.direct_trafo(&direct, &error);
  state.counters["ms_per_call"] = 1e3 * per_call;
  state.counters["direct_ms"] = 1e3 * direct;
  state.counters["speedup"] = direct / per_call;
  state.counters["rel_error"] = error;
}

BENCHMARK(BM_plimg)
    ->ArgNames({"d", "adjoint"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plans of plimg_sized: nodes and data made once per size.
struct SizedData {
  int d, m, K, M;
  std::vector<int> N, N1;
  std::vector<double> x, v, f_hat, f;
  SizedData(int d_, int m_) : d(d_), m(m_) {
    K = d == 1 ? 1 << 16 : 1 << 18;
    M = K;
    N = d == 1 ? std::vector<int>{1 << 16} : std::vector<int>{256, 256};
    for (int n : N) {
      const int v1 = static_cast<int>(std::ceil(1.5 * n));
      N1.push_back(v1 + v1 % 2);
    }
    std::mt19937_64 gen(11);
    x.resize(std::size_t(d) * M);
    v.resize(std::size_t(d) * K);
    f_hat.resize(2 * std::size_t(K));
    f.resize(2 * std::size_t(M));
    fill(gen, x.data(), d * std::int64_t(M), -0.5, 0.5);
    fill(gen, v.data(), d * std::int64_t(K), -0.5, 0.5);
    fill(gen, f_hat.data(), 2 * std::int64_t(K), -1, 1);
    fill(gen, f.data(), 2 * std::int64_t(M), -1, 1);
  }
  // Set-up with the nodes written and the tables made; the seconds of
  // set-up and precomputation.
  double make(plimg_plan &p) const {
    const double t0 = now();
    plimg_init_guru(&p, d, K, M, const_cast<int *>(N.data()), const_cast<int *>(N1.data()), m,
                    PLIMG_DEFAULT_FLAGS);
    const double t1 = now();
    std::memcpy(p.x, x.data(), x.size() * sizeof(double));
    std::memcpy(p.v, v.data(), v.size() * sizeof(double));
    const double t2 = now();
    plimg_precompute_one_psi(&p);
    return (t1 - t0) + (now() - t2);
  }
};

class Sized {
 public:
  static Sized &get(int d, int m) {
    static std::unique_ptr<Sized> current;
    if (!current || current->data_.d != d || current->data_.m != m) {
      current.reset();
      current.reset(new Sized(d, m));
    }
    return *current;
  }
  ~Sized() { plimg_finalize(&p_); }
  void trafo() {
    std::memcpy(static_cast<void *>(p_.f_hat), data_.f_hat.data(),
                data_.f_hat.size() * sizeof(double));
    const double t0 = now();
    plimg_trafo(&p_);
    seconds_ = now() - t0;
  }
  void adjoint() {
    std::memcpy(static_cast<void *>(p_.f), data_.f.data(), data_.f.size() * sizeof(double));
    const double t0 = now();
    plimg_adjoint(&p_);
    seconds_ = now() - t0;
  }
  double seconds() const { return seconds_; }
  const SizedData &data() const { return data_; }

 private:
  Sized(int d, int m) : data_(d, m) { data_.make(p_); }
  SizedData data_;
  plimg_plan p_{};
  double seconds_ = 0;
};

// The median of a run's times: on a machine shared with other jobs a call
// whose threads were descheduled takes ten times its time or more, and a
// few such calls move the mean of a run.
double median_ms(std::vector<double> t) {
  if (t.empty()) return 0.0;
  std::sort(t.begin(), t.end());
  const std::size_t h = t.size() / 2;
  return 1e3 * (t.size() % 2 ? t[h] : 0.5 * (t[h - 1] + t[h]));
}

void BM_plimg_sized(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
  const bool adjoint = state.range(2) != 0;
  Sized &s = Sized::get(d, m);
  std::vector<double> times;
  for (auto _ : state) {
    adjoint ? s.adjoint() : s.trafo();
    state.SetIterationTime(s.seconds());
    times.push_back(s.seconds());
  }
  double total = 0;
  for (double t : times) total += t;
  state.counters["ms_per_call"] = 1e3 * total / static_cast<double>(state.iterations());
  state.counters["median_ms"] = median_ms(times);
}

BENCHMARK(BM_plimg_sized)
    ->ArgNames({"d", "m", "adjoint"})
    ->ArgsProduct({{1, 2}, {6, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_plimg_setup(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
  static std::unique_ptr<SizedData> data;
  if (!data || data->d != d || data->m != m) data.reset(new SizedData(d, m));
  std::vector<double> times;
  for (auto _ : state) {
    plimg_plan p{};
    const double s = data->make(p);
    plimg_finalize(&p);
    state.SetIterationTime(s);
    times.push_back(s);
  }
  double total = 0;
  for (double t : times) total += t;
  state.counters["ms_per_call"] = 1e3 * total / static_cast<double>(state.iterations());
  state.counters["median_ms"] = median_ms(times);
}

BENCHMARK(BM_plimg_setup)
    ->ArgNames({"d", "m"})
    ->ArgsProduct({{1, 2}, {6, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The 2d1d operators on a 256^2 image.
class Inhomogeneity {
 public:
  static Inhomogeneity &get() {
    static Inhomogeneity one;
    return one;
  }
  ~Inhomogeneity() { mri_inh_2d1d_finalize(&p_); }

  void trafo() { mri_inh_2d1d_trafo(&p_); }
  void adjoint() { mri_inh_2d1d_adjoint(&p_); }

  // Median of a few core calls of the plan's own core plan.
  double core_seconds(bool adjoint) {
    plim_plan &core = p_.core_plan;
    core.f_hat = p_.f_hat;
    core.f = p_.f;
    std::vector<double> t;
    for (int r = 0; r < 5; ++r) {
      const double t0 = now();
      adjoint ? plim_adjoint(&core) : plim_trafo(&core);
      t.push_back(now() - t0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

 private:
  Inhomogeneity() {
    const int M = 1 << 16, m = 6, N3 = 32;
    int N[3] = {256, 256, N3}, n[2] = {512, 512};
    mri_inh_2d1d_init_guru(&p_, N, M, n, m, 2.0, PLIM_DEFAULT_FLAGS, FFTW_ESTIMATE);
    std::mt19937_64 gen(9);
    fill(gen, p_.core_plan.x, 2 * M, -0.5, 0.5);
    const double t_range = 0.5 - double(m) / N3, w_range = 0.25;
    fill(gen, p_.t, M, -t_range, t_range);
    fill(gen, p_.w, 256 * 256, -w_range, w_range);
    fill(gen, &p_.f_hat[0][0], 2 * 256 * 256, -1, 1);
    fill(gen, &p_.f[0][0], 2 * M, -1, 1);
    plim_precompute_one_psi(&p_.core_plan);
  }
  mri_inh_2d1d_plan p_{};
};

void BM_mri_2d1d(benchmark::State &state) {
  const bool adjoint = state.range(0) != 0;
  Inhomogeneity &b = Inhomogeneity::get();
  const double t0 = now();
  for (auto _ : state) adjoint ? b.adjoint() : b.trafo();
  const double per_call = (now() - t0) / static_cast<double>(state.iterations());
  const double core = b.core_seconds(adjoint);
  state.counters["ms_per_call"] = 1e3 * per_call;
  state.counters["core_ms"] = 1e3 * core;
  state.counters["core_ratio"] = per_call / core;
}

BENCHMARK(BM_mri_2d1d)
    ->ArgNames({"adjoint"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
