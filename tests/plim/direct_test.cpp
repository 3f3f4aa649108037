// Direct sums against the naive long-double sums of the test support, the
// small cases with known values, adjointness, and the properties callers
// rely on: whole outputs overwritten, array pointers read at each call,
// results independent of the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace {

using plimtest::cplx;
constexpr unsigned kOwnArrays = MALLOC_X | MALLOC_F_HAT | MALLOC_F;

// Copies of plan arrays (std::complex<double> has the layout of
// fftw_complex).
using Values = std::vector<cplx>;
Values save(const fftw_complex *a, std::int64_t n) {
  Values v(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) v[i] = plimtest::get(a[i]);
  return v;
}
void load(fftw_complex *a, const Values &v) {
  for (std::size_t i = 0; i < v.size(); ++i) plimtest::put(a[i], v[i]);
}
fftw_complex *raw(Values &v) { return reinterpret_cast<fftw_complex *>(v.data()); }

bool same_bits(const fftw_complex *a, const Values &b) {
  return std::memcmp(a, b.data(), sizeof(cplx) * b.size()) == 0;
}

// A plan with its own arrays and nothing else: the direct sums need only
// sizes, nodes and the two arrays.
struct Plan {
  plim_plan p{};
  std::vector<int> N;
  explicit Plan(std::vector<int> bandwidths, int M, std::uint64_t seed = 1) : N(bandwidths) {
    std::vector<int> n(N.size());
    for (std::size_t t = 0; t < N.size(); ++t) n[t] = 2 * N[t];
    plim_init_guru(&p, static_cast<int>(N.size()), N.data(), M, n.data(), 1, kOwnArrays, 0x41);
    plimtest::Random rng(seed);
    rng.nodes(p.x, p.d * M);
    rng.complex(p.f_hat, p.coefficient_count);
    rng.complex(p.f, M);
  }
  ~Plan() { plim_finalize(&p); }
  int d() const { return static_cast<int>(N.size()); }
  std::string name() const {
    std::string s = "N = {";
    for (int v : N) s += std::to_string(v) + ",";
    return s + "}";
  }
};

struct SumCase {
  std::vector<int> N;
  int M;
};

// Odd bandwidths included: the frequencies then run from -(N/2) to
// N - N/2 - 1 in both sums, as in the naive reference.
const SumCase kSums[] = {{{16}, 21},   {{7}, 9},        {{2, 2}, 5},       {{8, 6}, 17},
                         {{3, 5}, 11}, {{4, 6, 2}, 13}, {{2, 4, 2, 4}, 7}, {{4, 2, 2, 2}, 6}};

TEST(Direct, TransformMatchesNaiveSum) {
  for (const auto &c : kSums) {
    Plan plan(c.N, c.M);
    SCOPED_TRACE(plan.name());
    plim_trafo_direct(&plan.p);
    const auto want = plimtest::naive_trafo(plan.d(), c.N.data(), c.M, plan.p.x, plan.p.f_hat);
    EXPECT_LT(plimtest::rel_l2(plan.p.f, want), 1e-13);
  }
}

TEST(Direct, AdjointMatchesNaiveSum) {
  for (const auto &c : kSums) {
    Plan plan(c.N, c.M);
    SCOPED_TRACE(plan.name());
    plim_adjoint_direct(&plan.p);
    const auto want = plimtest::naive_adjoint(plan.d(), c.N.data(), c.M, plan.p.x, plan.p.f);
    EXPECT_LT(plimtest::rel_l2(plan.p.f_hat, want), 1e-13);
  }
}

// d = 1, N = 2, one node at 0.25: frequency -1 turns by exp(+i pi/2).
TEST(Direct, TwoCoefficientsAtAQuarter) {
  Plan plan({2}, 1);
  plan.p.x[0] = 0.25;
  const cplx a(0.7, -0.2), c(-1.1, 0.4), z(0.3, 0.9), i(0, 1);
  plimtest::put(plan.p.f_hat[0], a);
  plimtest::put(plan.p.f_hat[1], c);
  plim_trafo_direct(&plan.p);
  EXPECT_LT(std::abs(plimtest::get(plan.p.f[0]) - (a * i + c)), 1e-15);

  plimtest::put(plan.p.f[0], z);
  plim_adjoint_direct(&plan.p);
  EXPECT_LT(std::abs(plimtest::get(plan.p.f_hat[0]) - (-i * z)), 1e-15);
  EXPECT_LT(std::abs(plimtest::get(plan.p.f_hat[1]) - z), 1e-15);
}

// <f, A f_hat> = <A^H f, f_hat>
TEST(Direct, TransformAndAdjointAreAdjoint) {
  for (const auto &c : kSums) {
    Plan plan(c.N, c.M, 3);
    SCOPED_TRACE(plan.name());
    Values f = save(plan.p.f, c.M), f_hat = save(plan.p.f_hat, plan.p.coefficient_count);
    plim_trafo_direct(&plan.p);
    const cplx left = plimtest::inner(raw(f), plan.p.f, c.M);
    load(plan.p.f, f);
    plim_adjoint_direct(&plan.p);
    const cplx right = plimtest::inner(plan.p.f_hat, raw(f_hat), plan.p.coefficient_count);
    EXPECT_LT(std::abs(left - right), 1e-12 * std::abs(left));
  }
}

TEST(Direct, NoNodes) {
  Plan plan({8, 4}, 0);
  for (std::int64_t k = 0; k < plan.p.coefficient_count; ++k)
    plan.p.f_hat[k][0] = plan.p.f_hat[k][1] = std::numeric_limits<double>::quiet_NaN();
  plim_trafo_direct(&plan.p);
  plim_adjoint_direct(&plan.p);
  for (std::int64_t k = 0; k < plan.p.coefficient_count; ++k) {
    EXPECT_EQ(plan.p.f_hat[k][0], 0.0);
    EXPECT_EQ(plan.p.f_hat[k][1], 0.0);
  }
}

// Without dimensions the single coefficient has phase 0.
TEST(Direct, NoDimension) {
  plim_plan p{};
  plim_init_guru(&p, 0, nullptr, 3, nullptr, 1, kOwnArrays, 0x41);
  ASSERT_EQ(p.coefficient_count, 1);
  plimtest::put(p.f_hat[0], cplx(0.5, -2.0));
  plim_trafo_direct(&p);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(plimtest::get(p.f[j]), cplx(0.5, -2.0));
  for (int j = 0; j < 3; ++j) plimtest::put(p.f[j], cplx(j + 1.0, -j));
  plim_adjoint_direct(&p);
  EXPECT_EQ(plimtest::get(p.f_hat[0]), cplx(6.0, -3.0));
  plim_finalize(&p);
}

TEST(Direct, OutputsAreOverwritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto &c : kSums) {
    Plan plan(c.N, c.M);
    SCOPED_TRACE(plan.name());
    const std::int64_t K = plan.p.coefficient_count, M = c.M;
    plim_trafo_direct(&plan.p);
    const Values f = save(plan.p.f, M);
    for (std::int64_t j = 0; j < M; ++j) plan.p.f[j][0] = plan.p.f[j][1] = nan;
    plim_trafo_direct(&plan.p);
    EXPECT_TRUE(same_bits(plan.p.f, f));

    plim_adjoint_direct(&plan.p);
    const Values f_hat = save(plan.p.f_hat, K);
    for (std::int64_t k = 0; k < K; ++k) plan.p.f_hat[k][0] = plan.p.f_hat[k][1] = nan;
    plim_adjoint_direct(&plan.p);
    EXPECT_TRUE(same_bits(plan.p.f_hat, f_hat));
  }
}

// Callers such as the solvers put their own arrays into the plan between
// calls; each call works on the arrays the plan names at that moment.
TEST(Direct, ArraysAreTakenFromThePlanAtEachCall) {
  Plan plan({6, 4}, 9);
  const std::int64_t K = plan.p.coefficient_count, M = 9;
  std::vector<fftw_complex> coefficients(K), samples(M), image(M), back(K);
  plimtest::Random rng(11);
  rng.complex(coefficients.data(), K);
  rng.complex(samples.data(), M);
  fftw_complex *own_f = plan.p.f, *own_f_hat = plan.p.f_hat;
  plan.p.f_hat = coefficients.data();
  plan.p.f = image.data();
  plim_trafo_direct(&plan.p);
  EXPECT_LT(plimtest::rel_l2(image.data(), plimtest::naive_trafo(2, plan.N.data(), M, plan.p.x,
                                                                 coefficients.data())),
            1e-13);
  plan.p.f = samples.data();
  plan.p.f_hat = back.data();
  plim_adjoint_direct(&plan.p);
  EXPECT_LT(plimtest::rel_l2(back.data(), plimtest::naive_adjoint(2, plan.N.data(), M, plan.p.x,
                                                                  samples.data())),
            1e-13);
  // The plan's own arrays go back for release.
  plan.p.f = own_f;
  plan.p.f_hat = own_f_hat;
}

TEST(Direct, ResultsDoNotDependOnTheThreadCount) {
  const int saved = omp_get_max_threads();
  for (const auto &c : {SumCase{{16}, 37}, SumCase{{4, 6, 2}, 37}, SumCase{{8, 6}, 37}}) {
    Plan plan(c.N, c.M, 5);
    SCOPED_TRACE(plan.name());
    const std::int64_t K = plan.p.coefficient_count, M = c.M;
    const Values f_in = save(plan.p.f, M), f_hat_in = save(plan.p.f_hat, K);
    std::vector<Values> f, f_hat;
    for (int threads : {1, 8, 3}) {
      omp_set_num_threads(threads);
      load(plan.p.f_hat, f_hat_in);
      plim_trafo_direct(&plan.p);
      f.push_back(save(plan.p.f, M));
      load(plan.p.f, f_in);
      plim_adjoint_direct(&plan.p);
      f_hat.push_back(save(plan.p.f_hat, K));
    }
    for (std::size_t r = 1; r < f.size(); ++r) {
      EXPECT_TRUE(same_bits(raw(f[r]), f[0])) << "run " << r;
      EXPECT_TRUE(same_bits(raw(f_hat[r]), f_hat[0])) << "run " << r;
    }
  }
  omp_set_num_threads(saved);
}

}  // namespace
