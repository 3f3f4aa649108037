// The block layout that the fast forms walk: shapes, FFT plan entries,
// modulation angles, node copies, offsets and block paths at the levels
// where they change.
#include <gtest/gtest.h>

#include <vector>

#include "plim/window.hpp"
#include "plimh/layout.hpp"

namespace {

using namespace plim::sparse;
constexpr double kPi = plim::window::kPi;

std::vector<int64_t> shape(const Level &L, int dim) { return {L.N, L.N + dim}; }

TEST(SparseLayout, TwoDimensionsLevelFour) {
  const int J = 4;
  ASSERT_EQ(top_level(J), 2);
  const std::vector<std::vector<int64_t>> shapes = {{1, 16}, {2, 8}, {4, 4}};
  const double angle[] = {48 * kPi, 24 * kPi, 12 * kPi};
  for (int l = 0; l <= 2; ++l) {
    const Level L = level(2, J, l);
    EXPECT_EQ(shape(L, 2), shapes[l]) << l;
    EXPECT_EQ(L.fft_entry, l);
    for (int q = 0; q < 4; ++q) {
      const Block b = block(2, L, q);
      EXPECT_EQ(b.offset, 16 * (4 * l + q));
      EXPECT_EQ(b.coordinate, q % 2 == 0 ? 1 : 0);
      EXPECT_DOUBLE_EQ(b.angle, q < 2 ? -angle[l] : angle[l]);
      // Blocks 0, 2 keep the natural order at every level (s = l); blocks
      // 1, 3 swap at levels 0 and 1 (l < J - l).
      const bool swapped = q % 2 == 1 && l < 2;
      EXPECT_EQ(b.copy, swapped ? &plimh_plan::x_swapped : nullptr) << l << " " << q;
    }
  }
  EXPECT_EQ(centre_offset(2, J), 16 * 4 * 3);
  EXPECT_EQ(centre_side(J), 8);
  EXPECT_EQ(extra_fft_entries(2, J), 2);
}

TEST(SparseLayout, TwoDimensionsLevelThreeSwapsTheFirstBlocksAtTheTop) {
  const Level L = level(2, 3, 2);  // s = 1 < l
  EXPECT_EQ(shape(L, 2), (std::vector<int64_t>{2, 4}));
  EXPECT_EQ(L.fft_entry, 1);
  EXPECT_EQ(block(2, L, 0).copy, &plimh_plan::x_swapped);
  EXPECT_EQ(block(2, L, 2).copy, &plimh_plan::x_swapped);
  EXPECT_EQ(block(2, L, 1).copy, nullptr);
  EXPECT_EQ(block(2, L, 3).copy, nullptr);
}

TEST(SparseLayout, SingleFrequencyBandsLandOnPlusOneAndMinusTwo) {
  // d = 2, J = 1, level 1 and J = 0, level 0; d = 3, J = 0 and J = 1.
  for (auto [dim, J, l] : {std::tuple{2, 1, 1}, {2, 0, 0}, {3, 0, 0}, {3, 1, 1}}) {
    const Level L = level(dim, J, l);
    EXPECT_EQ(L.modulated, 1);
    EXPECT_DOUBLE_EQ(block(dim, L, 0).angle, -2 * kPi);
    EXPECT_DOUBLE_EQ(block(dim, L, dim).angle, 4 * kPi);
  }
  const Level L = level(3, 1, 0);
  EXPECT_DOUBLE_EQ(block(3, L, 0).angle, -6 * kPi);
  EXPECT_DOUBLE_EQ(block(3, L, 3).angle, 6 * kPi);
}

TEST(SparseLayout, ThreeDimensionsLevelThree) {
  const int J = 3;
  const std::vector<std::vector<int64_t>> shapes = {{1, 1, 8}, {2, 2, 4}, {2, 4, 4}};
  for (int r = 0; r <= 2; ++r) {
    const Level L = level(3, J, r);
    EXPECT_EQ(shape(L, 3), shapes[r]) << r;
    EXPECT_EQ(L.fft_entry, r);
    for (int q = 0; q < 6; ++q)
      EXPECT_EQ(block(3, L, q).offset, 6 * 8 * ((1 << r) - 1) + q * (8 << r));
  }
  // Band longer than the small range (level 0): the band coordinate last.
  const Level low = level(3, J, 0), high = level(3, J, 2);
  const NodeCopy lo[] = {&plimh_plan::x_120, &plimh_plan::x_021, nullptr};
  // Band shorter (level 2): the band coordinate first.
  const NodeCopy hi[] = {nullptr, &plimh_plan::x_102, &plimh_plan::x_201};
  for (int q = 0; q < 6; ++q) {
    EXPECT_EQ(block(3, low, q).copy, lo[q % 3]) << q;
    EXPECT_EQ(block(3, high, q).copy, hi[q % 3]) << q;
    EXPECT_EQ(block(3, level(3, 2, 1), q).copy, nullptr) << q;  // all sides equal
  }
  EXPECT_EQ(centre_offset(3, 2), 72);
  EXPECT_EQ(extra_fft_entries(3, J), 2);
}

TEST(SparseLayout, BlockPaths) {
  // m = 8, J = 4, d = 2: lines at level 0, direct sums at levels 1 and 2.
  const BlockPath d2[] = {BlockPath::kLines2d, BlockPath::kDirect, BlockPath::kDirect};
  for (int l = 0; l <= 2; ++l) EXPECT_EQ(block_path(2, level(2, 4, l).N, 8), d2[l]) << l;
  EXPECT_EQ(block_path(2, level(2, 8, 4).N, 8), BlockPath::kFast);  // (16, 16)
  // d = 3, m = 4: J = 4 lines at levels 0, 1; J = 5 planes at level 3,
  // J = 6 the core's fast path at level 3.
  EXPECT_EQ(block_path(3, level(3, 4, 0).N, 4), BlockPath::kLines3d);
  EXPECT_EQ(block_path(3, level(3, 4, 1).N, 4), BlockPath::kLines3d);
  EXPECT_EQ(block_path(3, level(3, 4, 2).N, 4), BlockPath::kDirect);
  EXPECT_EQ(block_path(3, level(3, 5, 3).N, 4), BlockPath::kPlanes3d);
  EXPECT_EQ(block_path(3, level(3, 6, 3).N, 4), BlockPath::kFast);
}

TEST(SparseLayout, SideExceedsWithoutShiftingOutOfRange) {
  EXPECT_FALSE(side_exceeds(-1, 0));
  EXPECT_FALSE(side_exceeds(2, 4));
  EXPECT_TRUE(side_exceeds(3, 4));
  EXPECT_TRUE(side_exceeds(80, 1 << 30));
}

}  // namespace
