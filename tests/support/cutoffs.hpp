// Cut-offs far above 8 must serve as well as m = 8: the check shared by
// every family with a Kaiser-Bessel window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace plimtest {

inline constexpr int kLargeCutoffs[] = {50, 100, 150, 200, 500};

// errors(m) gives {transform error, adjoint error} of a plan of cut-off m.
// Each larger cut-off may err a tenth more than m = 8 (the rounding of a few
// more terms), no more. Returns m = 8's errors, for the caller's ceiling.
template <class Errors>
std::pair<double, double> expect_large_cutoffs_as_accurate(const Errors &errors,
                                                           const std::string &what) {
  const std::pair<double, double> eight = errors(8);
  for (int m : kLargeCutoffs) {
    const std::pair<double, double> e = errors(m);
    EXPECT_LE(e.first, 1.1 * eight.first) << what << " m=" << m;
    EXPECT_LE(e.second, 1.1 * eight.second) << what << " m=" << m;
  }
  return eight;
}

}  // namespace plimtest
