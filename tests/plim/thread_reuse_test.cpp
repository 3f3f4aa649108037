// Repeated calls of one plan reuse the OpenMP runtime's threads: a region
// on a smaller team than the one before makes the runtime end the threads
// it does not need and start them again for the next full team, at every
// call. The threads are told apart by their ids in /proc/self/task; after
// the first calls no new id may appear.
#include <dirent.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::Plan;

// Adds the ids of the process's threads to `seen`; returns how many were new.
int note_threads(std::set<long> &seen) {
  int fresh = 0;
  DIR *dir = opendir("/proc/self/task");
  if (!dir) return 0;
  while (const dirent *e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (seen.insert(std::strtol(e->d_name, nullptr, 10)).second) ++fresh;
  }
  closedir(dir);
  return fresh;
}

struct Case {
  const char *name;
  std::vector<int> N;
  int M, m;
  unsigned flags;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<Case> &info) { return info.param.name; }

class ThreadReuse : public testing::TestWithParam<Case> {};

TEST_P(ThreadReuse, RepeatedCallsStartNoThreads) {
  if (DIR *dir = opendir("/proc/self/task"))
    closedir(dir);
  else
    GTEST_SKIP() << "no /proc/self/task";
  const Case &c = GetParam();
  const int saved = omp_get_max_threads();
  omp_set_num_threads(8);
  {
    Plan plan(c.N, c.M, c.m, plimtest::kOwned | FFT_OUT_OF_PLACE | c.flags);
    plan.random(7);
    std::set<long> seen;
    // The first calls may start the team.
    for (int i = 0; i < 2; ++i) {
      plim_trafo(&plan.p);
      plim_adjoint(&plan.p);
    }
    note_threads(seen);
    int started = 0;
    for (int i = 0; i < 30; ++i) {
      plim_trafo(&plan.p);
      started += note_threads(seen);
      plim_adjoint(&plan.p);
      started += note_threads(seen);
    }
    EXPECT_EQ(started, 0) << "threads started over 30 transforms and adjoints";
  }
  omp_set_num_threads(saved);
}

// Plans whose regions have very different amounts of work: a grid much
// larger or smaller than the nodes' windows, with and without a table, in
// every dimension path and the general one.
INSTANTIATE_TEST_SUITE_P(
    Plans, ThreadReuse,
    testing::Values(Case{"TwoDimensionsDefault",
                         {256, 256},
                         100000,
                         6,
                         PRE_PHI_HUT | PRE_PSI | SORT_NODES | OMP_BLOCKWISE_ADJOINT},
                    Case{"TwoDimensionsNoTable", {256, 256}, 30000, 6, SORT_NODES},
                    Case{"OneDimensionDefault", {1 << 14}, 200000, 5, PRE_PHI_HUT | PRE_PSI},
                    Case{"ThreeDimensionsFewNodes", {32, 32, 32}, 3000, 4, PRE_PHI_HUT | PRE_PSI},
                    Case{"FourDimensions", {12, 12, 12, 12}, 2000, 3, PRE_PHI_HUT | PRE_PSI}),
    case_name);

}  // namespace
