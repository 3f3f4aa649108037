// Modified Bessel function I0 against high-precision values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plim.h"

namespace {

// I0 at the doubles nearest the given decimals, from mpmath.besseli(0, x)
// with 40 significant digits (mp.dps = 40, x = mpf(float(decimal))).
struct Reference {
  double x;
  long double i0;
};
constexpr Reference kReferences[] = {
    {0.001, 1.000000250000015625000444L},
    {0.5, 1.063483370741323519263184L},
    {1, 1.266065877752008335598245L},
    {2.5, 3.289839144050123035705908L},
    {5, 2.723987182360444689454423e+1L},
    {7.75, 3.38513753747275945153386e+2L},
    {10, 2.815716628466254471469811e+3L},
    {14.5, 2.095943239621261037549316e+5L},
    {15, 3.396493732979138795217016e+5L},         // last argument of the small branch
    {15.000001, 3.396497014229944913996701e+5L},  // first of the large branch
    {16, 8.93446227920105017070864e+5L},
    {20, 4.355828255955353327210666e+7L},
    {29.9, 7.084783304890145260685944e+11L},
    {33.3, 2.010711273819002592666482e+13L},
    {50, 2.932553783849336326654675e+20L},
    {100, 1.073751707131073823519721e+42L},
    {123.456, 1.48543976233159075613908e+52L},
    {300, 4.475847367935052118099328e+128L},
    {500, 2.504809476570078096551412e+215L},
    {700, 1.529593347671873736316207e+302L},
    {709, 1.231547706701654063253455e+306L},
};

double rel(double got, long double want) {
  return static_cast<double>(std::fabs((static_cast<long double>(got) - want) / want));
}

TEST(BesselI0, AgreesWithHighPrecisionValues) {
  for (const auto &r : kReferences) {
    EXPECT_LT(rel(plim_bessel_i0(r.x), r.i0), 3e-15) << "x = " << r.x;
    EXPECT_EQ(plim_bessel_i0(-r.x), plim_bessel_i0(r.x)) << "x = " << r.x;  // even
  }
}

// Power series sum (x^2/4)^k / (k!)^2: positive terms, no cancellation.
long double series_i0(long double x) {
  const long double q = x * x / 4;
  long double term = 1, sum = 1;
  for (int k = 1; term > sum * 1e-22L; ++k) {
    term *= q / (static_cast<long double>(k) * k);
    sum += term;
  }
  return sum;
}

// Asymptotic series e^x / sqrt(2 pi x) sum ((2k-1)!!)^2 / (k! (8x)^k),
// summed until the terms stop decreasing; far below double accuracy for x >= 30.
long double asymptotic_i0(long double x) {
  long double term = 1, sum = 1;
  for (int k = 1; k < 200; ++k) {
    const long double next = term * (2.0L * k - 1) * (2.0L * k - 1) / (8.0L * k * x);
    if (next >= term) break;
    term = next;
    sum += term;
  }
  const long double pi = 3.141592653589793238462643383279502884L;
  return std::exp(x) / std::sqrt(2 * pi * x) * sum;
}

TEST(BesselI0, RelativeErrorStaysNearRoundingFromZeroTo700) {
  for (double x = 0.0625; x <= 700.0; x += 0.0625 * 1.37) {
    const long double want = x < 30 ? series_i0(x) : asymptotic_i0(x);
    EXPECT_LT(rel(plim_bessel_i0(x), want), 3e-15) << "x = " << x;
  }
}

TEST(BesselI0, SpecialArguments) {
  EXPECT_EQ(plim_bessel_i0(0.0), 1.0);
  EXPECT_EQ(plim_bessel_i0(-0.0), 1.0);
  // An unordered comparison with 0 counts as equal.
  EXPECT_EQ(plim_bessel_i0(std::numeric_limits<double>::quiet_NaN()), 1.0);
  EXPECT_EQ(plim_bessel_i0(720.0), HUGE_VAL);  // overflows where exp does
  EXPECT_EQ(plim_bessel_i0(-HUGE_VAL), HUGE_VAL);
}

}  // namespace
