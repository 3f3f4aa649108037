// FFT plans of the library: the once-only thread set-up of the FFT library
// and plan creation and destruction inside the one named critical section
// plim_omp_critical_fftw_plan, since the FFT planner is not reentrant.
// Every plan kind that makes FFT plans uses these helpers.
#pragma once

#include <fftw3.h>

#include <cstdint>

#include "plim/core.hpp"

namespace plim::core {

// Planner flags of the single retry after the FFT library returned no plan
// (it does so only when the flags forbid planning, as FFTW_WISDOM_ONLY
// does without matching wisdom): plan by estimate, other bits kept.
constexpr unsigned fft_retry_flags(unsigned flags) {
  return (flags & ~(FFTW_WISDOM_ONLY | FFTW_PATIENT | FFTW_EXHAUSTIVE)) | FFTW_ESTIMATE;
}

// The planner thread count for a new plan: the team size of a default
// parallel region. Asked outside the critical section, since asking opens
// a parallel region.
int fft_planner_threads();
// The same for the FFTs of a grid of grid_points points, sized by their
// work as the core's regions are (team_for): one thread for a small grid.
int fft_planner_threads(std::int64_t grid_points);

// Called inside the critical section: the plan, or once more with
// fft_retry_flags if the FFT library gave none.
template <class Make>
fftw_plan make_with_retry(const Make &make, unsigned flags) {
  fftw_plan plan = make(flags);
  if (!plan) plan = make(fft_retry_flags(flags));
  return plan;
}

// Makes one plan, make(flags) for any callable fftw_plan(unsigned), inside
// one entry of the critical section, with the retry above. With threads > 0
// the planner thread count is set to it first, inside the same entry; with
// threads = 0 the planner keeps its current count. The result may be null.
template <class Make>
fftw_plan make_fft_plan(const Make &make, unsigned flags, int threads) {
  fft_threads_init();
  fftw_plan plan = nullptr;
#pragma omp critical(plim_omp_critical_fftw_plan)
  {
    if (threads > 0) fftw_plan_with_nthreads(threads);
    plan = make_with_retry(make, flags);
  }
  return plan;
}

// The forward (sign -1, a to b) and backward (sign +1, b to a) complex DFTs
// of a d-dimensional row-major grid of lengths n, made in one entry of the
// critical section after setting the planner thread count to threads.
// Lengths are handed to the FFT library as 32-bit integers. A plan that
// cannot be made stays null.
void make_dft_pair(std::int64_t d, const std::int64_t *n, fftw_complex *a, fftw_complex *b,
                   unsigned flags, int threads, fftw_plan *forward, fftw_plan *backward);

// Destroys a plan inside its own entry of the critical section and sets
// the caller's handle to null; a null plan is left alone.
void destroy_fft_plan(fftw_plan &plan);

}  // namespace plim::core
