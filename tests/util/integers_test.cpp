// Powers of two, base-2 logarithms, the linear-table density and the
// product of a real vector.
#include <gtest/gtest.h>

#include <cstdint>

#include "plim.h"

namespace {

// Checks the library's integer helpers and its real product against tables of hand-worked values.
// Each integer table runs through one loop that streams the input into the failure message, so a
// failing row names itself and the rows after it still run. The logarithm is also checked at both
// ends of every octave of the positive 64-bit range. No test keeps state for another, so their
// order is free.
constexpr std::int64_t kMax = INT64_MAX;

TEST(Log2i, FloorOfTheBinaryLogarithm) {
  struct Case {
    std::int64_t m, expected;
  } cases[] = {{1, 0},
               {2, 1},
               {3, 1},
               {4, 2},
               {1023, 9},
               {1024, 10},
               {1025, 10},
               {kMax, 62},
               {0, -1},
               {-1, -1},
               {-1024, -1},
               {INT64_MIN, -1},
               {std::int64_t{1} << 62, 62}};
  for (const auto &c : cases) EXPECT_EQ(plim_log2i(c.m), c.expected) << "m = " << c.m;
  // Every table entry: both ends of each octave [2^k, 2^(k+1) - 1].
  for (int k = 0; k < 63; ++k) {
    // k stops at 62 because 2^63 does not fit in a signed 64-bit integer.
    const std::int64_t low = std::int64_t{1} << k;
    EXPECT_EQ(plim_log2i(low), k);
    // Summed in this order to stay in range: at k = 62, 2 * low would overflow, while low + (low -
    // 1) is exactly INT64_MAX.
    EXPECT_EQ(plim_log2i(low + (low - 1)), k);
  }
}

TEST(NextPowerOf2, LeastPowerOfTwoNotBelow) {
  struct Case {
    std::int64_t x, expected;
  } cases[] = {{-5, -1},
               {-1, -1},
               {0, 1},
               {1, 2},  // not 1
               {2, 2},
               {3, 4},
               {5, 8},
               {1024, 1024},
               {1025, 2048},
               {(std::int64_t{1} << 61) + 1, std::int64_t{1} << 62},
               {std::int64_t{1} << 62, std::int64_t{1} << 62}};
  // An input of 1 gives 2 here, whereas plim_next_power_of_2_exp gives 1 for it. Negative inputs
  // give -1, and 2^62 is the largest power of two the result type can hold.
  for (const auto &c : cases) EXPECT_EQ(plim_next_power_of_2(c.x), c.expected) << "x = " << c.x;
}

TEST(NextPowerOf2Exp, PowerAndExponent) {
  struct Case {
    std::int64_t N, N2, t;
  } cases[] = {{0, 1, 0},
               {1, 1, 0},
               {2, 2, 1},
               {3, 4, 2},
               {6, 8, 3},
               {8, 8, 3},
               {9, 16, 4},
               {1000, 1024, 10},
               {1024, 1024, 10},
               {1 << 30, 1 << 30, 30},
               {(1 << 30) - 1, 1 << 30, 30}};
  for (const auto &c : cases) {
    // -7 is neither a power of two nor an exponent in the table, so an output that was never
    // written fails the comparison.
    std::int64_t N2 = -7, t = -7;
    plim_next_power_of_2_exp(c.N, &N2, &t);
    EXPECT_EQ(N2, c.N2) << "N = " << c.N;
    EXPECT_EQ(t, c.t) << "N = " << c.N;
    int N2i = -7, ti = -7;
    // The cast loses nothing, as no N in the table exceeds 2^30.
    plim_next_power_of_2_exp_int(static_cast<int>(c.N), &N2i, &ti);
    EXPECT_EQ(N2i, c.N2) << "N = " << c.N;
    EXPECT_EQ(ti, c.t) << "N = " << c.N;
  }
  std::int64_t N2 = 0, t = 0;
  // 2^40 + 1 does not fit in a 32-bit int, so only the 64-bit function is checked here; the answer
  // is the next power, 2^41.
  plim_next_power_of_2_exp((std::int64_t{1} << 40) + 1, &N2, &t);
  EXPECT_EQ(N2, std::int64_t{1} << 41);
  EXPECT_EQ(t, 41);
}

TEST(Exp2i, ShiftsOne) {
  EXPECT_EQ(plim_exp2i(0), 1);
  EXPECT_EQ(plim_exp2i(1), 2);
  EXPECT_EQ(plim_exp2i(10), 1024);
  EXPECT_EQ(plim_exp2i(30), 1 << 30);
}

TEST(M2K, LinearTableLengthPerCutOff) {
  struct Case {
    std::int64_t m, expected;
  } cases[] = {{0, 2 * 2},
               {1, 3 * 8},
               {2, 4 * 128},
               {3, 5 * 512},
               {7, 9 * (std::int64_t{1} << 23)},
               {8, 10 * (std::int64_t{1} << 24)},
               {12, 14 * (std::int64_t{1} << 24)},  // the last density serves every m >= 8
               {-1, 1 * 2}};                        // index clamped, no read outside the table
  // The expected length is (m + 2) times a density: m = 3 gives 5 * 512 = 2560, and m = -1 gives 1
  // * 2 = 2.
  for (const auto &c : cases) EXPECT_EQ(plim_m2K(c.m), c.expected) << "m = " << c.m;
}

TEST(ProdReal, ProductOfTheEntries) {
  const double x[] = {2.0, 3.0, 0.5, -4.0};
  // 2 * 3 * 0.5 * -4 is exact in binary at every step, so plain equality is enough.
  EXPECT_EQ(plim_prod_real(x, 4), -12.0);
  EXPECT_EQ(plim_prod_real(x, 1), 2.0);
  EXPECT_EQ(plim_prod_real(x, 0), 1.0);
  // A count of zero or less gives the empty product 1, and a null vector is accepted then.
  EXPECT_EQ(plim_prod_real(nullptr, 0), 1.0);
  EXPECT_EQ(plim_prod_real(nullptr, -3), 1.0);
}

}  // namespace
