// Set-up and release of cosine and sine plans: the defaults of each form,
// the sizes, the kept table bit, the window coefficients, ownership of the
// arrays, and a release that is balanced and leaves no dangling pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::AllocCounter;
using plimtest::Trig;

// Sets up real plans of both families, compares the stored fields with values worked out in the
// test, and releases them through the same interface. Trig<P> maps each typed case to the cosine
// or the sine functions, and its odd and top() carry the two differences that recur here: the
// first frequency (0 or 1) and the half period of the grid. A table strategy needs its
// precomputation between set-up and the transforms. The ownership cases count allocations and
// frees with AllocCounter, whose counts restart at reset().
template <class P>
class TrigSetup : public ::testing::Test {};

TYPED_TEST_SUITE(TrigSetup, plimtest::TrigKinds);

// For N = 16 the power of two is 16 itself. The cosine takes n = 2*16 - 2 = 30 with half period
// 29, so sigma = 29/16 = 1.8125. The sine takes n = 31 with half period 32, so sigma = 2, and it
// has 15 coefficients because k = 0 is left out.
TEST(TrigSetup, OneDimensionalDefaults) {
  plimc_plan c{};
  plimc_init_1d(&c, 16, 7);
  EXPECT_EQ(c.d, 1);
  EXPECT_EQ(c.N[0], 16);
  EXPECT_EQ(c.n[0], 30);
  EXPECT_EQ(c.sigma[0], 1.8125);
  EXPECT_EQ(c.b[0], (2.0 - 1.0 / 1.8125) * M_PI);
  EXPECT_EQ(c.m, 8);
  EXPECT_EQ(c.flags, 0x7d1u);
  EXPECT_EQ(c.fftw_flags, 0x41u);
  EXPECT_EQ(c.coefficient_count, 16);
  EXPECT_EQ(c.node_count, 7);
  EXPECT_EQ(c.grid_point_count, 30);
  EXPECT_EQ(c.r2r_kinds[0], FFTW_REDFT00);
  EXPECT_EQ(c.r2r_kinds[0], 3);
  EXPECT_NE(c.r2r_plan, nullptr);
  EXPECT_NE(c.g_buf, c.g_hat_buf);
  EXPECT_NE(c.trafo_fn, nullptr);
  EXPECT_NE(c.adjoint_fn, nullptr);
  EXPECT_NE(c.trafo_fn, c.adjoint_fn);
  plimc_finalize(&c);

  plims_plan s{};
  plims_init_1d(&s, 16, 7);
  EXPECT_EQ(s.n[0], 31);
  EXPECT_EQ(s.sigma[0], 2.0);
  EXPECT_EQ(s.coefficient_count, 15);
  EXPECT_EQ(s.grid_point_count, 31);
  EXPECT_EQ(s.r2r_kinds[0], FFTW_RODFT00);
  EXPECT_EQ(s.r2r_kinds[0], 7);
  EXPECT_EQ(s.flags, 0x7d1u);
  plims_finalize(&s);
}

TYPED_TEST(TrigSetup, EveryFormStoresItsSizesAndFlagsByDimension) {
  using Api = Trig<TypeParam>;
  // The sine has no k = 0 term, so each dimension holds N[t] - 1 coefficients: {20, 12} gives 19 *
  // 11 = 209, against 240 for the cosine.
  const int first = Api::odd ? 1 : 0;
  struct Case {
    int d;
    std::vector<int> N;
    unsigned flags;
  } cases[] = {{1, {20}, 0x7d1u}, {2, {20, 12}, 0xfd1u}, {3, {20, 12, 6}, 0xfd1u}};
  for (const auto &c : cases) {
    for (int form = 0; form < 2; ++form) {
      TypeParam p{};
      std::vector<int> N = c.N;
      if (form == 0)
        Api::init(&p, c.d, N.data(), 5);
      else if (c.d == 1)
        Api::init_1d(&p, N[0], 5);
      else if (c.d == 2)
        Api::init_2d(&p, N[0], N[1], 5);
      else
        Api::init_3d(&p, N[0], N[1], N[2], 5);
      SCOPED_TRACE("d=" + std::to_string(c.d) + (form ? " dimension form" : " init"));
      // The words for two and three dimensions carry 0x800 on top of the one-dimensional 0x7d1.
      EXPECT_EQ(p.flags, c.flags);
      EXPECT_EQ(p.fftw_flags, 0x41u);
      EXPECT_EQ(p.m, 8);
      std::int64_t count = 1, grid = 1;
      for (int t = 0; t < c.d; ++t) {
        // 2 next_power_of_2(N) - 2 (cosine) or - 1 (sine).
        int pow2 = 1;
        while (pow2 < N[t]) pow2 *= 2;
        // N = 20 rounds up to 32, which gives n = 62 (cosine) or 63 (sine); a power of two is not
        // doubled a second time.
        const int n = 2 * pow2 - (Api::odd ? 1 : 2);
        EXPECT_EQ(p.n[t], n);
        EXPECT_EQ(p.sigma[t], double(Api::top(n)) / double(N[t]));
        count *= N[t] - first;
        grid *= n;
      }
      EXPECT_EQ(p.coefficient_count, count);
      EXPECT_EQ(p.grid_point_count, grid);
      Api::finalize(&p);
    }
  }
}

// When several table bits are given, one survives, ranked PRE_FULL_PSI, PRE_PSI, PRE_FG_PSI,
// PRE_LIN_PSI. FG_PSI is not part of that choice and stays beside PRE_FG_PSI. The bit 0x800 is
// added to 0x1000 but not to the words without it.
TYPED_TEST(TrigSetup, GuruKeepsItsWordAddsSortNodesAndOneTable) {
  using Api = Trig<TypeParam>;
  struct Case {
    unsigned given, stored;
  } cases[] = {
      {0x1000u, 0x1800u},
      {PRE_PSI | PRE_LIN_PSI, PRE_PSI},
      {PRE_LIN_PSI | PRE_FG_PSI | FG_PSI, PRE_FG_PSI | FG_PSI},
      {PRE_FULL_PSI | PRE_PSI | PRE_FG_PSI | PRE_LIN_PSI, PRE_FULL_PSI},
  };
  for (const auto &c : cases) {
    int N[] = {12}, n[] = {26};
    TypeParam p{};
    Api::init_guru(&p, 1, N, 4, n, 3, c.given, FFTW_MEASURE);
    EXPECT_EQ(p.flags, c.stored) << std::hex << c.given;
    EXPECT_EQ(p.fftw_flags, unsigned{FFTW_MEASURE});
    Api::finalize(&p);
  }
}

TYPED_TEST(TrigSetup, LinearTableLengthOnlyUnderItsBit) {
  using Api = Trig<TypeParam>;
  int N[] = {12, 12}, n[] = {26, 26};
  TypeParam p{};
  // A value that set-up would not produce shows whether K was written: the linear table replaces
  // 77, any other strategy must leave it.
  p.K = 77;
  Api::init_guru(&p, 2, N, 4, n, 8, PRE_LIN_PSI | plimtest::kTrigOwned, FFTW_ESTIMATE);
  // At 1024 samples per grid step, 10240 intervals span 10 steps, which covers the cut-off 8. The
  // closing sample makes 10241 entries per dimension, hence the stride below.
  EXPECT_EQ(p.K, 10240);
  // 10241 samples per dimension; sample 0 is the window at its centre.
  for (int t = 0; t < 2; ++t) p.psi[t * 10241 + 10240] = -1.0;
  Api::precompute_one_psi(&p);
  // The centre value is the Kaiser-Bessel window sinh(b sqrt(m^2 - u^2)) / (pi sqrt(m^2 - u^2)) at
  // u = 0 with m = 8. The overwritten -1 proves that the fill includes the last index, 10240.
  for (int t = 0; t < 2; ++t) {
    const double b = p.b[t];
    EXPECT_NEAR(p.psi[t * 10241], std::sinh(8 * b) / (8 * M_PI), 1e-12 * p.psi[t * 10241]);
    EXPECT_NE(p.psi[t * 10241 + 10240], -1.0);
  }
  Api::finalize(&p);

  TypeParam q{};
  q.K = 77;
  Api::init_guru(&q, 2, N, 4, n, 8, PRE_PSI | plimtest::kTrigOwned, FFTW_ESTIMATE);
  EXPECT_EQ(q.K, 77);
  Api::finalize(&q);
}

// 1 / I0(m sqrt(b^2 - w^2)), w = 2 pi k / P, by the power series of I0.
double inverse_window_coefficient(int k, int P, int m, double b) {
  const long double w = 2 * M_PIl * k / P;
  // The root is real because w stays below b: with b = (2 - 1/sigma) pi and k < N, w is less than
  // pi / sigma, and sigma > 1 here.
  const long double z = m * std::sqrt((long double)b * b - w * w) / 2;
  long double term = 1, sum = 1;
  // I0(2z) is the sum of (z^i / i!)^2, so each term follows from the last by z^2 / i^2. For m = 8
  // and b < 2 pi, z stays under 26, and the terms are negligible long before i = 200.
  for (int i = 1; i < 200; ++i) {
    term *= z * z / ((long double)i * i);
    sum += term;
  }
  return double(1 / sum);
}

TYPED_TEST(TrigSetup, InverseWindowCoefficientsUseThePeriod) {
  using Api = Trig<TypeParam>;
  const int first = Api::odd ? 1 : 0;
  TypeParam p{};
  Api::init_2d(&p, 16, 10, 3);
  for (int t = 0; t < 2; ++t) {
    // The frequencies scale with the full period 2 top(n), not with n: n = 30 gives P = 58 for the
    // cosine, n = 31 gives P = 64 for the sine. Set-up alone fills these factors, and the sine
    // stores k = 1 at index 0.
    const int P = 2 * Api::top(int(p.n[t]));
    for (int k = first; k < p.N[t]; ++k)
      EXPECT_NEAR(p.phi_hut_inv[t][k - first], inverse_window_coefficient(k, P, 8, p.b[t]),
                  1e-13 * p.phi_hut_inv[t][k - first])
          << "t=" << t << " k=" << k;
  }
  Api::finalize(&p);
}

TYPED_TEST(TrigSetup, InPlaceGridIsOneArrayAndFlagsZeroOwnNothing) {
  using Api = Trig<TypeParam>;
  AllocCounter counter;
  {
    int N[] = {16}, n[] = {40};
    TypeParam p{};
    Api::init_guru(&p, 1, N, 9, n, 4, FFT_INIT | PRE_PSI, FFTW_ESTIMATE);
    // Both names point to one block without FFT_OUT_OF_PLACE, so release must free it once.
    EXPECT_EQ(p.g_buf, p.g_hat_buf);
    EXPECT_NE(p.r2r_plan, nullptr);
    Api::finalize(&p);
    EXPECT_EQ(counter.outstanding(), 0);
  }
  counter.reset();
  {
    int N[] = {16, 8}, n[] = {40, 20};
    TypeParam p{};
    Api::init_guru(&p, 2, N, 9, n, 4, 0, FFTW_ESTIMATE);
    EXPECT_EQ(p.x, nullptr);
    EXPECT_EQ(p.f_hat, nullptr);
    EXPECT_EQ(p.f, nullptr);
    EXPECT_EQ(p.g_hat_buf, nullptr);
    EXPECT_EQ(p.r2r_plan, nullptr);
    // N, n, sigma, r2r_kinds and b.
    EXPECT_EQ(counter.allocations(), 5);
    Api::finalize(&p);
    EXPECT_EQ(counter.frees(), 5);
  }
}

// Every flag word: set-up and precomputation allocate, release frees all
// of it and leaves each field it freed null; the record can be set up
// again.
TYPED_TEST(TrigSetup, ReleaseIsBalancedAndLeavesNoDanglingPointer) {
  using Api = Trig<TypeParam>;
  AllocCounter counter;
  const unsigned tables[] = {0, PRE_PSI, PRE_FULL_PSI, PRE_FG_PSI, PRE_LIN_PSI, FG_PSI};
  for (unsigned table : tables) {
    for (unsigned extra : {0u, unsigned{PRE_PHI_HUT}, unsigned{FFT_OUT_OF_PLACE | PRE_PHI_HUT}}) {
      const unsigned flags = plimtest::kTrigOwned | table | extra;
      counter.reset();
      TypeParam p{};
      // The second round reuses the record as release left it, without clearing it, so a stale
      // pointer or count would surface here.
      for (int round = 0; round < 2; ++round) {
        int N[] = {12, 10}, n[] = {24, 22};
        Api::init_guru(&p, 2, N, 6, n, 4, flags, FFTW_ESTIMATE);
        for (int i = 0; i < 12; ++i) p.x[i] = 0.04 * i;
        for (std::int64_t k = 0; k < p.coefficient_count; ++k) p.f_hat[k] = 1.0;
        for (int j = 0; j < 6; ++j) p.f[j] = 1.0;
        // Runs after the nodes are written, since the node tables are built from them, and before
        // the transforms, which give NaN on an unfilled table.
        Api::precompute_one_psi(&p);
        Api::trafo(&p);
        Api::adjoint(&p);
        Api::finalize(&p);
        EXPECT_EQ(counter.outstanding(), 0) << std::hex << flags;
        for (const void *field :
             {static_cast<const void *>(p.N), static_cast<const void *>(p.n),
              static_cast<const void *>(p.sigma), static_cast<const void *>(p.b),
              static_cast<const void *>(p.r2r_kinds), static_cast<const void *>(p.x),
              static_cast<const void *>(p.f_hat), static_cast<const void *>(p.f),
              static_cast<const void *>(p.phi_hut_inv), static_cast<const void *>(p.psi),
              static_cast<const void *>(p.psi_grid_index), static_cast<const void *>(p.psi_count),
              static_cast<const void *>(p.g_hat_buf), static_cast<const void *>(p.g_buf),
              static_cast<const void *>(p.g), static_cast<const void *>(p.g_hat),
              static_cast<const void *>(p.r2r_plan)})
          EXPECT_EQ(field, nullptr) << std::hex << flags;
      }
    }
  }
}

// The header's functions are the plan's own transform and adjoint.
TYPED_TEST(TrigSetup, HeaderDrivesTheFastTransforms) {
  plimtest::TrigPlan<TypeParam> a({16}, 20, 6, plimtest::kTrigOwned | PRE_PSI);
  a.random(3);
  const std::vector<double> f_hat = a.f_hat(), f = a.f();
  a.p.trafo_fn(&a.p);
  const std::vector<double> through_header = a.f();
  // Both routes must start from the same input for the exact comparison, so the coefficients are
  // restored here. The samples are restored before each adjoint because trafo has overwritten
  // them.
  a.set_f_hat(f_hat);
  EXPECT_EQ(a.trafo(), through_header);
  a.set_f(f);
  a.p.adjoint_fn(&a.p);
  const std::vector<double> adjoint_through_header = a.f_hat();
  a.set_f(f);
  EXPECT_EQ(a.adjoint(), adjoint_through_header);
}

}  // namespace
