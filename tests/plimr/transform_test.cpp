// The SO(3) transform and adjoint: the direct forms against the naive
// triple sum, the fast forms against the direct ones, adjointness, the
// sign and normalisation flags, and the bandwidth 0 shortcut.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "plimr/so3_plan.hpp"

namespace {

using plimtest::cplx;
using plimtest::rel_error;
using plimtest::So3Options;
using plimtest::So3Plan;

// Selects the direct form of both stages, the core transform and the polynomial stage; either bit
// alone leaves the other stage fast.
constexpr unsigned kDirect = PLIMR_DIRECT_CORE | PLIMR_DIRECT_POLY;

// Leaves out the other flags, kDirect among them, so a message that has to tell those apart must
// print the number as well.
std::string flag_name(unsigned flags) {
  std::string s;
  if (flags & PLIMR_ORTHONORMAL) s += "Orthonormal";
  if (flags & PLIMR_PHASE_SIGNS) s += "PhaseSigns";
  return s.empty() ? "Plain" : s;
}

// ---------------------------------------------------------------------------

struct NaiveCase {
  int N;
  unsigned flags;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of NaiveCase.
void PrintTo(const NaiveCase &c, std::ostream *os) { *os << "N" << c.N << flag_name(c.flags); }

class DirectAgainstNaive : public ::testing::TestWithParam<NaiveCase> {};

TEST_P(DirectAgainstNaive, TransformAndAdjoint) {
  const auto [N, flags] = GetParam();
  const int M = 30;
  So3Options o;
  // The flags under test go to the plan and to so3_naive alike, so both apply the same factor to
  // each coefficient.
  o.flags = PLIMR_DEFAULT_FLAGS | kDirect | flags;
  So3Plan plan(N, M, o);
  plan.random(7 + N);
  const auto f_hat = plan.f_hat(), f = plan.f();
  const auto ref = plimtest::so3_naive(true, N, M, plan.p.x, plan.p.f_hat, flags);
  EXPECT_LT(rel_error(plan.trafo(), ref), 1e-12);
  // trafo() has overwritten f with its result, so the random samples are put back. The reference
  // is taken before adjoint() runs, since it reads the same f.
  plan.set_f(f);
  const auto ref_adj = plimtest::so3_naive(false, N, M, plan.p.x, plan.p.f, flags);
  EXPECT_LT(rel_error(plan.adjoint(), ref_adj), 1e-12);
}

// Six plain cases for N = 1..6, then two bandwidths for each of the three flag combinations, 12 in
// all. Each pair of N and flags occurs once, which keeps the generated test names distinct, as
// GoogleTest requires.
std::vector<NaiveCase> naive_cases() {
  std::vector<NaiveCase> v;
  for (int N = 1; N <= 6; ++N) v.push_back({N, 0});
  for (unsigned f : {PLIMR_ORTHONORMAL, PLIMR_PHASE_SIGNS, PLIMR_ORTHONORMAL | PLIMR_PHASE_SIGNS})
    for (int N : {2, 5}) v.push_back({N, f});
  return v;
}

INSTANTIATE_TEST_SUITE_P(SmallBandwidths, DirectAgainstNaive, ::testing::ValuesIn(naive_cases()),
                         [](const auto &info) {
                           return "N" + std::to_string(info.param.N) + flag_name(info.param.flags);
                         });

// The fast paths of both stages against the direct forms.
TEST(FastAgainstNaive, DefaultPlanAtSmallBandwidths) {
  // These bandwidths are small enough for the triple sum, so the fast path is held to it without a
  // direct plan in between, and to 1e-12 where the larger cases below allow 1e-9.
  for (int N : {1, 2, 3, 4}) {
    So3Plan plan(N, 25);
    plan.random(40 + N);
    const auto f = plan.f();
    const auto ref = plimtest::so3_naive(true, N, 25, plan.p.x, plan.p.f_hat, 0);
    EXPECT_LT(rel_error(plan.trafo(), ref), 1e-12) << N;
    plan.set_f(f);
    const auto ref_adj = plimtest::so3_naive(false, N, 25, plan.p.x, plan.p.f, 0);
    EXPECT_LT(rel_error(plan.adjoint(), ref_adj), 1e-12) << N;
  }
}

// ---------------------------------------------------------------------------

struct FastCase {
  int N;
  unsigned flags;
  int fft_length;  // 0: the default 8N
  const char *name;
};

void PrintTo(const FastCase &c, std::ostream *os) { *os << c.name; }

class FastAgainstDirect : public ::testing::TestWithParam<FastCase> {};

// The reference here is the direct plan, itself checked against the triple sum above, because that
// sum grows too slow at these bandwidths.
TEST_P(FastAgainstDirect, TransformAndAdjoint) {
  const FastCase &c = GetParam();
  const int M = 60;
  So3Options fast, direct;
  fast.flags = PLIMR_DEFAULT_FLAGS | c.flags;
  fast.fft_length = c.fft_length;
  // The reference keeps the case's other flags: normalisation and signs change the values, so
  // dropping them would compare two different transforms.
  direct.flags = PLIMR_DEFAULT_FLAGS | kDirect | (c.flags & ~kDirect);
  direct.fft_length = c.fft_length;
  So3Plan a(c.N, M, fast), b(c.N, M, direct);
  // The same seed, N and M draw the same nodes, coefficients and samples in both plans. One saved
  // copy of f therefore serves both.
  a.random(3);
  b.random(3);
  const auto f = a.f();
  EXPECT_LT(rel_error(a.trafo(), b.trafo()), 1e-9);
  // Each plan's f now holds its own transform, and the two differ by rounding. Putting the same
  // samples back keeps that difference out of the adjoint comparison.
  a.set_f(f);
  b.set_f(f);
  EXPECT_LT(rel_error(a.adjoint(), b.adjoint()), 1e-9);
}

// N = 32 on an oversampled grid of 2(2N+2) points per dimension instead of
// the default 8N, which would need two 256^3 buffers.
const FastCase kFastCases[] = {
    {8, 0, 0, "N8"},
    {16, 0, 0, "N16"},
    {32, 0, 132, "N32"},
    {16, PLIMR_UNSTABILIZED, 0, "N16Unstabilized"},
    {16, PLIMR_DIRECT_CORE, 0, "N16FastPolyOnly"},
    {16, PLIMR_DIRECT_POLY, 0, "N16FastCoreOnly"},
    {11, PLIMR_DIRECT_POLY, 0, "N11FastCoreOnly"},
    {13, PLIMR_ORTHONORMAL | PLIMR_PHASE_SIGNS, 0, "N13OrthonormalPhaseSigns"},
};

INSTANTIATE_TEST_SUITE_P(Bandwidths, FastAgainstDirect, ::testing::ValuesIn(kFastCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// <A a, v> = <a, A^H v> (sum conj(x) y), fast and direct.

TEST(Adjointness, FastAndDirectPaths) {
  for (unsigned flags : {0u, kDirect, PLIMR_ORTHONORMAL | PLIMR_PHASE_SIGNS}) {
    const int N = 9, M = 50;
    So3Options o;
    o.flags = PLIMR_DEFAULT_FLAGS | flags;
    So3Plan plan(N, M, o);
    plan.random(11);
    // Both inputs are copied first, because trafo() overwrites f and adjoint() overwrites f_hat.
    const auto a = plan.f_hat(), v = plan.f();
    const auto Aa = plan.trafo();
    plan.set_f(v);
    const auto AHv = plan.adjoint();
    cplx lhs = 0, rhs = 0;
    for (int j = 0; j < M; ++j) lhs += std::conj(Aa[j]) * v[j];
    for (std::size_t i = 0; i < a.size(); ++i) rhs += std::conj(a[i]) * AHv[i];
    double nAa = 0, nv = 0;
    for (int j = 0; j < M; ++j) nAa += std::norm(Aa[j]), nv += std::norm(v[j]);
    // ||Aa|| ||v|| bounds |<Aa, v>| by the Cauchy-Schwarz inequality, so the tolerance stays
    // sensible even when the product itself is small through cancellation.
    EXPECT_LT(std::abs(lhs - rhs), 1e-12 * std::sqrt(nAa * nv)) << flag_name(flags) << flags;
  }
}

// ---------------------------------------------------------------------------
// The pairs' polynomial stage runs on the default team (or one thread):
// each pair is computed by one thread alone with the same workspace, so
// with the core's direct sums (which sum every node and coefficient on one
// thread) the results are the same bits at every thread count, and with
// the fast core stage they agree to rounding.

TEST(Threads, ResultsDoNotDependOnTheThreadCount) {
  const int N = 12, M = 300, counts[] = {1, 3, 8};
  const int saved = omp_get_max_threads();
  for (unsigned flags : {unsigned{PLIMR_DIRECT_CORE}, 0u, kDirect | PLIMR_ORTHONORMAL}) {
    std::vector<cplx> trafo[3], adjoint[3];
    for (int i = 0; i < 3; ++i) {
      omp_set_num_threads(counts[i]);
      So3Options o;
      o.flags = PLIMR_DEFAULT_FLAGS | flags;
      So3Plan plan(N, M, o);
      plan.random(5);
      const auto v = plan.f();
      trafo[i] = plan.trafo();
      plan.set_f(v);
      adjoint[i] = plan.adjoint();
    }
    for (int i = 1; i < 3; ++i) {
      SCOPED_TRACE("flags " + std::to_string(flags) + ", threads " + std::to_string(counts[i]));
      if (flags & PLIMR_DIRECT_CORE) {
        EXPECT_EQ(trafo[i], trafo[0]);
        EXPECT_EQ(adjoint[i], adjoint[0]);
      } else {
        EXPECT_LT(rel_error(trafo[i], trafo[0]), 1e-14);
        EXPECT_LT(rel_error(adjoint[i], adjoint[0]), 1e-14);
      }
    }
  }
  omp_set_num_threads(saved);
}

// ---------------------------------------------------------------------------

// Each rule negates once: (1,1,0) and (1,-1,1) change sign, (1,-1,0) and
// (1,-1,-1) keep theirs.
TEST(PhaseSigns, OneRuleNegatesTwoRulesCancel) {
  const int N = 1, M = 7;
  struct Case {
    int l, k, m;
    double sign;
  };
  // The rules are k negative and odd, m negative and odd, and k+m odd. For (1,0,-1) the second and
  // third apply and cancel; for (1,0,1) the third applies alone and negates; for (1,-1,-1) the
  // first two cancel and the sum -2 is even.
  const Case cases[] = {{1, 1, 0, -1}, {1, -1, 1, -1}, {1, -1, 0, 1}, {1, -1, -1, 1},
                        {0, 0, 0, 1},  {1, 0, 0, 1},   {1, 0, -1, 1}, {1, 0, 1, -1}};
  So3Options plain, signs;
  signs.flags = PLIMR_DEFAULT_FLAGS | PLIMR_PHASE_SIGNS;
  So3Plan a(N, M, plain), b(N, M, signs);
  // Equal seeds give both plans the same nodes; the random coefficients are replaced below.
  a.random(5);
  b.random(5);
  for (const Case &c : cases) {
    // Position of (l, k, m): pairs before (k, m) in k-major, m-minor order.
    std::int64_t pos = 0;
    // Sets a single coefficient to 1 and rewrites all others to 0, which also clears the previous
    // case. For N = 1 the three pairs with k = -1 take positions 0 to 2, (0,-1) takes 3 and (0,0)
    // takes 4 and 5 for l = 0 and 1, so (1,1,0) ends up at 8.
    for (int k = -N; k <= N; ++k)
      for (int m = -N; m <= N; ++m)
        for (int l = std::max(std::abs(k), std::abs(m)); l <= N; ++l, ++pos)
          for (So3Plan *p : {&a, &b}) {
            const bool hit = l == c.l && k == c.k && m == c.m;
            p->p.f_hat[pos][0] = hit ? 1.0 : 0.0;
            p->p.f_hat[pos][1] = 0.0;
          }
    const auto fa = a.trafo(), fb = b.trafo();
    for (int j = 0; j < M; ++j) {
      EXPECT_NEAR(fb[j].real(), c.sign * fa[j].real(), 1e-14) << c.l << c.k << c.m;
      EXPECT_NEAR(fb[j].imag(), c.sign * fa[j].imag(), 1e-14) << c.l << c.k << c.m;
    }
    // Two zero results would pass the sign comparison, so the samples must also be visibly
    // nonzero.
    EXPECT_GT(std::abs(fa[0]) + std::abs(fa[1]), 1e-3);
  }
}

// ---------------------------------------------------------------------------
// Bandwidth 0: no core plan; the transform writes f_hat[0] (times the
// degree-0 factor sqrt(1/2)/(2 pi) under PLIMR_ORTHONORMAL) to every
// sample, the adjoint the sum of the samples, whatever the other flags.

TEST(BandwidthZero, ShortcutWithAndWithoutNormalisation) {
  // The general factor sqrt((2l+1)/2)/(2 pi) at l = 0.
  const double s0 = std::sqrt(0.5) / (2 * M_PI);
  for (unsigned extra : {0u, kDirect | PLIMR_PHASE_SIGNS | PLIMR_UNSTABILIZED}) {
    for (unsigned ortho : {0u, unsigned{PLIMR_ORTHONORMAL}}) {
      So3Options o;
      o.flags = PLIMR_DEFAULT_FLAGS | extra | ortho;
      const int M = 9;
      So3Plan plan(0, M, o);
      EXPECT_EQ(plan.p.core_plan.d, 0);
      EXPECT_EQ(plan.p.core_plan.f_hat, nullptr);
      plan.random(2);  // the precomputation has nothing to do
      const double s = ortho ? s0 : 1.0;
      plan.p.f_hat[0][0] = 1.5;
      plan.p.f_hat[0][1] = -0.25;
      const auto f = plan.trafo();
      for (const auto &v : f) {
        EXPECT_DOUBLE_EQ(v.real(), 1.5 * s);
        EXPECT_DOUBLE_EQ(v.imag(), -0.25 * s);
      }
      cplx sum = 0;
      // After the transform all samples are equal. The weights 1 to 9 make them differ, so an
      // adjoint that used one sample nine times would fail. With s = 1 the real part is 1.5 * 45 =
      // 67.5, which is exact in binary.
      for (int j = 0; j < M; ++j) sum += plimtest::get(plan.p.f[j]) * double(j + 1);
      for (int j = 0; j < M; ++j)
        plimtest::put(plan.p.f[j], plimtest::get(plan.p.f[j]) * double(j + 1));
      const auto fh = plan.adjoint();
      EXPECT_NEAR(fh[0].real(), sum.real() * s, 1e-15);
      EXPECT_NEAR(fh[0].imag(), sum.imag() * s, 1e-15);
    }
  }
}

// ---------------------------------------------------------------------------
// Every window table of the core plan gets filled by the precomputation.

struct TableCase {
  unsigned bits;
  const char *name;
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class CoreTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(CoreTables, FastMatchesDirect) {
  const unsigned base = PRE_PHI_HUT | FFT_OUT_OF_PLACE | FFT_INIT;
  So3Options fast, direct;
  fast.core_flags = base | GetParam().bits;
  // The reference has none of the table bits and sums the core directly. Both plans keep the fast
  // polynomial stage, so a difference points to the core plan and its tables.
  direct.core_flags = base;
  direct.flags = PLIMR_DEFAULT_FLAGS | PLIMR_DIRECT_CORE;
  const int N = 6, M = 40;
  So3Plan a(N, M, fast), b(N, M, direct);
  a.random(9);
  b.random(9);
  const auto f = a.f();
  // PRE_LIN_PSI gets a looser bound than the other strategies, which must reach 1e-10.
  const double tol = (GetParam().bits & PRE_LIN_PSI) ? 1e-7 : 1e-10;
  EXPECT_LT(rel_error(a.trafo(), b.trafo()), tol);
  a.set_f(f);
  b.set_f(f);
  EXPECT_LT(rel_error(a.adjoint(), b.adjoint()), tol);
}

const TableCase kTables[] = {
    {PRE_PSI, "PrePsi"},
    {PRE_PSI | SORT_NODES | OMP_BLOCKWISE_ADJOINT, "PrePsiBlockwise"},
    {PRE_PSI | FG_PSI, "PrePsiAndFgPsi"},
    {PRE_LIN_PSI, "PreLinPsi"},
    {PRE_FULL_PSI, "PreFullPsi"},
    {PRE_FG_PSI, "PreFgPsi"},
    {FG_PSI | SORT_NODES, "FgPsiSorted"},
    {0, "NoTable"},
};

INSTANTIATE_TEST_SUITE_P(Strategies, CoreTables, ::testing::ValuesIn(kTables),
                         [](const auto &info) { return std::string(info.param.name); });

// The transform reads f_hat and f from the header afresh at every call.
TEST(Header, TransformsRunThroughTheHeaderOnTheCurrentArrays) {
  const int N = 3, M = 12;
  So3Plan plan(N, M);
  plan.random(21);
  const auto expected = plan.trafo();
  std::vector<cplx> other_f(M), other_f_hat(plan.f_hat());
  // Kept for the end: the plan owns its arrays and frees whatever p.f and p.f_hat point to, which
  // must never be the memory of the vectors.
  fftw_complex *own_f = plan.p.f, *own_f_hat = plan.p.f_hat;
  // The header overlays the start of the plan, so setting h->f and h->f_hat redirects plan.p.f and
  // plan.p.f_hat.
  auto *h = reinterpret_cast<plan_header_complex *>(&plan.p);
  h->f = reinterpret_cast<fftw_complex *>(other_f.data());
  h->f_hat = reinterpret_cast<fftw_complex *>(other_f_hat.data());
  h->trafo_fn(&plan.p);
  // Exactly zero, not merely small: the same coefficients through the same code have to give the
  // same values in the new array.
  EXPECT_EQ(rel_error(other_f, expected), 0.0);
  h->adjoint_fn(&plan.p);
  plan.p.f = own_f;
  plan.p.f_hat = own_f_hat;
  const auto adj = plan.adjoint();
  // The adjoint through the header read other_f, so the plan's own array gets these samples before
  // the two results are compared.
  plan.set_f(other_f);
  EXPECT_EQ(rel_error(other_f_hat, plan.adjoint()), 0.0);
  (void)adj;
}

// Both stages run in the plan's own rows: a call allocates nothing.
TEST(Allocation, TransformsAllocateNothing) {
  for (unsigned flags : {0u, kDirect}) {
    So3Options o;
    o.flags = PLIMR_DEFAULT_FLAGS | flags;
    So3Plan plan(7, 20, o);
    plan.random(4);
    // Started after set-up and precomputation, which may allocate, so the count covers just the
    // two calls below.
    plimtest::AllocCounter count;
    plimr_trafo(&plan.p);
    plimr_adjoint(&plan.p);
    EXPECT_EQ(count.allocations(), 0) << flags;
  }
}

}  // namespace
