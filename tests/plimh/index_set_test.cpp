// The index set of the sparse plan as the set-up lays it down: the same set
// as the hyperbolic cross defined independently by dyadic levels, its size,
// and the block order of its storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "plimh/sparse_fixture.hpp"

namespace {

using plimh_fixture::Freq;
using plimh_fixture::pow2;

// Dyadic level of an integer: the least j with -2^(j-1) <= k < 2^(j-1), and
// 0 for k = 0.
int dyadic_level(std::int64_t k) {
  if (k == 0) return 0;
  int j = 1;
  while (!(-pow2(j - 1) <= k && k < pow2(j - 1))) ++j;
  return j;
}

// The cross of level J: the frequencies of the full grid whose two largest
// dyadic levels add up to at most J + 2, as full-grid indices.
std::set<std::int64_t> enumerate_cross(int d, int J) {
  const std::int64_t Nf = pow2(J + 2);
  std::int64_t total = 1;
  for (int t = 0; t < d; ++t) total *= Nf;
  std::set<std::int64_t> out;
  for (std::int64_t idx = 0; idx < total; ++idx) {
    std::vector<int> L;
    std::int64_t rest = idx;
    for (int t = 0; t < d; ++t) {
      L.push_back(dyadic_level(rest % Nf - Nf / 2));
      rest /= Nf;
    }
    std::sort(L.rbegin(), L.rend());
    if (L[0] + L[1] <= J + 2) out.insert(idx);
  }
  return out;
}

std::int64_t expected_count(int d, int J) {
  const std::int64_t g = (J + 1) / 2, side = pow2(J - g + 1);
  if (d == 2) return 4 * pow2(J) * (g + 1) + side * side;
  return 6 * pow2(J) * (pow2(g + 1) - 1) + side * side * side;
}

struct Case {
  int d, J;
};

void PrintTo(const Case &c, std::ostream *os) { *os << "d" << c.d << "_J" << c.J; }

class IndexSet : public ::testing::TestWithParam<Case> {};

TEST_P(IndexSet, IsTheDyadicCrossWithoutRepeats) {
  const auto [d, J] = GetParam();
  plimh_fixture::SparsePlan plan(plimh_fixture::options(d, J, 4, 1));
  const std::int64_t count = plan.coefficients();
  EXPECT_EQ(count, expected_count(d, J));
  std::vector<std::int64_t> listed(plan.p.sparse_to_full, plan.p.sparse_to_full + count);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "repeated index";
  const std::set<std::int64_t> cross = enumerate_cross(d, J);
  EXPECT_EQ(std::set<std::int64_t>(listed.begin(), listed.end()), cross);
}

INSTANTIATE_TEST_SUITE_P(Levels, IndexSet,
                         ::testing::Values(Case{2, 0}, Case{2, 1}, Case{2, 2}, Case{2, 3},
                                           Case{2, 4}, Case{2, 7}, Case{3, 0}, Case{3, 1},
                                           Case{3, 2}, Case{3, 3}, Case{3, 4}),
                         [](const auto &info) {
                           return "d" + std::to_string(info.param.d) + "_J" +
                                  std::to_string(info.param.J);
                         });

// The frequencies stored at positions first .. first + k.size() - 1.
void expect_run(const std::vector<Freq> &f, std::size_t first, const std::vector<Freq> &k) {
  for (std::size_t i = 0; i < k.size(); ++i)
    EXPECT_EQ(f[first + i], k[i]) << "position " << first + i;
}

TEST(IndexSetOrder, TwoDimensionsLevelTwo) {
  const std::vector<Freq> f = plimh_fixture::cross_frequencies(2, 2);
  ASSERT_EQ(f.size(), 48u);  // 2 levels of 4 blocks of 4, the 4 x 4 centre at 32
  // Level 0, block 0: k0 = 0, k1 = 4 .. 7; block 2: k1 = -8 .. -5.
  expect_run(f, 0, {{0, 4}, {0, 5}, {0, 6}, {0, 7}});
  expect_run(f, 8, {{0, -8}, {0, -7}, {0, -6}, {0, -5}});
  // Level 1, block 1 (offset 20): k0 in [2, 4), k1 in {-1, 0}, k0 slower.
  expect_run(f, 20, {{2, -1}, {2, 0}, {3, -1}, {3, 0}});
  // Level 1, block 0 (offset 16): k0 in {-1, 0} slower, k1 in [2, 4).
  expect_run(f, 16, {{-1, 2}, {-1, 3}, {0, 2}, {0, 3}});
  // The centre, row-major from (-2, -2).
  expect_run(f, 32, {{-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-1, -2}});
  EXPECT_EQ(f[47], (Freq{1, 1}));
}

TEST(IndexSetOrder, TwoDimensionsBandShorterThanSmallRange) {
  // J = 3, level 2: the band has 2 values, the small range 4; the band
  // coordinate comes first in blocks 0 and 2.
  const std::vector<Freq> f = plimh_fixture::cross_frequencies(2, 3);
  const std::size_t block0 = 8 * 4 * 2;
  expect_run(f, block0, {{-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {-2, 3}});
}

TEST(IndexSetOrder, ThreeDimensionsLevelTwo) {
  const std::vector<Freq> f = plimh_fixture::cross_frequencies(3, 2);
  ASSERT_EQ(f.size(), 72u + 64u);  // level 0: 6 x 4, level 1: 6 x 8, 4^3 centre
  // Level 0 (offsets 0, 4, ..., 20): one coordinate in the band.
  expect_run(f, 0, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
  expect_run(f, 4, {{0, 4, 0}});
  expect_run(f, 20, {{0, 0, -8}, {0, 0, -7}});
  // Level 1 (offsets 24, 32, ..., 64): band [2, 4) and two coordinates in
  // {-1, 0}, all of length 2, in coordinate order.
  expect_run(f, 24, {{2, -1, -1}, {2, -1, 0}, {2, 0, -1}, {2, 0, 0}, {3, -1, -1}});
  expect_run(f, 64, {{-1, -1, -4}, {-1, -1, -3}, {-1, 0, -4}});
  expect_run(f, 72, {{-2, -2, -2}, {-2, -2, -1}});
}

}  // namespace
