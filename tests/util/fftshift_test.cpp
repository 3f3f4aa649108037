// FFT shift of multi-dimensional arrays against an index map written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plim.h"

namespace {

// Where position p of a dimension of length len ends up: the first len/2
// positions trade places with the next len/2, an odd last one stays.
std::int64_t shifted(std::int64_t p, std::int64_t len) {
  // For len = 5, h is 2: positions 0, 1 go to 2, 3, positions 2, 3 go to 0, 1, and 4 stays. The
  // map only swaps pairs, so applying it twice restores the order, which a rotation of odd length
  // would not do.
  const std::int64_t h = len / 2;
  if (p < h) return p + h;
  if (p < 2 * h) return p - h;
  return p;
}

// Element i holds the pair (i, -i - 0.5). No two numbers in the array are equal, so a misplaced
// element or swapped real and imaginary parts cannot go unnoticed.
std::vector<double> labelled(std::int64_t count) {
  std::vector<double> v(static_cast<std::size_t>(2 * count));
  for (std::int64_t i = 0; i < count; ++i) {
    v[static_cast<std::size_t>(2 * i)] = static_cast<double>(i);
    v[static_cast<std::size_t>(2 * i + 1)] = -static_cast<double>(i) - 0.5;
  }
  return v;
}

// fftw_complex is double[2], so the interleaved pairs can be viewed in place. The pointer is good
// only while v is not resized.
fftw_complex *as_complex(std::vector<double> &v) {
  return reinterpret_cast<fftw_complex *>(v.data());
}

// The array after the shift, by moving every element to its image.
std::vector<double> expected_shift(const std::vector<std::int64_t> &N) {
  std::int64_t count = 1;
  for (auto n : N) count *= n;
  const std::vector<double> src = labelled(count);
  std::vector<double> dst(src.size());
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t rest = i, target = 0, stride = 1;
    // The last dimension varies fastest, so indices are peeled off from the back. For shape {4, 6}
    // and i = 0, the last index goes to 3 with stride 1 and the first to 2 with stride 6, so
    // target is 15.
    for (std::size_t t = N.size(); t-- > 0;) {
      const std::int64_t p = rest % N[t];
      rest /= N[t];
      target += shifted(p, N[t]) * stride;
      stride *= N[t];
    }
    dst[static_cast<std::size_t>(2 * target)] = src[static_cast<std::size_t>(2 * i)];
    dst[static_cast<std::size_t>(2 * target + 1)] = src[static_cast<std::size_t>(2 * i + 1)];
  }
  return dst;
}

TEST(FftShift, MovesEveryElementToItsImage) {
  // Mixes even, odd and length-1 dimensions in first, middle and last place, with one to four
  // dimensions.
  const std::vector<std::vector<std::int64_t>> shapes = {
      {4, 6}, {5}, {8}, {1}, {2}, {3, 4, 5}, {1, 7}, {7, 1}, {2, 2, 2, 2}, {6, 1, 3}, {9, 10}};
  for (const auto &N : shapes) {
    std::int64_t count = 1;
    for (auto n : N) count *= n;
    const auto want = expected_shift(N);

    auto wide = labelled(count);
    plim_fftshift_complex(as_complex(wide), static_cast<std::int64_t>(N.size()), N.data());
    EXPECT_EQ(wide, want) << "shape with " << N.size() << " dims, first " << N[0];

    // The shift works in place, so the int variant needs a freshly labelled array; it must agree
    // with the 64-bit one.
    auto narrow = labelled(count);
    const std::vector<int> Ni(N.begin(), N.end());
    plim_fftshift_complex_int(as_complex(narrow), static_cast<int>(Ni.size()), Ni.data());
    EXPECT_EQ(narrow, want) << "int lengths, first " << N[0];
  }
}

TEST(FftShift, FourBySixMovesTheOriginAndIsItsOwnInverse) {
  const std::int64_t N[] = {4, 6};
  auto v = labelled(24);
  const auto original = v;
  plim_fftshift_complex(as_complex(v), 2, N);
  EXPECT_EQ(v[2 * (2 * 6 + 3)], 0.0);  // element (0, 0) now at (2, 3)
  plim_fftshift_complex(as_complex(v), 2, N);
  EXPECT_EQ(v, original);
}

TEST(FftShift, OddLengthKeepsItsLastPosition) {
  const std::int64_t N[] = {5};
  auto v = labelled(5);
  plim_fftshift_complex(as_complex(v), 1, N);
  // Lists which original element now sits at each position, read from the real parts: position 0
  // holds old element 2, and old element 4 has not moved.
  const double order[] = {2, 3, 0, 1, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[2 * i], order[i]);
}

TEST(FftShift, EmptyShapesLeaveTheArray) {
  auto v = labelled(8);
  const auto original = v;
  // The array really has 8 elements, and the other length is non-zero, so a shift that overlooked
  // the zero would have data to disturb.
  const std::int64_t zero_first[] = {0, 8}, zero_last[] = {8, 0}, eight[] = {8};
  plim_fftshift_complex(as_complex(v), 2, zero_first);
  plim_fftshift_complex(as_complex(v), 2, zero_last);
  // The length 8 is there but the dimension count is 0, then -1; reading the length anyway would
  // swap the two halves and fail the final comparison.
  plim_fftshift_complex(as_complex(v), 0, eight);
  plim_fftshift_complex(as_complex(v), -1, eight);
  const int zero_int[] = {4, 0};
  plim_fftshift_complex_int(as_complex(v), 2, zero_int);
  EXPECT_EQ(v, original);
}

}  // namespace
