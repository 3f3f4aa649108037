// The associated Legendre recurrence coefficients: the exact entries of
// small rows, the shapes and their bounds, the start value, and the
// recurrence they define against an independent form of the normalised
// functions; the evaluation functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plim.h"
#include "sphere_reference.hpp"

namespace {

constexpr double kSentinel = -777.0;

std::vector<double> row_of(void (*form)(double *, int, int), int N, int n) {
  std::vector<double> row(static_cast<std::size_t>(N + 2) + 2, kSentinel);
  form(row.data(), N, n);
  return row;
}

TEST(LegendreCoefficients, ExactRows) {
  const auto a0 = row_of(alpha_al_row, 3, 0);
  const double a0_expected[] = {0.0, 1.0, 1.5, 5.0 / 3.0, 1.75};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(a0[i], a0_expected[i]) << i;

  const auto a3 = row_of(alpha_al_row, 4, 3);
  const double a3_expected[] = {0.0, 0.0, 1.0, -1.0, std::sqrt(7.0), 2.25};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a3[i], a3_expected[i]) << i;

  const auto b3 = row_of(beta_al_row, 4, 3);
  const double b3_expected[] = {0.0, 1.0, 1.0, 1.0, 0.0, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b3[i], b3_expected[i]) << i;

  const auto g3 = row_of(gamma_al_row, 4, 3);
  // sqrt(Gamma(7/2) / (Gamma(4) sqrt(pi))) = sqrt(15/8 / 6) = sqrt(5/16).
  EXPECT_NEAR(g3[0], std::sqrt(5.0 / 16.0), 1e-15);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(g3[i], 0.0) << i;
  EXPECT_DOUBLE_EQ(g3[5], -std::sqrt(0.5 * 7.0 / 8.0));

  // Even order: the k = 0 entry follows the alternation (-1), beta is 1.
  const auto a2 = row_of(alpha_al_row, 3, 2);
  EXPECT_EQ(a2[1], -1.0);
  EXPECT_EQ(a2[2], 1.0);
  EXPECT_EQ(row_of(beta_al_row, 3, 2)[1], 1.0);
  EXPECT_EQ(row_of(beta_al_row, 3, 0)[1], 0.0);

  EXPECT_NEAR(row_of(gamma_al_row, 5, 0)[0], 1.0, 1e-15);
  EXPECT_EQ(KSQRTPII, 0.5641895835477563);
}

TEST(LegendreCoefficients, StartValueIsTheGammaRatio) {
  for (int n : {0, 1, 2, 5, 17, 64, 200}) {
    const double expected =
        std::exp(0.5 * (std::lgamma(n + 0.5) - std::lgamma(n + 1.0) - 0.5 * std::log(M_PI)));
    EXPECT_NEAR(row_of(gamma_al_row, 0, n)[0] / expected, 1.0, 1e-13) << n;
  }
}

TEST(LegendreCoefficients, BoundsOfTheShapes) {
  // Row forms: N = -1 writes position 0 only, N < -1 nothing.
  for (auto form : {alpha_al_row, beta_al_row, gamma_al_row}) {
    const auto one = row_of(form, -1, 2);
    EXPECT_NE(one[0], kSentinel);
    EXPECT_EQ(one[1], kSentinel);
    EXPECT_EQ(row_of(form, -2, 2)[0], kSentinel);
  }
  // Table forms: nothing for N < 0; rows n = 0..N equal the row forms.
  void (*all[])(double *, int) = {alpha_al_all, beta_al_all, gamma_al_all};
  void (*rows[])(double *, int, int) = {alpha_al_row, beta_al_row, gamma_al_row};
  for (int f = 0; f < 3; ++f) {
    std::vector<double> none(4, kSentinel);
    all[f](none.data(), -1);
    EXPECT_EQ(none[0], kSentinel);

    const int N = 6;
    std::vector<double> table((N + 1) * (N + 2) + 1, kSentinel);
    all[f](table.data(), N);
    EXPECT_EQ(table.back(), kSentinel);
    for (int n = 0; n <= N; ++n) {
      const auto row = row_of(rows[f], N, n);
      for (int i = 0; i < N + 2; ++i) EXPECT_EQ(table[n * (N + 2) + i], row[i]) << f << n << i;
    }
  }
}

// gamma_{-1} (1 - x^2)^{(n mod 2)/2} P_k(x), P_k by eval_al on the rows,
// is the normalised associated Legendre function of degree k >= n.
TEST(LegendreCoefficients, RecurrenceGivesTheNormalisedFunctions) {
  const int N = 40;
  std::vector<double> a(N + 2), b(N + 2), c(N + 2);
  const std::vector<double> xs = {-0.999, -0.7, -0.2, 0.0, 0.31, 0.8, 0.9999};
  std::vector<double> y(xs.size());
  for (int n : {0, 1, 2, 3, 10, 25, 40}) {
    alpha_al_row(a.data(), N, n);
    beta_al_row(b.data(), N, n);
    gamma_al_row(c.data(), N, n);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const auto P = spheretest::legendre(N, n, xs[i]);
      for (int k = n; k <= N; ++k) {
        eval_al(const_cast<double *>(&xs[i]), &y[i], 1, k, a.data(), b.data(), c.data());
        const double value = c[0] * std::pow(1.0 - xs[i] * xs[i], (n % 2) / 2.0) * y[i];
        EXPECT_NEAR(value, static_cast<double>(P[k]), 1e-12 * (1.0 + std::fabs(P[k])))
            << "n=" << n << " k=" << k << " x=" << xs[i];
      }
    }
  }
}

TEST(LegendreReference, ClosedForms) {
  for (double x : {-0.6, 0.1, 0.75}) {
    const auto P1 = spheretest::legendre(2, 1, x);
    const auto P0 = spheretest::legendre(2, 0, x);
    const auto P2 = spheretest::legendre(2, 2, x);
    const double s = std::sqrt(1 - x * x);
    EXPECT_NEAR(static_cast<double>(P0[2]), (3 * x * x - 1) / 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(P1[1]), std::sqrt(0.5) * s, 1e-15);
    EXPECT_NEAR(static_cast<double>(P1[2]), 3 * x * s / std::sqrt(6.0), 1e-15);
    EXPECT_NEAR(static_cast<double>(P2[2]), 3 * (1 - x * x) / std::sqrt(24.0), 1e-15);
  }
}

TEST(LegendreEvaluation, LowDegreesAndThreshold) {
  double x[] = {-0.5, 0.25, 2.0};
  double a[] = {9, 3, 2, 0.5}, b[] = {9, -1, 1, 0.0}, c[] = {9, 9, -1, 0.25};
  double y[3];
  eval_al(x, y, 3, 0, a, b, c);
  for (double v : y) EXPECT_EQ(v, 1.0);
  eval_al(x, y, 3, 1, a, b, c);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], 3 * x[i] - 1);
  // P_2 = (2x + 1)(3x - 1) - 1, P_3 = 0.5 x P_2 + 0.25 P_1.
  eval_al(x, y, 3, 3, a, b, c);
  for (int i = 0; i < 3; ++i) {
    const double p1 = 3 * x[i] - 1, p2 = (2 * x[i] + 1) * p1 - 1;
    EXPECT_NEAR(y[i], 0.5 * x[i] * p2 + 0.25 * p1, 1e-14);
  }

  // k = 0 never exceeds, whatever the threshold.
  double z[3] = {7, 7, 7};
  EXPECT_EQ(eval_al_thresh(x, z, 3, 0, a, b, c, 0.5), 0);
  for (double v : z) EXPECT_EQ(v, 1.0);
  // k = 1: values -2.5, -0.25, 5; the first beyond 1 stops the evaluation,
  // a value equal to the threshold does not.
  double w[3] = {7, 7, 7};
  EXPECT_EQ(eval_al_thresh(x, w, 3, 1, a, b, c, 1.0), 1);
  EXPECT_EQ(w[0], -2.5);
  EXPECT_EQ(w[1], 7.0);
  EXPECT_EQ(eval_al_thresh(x, w, 3, 1, a, b, c, 5.0), 0);
  EXPECT_EQ(w[2], 5.0);
  EXPECT_EQ(eval_al_thresh(x, w, 0, 1, a, b, c, 0.0), 0);
}

}  // namespace
