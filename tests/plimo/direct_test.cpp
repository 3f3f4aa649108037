// The direct spherical sums against the independent term-by-term sums of
// the test, with and without the orthonormal scaling, and their exact
// forms for bandwidth 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sphere_plan.hpp"

namespace {

using spheretest::cplx;
using spheretest::Plan;
using spheretest::Precomputed;

struct DirectCase {
  int N;
  bool orthonormal;
};

// Doubles as the suffix of the generated test name, so it may hold only letters, digits and
// underscores and must differ for each case: {16, true} gives N16_orthonormal.
std::string Name(const DirectCase &c) {
  return "N" + std::to_string(c.N) + (c.orthonormal ? "_orthonormal" : "");
}

void PrintTo(const DirectCase &c, std::ostream *os) { *os << Name(c); }

class DirectAgainstReference : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectAgainstReference, TransformAndAdjoint) {
  const DirectCase c = GetParam();
  // The degree covers the largest bandwidth listed below; a transform whose bandwidth exceeds the
  // precomputed degree writes NaN instead of a result.
  Precomputed wisdom(16);
  const int M = 37;
  Plan plan(c.N, M, PLIMO_DEFAULT_FLAGS | (c.orthonormal ? PLIMO_ORTHONORMAL : 0u));
  plan.random(7 + c.N);
  // Inputs and reference sums are taken before any transform runs, because without
  // PLIMO_KEEP_F_HAT the transform overwrites f_hat, and each call replaces its output array.
  const auto f_hat = plan.f_hat(), f = plan.f();
  const auto expected = spheretest::trafo(c.N, M, plan.p.x, plan.p.f_hat, c.orthonormal);
  const auto expected_adj = spheretest::adjoint(c.N, M, plan.p.x, plan.p.f, c.orthonormal);

  EXPECT_LT(spheretest::rel_error(plan.trafo(plimo_trafo_direct, f_hat), expected), 1e-13);
  // The whole grid is kept, not just the coefficients, so that the loop below can look at the
  // unused entries. Order n lies in row N + 1 - n and degree k in column N + 1 + k; for N = 1, row
  // n = 0 starts at index 8, with zeros at 8 and 9 and coefficients at 10 and 11.
  const auto adj = plan.adjoint(plimo_adjoint_direct, f);
  EXPECT_LT(spheretest::rel_error(spheretest::used(adj, c.N), spheretest::used(expected_adj, c.N)),
            1e-13);
  // The direct adjoint clears the grid first: nothing outside |n| <= k <= N.
  for (int n = -c.N; n <= c.N + 1; ++n)
    for (int col = 0; col < c.N + 1 + std::abs(n); ++col)
      EXPECT_EQ(adj[std::int64_t{2 * c.N + 2} * (c.N + 1 - n) + col], cplx(0.0)) << n << col;
}

INSTANTIATE_TEST_SUITE_P(Bandwidths, DirectAgainstReference,
                         ::testing::Values(DirectCase{0, false}, DirectCase{0, true},
                                           DirectCase{1, false}, DirectCase{2, true},
                                           DirectCase{3, false}, DirectCase{4, false},
                                           DirectCase{5, true}, DirectCase{8, false},
                                           DirectCase{13, true}, DirectCase{16, false},
                                           DirectCase{16, true}),
                         [](const auto &info) { return Name(info.param); });

// Bandwidth 0 is the constant function: f_j = f_hat(0, 0) and
// f_hat(0, 0) = sum f_j, times 1/sqrt(4 pi) when orthonormal; the fast
// forms give the same.
TEST(DirectBandwidthZero, ConstantFunction) {
  Precomputed wisdom(0);
  for (unsigned extra : {0u, unsigned{PLIMO_ORTHONORMAL}}) {
    // The results are compared exactly below, so the form of this expression matters: an
    // equivalent formula could round differently in the last bit.
    const double s = extra ? std::sqrt(1.0 / (4.0 * M_PI)) : 1.0;
    for (auto trafo : {plimo_trafo_direct, plimo_trafo}) {
      Plan plan(0, 5, PLIMO_DEFAULT_FLAGS | extra);
      plan.random(3);
      EXPECT_EQ(plan.count(), 4);
      const cplx c(0.25, -1.5);
      // Index 3 is the only coefficient: the grid is 2 by 2, and n = k = 0 lies in row 1, column
      // 1.
      plimtest::put(plan.p.f_hat[3], c);
      trafo(&plan.p);
      for (int j = 0; j < 5; ++j) EXPECT_EQ(plimtest::get(plan.p.f[j]), c * s) << j;
    }
    for (auto adjoint : {plimo_adjoint_direct, plimo_adjoint}) {
      Plan plan(0, 5, PLIMO_DEFAULT_FLAGS | extra);
      plan.random(4);
      // Summed before the call, from the same values the adjoint reads.
      cplx sum = 0.0;
      for (int j = 0; j < 5; ++j) sum += plimtest::get(plan.p.f[j]);
      adjoint(&plan.p);
      EXPECT_NEAR(std::abs(plimtest::get(plan.p.f_hat[3]) - sum * s), 0.0, 1e-15);
    }
  }
}

}  // namespace
