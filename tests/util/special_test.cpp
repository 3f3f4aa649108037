// B-splines, sinc and the Gamma ratios against exact or high-precision
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plim.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double rel(double got, long double want) {
  return static_cast<double>(std::fabs((static_cast<long double>(got) - want) / want));
}

// Exact values of the cardinal B-spline of order k,
//   M_k(x) = 1/(k-1)! sum_i (-1)^i C(k, i) (x - i)_+^(k-1),
// evaluated with Python's fractions module at these dyadic x and rounded
// to 23 digits with its decimal module.
struct SplineCase {
  long long k;
  double x;
  long double value;
};
constexpr SplineCase kSplines[] = {
    {1, 0.5, 1.0000000000000000000000e+0L},
    {2, 0.5, 5.0000000000000000000000e-1L},
    {2, 1.0, 1.0000000000000000000000e+0L},
    {2, 1.5, 5.0000000000000000000000e-1L},
    {3, 1.5, 7.5000000000000000000000e-1L},
    {3, 0.25, 3.1250000000000000000000e-2L},
    {3, 2.75, 3.1250000000000000000000e-2L},
    {4, 2.0, 6.6666666666666666666667e-1L},
    {4, 0.125, 3.2552083333333333333333e-4L},
    {4, 3.25, 7.0312500000000000000000e-2L},
    {5, 2.5, 5.9895833333333333333333e-1L},
    {5, 0.4375, 1.5265146891276041666667e-3L},
    {6, 3.0, 5.5000000000000000000000e-1L},
    {6, 4.625, 4.0586598714192708333333e-2L},
    {8, 0.5, 1.5500992063492063492063e-6L},
    {8, 4.0, 4.7936507936507936507937e-1L},
    {8, 7.875, 9.4610547262524801587302e-11L},
    {12, 2.5, 5.7128626126327135441719e-4L},
    {20, 10.0, 3.0669310173798242453052e-1L},
    {20, 0.25, 2.9906496808050468523856e-29L},
    // Orders beyond the stack scratch.
    {70, 35.0, 1.6482345718287856827582e-1L},
    {70, 32.75, 1.0713904518363847330621e-1L},
    {100, 50.0, 1.3799020407550002691185e-1L},
};

TEST(BSplines, AgreesWithTheExplicitFormula) {
  for (const auto &c : kSplines) {
    EXPECT_LT(rel(plim_bsplines(c.k, c.x), c.value), 1e-14) << "k = " << c.k << ", x = " << c.x;
    // Symmetric about k/2: both halves land on the same evaluation.
    EXPECT_EQ(plim_bsplines(c.k, c.k - c.x), plim_bsplines(c.k, c.x))
        << "k = " << c.k << ", x = " << c.x;
  }
  EXPECT_EQ(plim_bsplines(2, 0.5), 0.5);
  EXPECT_EQ(plim_bsplines(3, 1.5), 0.75);
}

TEST(BSplines, ZeroOutsideTheOpenSupport) {
  for (long long k : {1LL, 2LL, 4LL, 9LL, 80LL}) {
    const double kd = static_cast<double>(k);
    for (double x : {0.0, -0.0, kd, -1e-300, -3.0, kd + 1e-9, kd + 5.0, kNaN})
      EXPECT_EQ(plim_bsplines(k, x), 0.0) << "k = " << k << ", x = " << x;
  }
  EXPECT_EQ(plim_bsplines(0, 0.5), 0.0);
  EXPECT_EQ(plim_bsplines(-3, -1.0), 0.0);
}

// The integer translates of one B-spline sum to 1, also for high orders.
TEST(BSplines, PartitionOfUnity) {
  for (long long k : {1LL, 2LL, 3LL, 7LL, 16LL, 65LL, 90LL}) {
    for (double x : {0.001, 0.25, 0.5, 0.875, 0.999}) {
      long double sum = 0;
      for (long long j = 0; j < k; ++j) sum += plim_bsplines(k, x + static_cast<double>(j));
      EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-13) << "k = " << k << ", x = " << x;
    }
  }
}

// sin(x)/x at exact doubles, from mpmath with 40 digits.
struct SincCase {
  double x;
  long double value;
};
constexpr SincCase kSincs[] = {
    {0x1p+0, 8.414709848078965066525023e-1L},
    {0x1p-1, 9.588510772084060005465759e-1L},
    {0x1.8p+1, 4.704000268662240736691493e-2L},
    {0x1.9p+6, -5.063656411097587936565576e-3L},
    {0x1p-13, 9.999999975164731362090957e-1L},                // quotient from here up
    {0x1.fffffffffffffp-14, 9.999999975164731362090962e-1L},  // fourth-order Taylor
    {0x1p-20, 9.999999999998484175497045e-1L},
    {0x1p-26, 9.999999999999999629925658e-1L},
    {0x1p-27, 9.999999999999999907481415e-1L},  // second-order Taylor
    {0x1p-40, 9.999999999999999999999999e-1L},
};

TEST(Sinc, AgreesWithHighPrecisionValuesOnEveryBranch) {
  for (const auto &c : kSincs) {
    EXPECT_LT(rel(plim_sinc(c.x), c.value), 1.2e-16) << "x = " << c.x;
    EXPECT_EQ(plim_sinc(-c.x), plim_sinc(c.x)) << "x = " << c.x;
  }
  EXPECT_EQ(plim_sinc(0x1p-13), std::sin(0x1p-13) / 0x1p-13);
}

TEST(Sinc, OneAtZeroTinyArgumentsAndNaN) {
  for (double x : {0.0, -0.0, 0x1p-53, 1e-300, 5e-324, kNaN}) EXPECT_EQ(plim_sinc(x), 1.0) << x;
}

// Gamma(z + eps) / Gamma(z + 1) from mpmath with 40 digits, as
// exp(loggamma(z + eps) - loggamma(z + 1)). Arguments are dyadic so that
// z + eps and z + 1 are exact in double.
struct LambdaCase {
  double z, eps;
  long double value;
};
constexpr LambdaCase kLambdas[] = {
    {0.5, 0.5, 1.128379167095512573896159L},
    {1, 0.5, 8.862269254527580136490837e-1L},
    {2.5, 0.25, 4.839571373254053453729552e-1L},
    {0.25, 0.75, 1.103262651320837257439782L},     // z + eps = 1: the Horner-in-t form
    {-0.5, 1.25, 6.913673390362933505327931e-1L},  // both sums below 1
    {0.125, 0.125, 3.849894359468400132201167L},
    {10, 0.5, 3.123011433390612784762385e-1L},
    {37.75, 0.375, 1.030569461956725085965104e-1L},
    {100, 0.5, 9.987507861262518210611158e-2L},
    {1000, 0.5, 3.161882400181591282116701e-2L},  // Gamma(1000) overflows
    {1000, 0.25, 5.622886037710300695850176e-3L},
    {4096, 0.75, 1.249971390680039977960841e-1L},
    {3, -0.5, 2.215567313631895034122709e-1L},
};

TEST(Lambda, AgreesWithHighPrecisionValues) {
  for (const auto &c : kLambdas)
    EXPECT_LT(rel(plim_lambda(c.z, c.eps), c.value), 3e-15) << "z = " << c.z << ", eps = " << c.eps;
}

TEST(Lambda, EpsOneAndEpsZero) {
  for (double z : {0.5, 1.0, 3.7, 100.0, 1e6}) {
    EXPECT_EQ(plim_lambda(z, 1.0), 1.0) << "z = " << z;
    EXPECT_LT(rel(plim_lambda(z, 0.0), 1.0L / z), 3e-15) << "z = " << z;
  }
}

// Long-double reference from the C library's log-Gamma, on a grid of
// dyadic arguments (sums exact in double).
TEST(Lambda, AgreesWithLogGammaOnAGrid) {
  for (double z = 0.125; z < 2000.0; z = z * 1.5 + 0.25) {
    for (double eps : {0.0, 0.125, 0.25, 0.5, 0.75, 0.875}) {
      const long double want = std::exp(std::lgamma(static_cast<long double>(z) + eps) -
                                        std::lgamma(static_cast<long double>(z) + 1));
      EXPECT_LT(rel(plim_lambda(z, eps), want), 5e-15) << "z = " << z << ", eps = " << eps;
    }
  }
}

// sqrt(Gamma(mu + nu + 1) / (Gamma(mu + 1) Gamma(nu + 1))) from mpmath with
// 40 digits, through loggamma.
struct Lambda2Case {
  double mu, nu;
  long double value;
};
constexpr Lambda2Case kLambda2s[] = {
    {1, 1, 1.414213562373095048801689L},
    {2, 3, 3.162277660168379331998894L},
    {0.5, 0.5, 1.128379167095512573896159L},
    {0.25, 7.5, 1.364895555239070143660159L},
    {-0.5, 0.25, 8.733611873113054639130734e-1L},  // mu + 1 and mu + nu below 1
    {10, 20, 5.481333323197924258852888e+3L},
    {200, 200, 3.208621201317077144469858e+59L},  // Gamma(401) overflows
    {1000, 3, 1.294868723075818215200743e+4L},
    {3, 1000, 1.294868723075818215200743e+4L},
    {0.125, 64.5, 1.337726417082973298944071L},
};

// The powers (h/a)^mu carry the rounding of h/a times mu.
double lambda2_tolerance(double mu, double nu) {
  return 4e-15 + 1.2e-16 * (std::fabs(mu) + std::fabs(nu));
}

TEST(Lambda2, AgreesWithHighPrecisionValues) {
  for (const auto &c : kLambda2s)
    EXPECT_LT(rel(plim_lambda2(c.mu, c.nu), c.value), lambda2_tolerance(c.mu, c.nu))
        << "mu = " << c.mu << ", nu = " << c.nu;
}

TEST(Lambda2, AgreesWithLogGammaOnAGrid) {
  for (double mu = 0.25; mu < 600.0; mu = mu * 2.0 + 0.5) {
    for (double nu = 0.125; nu < 600.0; nu = nu * 3.0 + 0.25) {
      const long double m = mu, n = nu;
      const long double want =
          std::sqrt(std::exp(std::lgamma(m + n + 1) - std::lgamma(m + 1) - std::lgamma(n + 1)));
      EXPECT_LT(rel(plim_lambda2(mu, nu), want), lambda2_tolerance(mu, nu))
          << "mu = " << mu << ", nu = " << nu;
    }
  }
}

TEST(Lambda2, OneWhenEitherArgumentIsZeroOrNaN) {
  for (double v : {0.5, 3.0, 1000.0}) {
    EXPECT_EQ(plim_lambda2(0.0, v), 1.0);
    EXPECT_EQ(plim_lambda2(v, 0.0), 1.0);
    EXPECT_EQ(plim_lambda2(-0.0, v), 1.0);
    EXPECT_EQ(plim_lambda2(kNaN, v), 1.0);
    EXPECT_EQ(plim_lambda2(v, kNaN), 1.0);
  }
}

}  // namespace
