// The sparse transforms: the direct sums against a naive sum over the
// frequencies that sparse_to_full names and against the core's direct sums
// of the full plan that plimh_cp fills; the fast transform and adjoint
// against the direct sums over the levels, cut-offs and core strategies
// that reach every block path; adjointness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plimh/sparse_fixture.hpp"
#include "support/support.hpp"

namespace {

using plimh_fixture::Options;
using plimh_fixture::rel_error;
using plimh_fixture::SparsePlan;
using plimtest::cplx;
using plimtest::lcplx;

// The frequency of full-grid index idx, read digit by digit.
std::vector<long long> frequency(long long idx, int d, int J) {
  const long long Nf = 1LL << (J + 2);
  std::vector<long long> k(d);
  for (int t = d - 1; t >= 0; --t) {
    k[t] = idx % Nf - Nf / 2;
    idx /= Nf;
  }
  return k;
}

// sum_i c_i exp(sign 2 pi i k(i).x_j) for every node (sign -1), or
// sum_j c_j exp(sign 2 pi i k(i).x_j) for every coefficient (sign +1), in
// long double.
std::vector<cplx> naive(const SparsePlan &plan, const std::vector<cplx> &c, int sign) {
  const long double two_pi = 6.283185307179586476925286766559L;
  const int d = plan.dim(), J = plan.p.J;
  const std::int64_t K = plan.coefficients(), M = plan.nodes();
  std::vector<lcplx> acc(sign < 0 ? M : K);
  for (std::int64_t i = 0; i < K; ++i) {
    const std::vector<long long> k = frequency(plan.p.sparse_to_full[i], d, J);
    for (std::int64_t j = 0; j < M; ++j) {
      long double phase = 0;
      for (int t = 0; t < d; ++t) phase += k[t] * static_cast<long double>(plan.x()[j * d + t]);
      const lcplx e(std::cos(two_pi * phase), sign * std::sin(two_pi * phase));
      if (sign < 0)
        acc[j] += lcplx(c[i]) * e;
      else
        acc[i] += lcplx(c[j]) * e;
    }
  }
  std::vector<cplx> out;
  for (const lcplx &v : acc) out.emplace_back(double(v.real()), double(v.imag()));
  return out;
}

std::vector<cplx> random_vector(std::int64_t n, int seed) {
  plimtest::Random r(seed);
  std::vector<cplx> v(n);
  for (cplx &z : v) z = {r.uniform(-1, 1), r.uniform(-1, 1)};
  return v;
}

struct Case {
  int d, J, m, M;
  unsigned core_flags;
};

std::string name(const Case &c) {
  std::string s = "d" + std::to_string(c.d) + "_J" + std::to_string(c.J) + "_m" +
                  std::to_string(c.m) + "_M" + std::to_string(c.M);
  if (c.core_flags & OMP_BLOCKWISE_ADJOINT) s += "_blockwise";
  if (c.core_flags & PRE_LIN_PSI) s += "_lin";
  return s;
}

void PrintTo(const Case &c, std::ostream *os) { *os << name(c); }

Options options(const Case &c) { return plimh_fixture::options(c.d, c.J, c.m, c.M, c.core_flags); }

// ---------------------------------------------------------------------------
// Direct sums

class DirectSums : public ::testing::TestWithParam<Case> {};

TEST_P(DirectSums, MatchNaiveSums) {
  SparsePlan plan(options(GetParam()));
  plan.random(7);
  const std::vector<cplx> f_hat = plan.f_hat();
  EXPECT_LT(rel_error(plan.trafo_direct(), naive(plan, f_hat, -1)), 1e-13);
  const std::vector<cplx> f = random_vector(plan.nodes(), 8);
  plan.set_f(f);
  EXPECT_LT(rel_error(plan.adjoint_direct(), naive(plan, f, +1)), 1e-13);
}

TEST_P(DirectSums, MatchTheCoreSumsOfTheFullPlan) {
  const Case c = GetParam();
  SparsePlan plan(options(c));
  plan.random(9);
  const int Nf = 1 << (c.J + 2);
  int N[3] = {Nf, Nf, Nf};
  plim_plan full;
  plim_init_guru(&full, c.d, N, c.M, N, c.m, MALLOC_X | MALLOC_F_HAT | MALLOC_F, 0);
  // Stale values that plimh_cp must overwrite.
  for (std::int64_t i = 0; i < full.coefficient_count; ++i) full.f_hat[i][0] = full.f_hat[i][1] = 9;
  plimh_cp(&plan.p, &full);

  std::vector<bool> listed(full.coefficient_count, false);
  for (std::int64_t i = 0; i < plan.coefficients(); ++i) {
    const std::int64_t k = plan.p.sparse_to_full[i];
    listed[k] = true;
    EXPECT_EQ(full.f_hat[k][0], plan.p.f_hat[i][0]);
    EXPECT_EQ(full.f_hat[k][1], plan.p.f_hat[i][1]);
  }
  for (std::int64_t k = 0; k < full.coefficient_count; ++k) {
    if (!listed[k]) {
      ASSERT_TRUE(full.f_hat[k][0] == 0 && full.f_hat[k][1] == 0) << k;
    }
  }
  for (std::int64_t i = 0; i < c.d * c.M; ++i) ASSERT_EQ(full.x[i], plan.x()[i]);

  plim_trafo_direct(&full);
  std::vector<cplx> core(c.M);
  for (int j = 0; j < c.M; ++j) core[j] = {full.f[j][0], full.f[j][1]};
  EXPECT_LT(rel_error(plan.trafo_direct(), core), 1e-13);
  plim_finalize(&full);
}

INSTANTIATE_TEST_SUITE_P(Levels, DirectSums,
                         ::testing::Values(Case{2, 0, 4, 9, 0}, Case{2, 1, 4, 9, 0},
                                           Case{2, 3, 4, 20, 0}, Case{3, 0, 4, 9, 0},
                                           Case{3, 1, 4, 9, 0}, Case{3, 2, 4, 15, 0}),
                         [](const auto &info) { return name(info.param); });

TEST(DirectSums, IndexZeroIsTheLowestCornerOfTheFullGrid) {
  for (int d : {2, 3}) {
    const Options o = plimh_fixture::options(d, 1, 4, 5);
    SparsePlan plan(o);
    plan.random(3);
    for (std::int64_t i = 0; i < plan.coefficients(); ++i) {
      plan.p.sparse_to_full[i] = 0;
      plan.p.f_hat[i][0] = i == 0 ? 1.0 : 0.0;
      plan.p.f_hat[i][1] = 0.0;
    }
    const std::vector<cplx> f = plan.trafo_direct();
    // Frequency (-Nf/2, ...) = (-4, ...): exp(+2 pi i 4 sum_t x_t).
    for (int j = 0; j < o.M; ++j) {
      double s = 0;
      for (int t = 0; t < d; ++t) s += plan.x()[j * d + t];
      EXPECT_NEAR(f[j].real(), std::cos(2 * M_PI * 4 * s), 1e-12);
      EXPECT_NEAR(f[j].imag(), std::sin(2 * M_PI * 4 * s), 1e-12);
    }
    // Put a valid index set back for the release (the plan owns it).
    const auto freq = plimh_fixture::cross_frequencies(d, o.J);
    for (std::size_t i = 0; i < freq.size(); ++i)
      plan.p.sparse_to_full[i] =
          static_cast<std::int32_t>(plimh_fixture::full_index(freq[i], d, 1));
  }
}

// ---------------------------------------------------------------------------
// Fast transform and adjoint

// Relative error that the Kaiser-Bessel window allows at oversampling 2.
double tolerance(int m) { return m >= 8 ? 1e-12 : (m >= 4 ? 1e-6 : 4e-3); }

class FastAgainstDirect : public ::testing::TestWithParam<Case> {};

TEST_P(FastAgainstDirect, TransformAndAdjoint) {
  const Case c = GetParam();
  SparsePlan plan(options(c));
  plan.random(11 + c.J);
  const std::vector<cplx> exact = plan.trafo_direct();
  EXPECT_LT(rel_error(plan.trafo(), exact), tolerance(c.m));
  // A second call must not depend on what the first left in the plans.
  EXPECT_LT(rel_error(plan.trafo(), exact), tolerance(c.m));

  plan.set_f(random_vector(plan.nodes(), 12 + c.J));
  const std::vector<cplx> exact_adj = plan.adjoint_direct();
  // Stale coefficients: every one is written by exactly one block.
  for (std::int64_t i = 0; i < plan.coefficients(); ++i) plan.p.f_hat[i][0] = NAN;
  EXPECT_LT(rel_error(plan.adjoint(), exact_adj), tolerance(c.m));
}

TEST_P(FastAgainstDirect, AdjointIsTheConjugateTranspose) {
  const Case c = GetParam();
  SparsePlan plan(options(c));
  plan.random(21);
  const std::vector<cplx> f_hat = plan.f_hat(), g = random_vector(plan.nodes(), 22);
  const std::vector<cplx> Af = plan.trafo();
  plan.set_f(g);
  const std::vector<cplx> Ag = plan.adjoint();
  cplx lhs = 0, rhs = 0;  // <A f_hat, g> and <f_hat, A^H g>
  double scale = 0;
  for (std::size_t j = 0; j < g.size(); ++j) {
    lhs += std::conj(Af[j]) * g[j];
    scale += std::abs(Af[j]) * std::abs(g[j]);
  }
  for (std::size_t i = 0; i < f_hat.size(); ++i) rhs += std::conj(f_hat[i]) * Ag[i];
  EXPECT_LT(std::abs(lhs - rhs), 1e-13 * scale);
}

constexpr unsigned kBlockwise = SORT_NODES | OMP_BLOCKWISE_ADJOINT;

// d = 2: J = 0 .. 6 at m = 4 and 8; J = 6 (m = 4) and J = 8 (m = 8) reach
// the core's fast path in the level blocks, the others the line sums and
// the block's direct sum. d = 3: J = 0 .. 4; J = 5 at m = 4 reaches the
// plane sums, J = 6 the fast path; m = 2 at J = 3 the plane sums as well.
std::vector<Case> fast_cases() {
  std::vector<Case> cases;
  for (int m : {4, 8}) {
    for (int J = 0; J <= 6; ++J) cases.push_back({2, J, m, 80, 0});
    for (int J = 0; J <= 4; ++J) cases.push_back({3, J, m, 40, 0});
  }
  cases.push_back({2, 8, 8, 60, 0});
  cases.push_back({3, 5, 4, 40, 0});
  cases.push_back({3, 6, 4, 30, 0});
  cases.push_back({3, 3, 2, 40, 0});
  cases.push_back({2, 6, 4, 80, kBlockwise});
  cases.push_back({3, 6, 4, 30, kBlockwise});
  cases.push_back({2, 6, 4, 80, PRE_LIN_PSI});
  cases.push_back({3, 5, 4, 40, PRE_LIN_PSI});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, FastAgainstDirect, ::testing::ValuesIn(fast_cases()),
                         [](const auto &info) { return name(info.param); });

TEST(FastSparse, LevelOutsideTheFastRangeGivesTheDirectSums) {
  SparsePlan plan(plimh_fixture::options(2, 2, 4, 50));
  plan.random(5);
  plan.p.J = -1;
  const std::vector<cplx> exact = plan.trafo_direct();
  EXPECT_EQ(plan.trafo(), exact);
  const std::vector<cplx> exact_adj = plan.adjoint_direct();
  EXPECT_EQ(plan.adjoint(), exact_adj);
  plan.p.J = 2;  // the release counts the FFT plans by the level
}

}  // namespace

// ---------------------------------------------------------------------------
// Records that do not fit: nothing is written outside the arrays.

TEST(SparseCopy, SkipsIndicesOutsideTheFullPlanAndCopiesTheNodesItHolds) {
  SparsePlan plan(plimh_fixture::options(2, 1, 4, 12));
  plan.random(2);
  const int Nf = 8;
  int N[2] = {Nf, Nf};
  plim_plan full;  // fewer nodes than the sparse plan
  plim_init_guru(&full, 2, N, 5, N, 4, MALLOC_X | MALLOC_F_HAT | MALLOC_F, 0);
  const std::int32_t first = plan.p.sparse_to_full[0], last = plan.p.sparse_to_full[1];
  plan.p.sparse_to_full[0] = -1;
  plan.p.sparse_to_full[1] = Nf * Nf;
  plimh_cp(&plan.p, &full);
  double sum = 0;
  for (std::int64_t k = 0; k < full.coefficient_count; ++k) sum += std::abs(full.f_hat[k][0]);
  double expected = 0;
  for (std::int64_t i = 2; i < plan.coefficients(); ++i) expected += std::abs(plan.p.f_hat[i][0]);
  EXPECT_EQ(sum, expected);
  for (int i = 0; i < 2 * 5; ++i) EXPECT_EQ(full.x[i], plan.x()[i]);
  plan.p.sparse_to_full[0] = first;
  plan.p.sparse_to_full[1] = last;
  plim_finalize(&full);
}

TEST(SparseDimension, AnyValueButTwoTakesTheThreeDimensionalLayout) {
  SparsePlan plan(plimh_fixture::options(3, 2, 4, 30));
  plan.p.d = 5;
  plan.random(3);
  const std::vector<cplx> exact = plan.trafo_direct();
  EXPECT_LT(rel_error(plan.trafo(), exact), tolerance(4));
  plan.p.d = 3;
  EXPECT_EQ(plan.trafo_direct(), exact);
}
