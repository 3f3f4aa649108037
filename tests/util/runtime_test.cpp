// Machine constants, thread count, timing, version and window name.
#include <gtest/gtest.h>
#include <omp.h>

#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <thread>
#include <vector>

#include "plim.h"
#include "util/child_process.hpp"

namespace {

// Checks runtime queries: floating-point constants, team size, tick conversion, wall clock and
// version. Behaviour that depends on a fresh process, its environment or an abort is tested in a
// child process. The RuntimeChild tests are the child halves: they skip themselves in a normal run
// and do their work when a parent test starts them by name through run_self. Tests that change
// OpenMP settings in this process put them back. This helper exposes a double's bit pattern, so
// values can be compared exactly.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(FloatProperty, ValuesOfEveryCode) {
  struct Case {
    int code;
    std::uint64_t pattern;
  } cases[] = {
      {PLIM_FP_SAFE_MIN, 0x0010000000000000ULL},  // 2^-1022
      {PLIM_FP_BASE, bits(2.0)},
      {PLIM_FP_PRECISION, 0x3CC0000000000000ULL},  // 2^-51, not DBL_EPSILON
      {PLIM_FP_MANT_DIG, bits(53.0)},
      {PLIM_FP_ROUNDING, bits(0.0)},
      {PLIM_FP_EXP_MIN, bits(-1021.0)},
      {PLIM_FP_VALUE_MIN, 0x0010000000000000ULL},
      {PLIM_FP_EXP_MAX, bits(1024.0)},
      {PLIM_FP_VALUE_MAX, 0x7FEFFFFFFFFFFFFEULL},  // one step below DBL_MAX
  };
  // Comparing bit patterns also tells 0.0 from -0.0, which == would treat as equal.
  for (const auto &c : cases)
    EXPECT_EQ(bits(plim_float_property(c.code)), c.pattern) << "code " << c.code;
  EXPECT_EQ(plim_float_property(PLIM_FP_PRECISION), 2 * DBL_EPSILON);
  EXPECT_LT(plim_float_property(PLIM_FP_VALUE_MAX), DBL_MAX);
}

TEST(FloatProperty, CodeOutsideTheSetAborts) {
  // regex_match must cover the whole of stderr, so any further output fails. The path prefix and
  // the line number are left open.
  const std::regex message("plim: .*runtime\\.cpp:[0-9]+: assertion failed: 0\n");
  for (int code : {0, 10, -1}) {
    const auto r = plimtest::run_in_child([code] { plim_float_property(code); });
    EXPECT_TRUE(r.signaled) << "code " << code;
    EXPECT_EQ(r.signal, SIGABRT) << "code " << code;
    EXPECT_TRUE(std::regex_match(r.err, message)) << "code " << code << ": " << r.err;
  }
}

// Many threads make the very first call of a fresh process at once.
TEST(RuntimeChild, ConcurrentFirstCallsOfFloatProperty) {
  // In a normal run an earlier test may already have called plim_float_property, and then these
  // calls would not be the first.
  if (!plimtest::is_child_run()) GTEST_SKIP() << "runs as a child of FloatProperty tests";
  std::vector<std::thread> threads;
  // Sized before the threads use it, so each one writes its own element and nothing is
  // reallocated.
  std::vector<double> got(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&got, i] { got[i] = plim_float_property(PLIM_FP_VALUE_MAX); });
  // All results are read only after every thread has been joined.
  for (auto &t : threads) t.join();
  for (double v : got) EXPECT_EQ(bits(v), 0x7FEFFFFFFFFFFFFEULL);
}

TEST(FloatProperty, FirstFillIsSafeAcrossThreads) {
  const auto r = plimtest::run_self("RuntimeChild.ConcurrentFirstCallsOfFloatProperty", {});
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Exit code 0 is not enough: a child whose test was skipped, or whose filter matched nothing,
  // also exits with 0. Only this line shows that the test ran.
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(NumThreads, FollowsTheRequestedTeamSize) {
  const int saved = omp_get_max_threads();
  for (int t : {1, 3, 5}) {
    omp_set_num_threads(t);
    EXPECT_EQ(plim_get_num_threads(), t);
  }
  // The requested team size outlives the test, so later tests would inherit it.
  omp_set_num_threads(saved);
  EXPECT_EQ(plim_get_num_threads(), saved);
}

TEST(NumThreads, InsideAParallelRegionReportsTheNestedTeam) {
  const int saved_levels = omp_get_max_active_levels();
  // With one active level, a region nested in the outer team gets a single thread, hence the
  // expected 1.
  omp_set_max_active_levels(1);
  std::int64_t inner[2] = {-1, -1};
#pragma omp parallel num_threads(2)
  inner[omp_get_thread_num()] = plim_get_num_threads();
  EXPECT_EQ(inner[0], 1);
  // Where only one thread is available the outer team may have no second member, and inner[1]
  // would keep its -1.
  if (omp_get_max_threads() > 1) {
    EXPECT_EQ(inner[1], 1);
  }
  omp_set_max_active_levels(saved_levels);
}

// The expected team size comes from the parent through the environment.
TEST(RuntimeChild, TeamSizeUnderTheEnvironment) {
  if (!plimtest::is_child_run()) GTEST_SKIP() << "runs as a child of NumThreads tests";
  const char *expected = std::getenv("PLIMTEST_EXPECT_THREADS");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(plim_get_num_threads(), std::atoll(expected));
}

TEST(NumThreads, FollowsTheEnvironmentAndItsThreadLimit) {
  struct Case {
    const char *num_threads, *thread_limit, *expected;
  } cases[] = {{"8", "2", "2"}, {"5", "64", "5"}, {"1", "64", "1"}};
  for (const auto &c : cases) {
    // OpenMP reads these variables when its runtime starts, so they need a new process. In the
    // first row the limit of 2 caps the request for 8; the limit of 64 does not bind. Dynamic
    // adjustment is off so that the runtime does not pick a smaller team.
    const auto r = plimtest::run_self("RuntimeChild.TeamSizeUnderTheEnvironment",
                                      {{"OMP_NUM_THREADS", c.num_threads},
                                       {"OMP_THREAD_LIMIT", c.thread_limit},
                                       {"OMP_DYNAMIC", "false"},
                                       {"PLIMTEST_EXPECT_THREADS", c.expected}});
    EXPECT_EQ(r.exit_code, 0) << c.num_threads << "/" << c.thread_limit << "\n" << r.out;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
  }
}

TEST(ElapsedSeconds, ConvertsEachCountBeforeSubtracting) {
  // Seconds per tick, the reciprocal of the 3191658356 ticks per second used below.
  constexpr double kTick = 3.133167427272094e-10;
  EXPECT_EQ(plim_elapsed_seconds(10, 4), 6.0 * kTick);
  // Subtracting the unsigned counts directly would wrap 4 - 10 to 2^64 - 6 instead of giving a
  // negative time.
  EXPECT_EQ(plim_elapsed_seconds(4, 10), -6.0 * kTick);
  EXPECT_NEAR(plim_elapsed_seconds(2 * 3191658356ULL, 3191658356ULL), 1.0, 1e-9);
  // 2^53 + 1 rounds to 2^53 as a double: converted first, the difference is 0.
  const std::uint64_t big = std::uint64_t{1} << 53;
  EXPECT_EQ(plim_elapsed_seconds(big + 1, big), 0.0);
  // UINT64_MAX has no exact double and rounds up to 2^64, the factor written here.
  EXPECT_EQ(plim_elapsed_seconds(UINT64_MAX, 0), 18446744073709551616.0 * kTick);
}

TEST(ClockSeconds, RealTimeClock) {
  // The wall clock may be stepped (a virtual machine's clock is corrected
  // now and then), so a bracket across a step is taken again; a clock that
  // is not the wall clock fails every attempt.
  bool bracketed = false;
  for (int attempt = 0; attempt < 5 && !bracketed; ++attempt) {
    const double before = static_cast<double>(std::time(nullptr));
    const double now = plim_clock_gettime_seconds();
    const double later = plim_clock_gettime_seconds();
    const double after = static_cast<double>(std::time(nullptr));
    // std::time drops the fraction, so a reading of 100.9 may be followed by an after of 100; the
    // extra second on each side allows for that.
    bracketed = now >= before - 1.0 && now <= after + 1.0 && later >= now;
  }
  EXPECT_TRUE(bracketed);
}

TEST(Version, NumbersAndWindowName) {
  // patch starts at 9 because the expected value is 0, which an initial 0 would match even if
  // nothing were written.
  unsigned major = 0, minor = 0, patch = 9;
  plim_get_version(&major, &minor, &patch);
  EXPECT_EQ(major, 3u);
  EXPECT_EQ(minor, 4u);
  EXPECT_EQ(patch, 0u);
  EXPECT_STREQ(plim_get_window_name(), "kaiserbessel");
  // Compares the pointers, not the text: both calls must return the same string.
  EXPECT_EQ(plim_get_window_name(), plim_get_window_name());  // static storage
}

}  // namespace
