// Relative error measures, real and complex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "plim.h"

namespace {

// NaN compares unequal even to itself, so EXPECT_EQ on the doubles could not pass; comparing bit
// patterns can. memcpy reads the representation without breaking the aliasing rules.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
// Matching this exact pattern pins the sign and payload too, not just that the result is some NaN.
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ULL;

TEST(ErrorNorms, RealVectors) {
  const double x[] = {3.0, -4.0, 1.0}, y[] = {1.0, -1.0, 1.0};
  // |x - y| = 2, 3, 0; max |x| = 4; |x|^2 sums to 26, |x - y|^2 to 13.
  EXPECT_DOUBLE_EQ(plim_error_l_infty_double(x, y, 3), 0.75);
  EXPECT_DOUBLE_EQ(plim_error_l_2_double(x, y, 3), std::sqrt(0.5));
  const double z[] = {1.0, -2.0, 3.0};
  // The "_1" variants divide the largest |x - y| by the sum of |z|, not by the norm of x: 3 / (1 +
  // 2 + 3) = 0.5.
  EXPECT_DOUBLE_EQ(plim_error_l_infty_1_double(x, y, 3, z, 3), 0.5);
  // The two counts are independent. Two entries of z give 3 / 3, and one entry of x and y in the
  // next line gives 2 / 6.
  EXPECT_DOUBLE_EQ(plim_error_l_infty_1_double(x, y, 3, z, 2), 1.0);
  EXPECT_DOUBLE_EQ(plim_error_l_infty_1_double(x, y, 1, z, 3), 2.0 / 6.0);
}

TEST(ErrorNorms, ComplexVectors) {
  fftw_complex x[] = {{3.0, 4.0}, {1.0, 0.0}}, y[] = {{3.0, 0.0}, {0.0, 0.0}};
  // |x - y| = 4, 1; max |x| = 5; |x|^2 sums to 26, |x - y|^2 to 17.
  EXPECT_DOUBLE_EQ(plim_error_l_infty_complex(x, y, 2), 0.8);
  EXPECT_DOUBLE_EQ(plim_error_l_2_complex(x, y, 2), std::sqrt(17.0 / 26.0));
  fftw_complex z[] = {{0.0, 2.0}, {-6.0, 8.0}};  // moduli 2 and 10
  EXPECT_DOUBLE_EQ(plim_error_l_infty_1_complex(x, y, 2, z, 2), 4.0 / 12.0);
}

TEST(ErrorNorms, NullReferenceIsTheZeroVector) {
  const double x[] = {0.5, -2.0, 1.5};
  // With y taken as zero, x - y is x itself, so numerator and denominator agree and the ratio is
  // 1. The "_1" form still divides by z: max |x| = 2 over 4 gives 0.5.
  EXPECT_EQ(plim_error_l_infty_double(x, nullptr, 3), 1.0);
  EXPECT_EQ(plim_error_l_2_double(x, nullptr, 3), 1.0);
  const double z[] = {4.0};
  EXPECT_EQ(plim_error_l_infty_1_double(x, nullptr, 3, z, 1), 0.5);
  fftw_complex c[] = {{3.0, 4.0}, {0.0, -1.0}};
  EXPECT_EQ(plim_error_l_infty_complex(c, nullptr, 2), 1.0);
  EXPECT_DOUBLE_EQ(plim_error_l_2_complex(c, nullptr, 2), 1.0);
  fftw_complex cz[] = {{0.0, 10.0}};
  EXPECT_EQ(plim_error_l_infty_1_complex(c, nullptr, 2, cz, 1), 0.5);
}

// hypot keeps the maximum norms finite where re^2 + im^2 would overflow.
TEST(ErrorNorms, ComplexModulusDoesNotOverflow) {
  // Squaring 3e300 would pass the double limit of about 1.8e308. The moduli are 5e300 for x, 3e300
  // for x - y and 1e301 for z, so the ratios are 0.6 and 0.3.
  fftw_complex x[] = {{3e300, 4e300}}, y[] = {{0.0, 4e300}}, z[] = {{6e300, 8e300}};
  EXPECT_DOUBLE_EQ(plim_error_l_infty_complex(x, y, 1), 0.6);
  EXPECT_DOUBLE_EQ(plim_error_l_infty_1_complex(x, y, 1, z, 1), 0.3);
}

TEST(ErrorNorms, EmptyVectorsGiveTheQuietNaN) {
  const double x[] = {1.0}, y[] = {2.0};
  fftw_complex cx[] = {{1.0, 1.0}}, cy[] = {{0.0, 0.0}};
  // The arrays do hold an element, so the NaN has to come from the count; negative counts must
  // behave like zero.
  for (std::int64_t n : {0, -1, -100}) {
    EXPECT_EQ(bits(plim_error_l_infty_double(x, y, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_infty_double(x, nullptr, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_2_double(x, y, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_2_double(x, nullptr, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_infty_complex(cx, cy, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_infty_complex(cx, nullptr, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_2_complex(cx, cy, n)), kQuietNaN);
    EXPECT_EQ(bits(plim_error_l_2_complex(cx, nullptr, n)), kQuietNaN);
    // No such test here: an empty numerator is 0.
    EXPECT_EQ(plim_error_l_infty_1_double(x, y, n, y, 1), 0.0);
    EXPECT_EQ(plim_error_l_infty_1_complex(cx, cy, n, cx, 1), 0.0);
    // With z empty as well this is 0/0. Only NaN-ness is checked, as the sign bit of a computed
    // NaN differs between platforms.
    EXPECT_TRUE(std::isnan(plim_error_l_infty_1_double(x, y, n, y, 0)));
  }
}

// A zero x gets no special treatment: 1/0 gives infinity and 0/0 gives NaN, unlike the fixed NaN
// returned for empty vectors.
TEST(ErrorNorms, ZeroVectorDividesByZero) {
  const double zero[] = {0.0, 0.0}, one[] = {1.0, 0.0};
  EXPECT_EQ(plim_error_l_infty_double(zero, one, 2), HUGE_VAL);
  EXPECT_TRUE(std::isnan(plim_error_l_2_double(zero, nullptr, 2)));
}

}  // namespace
