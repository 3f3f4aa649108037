// FFT thread support and plan life inside plim_omp_critical_fftw_plan.
#include "plim/fft.hpp"

#include <omp.h>

#include <mutex>

#include "util/util.hpp"

// The lock word of the named critical section is a common symbol that the
// compiler makes in every object using the section. Marked hidden here (the
// linker gives the merged symbol the strictest visibility it sees), it
// stays one word shared by the whole library and is not exported to hosts.
// (clang's runtime names it with a suffix.)
#if defined(__clang__)
__asm__(".hidden .gomp_critical_user_plim_omp_critical_fftw_plan.var");
#else
__asm__(".hidden .gomp_critical_user_plim_omp_critical_fftw_plan");
#endif

namespace plim::core {

// The FFT library sets up its threads, and drops its planner state, on its
// first thread call; doing that once, before the first plan of any kind,
// keeps every plan made later valid. The thread-safe planner lets distinct
// plans be made on distinct host threads.
void fft_threads_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    fftw_init_threads();
    fftw_make_planner_thread_safe();
  });
}

// The team of a default parallel region. Without dynamic adjustment the
// runtime gives it the default team size within the thread limit: known
// without opening a region, which wakes every thread of the team (on a
// busy machine a wait of milliseconds). With it, only a region tells.
int fft_planner_threads() {
  if (omp_get_dynamic()) return static_cast<int>(num_threads());
  const int most = omp_get_max_threads(), limit = omp_get_thread_limit();
  return most < limit ? most : limit;
}

int fft_planner_threads(std::int64_t grid_points) {
  // An FFT of 2^15 points takes some tens of microseconds: a thread's share.
  // A grid for one thread needs no question to the team (which wakes it).
  constexpr std::int64_t kPointsPerThread = std::int64_t{1} << 15;
  const int sized = team_for(grid_points, kPointsPerThread);
  if (sized == 1) return 1;
  const int threads = fft_planner_threads();
  return sized < threads ? sized : threads;
}

void make_dft_pair(std::int64_t d, const std::int64_t *n, fftw_complex *a, fftw_complex *b,
                   unsigned flags, int threads, fftw_plan *forward, fftw_plan *backward) {
  fft_threads_init();
  const int rank = static_cast<int>(d);
#pragma omp critical(plim_omp_critical_fftw_plan)
  {
    fftw_plan_with_nthreads(threads);
    // (No lengths, from an allocation hook that returned null: no plans.)
    *forward = *backward = nullptr;
    int *lengths = alloc_array<int>(d);
    if (lengths) {
      for (std::int64_t t = 0; t < d; ++t) lengths[t] = static_cast<int>(n[t]);
      *forward = make_with_retry(
          [&](unsigned f) { return fftw_plan_dft(rank, lengths, a, b, FFTW_FORWARD, f); }, flags);
      *backward = make_with_retry(
          [&](unsigned f) { return fftw_plan_dft(rank, lengths, b, a, FFTW_BACKWARD, f); }, flags);
    }
    release(lengths);
  }
}

void destroy_fft_plan(fftw_plan &plan) {
  if (!plan) return;
#pragma omp critical(plim_omp_critical_fftw_plan)
  fftw_destroy_plan(plan);
  plan = nullptr;
}

}  // namespace plim::core
