// A seeded sweep over random plans: dimensions 1 to 4, random sizes (odd
// bandwidths and grids no finer than the index set among them), cut-offs,
// flag words, team sizes and nodes, with the edges of the valid range and,
// in some plans, nodes outside it (NaN and infinities included). Every plan
// is set up, checked, precomputed, transformed both ways and released; the
// sanitizer build watches every access. Results are held against the direct
// sums: bit for bit where the fast path cannot run, within the window's
// error bound where the plan passes plim_check with m >= 4 and sigma >= 1.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::rel_error;

// Relative l2 error of the Kaiser-Bessel window with cut-off m and
// oversampling sigma in each dimension: the model exp(-2 pi m sqrt(1 -
// 1/sigma)) per dimension, with room for its constant (measured 1 to 3 for
// N = 64, up to 7 for the smallest bandwidths), and a floor of rounding. Linear
// interpolation in a table of K intervals over m+2 grid steps adds about
// three times the square of its step h = (m+2)/K per dimension.
double error_bound(int m, const std::vector<double> &sigma, int K) {
  const double pi = 3.141592653589793;
  double bound = 0.0;
  for (double s : sigma) {
    bound += 12.0 * std::exp(-2.0 * pi * m * std::sqrt(1.0 - 1.0 / s)) + 5e-14;
    if (K > 0) {
      const double h = (m + 2.0) / K;
      bound += 3.0 * h * h;
    }
  }
  return bound;
}

// One random plan, its arrays and its description.
struct Case {
  int d = 1, M = 0, m = 0, K = 0, threads = 1;
  std::vector<int> N, n;
  unsigned flags = 0;
  bool defaults = false;  // plim_init with its default sizes and flags
  bool outside = false;   // some nodes outside [-0.5, 0.5)
  std::string describe() const {
    std::ostringstream os;
    os << "d=" << d << " N=";
    for (int v : N) os << v << ",";
    os << " n=";
    for (int v : n) os << v << ",";
    os << " M=" << M << " m=" << m << " K=" << K << " flags=0x" << std::hex << flags << std::dec
       << " threads=" << threads << (defaults ? " plim_init" : "")
       << (outside ? " nodes outside" : "");
    return os.str();
  }
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : gen_(seed) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  bool chance(double p) { return real(0.0, 1.0) < p; }

  // Most plans have sizes the fast path takes (even bandwidths above m,
  // oversampling 1.5 to 3, the window inside the grid); the others any.
  Case plan() {
    Case c;
    c.d = uniform(1, 4);
    c.defaults = chance(0.1);
    const bool valid = chance(0.6);
    const int top[] = {0, 80, 24, 12, 8};  // direct sums cost N_0 ... N_{d-1} M terms
    c.M = chance(0.05) ? 0 : uniform(1, c.d == 1 ? 120 : 40);
    c.m = c.defaults ? 8 : valid ? uniform(4, std::min(8, top[c.d] - 2)) : uniform(0, 12);
    for (int t = 0; t < c.d; ++t) {
      int N = 0, n = 0;
      if (c.defaults) {
        N = uniform(1, top[c.d]);
        N += N % 2;
        n = 2 * static_cast<int>(plim_next_power_of_2(N));
      } else if (valid) {
        N = 2 * uniform((c.m + 2) / 2, top[c.d] / 2);
        n = std::max(2 * c.m + 3, static_cast<int>(std::lround(real(1.5, 3.0) * N)));
      } else {
        N = uniform(1, top[c.d]);
        if (!chance(0.3)) N += N % 2;
        const double sigma = chance(0.15) ? 1.0 : real(0.8, 3.0);
        n = std::max(1, static_cast<int>(std::lround(sigma * N)));
      }
      c.N.push_back(N);
      c.n.push_back(n);
    }
    if (c.defaults) {
      c.flags = c.d < 2 ? PLIM_DEFAULT_FLAGS_1D : PLIM_DEFAULT_FLAGS;
    } else {
      const unsigned bits[] = {
          PRE_PHI_HUT,  FG_PSI,     PRE_LIN_PSI,          PRE_FG_PSI, PRE_PSI,
          PRE_FULL_PSI, MALLOC_X,   MALLOC_F_HAT,         MALLOC_F,   FFT_OUT_OF_PLACE,
          FFT_INIT,     SORT_NODES, OMP_BLOCKWISE_ADJOINT};
      const double odds[] = {0.5, 0.2, 0.2, 0.2, 0.4, 0.15, 0.8, 0.8, 0.8, 0.6, 0.9, 0.4, 0.4};
      for (int b = 0; b < 13; ++b)
        if (chance(odds[b])) c.flags |= bits[b];
      // Four dimensions of full-table entries grow as (2m+2)^4 per node.
      if (c.d == 4 && c.m > 4) c.flags &= ~unsigned{PRE_FULL_PSI};
    }
    if (c.flags & PRE_LIN_PSI) c.K = uniform(500, 40000);
    c.threads = uniform(1, 4);
    c.outside = chance(0.15);
    return c;
  }

  // A node coordinate of a grid of n points: the edges of the valid range,
  // grid points and midpoints between them, or anywhere in the range.
  double coordinate(int n, bool outside) {
    const double below_half = std::nextafter(0.5, 0.0);
    switch (uniform(0, 9)) {
      case 0:
        return -0.5;
      case 1:
        return 0.0;
      case 2:
        return below_half;
      case 3:
        return uniform(-n / 2, n / 2 - 1) / static_cast<double>(n);
      case 4:
        return (uniform(-n / 2, n / 2 - 1) + 0.5) / static_cast<double>(n);
      case 5:
        if (outside) {
          const double far[] = {0.5,
                                1.25,
                                -0.75,
                                3e9,
                                -1e300,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
          return far[uniform(0, 6)];
        }
        return real(-0.5, 0.5);
      default:
        return real(-0.5, 0.5);
    }
  }

 private:
  std::mt19937_64 gen_;
};

std::vector<cplx> values(const fftw_complex *a, std::int64_t n) {
  std::vector<cplx> v(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) v[i] = plimtest::get(a[i]);
  return v;
}

// Bit for bit, NaN included.
bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0);
}

// Whether the fast path runs: the sizes plim_check accepts, and the window
// inside the grid and below the bandwidth, in every dimension.
bool fast_sizes(const Case &c) {
  if (c.m < 0 || !(c.flags & FFT_INIT)) return false;
  for (int t = 0; t < c.d; ++t) {
    if (c.N[t] % 2 != 0 || c.n[t] <= c.N[t]) return false;
    if (!(c.m < c.N[t]) || !(2 * c.m + 2 < c.n[t])) return false;
  }
  return true;
}

void run(Generator &gen, const Case &c) {
  plimtest::Threads team(c.threads);
  plim_plan p{};  // zeroed: without FFT_INIT no grid or FFT plan is left over
  std::int64_t coefficients = 1;
  for (int v : c.N) coefficients *= v;
  // The caller's arrays where the flags leave them to it.
  std::vector<double> x(static_cast<std::size_t>(c.d * c.M));
  std::vector<fftw_complex> f_hat(static_cast<std::size_t>(coefficients)), f(c.M);
  p.x = x.data();
  p.f_hat = f_hat.data();
  p.f = f.data();
  std::vector<int> N = c.N, n = c.n;
  if (c.defaults)
    plim_init(&p, c.d, N.data(), c.M);
  else
    plim_init_lin(&p, c.d, N.data(), c.M, n.data(), c.m, c.K, c.flags, FFTW_ESTIMATE);

  bool any_outside = false;
  for (int j = 0; j < c.M; ++j) {
    for (int t = 0; t < c.d; ++t) {
      const double v = gen.coordinate(c.n[t], c.outside);
      p.x[j * c.d + t] = v;
      any_outside = any_outside || !(v >= -0.5 && v < 0.5);
    }
  }
  plimtest::Random data(static_cast<std::uint64_t>(gen.uniform(0, 1 << 30)));
  data.complex(p.f_hat, p.coefficient_count);
  data.complex(p.f, p.node_count);
  const std::vector<cplx> in = values(p.f, p.node_count);

  const char *problem = plim_check(&p);
  plim_precompute_one_psi(&p);
  plim_trafo(&p);
  const std::vector<cplx> fast = values(p.f, p.node_count);
  plim_trafo_direct(&p);
  const std::vector<cplx> exact = values(p.f, p.node_count);
  for (int j = 0; j < c.M; ++j) plimtest::put(p.f[j], in[j]);
  plim_adjoint(&p);
  const std::vector<cplx> fast_adj = values(p.f_hat, p.coefficient_count);
  for (int j = 0; j < c.M; ++j) plimtest::put(p.f[j], in[j]);
  plim_adjoint_direct(&p);
  const std::vector<cplx> exact_adj = values(p.f_hat, p.coefficient_count);

  double sigma_min = 1e300;
  for (int t = 0; t < c.d; ++t) sigma_min = std::min(sigma_min, p.sigma[t]);
  if (!fast_sizes(c)) {
    // The direct sums themselves, bit for bit.
    EXPECT_TRUE(same_bits(fast, exact));
    EXPECT_TRUE(same_bits(fast_adj, exact_adj));
  } else if (!problem && c.m >= 4 && sigma_min >= 1.5 && c.M > 0) {
    const std::vector<double> sigma(p.sigma, p.sigma + c.d);
    const int K = (p.flags & PRE_LIN_PSI) && !(p.flags & FG_PSI) ? static_cast<int>(p.K) : 0;
    const double bound = error_bound(c.m, sigma, K);
    EXPECT_LT(rel_error(fast, exact), bound);
    EXPECT_LT(rel_error(fast_adj, exact_adj), bound);
  }
  if (any_outside) {
    ASSERT_NE(problem, nullptr);
    EXPECT_STREQ(problem, "ths->x out of range [-0.5,0.5)");
  }
  plim_finalize(&p);
  EXPECT_EQ(p.N, nullptr);
}

TEST(RandomPlans, SanitizerCleanAndAsAccurateAsTheWindow) {
  Generator gen(20240601);
  for (int i = 0; i < 300; ++i) {
    const Case c = gen.plan();
    SCOPED_TRACE("case " + std::to_string(i) + ": " + c.describe());
    run(gen, c);
    if (HasFailure()) break;  // the first failing case tells enough
  }
}

}  // namespace
