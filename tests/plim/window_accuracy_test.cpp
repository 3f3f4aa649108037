// The window keeps its accuracy where the sizes leave the usual range: a
// cut-off far above 8 (whose window values and Fourier coefficients would
// otherwise cancel, and from m = 150 overflow), and a grid length that is
// not a power of two (whose rounded products n x would centre the window
// beside its node).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "support/cutoffs.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

// ---------------------------------------------------------- large cut-offs

struct Grid {
  int N, n;
  const char *name;
};

// sigma = 2 (the formula's cut-off stays 8) and sigma = 1.25 (10).
const Grid kGrids[] = {{1024, 2048, "sigma2"}, {1024, 1280, "sigma1_25"}};

class LargeCutOff : public ::testing::TestWithParam<Grid> {};

// Every cut-off from 8 to 500 (all that the check and the fast path
// accept are below N = 1024) gives at least the accuracy of m = 8, in the
// transform and the adjoint, for every window strategy and both forms of
// the deconvolution; the reference is summed in long double.
TEST_P(LargeCutOff, EveryStrategyIsAsAccurateAsAtEight) {
  const Grid g = GetParam();
  const int M = 150;
  const std::vector<int> N = {g.N};
  plimtest::Random r(7);
  std::vector<double> x(M);
  std::vector<cplx> f_hat(g.N), f(M);
  r.nodes(x.data(), M);
  x[0] = -0.5;
  x[1] = 0.0;
  x[2] = 0.49999999999;
  for (auto &v : f_hat) v = {r.uniform(-1, 1), r.uniform(-1, 1)};
  for (auto &v : f) v = {r.uniform(-1, 1), r.uniform(-1, 1)};
  std::vector<fftw_complex> fh(g.N), fs(M);
  for (int k = 0; k < g.N; ++k) plimtest::put(fh[k], f_hat[k]);
  for (int j = 0; j < M; ++j) plimtest::put(fs[j], f[j]);
  const auto exact = plimtest::naive_trafo(1, N.data(), M, x.data(), fh.data());
  const auto exact_adj = plimtest::naive_adjoint(1, N.data(), M, x.data(), fs.data());

  for (const auto &s : plimtest::strategies()) {
    for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
      const std::string what = std::string(s.name) + (phi_hut ? " PRE_PHI_HUT" : "");
      const auto eight = plimtest::expect_large_cutoffs_as_accurate(
          [&](int m) {
            Plan plan(N, M, {g.n}, m, plimtest::kOwned | FFT_OUT_OF_PLACE | s.bit | phi_hut);
            for (int j = 0; j < M; ++j) plan.p.x[j] = x[j];
            plim_precompute_one_psi(&plan.p);
            plan.set_f_hat(f_hat);
            const double e = rel_error(plan.trafo(), exact);
            plan.set_f(f);
            return std::make_pair(e, rel_error(plan.adjoint(), exact_adj));
          },
          what);
      // The comparison means something: m = 8 is accurate here.
      const double ceiling = s.bit == PRE_LIN_PSI ? 5e-8 : g.n == 2048 ? 1e-14 : 2e-10;
      EXPECT_LT(eight.first, ceiling) << s.name;
      EXPECT_LT(eight.second, ceiling) << s.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, LargeCutOff, ::testing::ValuesIn(kGrids),
                         [](const auto &info) { return std::string(info.param.name); });

// --------------------------------------------------- lengths not powers of 2

constexpr long double kTwoPiL = 6.283185307179586476925286766559L;

// The window at y grid steps with cut-off 8, in long double.
long double window8(long double y, long double b) {
  const long double s = 64 - y * y;
  if (s > 0) return std::sinh(b * std::sqrt(s)) / (std::sqrt(s) * 3.14159265358979323846264L);
  if (s < 0) return std::sin(b * std::sqrt(-s)) / (std::sqrt(-s) * 3.14159265358979323846264L);
  return b / 3.14159265358979323846264L;
}

// Relative (within the rounding of the window formula in double, some
// hundred units), or absolute in the tail: the window's largest value here
// is some 1e16, its tail values below 10.
void expect_window(double got, long double want, const std::string &what) {
  EXPECT_NEAR(got, double(want), 2e-14 * std::fabs(double(want)) + 1e-13) << what;
}

// n = 3 2^16 (sigma = 3): the products n x carry up to 18 bits more than a
// double holds, the distances n x - l are exact in long double (n has two
// significant bits). Every table entry is the window at the exact distance
// of its support point, also for nodes near 0.5, where n x is largest
// (there the rounded product would put the window some 1e-11 grid steps
// off, 1e-11 of its largest values).
TEST(OddLengths, TablesHoldTheWindowAtTheExactDistances) {
  const int N = 65536, n = 196608, M = 6;
  const double x[M] = {0.4999876543, -0.4999012345, 0.3333333333, -0.2718281828, 0.123456789, 0.0};
  const long double b = 3.14159265358979323846264L * (2.0L - 65536.0L / 196608.0L);
  for (unsigned bit : {unsigned{PRE_PSI}, unsigned{PRE_FULL_PSI}, unsigned{PRE_FG_PSI}}) {
    Plan plan({N}, M, {n}, 8, plimtest::kOwned | bit);
    for (int j = 0; j < M; ++j) plan.p.x[j] = x[j];
    plim_precompute_one_psi(&plan.p);
    for (int j = 0; j < M; ++j) {
      const long double nx = static_cast<long double>(n) * x[j];
      const long double u = std::floor(static_cast<double>(n) * x[j]) - 8;
      const std::string what = std::to_string(bit) + " node " + std::to_string(j);
      if (bit == PRE_FG_PSI) {
        expect_window(plan.p.psi[2 * j], window8(nx - u, b), what);
        EXPECT_NEAR(plan.p.psi[2 * j + 1], double(std::exp(2 * (nx - u) / b)), 1e-15 * 40) << what;
        continue;
      }
      for (int i = 0; i < 18; ++i)
        expect_window(plan.p.psi[j * 18 + i], window8(nx - u - i, b),
                      what + " point " + std::to_string(i));
    }
  }
}

// Single frequencies up to the highest on the same grid, transform and
// adjoint against sums in long double: a window centred beside its node
// errs by the frequency times the offset, some 1e-12 here.
TEST(OddLengths, HighFrequenciesOnAGridOfThreeTimesAPowerOfTwo) {
  const int N = 65536, n = 196608, M = 400;
  const int ks[] = {-N / 2, -12345, 0, 777, N / 2 - 1};
  for (unsigned bit : {unsigned{PRE_FULL_PSI}, unsigned{PRE_PSI}, 0u}) {
    Plan plan({N}, M, {n}, 8, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | bit);
    plimtest::Random r(11);
    r.nodes(plan.p.x, M);
    plan.p.x[0] = 0.4999999;
    plan.p.x[1] = -0.4999999;
    plim_precompute_one_psi(&plan.p);
    std::vector<cplx> f_hat(N, 0.0);
    for (int k : ks) f_hat[k + N / 2] = 1.0;
    plan.set_f_hat(f_hat);
    const auto fast = plan.trafo();
    std::vector<cplx> exact(M), f(M);
    for (int j = 0; j < M; ++j) {
      std::complex<long double> s = 0;
      for (int k : ks) {
        const long double a = -kTwoPiL * k * static_cast<long double>(plan.p.x[j]);
        s += std::complex<long double>(std::cos(a), std::sin(a));
      }
      exact[j] = cplx(double(s.real()), double(s.imag()));
      f[j] = {r.uniform(-1, 1), r.uniform(-1, 1)};
    }
    EXPECT_LT(rel_error(fast, exact), 2e-14) << bit;
    plan.set_f(f);
    const auto adj = plan.adjoint();
    std::vector<cplx> got, want;
    for (int k : ks) {
      std::complex<long double> s = 0;
      for (int j = 0; j < M; ++j) {
        const long double a = kTwoPiL * k * static_cast<long double>(plan.p.x[j]);
        s += std::complex<long double>(f[j].real(), f[j].imag()) *
             std::complex<long double>(std::cos(a), std::sin(a));
      }
      want.emplace_back(double(s.real()), double(s.imag()));
      got.push_back(adj[k + N / 2]);
    }
    EXPECT_LT(rel_error(got, want), 2e-14) << bit;
  }
}

}  // namespace
