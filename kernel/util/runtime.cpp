// Run-time queries: thread count, wall clock, tick conversion, and the
// machine constants of double arithmetic.
#include <omp.h>

#include <atomic>
#include <ctime>
#include <mutex>

#include "util/util.hpp"

namespace plim {

// Answers questions about the machine at run time, with C exports at the end. Thread queries go to
// OpenMP: num_threads opens a parallel region and reports the size it got, while team_for only
// computes a size from the default maximum and a process-wide switch. The floating-point constants
// are computed on the first property query and then read from static storage.
std::int64_t num_threads() {
  std::int64_t count = 1;
#pragma omp parallel default(none) shared(count)
  {
    // One writer suffices, and the barrier ending the region makes count visible to the caller.
    if (omp_get_thread_num() == 0) count = omp_get_num_threads();
  }
  return count;
}

namespace {
std::atomic<bool> sized_by_work{true};
}  // namespace

// Relaxed order is enough because the flag publishes no other data.
bool teams_by_work() { return sized_by_work.load(std::memory_order_relaxed); }
void set_teams_by_work(bool on) { sized_by_work = on; }

// One thread or the whole default team, nothing between: the runtime keeps
// its idle threads for the next region only while no region asks for fewer
// of them (a team of one does not count), so a region on a part of the
// team between two whole ones would end threads and start them again.
int team_for(std::int64_t work, std::int64_t grain) {
  const int most = omp_get_max_threads();
  if (!teams_by_work() || grain <= 0) return most;
  return work / grain < 2 ? 1 : most;
}

double clock_seconds() {
  timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0.0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {

struct MachineConstants {
  double sfmin = -1.0, rmin = 1.0, rmax = 1.0;
};

// Formed by halving and doubling, as the classic machine-parameter routine
// does; in IEEE double arithmetic small is about 2^-1024, so sfmin = rmin.
MachineConstants compute_constants() {
  MachineConstants c;
  const double eps = 1.0 / 4503599627370496.0;  // 2^-52
  double rmin = 1.0;
  for (int i = 0; i < 1022; ++i) rmin *= 0.5;
  // Starting just below 1 keeps 1024 doublings finite, at 2^1024 - 2^972; starting at 1 would end
  // in infinity.
  double rmax = 1.0 - eps;
  for (int i = 0; i < 1024; ++i) rmax *= 2.0;
  double big = 1.0 - eps;
  for (int i = 0; i < 1023; ++i) big *= 2.0;
  const double small = 0.5 / big;
  c.rmin = rmin;
  c.rmax = rmax;
  c.sfmin = small >= rmin ? small * (1.0 + eps) : rmin;
  return c;
}

}  // namespace

double float_property(int code) {
  static std::once_flag once;
  static MachineConstants constants;
  // Concurrent first callers wait here until the constants are filled.
  std::call_once(once, [] { constants = compute_constants(); });
  switch (code) {
    case PLIM_FP_SAFE_MIN:
      return constants.sfmin;
    case PLIM_FP_BASE:
      return 2.0;
    case PLIM_FP_PRECISION:
      return 4.440892098500626e-16;
    case PLIM_FP_MANT_DIG:
      return 53.0;
    case PLIM_FP_ROUNDING:
      return 0.0;
    case PLIM_FP_EXP_MIN:
      return -1021.0;
    case PLIM_FP_VALUE_MIN:
      return constants.rmin;
    case PLIM_FP_EXP_MAX:
      return 1024.0;
    case PLIM_FP_VALUE_MAX:
      return constants.rmax;
    default:
      PLIM_ASSERT(0);
  }
  return 0.0;
}

}  // namespace plim

extern "C" {
int64_t plim_get_num_threads(void) { return plim::num_threads(); }
double plim_clock_gettime_seconds(void) { return plim::clock_seconds(); }
double plim_elapsed_seconds(uint64_t t1, uint64_t t0) {
  // Converting before subtracting gives a negative time when t1 < t0, where unsigned subtraction
  // would wrap.
  return (static_cast<double>(t1) - static_cast<double>(t0)) * 3.133167427272094e-10;
}
double plim_float_property(int code) { return plim::float_property(code); }
}
