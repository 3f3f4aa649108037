// The phases of the core's fast transform and adjoint, timed one by one on
// the three cases of bench_core under its best word (PRE_PSI, SORT_NODES,
// OMP_BLOCKWISE_ADJOINT): the clear of the grid, the deconvolution, the FFT,
// the gather (transform) and the spreading with its clear of the grid, the
// FFT and the deconvolution (adjoint), each the median of nine runs beside the
// FFT of the same run; and the plan's node sort (fresh nodes, and the same
// nodes again). Built against the library's internal archive, since the
// phases are not exported. Run at OMP_NUM_THREADS=1 and 8; the arguments,
// if any, name the dimensions to run ("3", "1 2") and, after "-r", the
// number of runs of each phase; "-u" takes PRE_PSI alone (unsorted nodes,
// atomic spreading), "-m M" the cut-off M in every case, "-small" the
// smaller cases of the both-domains inner plans (1-d 2^16 nodes, 2-d 2^18,
// m = 8), "-set L" the node kernels of level L (0 SSE2, 1 AVX2, 2
// AVX-512); PLIM_BENCH_SMALLPAGES=1 gives the plan's arrays plain FFTW
// blocks without the advice of huge pages.
#include <fftw3.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plim.h"
#include "plim/core.hpp"
#include "plim/fast.hpp"
#include "small_pages.hpp"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Case {
  const char *name;
  std::vector<int> N;
  int M, m;
};

struct Options {
  int reps = 9;
  bool unsorted = false;  // PRE_PSI alone
  int m = 0;              // the cases' cut-off, or this one
};

template <int D>
void phases(const Case &c, const Options &o) {
  using namespace plim::fast;
  const int reps = o.reps;
  std::vector<int> N = c.N, n = c.N;
  for (int &v : n) v *= 2;
  const unsigned sorting = o.unsorted ? 0u : SORT_NODES | OMP_BLOCKWISE_ADJOINT;
  const unsigned flags = PRE_PHI_HUT | PRE_PSI | sorting | MALLOC_X | MALLOC_F_HAT | MALLOC_F |
                         FFT_OUT_OF_PLACE | FFT_INIT;
  plim_plan p;
  const int m = o.m > 0 ? o.m : c.m;
  plim_init_guru(&p, D, N.data(), c.M, n.data(), m, flags, PLIM_DEFAULT_FFTW_FLAGS);
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  auto fresh_nodes = [&] {
    for (std::int64_t i = 0; i < D * p.node_count; ++i) p.x[i] = u(gen);
  };
  fresh_nodes();
  for (std::int64_t i = 0; i < p.coefficient_count; ++i)
    p.f_hat[i][0] = u(gen), p.f_hat[i][1] = u(gen);
  for (std::int64_t i = 0; i < p.node_count; ++i) p.f[i][0] = u(gen), p.f[i][1] = u(gen);
  plim_precompute_one_psi(&p);
  const char *names[] = {"clear", "deconvolve",   "FFT",  "gather",    "clear+spread",
                         "FFT",   "deconvolve^T", "sort", "sort again"};
  std::vector<double> t[9];
  for (int r = 0; r < reps; ++r) {
    p.g_hat = p.g_hat_buf;
    p.g = p.g_buf;
    double s[11];
    s[0] = now();
    clear_parallel(p.g_hat, p.grid_point_count);
    s[1] = now();
    deconvolve<D, false>(p);
    s[2] = now();
    fftw_execute(p.fft_forward_plan);
    s[3] = now();
    convolve<D>(p);
    s[4] = now();
    spread<D>(p);
    s[5] = now();
    fftw_execute(p.fft_backward_plan);
    s[6] = now();
    deconvolve<D, true>(p);
    s[7] = now();
    for (int k = 0; k < 7; ++k) t[k].push_back(s[k + 1] - s[k]);
  }
  for (int r = 0; r < 3; ++r) {
    fresh_nodes();
    const double a = now();
    plim::core::sort_nodes(p);
    const double b = now();
    plim::core::sort_nodes(p);
    const double e = now();
    t[7].push_back(b - a);
    t[8].push_back(e - b);
  }
  const double fft = median(t[2]);
  std::printf("%s", c.name);
  if (o.m > 0) std::printf(" (now m = %d)", m);
  std::printf(", %d threads (FFT units: the FFT of the plan's grid, %.2f ms)\n",
              omp_get_max_threads(), fft * 1e3);
  for (int k = 0; k < 9; ++k)
    std::printf("  %-13s %9.2f ms %7.2f\n", names[k], median(t[k]) * 1e3, median(t[k]) / fft);
  plim_finalize(&p);
}

}  // namespace

int main(int argc, char **argv) {
  bench::small_pages_if_asked();
  bool dims[4] = {false, false, false, false}, any = false;
  Options o;
  bool small = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      o.unsorted = true;
    } else if (std::strcmp(argv[i], "-set") == 0 && i + 1 < argc) {
      plim::fast::select_node_kernels(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "-small") == 0) {
      small = true;
    } else if (std::strcmp(argv[i], "-m") == 0 && i + 1 < argc) {
      o.m = std::max(0, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
      o.reps = std::max(1, std::atoi(argv[++i]));
    } else {
      const int d = std::atoi(argv[i]);
      if (d >= 1 && d <= 3) dims[d] = any = true;
    }
  }
  if (!any) dims[1] = dims[2] = dims[3] = true;
  if (small) {
    if (dims[1]) phases<1>({"1-d N = 2^17, M = 2^16, m = 8", {1 << 17}, 1 << 16, 8}, o);
    if (dims[2]) phases<2>({"2-d N = 384^2, M = 2^18, m = 8", {384, 384}, 1 << 18, 8}, o);
    if (dims[3]) phases<3>({"3-d N = 32^3, M = 2^16, m = 8", {32, 32, 32}, 1 << 16, 8}, o);
    return 0;
  }
  if (dims[1]) phases<1>({"1-d N = 2^20, M = 2^21, m = 5", {1 << 20}, 1 << 21, 5}, o);
  if (dims[2]) phases<2>({"2-d N = 512^2, M = 10^6, m = 7", {512, 512}, 1000000, 7}, o);
  if (dims[3]) phases<3>({"3-d N = 64^3, M = 10^6, m = 7", {64, 64, 64}, 1000000, 7}, o);
  return 0;
}
