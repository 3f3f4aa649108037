// Which cut-off m and oversampling factor sigma cost least for a target
// accuracy, per dimension. The error of every (sigma, m) is measured on a
// small plan against the direct sums (relative l2 error of the transform,
// random nodes and coefficients; it depends on sigma and m, hardly on the
// sizes); then, for each target and sigma, the smallest m that meets it is
// timed on the large case of the dimension (1-d N = 2^20, M = 2^21; 2-d
// 512^2, M = 10^6; 3-d 64^3, M = 10^6), with PRE_PSI, SORT_NODES and
// OMP_BLOCKWISE_ADJOINT and the grid n_t = sigma N_t set through
// plim_init_guru: set-up (with the precomputation), transform and adjoint,
// medians of five, in units of the FFT of the sigma = 2 grid timed beside
// each of them.
//   bench_core_choice [d]     (all three dimensions without an argument)
#include <fftw3.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "plim.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const double kSigmas[] = {1.25, 1.5, 2.0, 2.5, 3.0};
const double kTargets[] = {1e-3, 1e-6, 1e-9, 1e-12};
constexpr unsigned kWord = PLIM_DEFAULT_FLAGS;  // PRE_PSI, SORT_NODES, OMP_BLOCKWISE_ADJOINT

// n_t = sigma N_t, rounded to an even length.
std::vector<int> grid(const std::vector<int> &N, double sigma) {
  std::vector<int> n(N);
  for (int &v : n) v = 2 * static_cast<int>(std::lround(sigma * v / 2.0));
  return n;
}

void fill(plim_plan &p, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  for (std::int64_t i = 0; i < p.d * p.node_count; ++i) p.x[i] = u(gen);
  for (std::int64_t i = 0; i < p.coefficient_count; ++i)
    p.f_hat[i][0] = u(gen), p.f_hat[i][1] = u(gen);
  for (std::int64_t i = 0; i < p.node_count; ++i) p.f[i][0] = u(gen), p.f[i][1] = u(gen);
}

// Relative l2 error of the fast transform of a small plan.
double error_of(const std::vector<int> &N, int M, double sigma, int m) {
  std::vector<int> Nc(N), n = grid(N, sigma);
  plim_plan p;
  plim_init_guru(&p, static_cast<int>(N.size()), Nc.data(), M, n.data(), m, kWord,
                 PLIM_DEFAULT_FFTW_FLAGS);
  fill(p, 7);
  plim_precompute_one_psi(&p);
  plim_trafo(&p);
  std::vector<double> fast(2 * M);
  for (int j = 0; j < M; ++j) fast[2 * j] = p.f[j][0], fast[2 * j + 1] = p.f[j][1];
  plim_trafo_direct(&p);
  double num = 0, den = 0;
  for (int j = 0; j < M; ++j) {
    const double dr = fast[2 * j] - p.f[j][0], di = fast[2 * j + 1] - p.f[j][1];
    num += dr * dr + di * di;
    den += p.f[j][0] * p.f[j][0] + p.f[j][1] * p.f[j][1];
  }
  plim_finalize(&p);
  return std::sqrt(num / den);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times in units of the FFT of the sigma = 2 grid, timed beside each of
// them: the ratios hold while the machine's load changes.
struct Timing {
  double setup, trafo, adjoint;
};

// An FFT of the sigma = 2 grid of the sizes N, planned as the library
// plans its own (out of place, by estimate, on the default team).
class ReferenceFft {
 public:
  explicit ReferenceFft(const std::vector<int> &N) {
    std::vector<int> n = grid(N, 2.0);
    std::size_t points = 1;
    for (int v : n) points *= static_cast<std::size_t>(v);
    a_ = fftw_alloc_complex(points);
    b_ = fftw_alloc_complex(points);
    for (std::size_t i = 0; i < points; ++i) a_[i][0] = a_[i][1] = 1.0 / (1.0 + i % 7);
    // On the default team, as the library's set-up plans a grid this large
    // (its set-ups have made the FFT library's threads ready).
    fftw_plan_with_nthreads(omp_get_max_threads());
    plan_ = fftw_plan_dft(static_cast<int>(n.size()), n.data(), a_, b_, FFTW_FORWARD,
                          PLIM_DEFAULT_FFTW_FLAGS & ~FFTW_DESTROY_INPUT);
  }
  ~ReferenceFft() {
    fftw_destroy_plan(plan_);
    fftw_free(a_);
    fftw_free(b_);
  }
  double seconds() const {
    const double t = now();
    fftw_execute(plan_);
    return now() - t;
  }

 private:
  fftw_complex *a_, *b_;
  fftw_plan plan_;
};

// Set-up (with the precomputation), transform and adjoint of the large
// case, each against the reference FFT timed just before it, medians of
// five.
Timing time_of(const std::vector<int> &N, int M, double sigma, int m, const ReferenceFft &fft) {
  std::vector<int> Nc(N), n = grid(N, sigma);
  const int d = static_cast<int>(N.size());
  std::vector<double> setup, trafo, adjoint;
  for (int r = 0; r < 5; ++r) {
    plim_plan p;
    double unit = fft.seconds();
    const double t0 = now();
    plim_init_guru(&p, d, Nc.data(), M, n.data(), m, kWord, PLIM_DEFAULT_FFTW_FLAGS);
    const double t1 = now();
    fill(p, 11);
    const double t2 = now();
    plim_precompute_one_psi(&p);
    setup.push_back(((t1 - t0) + (now() - t2)) / unit);
    unit = fft.seconds();
    double a = now();
    plim_trafo(&p);
    trafo.push_back((now() - a) / unit);
    unit = fft.seconds();
    a = now();
    plim_adjoint(&p);
    adjoint.push_back((now() - a) / unit);
    plim_finalize(&p);
  }
  return {median(setup), median(trafo), median(adjoint)};
}

void run(int d) {
  struct Case {
    std::vector<int> small, large;
    int small_M, large_M;
  };
  const Case cases[] = {{{256}, {1 << 20}, 2000, 1 << 21},
                        {{32, 32}, {512, 512}, 1000, 1000000},
                        {{16, 16, 16}, {64, 64, 64}, 500, 1000000}};
  const Case &c = cases[d - 1];
  std::printf("d = %d: relative l2 error of the transform (small plan against the direct sums)\n",
              d);
  std::printf("  sigma ");
  for (int m = 2; m <= 8; ++m) std::printf("    m=%d  ", m);
  std::printf("\n");
  double err[5][9] = {};
  for (int s = 0; s < 5; ++s) {
    std::printf("  %5.2f ", kSigmas[s]);
    for (int m = 2; m <= 8; ++m) {
      err[s][m] = error_of(c.small, c.small_M, kSigmas[s], m);
      std::printf("  %7.1e", err[s][m]);
    }
    std::printf("\n");
  }
  // (After a set-up of the library, which readies the FFT library's threads.)
  const ReferenceFft fft(c.large);
  std::printf("d = %d, large case: time per call in FFTs of the sigma = 2 grid\n", d);
  std::printf("  target   sigma  m   set-up   trafo  adjoint\n");
  for (double target : kTargets) {
    for (int s = 0; s < 5; ++s) {
      int m = 2;
      while (m <= 8 && err[s][m] > target) ++m;
      if (m > 8) continue;
      const Timing t = time_of(c.large, c.large_M, kSigmas[s], m, fft);
      std::printf("  %7.0e  %5.2f  %d  %7.2f  %7.2f  %7.2f\n", target, kSigmas[s], m, t.setup,
                  t.trafo, t.adjoint);
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  for (int d = 1; d <= 3; ++d)
    if (only == 0 || only == d) run(d);
  return 0;
}
