// Damping factors and one-dimensional Voronoi weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plim.h"

namespace {

// Coefficients of |sum_{j<n} e^{ijx}|^(2p), by convolving p copies of the
// all-ones sequence with p reversed copies, divided by the one at 0: the
// plain Jackson factors for n = (N/2 + 1)/2 (p = 2) and (N/2 + 3)/4 (p = 4).
std::vector<double> jackson_coefficients(int n, int p) {
  // Starts as the single coefficient 1 at frequency 0, which convolution leaves unchanged.
  // Integers keep the sums exact: for the largest case here, n = 8 and p = 4, they total 8^8 =
  // 16777216.
  std::vector<std::int64_t> c(1, 1);  // index i holds frequency i - offset
  std::int64_t offset = 0;
  for (int s = 0; s < 2 * p; ++s) {
    // Convolving with n ones lengthens the sequence by n - 1. For n = 2 and p = 2 the four rounds
    // end at 1, 4, 6, 4, 1 with offset 2, so the result is 1, 4/6, 1/6.
    std::vector<std::int64_t> d(c.size() + static_cast<std::size_t>(n) - 1, 0);
    for (std::size_t a = 0; a < c.size(); ++a)
      for (int b = 0; b < n; ++b) d[a + static_cast<std::size_t>(b)] += c[a];
    if (s >= p) offset += n - 1;  // the reversed copies run over -(n-1) .. 0
    c.swap(d);
  }
  std::vector<double> plain;  // frequencies 0, 1, 2, ...
  const double c0 = static_cast<double>(c[static_cast<std::size_t>(offset)]);
  // The coefficients are symmetric about frequency 0, so the non-negative half is enough.
  for (std::size_t i = static_cast<std::size_t>(offset); i < c.size(); ++i)
    plain.push_back(static_cast<double>(c[i]) / c0);
  return plain;
}

// Negative frequencies mirror positive ones, and beyond the highest frequency, p(n - 1), the
// coefficients are zero.
double plain_at(const std::vector<double> &plain, std::int64_t k) {
  const auto a = static_cast<std::size_t>(std::llabs(k));
  return a < plain.size() ? plain[a] : 0.0;
}

TEST(Damping, JacksonFactorsAreTheKernelCoefficients) {
  for (int n : {1, 2, 3, 5, 8}) {
    const auto j2 = jackson_coefficients(n, 2), j4 = jackson_coefficients(n, 4);
    // Inverts the two formulas for n so that their divisions come out exact: n = 3 gives N2 = 10
    // with (5 + 1)/2 = 3, and n = 2 gives N4 = 10 with (5 + 3)/4 = 2.
    const std::int64_t N2 = 4 * n - 2, N4 = 8 * n - 6;
    // Each modified factor is the sum of the plain ones at kk and kk + 1, so the table is
    // symmetric under kk -> -1 - kk rather than about 0.
    for (std::int64_t kk = -N2 / 2; kk < N2 / 2; ++kk)
      EXPECT_NEAR(plim_modified_jackson2(N2, kk), plain_at(j2, kk) + plain_at(j2, kk + 1), 1e-14)
          << "N = " << N2 << ", kk = " << kk;
    for (std::int64_t kk = -N4 / 2; kk < N4 / 2; ++kk)
      EXPECT_NEAR(plim_modified_jackson4(N4, kk), plain_at(j4, kk) + plain_at(j4, kk + 1), 1e-12)
          << "N = " << N4 << ", kk = " << kk;
  }
}

TEST(Damping, JacksonFactorsPeakAtTheCentreAndFallOff) {
  for (std::int64_t N : {16, 33, 64, 100}) {
    EXPECT_DOUBLE_EQ(plim_modified_jackson2(N, 0), plim_modified_jackson2(N, -1)) << N;
    EXPECT_DOUBLE_EQ(plim_modified_jackson4(N, 0), plim_modified_jackson4(N, -1)) << N;
    // Only the non-negative half is walked, and the bound keeps kk + 1 inside the range: for N =
    // 16, kk runs from 0 to 6.
    for (std::int64_t kk = 0; kk + 1 < N / 2; ++kk) {
      EXPECT_GT(plim_modified_jackson2(N, kk), plim_modified_jackson2(N, kk + 1)) << N << " " << kk;
      EXPECT_GT(plim_modified_jackson4(N, kk), plim_modified_jackson4(N, kk + 1)) << N << " " << kk;
    }
  }
  // N = 10: n = 2, the order-4 factor vanishes once |kk| and |kk + 1| reach 8.
  EXPECT_EQ(plim_modified_jackson4(10, 8), 0.0);
  // The mirror image of kk = 8: the neighbours are -9 and -8 instead of 8 and 9.
  EXPECT_EQ(plim_modified_jackson4(10, -9), 0.0);
  EXPECT_GT(plim_modified_jackson4(10, 2), 0.0);
}

TEST(Damping, Fejer) {
  // The expected values fit 2/N^2 * (1 - |2 kk + 1|/N). With N = 8 the bracket is 7/8 at kk = 0
  // and -1, and 1/8 at kk = 3 and -4. These are exact in binary, hence EXPECT_EQ.
  const double centre = 2.0 / 64.0 * (1.0 - 1.0 / 8.0);
  EXPECT_EQ(plim_modified_fejer(8, 0), centre);
  EXPECT_EQ(plim_modified_fejer(8, -1), centre);
  EXPECT_EQ(plim_modified_fejer(8, 3), 2.0 / 64.0 / 8.0);
  EXPECT_EQ(plim_modified_fejer(8, -4), 2.0 / 64.0 / 8.0);
}

TEST(Damping, Sobolev) {
  for (double mu : {-1.0, 0.0, 0.5, 2.0}) {
    EXPECT_EQ(plim_modified_sobolev(mu, 0), 2.0) << mu;   // S(0) = 1 whatever mu
    EXPECT_EQ(plim_modified_sobolev(mu, -1), 2.0) << mu;  // S(-1) = S(0) = 1
  }
  // With S(k) = |k|^(-2 mu), the neighbours 1 and 2 give 1 + 1/4. For kk = -3 below they are -3
  // and -2, giving 1/9 + 1/4.
  EXPECT_DOUBLE_EQ(plim_modified_sobolev(1.0, 1), 1.0 + 0.25);
  EXPECT_DOUBLE_EQ(plim_modified_sobolev(0.5, 2), 1.0 / 2.0 + 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(plim_modified_sobolev(1.0, -3), 1.0 / 9.0 + 1.0 / 4.0);
}

TEST(Damping, Multiquadric) {
  // Each term is (c^2 + k^2)^(-mu), with mu passed first and c second. In the next line c = 2 and
  // k = -3, -2 give 1/13 + 1/8; a negative mu, as in the last, makes the terms grow with k.
  EXPECT_DOUBLE_EQ(plim_modified_multiquadric(0.5, 1.0, 0), 1.0 + 1.0 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(plim_modified_multiquadric(1.0, 2.0, -3), 1.0 / 13.0 + 1.0 / 8.0);
  EXPECT_DOUBLE_EQ(plim_modified_multiquadric(-1.0, 0.0, 4), 16.0 + 25.0);
}

TEST(Voronoi, CellLengthsOfSortedNodes) {
  // An inner node gets half the distance between its two neighbours, an end node half the gap to
  // its only one. For 0, 1, 3, 7 that is 1/2, 3/2, 6/2 and 4/2, which add up to the whole span of
  // 7.
  struct Case {
    std::vector<double> x, w;
  } cases[] = {
      {{-0.25, 0.25}, {0.25, 0.25}},
      {{0.0, 1.0, 3.0, 7.0}, {0.5, 1.5, 3.0, 2.0}},
      {{-0.5, -0.25, 0.0, 0.25}, {0.125, 0.25, 0.25, 0.125}},  // equal spacing h
  };
  for (const auto &c : cases) {
    // One slot more than there are nodes, filled with a negative value that no cell length can
    // equal, so a write past the end shows.
    std::vector<double> w(c.x.size() + 1, -7.0);
    plim_voronoi_weights_1d(w.data(), c.x.data(), static_cast<std::int64_t>(c.x.size()));
    for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_EQ(w[j], c.w[j]) << j;
    EXPECT_EQ(w.back(), -7.0);  // nothing written past the last node
  }
}

TEST(Voronoi, FewerThanTwoNodes) {
  const double x[] = {0.3};
  double w[2] = {-7.0, -7.0};
  // A single node has no neighbour and so no gap to share: its weight is 0, and the second slot
  // stays untouched.
  plim_voronoi_weights_1d(w, x, 1);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_EQ(w[1], -7.0);
  // Puts the marker back, so the next two calls can show that a zero or negative count writes
  // nothing.
  w[0] = -7.0;
  plim_voronoi_weights_1d(w, x, 0);
  plim_voronoi_weights_1d(w, x, -3);
  EXPECT_EQ(w[0], -7.0);
}

}  // namespace
