// The Wigner-d recurrence coefficients: the values the coefficients must
// take at the edges of their cases, every shape against the scalar forms,
// the printed table, and the recurrence itself against Wigner's closed
// form of d^l_{m',m} for every pair and degree up to 20.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plim.h"
#include "plimr/wigner_reference.hpp"

namespace {

using plimtest::wigner_d;

// The stated accuracy of the reference sum ends at j = 20, so raising this limit would leave the
// 1e-12 bounds below without a reference to rest on.
constexpr int kMaxDegree = 20;

// ---------------------------------------------------------------------------

TEST(WignerCoefficients, ValuesAtTheEdgesOfTheirCases) {
  EXPECT_EQ(SO3_alpha(0, 0, 0), 1.0);
  // For orders 0, 0 this is Legendre's recurrence, (j+1) P_{j+1} = (2j+1) x P_j - j P_{j-1}. The
  // entry at j therefore leads from degree j to j+1: j = 1 gives 3/2. There is no constant term,
  // hence the zero betas.
  for (int j = 1; j <= 30; ++j) EXPECT_DOUBLE_EQ(SO3_alpha(0, 0, j), (2.0 * j + 1) / (j + 1)) << j;
  for (int j = -1; j <= 30; ++j) EXPECT_EQ(SO3_beta(0, 0, j), 0.0) << j;
  // An odd sum at j = 0 comes before the alternating rule.
  EXPECT_EQ(SO3_alpha(3, 0, 0), 0.0);
  // Below M = max(|m1|, |m2|) the steps only multiply linear factors (1 +- x)/2 that build the
  // start function. For orders 0 and 2 the slopes -1/2 at j = 0 and 1/2 at j = 1 multiply to -1/4,
  // the leading coefficient of sin^2(b)/4 = (1 - x^2)/4. An odd order sum has one sine split off
  // and so needs one factor fewer.
  EXPECT_EQ(SO3_alpha(0, 2, 1), 0.5);
  EXPECT_EQ(SO3_alpha(1, 2, 1), 0.5);
  EXPECT_EQ(SO3_alpha(-1, 2, 1), -0.5);
  EXPECT_EQ(SO3_alpha(2, 2, 0), 0.5);
  EXPECT_EQ(SO3_alpha(2, 0, 0), -0.5);
  // From d^1_{1,1} = (1+x)/2 to d^2_{1,1} = (1+x)/2 (2x - 1) the factor is 2x - 1, so beta is -1.
  // Negating one order mirrors x and flips the sign.
  EXPECT_DOUBLE_EQ(SO3_beta(1, 1, 1), -1.0);
  EXPECT_DOUBLE_EQ(SO3_beta(1, -1, 1), 1.0);
  EXPECT_EQ(SO3_beta(3, 1, 2), 0.5);
  EXPECT_EQ(SO3_beta(3, 0, 3), 0.0);
  // The size is sqrt(binomial(2, 1)); exchanging the orders flips the sign because their
  // difference is odd.
  EXPECT_DOUBLE_EQ(SO3_gamma(0, 1, -1), -std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(SO3_gamma(1, 0, -1), std::sqrt(2.0));
  // Below the degree: 0; at j = M: 0; negative degrees below -1: 0.
  EXPECT_EQ(SO3_gamma(2, 1, 0), 0.0);
  EXPECT_EQ(SO3_gamma(2, 1, 2), 0.0);
  EXPECT_EQ(SO3_gamma(2, 1, -2), 0.0);
  // Degree -1 is a slot for gamma's start value alone, so alpha and beta are zero there too.
  for (int j = -5; j < 0; ++j) {
    EXPECT_EQ(SO3_alpha(2, -1, j), 0.0);
    EXPECT_EQ(SO3_beta(2, -1, j), 0.0);
  }
}

// The start value is +-sqrt(binomial(2M, |m1 - m2|)).
TEST(WignerCoefficients, StartValueIsTheRootOfABinomialCoefficient) {
  for (int m1 = -6; m1 <= 6; ++m1)
    for (int m2 = -6; m2 <= 6; ++m2) {
      const int M = std::max(std::abs(m1), std::abs(m2)), d = std::abs(m1 - m2);
      double binom = 1;
      // Each pass turns binomial(2M, i) into binomial(2M, i+1), so every division is exact. For
      // orders 2, 0: 1 * 4 / 1 = 4, then 4 * 3 / 2 = 6.
      for (int i = 0; i < d; ++i) binom = binom * (2 * M - i) / (i + 1);
      // The sign is dropped here; the comparison with wigner_d below covers it.
      EXPECT_NEAR(std::fabs(SO3_gamma(m1, m2, -1)), std::sqrt(binom), 1e-12 * std::sqrt(binom))
          << m1 << "," << m2;
    }
}

// gamma_{-1} sin^((m1+m2) mod 2)(b) P_l(cos b) = d^l_{m2,m1}(b) for every
// pair with |m1|, |m2| <= 20 and l = M..20, P_l from eval_wigner over the
// rows; wigner_start(m1, m2, b) = sqrt((2M+1)/2) d^M_{m1,m2}(b).
TEST(WignerCoefficients, RecurrenceGivesWignerDUpToDegree20) {
  const int N = kMaxDegree;
  // One slot for each degree from -1 to N, with degree j at index j + 1.
  std::vector<double> a(N + 2), b(N + 2), c(N + 2);
  const std::vector<double> angles = {0.0, 0.3, 1.1, 1.5707963267948966, 2.4, 3.0, M_PI};
  std::vector<double> x, y(angles.size());
  for (double t : angles) x.push_back(std::cos(t));
  double worst = 0, worst_start = 0;
  for (int m1 = -N; m1 <= N; ++m1)
    for (int m2 = -N; m2 <= N; ++m2) {
      SO3_alpha_row(a.data(), N, m1, m2);
      SO3_beta_row(b.data(), N, m1, m2);
      SO3_gamma_row(c.data(), N, m1, m2);
      const int M = std::max(std::abs(m1), std::abs(m2));
      for (int l = M; l <= N; ++l) {
        eval_wigner(x.data(), y.data(), int(x.size()), l, a.data(), b.data(), c.data());
        for (std::size_t i = 0; i < angles.size(); ++i) {
          // The remainder is -1 for a negative odd sum, so the test must be against 0 and not 1.
          const double sine = (m1 + m2) % 2 != 0 ? std::sin(angles[i]) : 1.0;
          // The orders go in as (m2, m1), while the start function below takes (m1, m2). Swapping
          // them changes the sign whenever m1 + m2 is odd.
          const long double ref = wigner_d(l, m2, m1, angles[i]);
          // eval_wigner starts from P_0 = 1 and leaves out the start value, so c[0], the entry for
          // degree -1, is multiplied in here.
          const double err = std::fabs(c[0] * sine * y[i] - static_cast<double>(ref));
          worst = std::max(worst, err);
          EXPECT_LT(err, 1e-12) << "l=" << l << " m1=" << m1 << " m2=" << m2 << " b=" << angles[i];
        }
      }
      for (double t : angles) {
        // The root gives the start function unit norm over x = cos b in [-1, 1], since the square
        // of d^M integrates to 2 / (2M+1).
        const long double ref = std::sqrt((2.0L * M + 1) / 2) * wigner_d(M, m1, m2, t);
        const double err = std::fabs(wigner_start(m1, m2, t) - static_cast<double>(ref));
        worst_start = std::max(worst_start, err);
        EXPECT_LT(err, 1e-12) << "start m1=" << m1 << " m2=" << m2 << " b=" << t;
      }
    }
  char text[64];
  std::snprintf(text, sizeof text, "%.3g / %.3g", worst, worst_start);
  // Stores the largest errors in the test report, so a loss of accuracy shows before a bound is
  // crossed.
  RecordProperty("worst_abs_error_recurrence_start", text);
}

TEST(WignerCoefficients, StartOfOrderZeroIsConstant) {
  // The last two angles lie outside [0, pi]; order zero must not depend on the angle there either.
  for (double t : {0.0, 0.5, 1.0, 2.0, M_PI, -1.0, 7.0})
    EXPECT_DOUBLE_EQ(wigner_start(0, 0, t), std::sqrt(0.5)) << t;
}

// ---------------------------------------------------------------------------
// Shapes: every entry is the scalar value of its (m1, m2, j), at the
// position the layout gives; nothing is written outside.

struct Family {
  const char *name;
  double (*scalar)(int, int, int);
  // The arguments are the output, N, m1 and m2. The matrix form takes only m2 and runs over m1;
  // the full table runs over both orders.
  void (*row)(double *, int, int, int);
  void (*matrix)(double *, int, int);
  void (*all)(double *, int);
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const Family &f, std::ostream *os) { *os << f.name; }

const Family kFamilies[] = {
    {"alpha", SO3_alpha, SO3_alpha_row, SO3_alpha_matrix, SO3_alpha_all},
    {"beta", SO3_beta, SO3_beta_row, SO3_beta_matrix, SO3_beta_all},
    {"gamma", SO3_gamma, SO3_gamma_row, SO3_gamma_matrix, SO3_gamma_all},
};

class Shapes : public ::testing::TestWithParam<Family> {};

constexpr double kUnwritten = -12345.0;

TEST_P(Shapes, RowsMatricesAndTablesHoldTheScalarValues) {
  const Family &f = GetParam();
  for (int N : {0, 1, 2, 5}) {
    // W counts the degrees -1..N and H the orders -N..N. Each buffer has one element more, which
    // must keep its marker to show that nothing ran past the end.
    const int W = N + 2, H = 2 * N + 1;
    std::vector<double> row(W + 1, kUnwritten), mat(H * W + 1, kUnwritten),
        tab(H * H * W + 1, kUnwritten);
    for (int m1 = -N; m1 <= N; ++m1)
      for (int m2 = -N; m2 <= N; ++m2) {
        f.row(row.data(), N, m1, m2);
        for (int j = -1; j <= N; ++j) EXPECT_EQ(row[j + 1], f.scalar(m1, m2, j));
        EXPECT_EQ(row[W], kUnwritten);
      }
    for (int m2 = -N; m2 <= N; ++m2) {
      // m1 picks the row and the degree runs fastest: for N = 1, m1 = 0 and j = 0 the index is (0
      // + 1) * 3 + 0 + 1 = 4.
      f.matrix(mat.data(), N, m2);
      for (int m1 = -N; m1 <= N; ++m1)
        for (int j = -1; j <= N; ++j)
          EXPECT_EQ(mat[(m1 + N) * W + j + 1], f.scalar(m1, m2, j)) << m1 << "," << m2 << "," << j;
      EXPECT_EQ(mat[H * W], kUnwritten);
    }
    ::testing::internal::CaptureStdout();  // the alpha table prints itself
    f.all(tab.data(), N);
    ::testing::internal::GetCapturedStdout();
    // m2 is the outermost index although it is the second order: for N = 1, m2 = 1, m1 = 0 and j =
    // -1 the index is (2 * 3 + 1) * 3 = 21.
    for (int m2 = -N; m2 <= N; ++m2)
      for (int m1 = -N; m1 <= N; ++m1)
        for (int j = -1; j <= N; ++j)
          EXPECT_EQ(tab[((m2 + N) * H + (m1 + N)) * W + j + 1], f.scalar(m1, m2, j));
    EXPECT_EQ(tab[H * H * W], kUnwritten);
  }
}

TEST_P(Shapes, NegativeBoundsWriteNothingOrOnlyDegreeMinusOne) {
  const Family &f = GetParam();
  std::vector<double> v(8, kUnwritten);
  f.row(v.data(), -2, 1, 1);
  f.row(v.data(), -7, 0, 0);
  // With N = -1 there are no orders in -N..N, so these two write nothing, whereas a row of given
  // orders still has its degree -1 entry.
  f.matrix(v.data(), -1, 0);
  f.all(v.data(), -1);
  for (double e : v) EXPECT_EQ(e, kUnwritten);
  f.row(v.data(), -1, 2, -1);
  EXPECT_EQ(v[0], f.scalar(2, -1, -1));
  EXPECT_EQ(v[1], kUnwritten);
}

INSTANTIATE_TEST_SUITE_P(Coefficients, Shapes, ::testing::ValuesIn(kFamilies),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WignerCoefficients, GammaRowHasTheStartValueThenZerosUpToTheStartDegree) {
  std::vector<double> row(12, kUnwritten);
  for (int N : {1, 3, 10})
    for (auto [m1, m2] : {std::pair{0, 0}, {3, -1}, {-2, 2}, {5, 4}}) {
      SO3_gamma_row(row.data(), N, m1, m2);
      EXPECT_EQ(row[0], SO3_gamma(m1, m2, -1));
      const int M = std::max(std::abs(m1), std::abs(m2));
      // The row ends at N even when M is larger: orders 5, 4 with N = 1 have zeros at degrees 0
      // and 1 only.
      for (int j = 0; j <= std::min(M, N); ++j) EXPECT_EQ(row[j + 1], 0.0) << N << " " << j;
      // Past M gamma multiplies the polynomial two degrees below the new one and is negative, as
      // in Legendre's -j/(j+1).
      for (int j = M + 1; j <= N; ++j) EXPECT_LT(row[j + 1], 0.0) << N << " " << j;
    }
}

TEST(WignerCoefficients, AlphaTablePrintsEveryEntryInStorageOrder) {
  double tab0[2];
  ::testing::internal::CaptureStdout();
  SO3_alpha_all(tab0, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "alpha_all_-1^[0,0]=0.000000\nalpha_all_0^[0,0]=1.000000\n");

  std::vector<double> tab1(27);
  ::testing::internal::CaptureStdout();
  SO3_alpha_all(tab1.data(), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::string expected;
  char line[64];
  int pos = 0;
  for (int m2 = -1; m2 <= 1; ++m2)
    for (int m1 = -1; m1 <= 1; ++m1)
      for (int j = -1; j <= 1; ++j) {
        // The label names m1 before m2, but pos advances with m2 outermost, so this fixes both the
        // text and the order of printing.
        std::snprintf(line, sizeof line, "alpha_all_%d^[%d,%d]=%f\n", j, m1, m2, tab1[pos++]);
        expected += line;
      }
  EXPECT_EQ(out, expected);

  ::testing::internal::CaptureStdout();
  // Only the full alpha table prints; the other tables and the alpha matrix must stay silent.
  SO3_beta_all(tab1.data(), 1);
  SO3_gamma_all(tab1.data(), 1);
  SO3_alpha_matrix(tab1.data(), 1, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// ---------------------------------------------------------------------------
// Evaluation of a recurrence at points.

TEST(WignerEvaluation, DegreesZeroAndOne) {
  // The nines sit in entries that degrees 0 to 2 must not use. c[1] is among them, as it would
  // multiply a polynomial of degree -1.
  double a[] = {9, 2.0, 3}, b[] = {9, -0.5, 1}, c[] = {9, 9, 0.25};
  double x[] = {-1.0, 0.0, 0.75}, y[3];
  eval_wigner(x, y, 3, 0, a, b, c);
  for (double v : y) EXPECT_EQ(v, 1.0);
  eval_wigner(x, y, 3, 1, a, b, c);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], a[1] * x[i] + b[1]);
  // Degree 2 against the forward recurrence.
  eval_wigner(x, y, 3, 2, a, b, c);
  // At x = 0.75 this is (2.25 + 1) * (1.5 - 0.5) + 0.25 = 3.5.
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(y[i], (a[2] * x[i] + b[2]) * (a[1] * x[i] + b[1]) + c[2]);
}

TEST(WignerEvaluation, ThresholdStopsAtTheFirstLargeValue) {
  double a[] = {0, 1, 1, 1}, b[] = {0, 0, 0, 0}, c[] = {0, 0, 0, 0};  // P_k = x^k
  double x[] = {0.5, 2.0, 3.0, 0.1}, y[4] = {-7, -7, -7, -7};
  // The values are 0.25 and then 4 > 3.9, so the call returns 1 and leaves the last two points
  // alone.
  EXPECT_EQ(eval_wigner_thresh(x, y, 4, 2, a, b, c, 3.9), 1);
  EXPECT_EQ(y[0], 0.25);
  EXPECT_EQ(y[1], 4.0);  // stored, then found too large
  EXPECT_EQ(y[2], -7.0);
  EXPECT_EQ(y[3], -7.0);
  // Equal to the threshold is not above it.
  EXPECT_EQ(eval_wigner_thresh(x, y, 2, 2, a, b, c, 4.0), 0);
  // The largest value is 3^3 = 27, equal to the threshold, so all four points are evaluated.
  EXPECT_EQ(eval_wigner_thresh(x, y, 4, 3, a, b, c, 27.0), 0);
  EXPECT_EQ(y[3], 0.1 * 0.1 * 0.1);
  // Degree 0 writes ones and never compares, even below 1.
  EXPECT_EQ(eval_wigner_thresh(x, y, 4, 0, a, b, c, 0.5), 0);
  for (double v : y) EXPECT_EQ(v, 1.0);
  // No points: nothing written.
  y[0] = -7;
  EXPECT_EQ(eval_wigner_thresh(x, y, 0, 2, a, b, c, 0.0), 0);
  EXPECT_EQ(eval_wigner_thresh(x, y, -3, 0, a, b, c, 0.0), 0);
  eval_wigner(x, y, -1, 2, a, b, c);
  EXPECT_EQ(y[0], -7.0);
}

// ---------------------------------------------------------------------------

long long naive_pos(int n, int m, int B) {
  long long s = 0;
  // Each term counts the degrees from max(|i|, |m|) to B. For B = 2, m = 1, n = 0 the sum is 1 + 2
  // = 3. Terms are not clamped: with |m| > B + 1 or i > B + 1 they turn negative, and posN must
  // follow.
  for (long long i = -B; i <= n - 1; ++i) s += B + 1 - std::max(std::llabs(i), std::llabs(m));
  return s;
}

TEST(PosN, SumsTheDegreeCountsOfThePairsBefore) {
  for (int B = 0; B <= 7; ++B)
    for (int m = -9; m <= 9; ++m)
      for (int n = -B - 3; n <= B + 4; ++n)
        EXPECT_EQ(posN(n, m, B), naive_pos(n, m, B)) << n << "," << m << "," << B;
  for (int B : {0, 3, 10})
    for (int m : {-12, -3, 0, 5}) {
      // At n = -B or below no pair comes before, so the sum is empty.
      EXPECT_EQ(posN(-B, m, B), 0);
      EXPECT_EQ(posN(-B - 5, m, B), 0);
      EXPECT_EQ(posN(-B + 1, m, B), B + 1 - std::max(B, std::abs(m)));
    }
  // posN(N+1, m, N) over m gives the whole coefficient count.
  for (int N = 0; N <= 6; ++N) {
    long long total = 0;
    for (int m = -N; m <= N; ++m) total += posN(N + 1, m, N);
    // This is the sum of (2l+1)^2 for l = 0..N: N = 1 gives 2 * 15 / 3 = 10 = 1 + 9.
    EXPECT_EQ(total, (N + 1) * (4 * (N + 1) * (N + 1) - 1) / 3);
  }
  EXPECT_EQ(posN(30000, 7, 30000), naive_pos(30000, 7, 30000));
}

}  // namespace
