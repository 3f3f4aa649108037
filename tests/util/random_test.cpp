// Random test data: the draws each filler takes from the C runtime's
// generator, and their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plim.h"

namespace {

// Predicts what the random fillers produce by replaying std::rand() with the same seed. A test
// first records the raw draws, then reseeds through plim_srand48 and expects the fillers to use
// those draws in order, scaled by this factor. The generator is shared by the whole process, so
// the recording has to come before the reseeding.
constexpr double kScale = 1.0 / RAND_MAX;

// The first count raw draws after seeding with seed.
std::vector<int> raw_draws(int seed, int count) {
  // Leaves the generator advanced by count draws, so the caller must reseed before calling a
  // filler.
  std::srand(static_cast<unsigned>(seed));
  std::vector<int> d(static_cast<std::size_t>(count));
  for (auto &v : d) v = std::rand();
  return d;
}

TEST(Random, Drand48FollowsTheSeededGenerator) {
  const auto d = raw_draws(1, 4);
  plim_srand48(1);
  for (int v : d) EXPECT_EQ(plim_drand48(), v * kScale);
}

TEST(Random, UnitComplexTakesThreeDrawsPerElement) {
  // Seven draws cover three for the first element, one for the direct call between the fills, and
  // three for the second element.
  const auto d = raw_draws(1, 7);
  plim_srand48(1);
  fftw_complex x[2];
  plim_vrand_unit_complex(x, 1);
  EXPECT_EQ(x[0][0], d[0] * kScale);
  EXPECT_EQ(x[0][1], d[2] * kScale);  // the second draw is discarded
  // Getting d[3] here shows that the fill took exactly three draws, including the discarded one.
  EXPECT_EQ(plim_drand48(), d[3] * kScale);
  plim_vrand_unit_complex(x, 1);
  EXPECT_EQ(x[0][0], d[4] * kScale);
  EXPECT_EQ(x[0][1], d[6] * kScale);
}

TEST(Random, ShiftedUnitAndRealIntervals) {
  const auto d = raw_draws(42, 6);
  plim_srand48(42);
  double x[3];
  plim_vrand_shifted_unit_double(x, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(x[k], d[k] * kScale - 0.5);
  plim_vrand_real(x, 3, -1.0, 3.0);
  // 4.0 is the width 3 - (-1). Another order of the products could round differently and break the
  // exact comparison.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(x[k], 4.0 * kScale * d[3 + k] + -1.0);
  plim_vrand_real(x, 3, 2.0, 2.0);
  for (double v : x) EXPECT_EQ(v, 2.0);
}

// Scaled by the runtime's own range: every value within the closed
// interval, spread over the whole of it.
TEST(Random, ValuesCoverTheirIntervals) {
  plim_srand48(7);
  std::vector<double> u(20000), s(20000), r(20000);
  plim_vrand_shifted_unit_double(s.data(), 20000);
  plim_vrand_real(r.data(), 20000, -3.0, 5.0);
  for (auto &v : u) v = plim_drand48();
  const auto check = [](const std::vector<double> &v, double lo, double hi) {
    // The extremes start at the opposite ends, so the data must pull them across the interval.
    double mn = hi, mx = lo, mean = 0.0;
    for (double e : v) {
      EXPECT_GE(e, lo);
      EXPECT_LE(e, hi);
      mn = std::min(mn, e);
      mx = std::max(mx, e);
      mean += e / static_cast<double>(v.size());
    }
    EXPECT_LT(mn, lo + 0.01 * (hi - lo));
    EXPECT_GT(mx, hi - 0.01 * (hi - lo));
    // For 20000 uniform draws the standard error of the mean is about 0.002 of the width, so this
    // bound leaves roughly ten of them.
    EXPECT_NEAR(mean, 0.5 * (lo + hi), 0.02 * (hi - lo));
  };
  check(u, 0.0, 1.0);
  check(s, -0.5, 0.5);
  check(r, -3.0, 5.0);
}

TEST(Random, EmptyFillsDrawNothing) {
  const auto d = raw_draws(5, 1);
  plim_srand48(5);
  double x[1] = {-9.0};
  fftw_complex c[1] = {{-9.0, -9.0}};
  for (int64_t n : {0, -4}) {
    plim_vrand_shifted_unit_double(x, n);
    plim_vrand_real(x, n, 0.0, 1.0);
    plim_vrand_unit_complex(c, n);
  }
  EXPECT_EQ(x[0], -9.0);
  EXPECT_EQ(c[0][0], -9.0);
  // The next value is still the first draw after seeding, so none of the empty fills consumed one.
  EXPECT_EQ(plim_drand48(), d[0] * kScale);
}

}  // namespace
