// Team sizes of the core's parallel regions, by the work of the call
// (team_for, kernel/util): a thread should have at least this much of it,
// so that a small plan runs on one thread, or a few, instead of waking a
// large team and, on a busy machine, waiting for its slowest member.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/plan_sizes.hpp"
#include "util/util.hpp"

namespace plim::core {

// Window points gathered or spread (some 20 to 40 microseconds).
constexpr std::int64_t kPointsPerThread = std::int64_t{1} << 15;
// Grid points cleared, coefficients deconvolved, samples scaled. A region
// of 2^16 to 2^17 of them (a 1-d grid of 10^5 points) on one thread took
// 30 to 130 microseconds among calls on 8 threads, its data in the other
// threads' caches; on the team 8 to 15.
constexpr std::int64_t kElementsPerThread = std::int64_t{1} << 15;
// Terms of the direct sums, evaluations of the window formula.
constexpr std::int64_t kTermsPerThread = std::int64_t{1} << 12;

// Set-up and the precomputation run once per plan, often on a machine
// busy with other work, where every barrier waits for the team's slowest
// member (and, with the runtime's default of active waiting, the waiting
// threads take the processors the others need): they take the team only
// for two grains of work or more (team_for), a grain some 0.5 to 1
// milliseconds on one thread, so that a plan's set-up is not slower on the
// default team than on one thread.
// Values of the window's polynomial or table entries written.
constexpr std::int64_t kSetupValuesPerThread = std::int64_t{1} << 19;
// Evaluations of the window formula or of Bessel I0.
constexpr std::int64_t kSetupTermsPerThread = std::int64_t{1} << 14;
// Nodes keyed and sorted.
constexpr std::int64_t kSetupNodesPerThread = std::int64_t{1} << 15;

// The window points of a call, M (2m+2)^d.
inline std::int64_t window_points(const plim_plan &p) {
  return count_product(non_negative(p.node_count), full_length(p.d, p.m));
}

inline int team_for_points(const plim_plan &p) {
  return team_for(window_points(p), kPointsPerThread);
}

}  // namespace plim::core
