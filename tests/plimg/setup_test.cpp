// Set-up and release of the both-domains plan: the sizes of the frequency
// grid and of the inner core plan, the flag words, which arrays each word
// allocates, and a release that leaves nothing allocated and no field
// dangling, with or without precomputations.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "plimg/plimg_plans.hpp"

namespace {

constexpr double kPi = 3.141592653589793;

struct SizeCase {
  const char *name;
  int N;           // bandwidth of the one dimension (plimg_init)
  int N1, aN1, n;  // expected frequency scale, grid size, inner FFT length
  double a, sigma;
};

std::ostream &operator<<(std::ostream &os, const SizeCase &c) { return os << c.name; }

class SimpleSetUp : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SimpleSetUp, SizesTheFrequencyGridAndTheInnerPlan) {
  const SizeCase &c = GetParam();
  plimg_plan p{};
  int N[] = {c.N};
  plimg_init(&p, 1, 3, 5, N);
  EXPECT_EQ(p.d, 1);
  EXPECT_EQ(p.coefficient_count, 3);
  EXPECT_EQ(p.node_count, 5);
  EXPECT_EQ(p.m, 8);
  EXPECT_EQ(p.flags, 0x9d1u);
  EXPECT_EQ(p.N[0], c.N);
  EXPECT_EQ(p.N1[0], c.N1);
  EXPECT_EQ(p.n, p.N1);
  EXPECT_EQ(p.aN1[0], c.aN1);
  EXPECT_EQ(p.aN1_total, c.aN1);
  EXPECT_DOUBLE_EQ(p.a[0], c.a);
  EXPECT_DOUBLE_EQ(p.sigma[0], c.sigma);
  EXPECT_DOUBLE_EQ(p.b[0], (2.0 - 1.0 / c.sigma) * kPi);
  ASSERT_NE(p.inner_plan, nullptr);
  const plim_plan &in = *p.inner_plan;
  EXPECT_EQ(in.d, 1);
  EXPECT_EQ(in.N[0], c.aN1);
  EXPECT_EQ(in.n[0], c.n);
  EXPECT_EQ(in.m, 8);
  EXPECT_EQ(in.node_count, 5);
  EXPECT_EQ(in.flags, 0x1e91u);  // 0x1691 with SORT_NODES from the core
  EXPECT_EQ(in.fftw_flags, unsigned{FFTW_ESTIMATE | FFTW_DESTROY_INPUT});
  EXPECT_EQ(in.x, p.x);
  EXPECT_EQ(in.f, p.f);
  EXPECT_EQ(p.inner_f_hat, in.f_hat);
  EXPECT_EQ(p.phi_hut_inv, nullptr);
  EXPECT_NE(p.trafo_fn, nullptr);
  EXPECT_NE(p.adjoint_fn, nullptr);
  plimg_finalize(&p);
}

INSTANTIATE_TEST_SUITE_P(
    Bandwidths, SimpleSetUp,
    ::testing::Values(SizeCase{"N16", 16, 24, 40, 60, 1.0 + 16.0 / 24.0, 1.5},
                      // ceil(15) = 15 raised to 16; a = 2 exactly. The inner
                      // length ceil(51.2) = 52 = 4 13 is raised to 54 = 2 3^3,
                      // the next even length without a prime factor above 7.
                      SizeCase{"N10", 10, 16, 32, 54, 2.0, 1.6},
                      // a N1 falls just below 28: truncated to 27, raised to 28.
                      SizeCase{"N7", 7, 12, 28, 48, 1.0 + 16.0 / 12.0, 12.0 / 7.0},
                      // ceil(786448 1.5) = 1179672; the next length without a
                      // prime factor above 7, 1180980 = 2^2 3^10 5, has more
                      // than six factors 3: 1181250 = 2 3^3 5^5 7.
                      SizeCase{"N2p19", 1 << 19, 786432, 786448, 1181250,
                               1.0 + 16.0 / 786432.0, 1.5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SetUp, OneDimensionalFormHasAsManyFrequencyNodesAsTheBandwidth) {
  plimg_plan p{};
  plimg_init_1d(&p, 16, 9);
  EXPECT_EQ(p.d, 1);
  EXPECT_EQ(p.coefficient_count, 16);
  EXPECT_EQ(p.node_count, 9);
  EXPECT_EQ(p.N[0], 16);
  EXPECT_EQ(p.N1[0], 24);
  EXPECT_EQ(p.aN1[0], 40);
  EXPECT_EQ(p.inner_plan->n[0], 60);
  EXPECT_EQ(p.flags, 0x9d1u);
  EXPECT_NE(p.psi, nullptr);
  plimg_finalize(&p);
}

struct FlagCase {
  const char *name;
  unsigned flags;   // given to plimg_init_guru
  unsigned stored;  // kept in the plan
  unsigned inner;   // the inner plan's word as the core stores it
};

std::ostream &operator<<(std::ostream &os, const FlagCase &c) { return os << c.name; }

class GuruFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(GuruFlags, StoreTheOuterAndTheInnerWord) {
  const FlagCase &c = GetParam();
  // m = 2 keeps the inner plan's linear table (the core's default length)
  // small.
  plimgtest::Plan plan({16, 8}, 5, 7, 2, c.flags | plimgtest::kOwned);
  const plimg_plan &p = plan.p;
  EXPECT_EQ(p.flags, c.stored | plimgtest::kOwned);
  EXPECT_EQ(p.inner_plan->flags, c.inner);
  if (c.stored & PRE_LIN_PSI) {
    EXPECT_EQ(p.K, 3 * 1024);  // (m+1) 1024
  }
  EXPECT_EQ(p.aN1_total, p.aN1[0] * p.aN1[1]);
  EXPECT_EQ(p.inner_plan->d, 2);
  EXPECT_EQ(p.inner_plan->N[0], p.aN1[0]);
  EXPECT_EQ(p.inner_plan->N[1], p.aN1[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Words, GuruFlags,
    ::testing::Values(FlagCase{"full", PRE_FULL_PSI, PRE_FULL_PSI, 0x1ea1},
                      FlagCase{"lin", PRE_LIN_PSI, PRE_LIN_PSI, 0x1e85},
                      FlagCase{"psi_phi_hut", PRE_PSI | PRE_PHI_HUT, PRE_PSI | PRE_PHI_HUT, 0x1e91},
                      // One table: the first of PRE_FULL_PSI, PRE_PSI, PRE_LIN_PSI.
                      FlagCase{"three_tables", PRE_FULL_PSI | PRE_PSI | PRE_LIN_PSI, PRE_FULL_PSI,
                               0x1ea1},
                      FlagCase{"psi_and_lin", PRE_PSI | PRE_LIN_PSI, PRE_PSI, 0x1e91},
                      FlagCase{"none", 0, 0, 0x1e81}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SetUp, WordZeroAllocatesNothingOfTheCallersArrays) {
  plimg_plan p{};
  double x[2] = {0.1, -0.2};
  p.x = x;
  p.v = nullptr;
  p.f = nullptr;
  p.f_hat = nullptr;
  p.psi = nullptr;
  int N[] = {8}, N1[] = {12};
  plimg_init_guru(&p, 1, 3, 2, N, N1, 4, 0);
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.v, nullptr);
  EXPECT_EQ(p.f, nullptr);
  EXPECT_EQ(p.f_hat, nullptr);
  EXPECT_EQ(p.psi, nullptr);
  // The inner plan still owns its grid, its FFT plans and its f_hat.
  EXPECT_EQ(p.inner_plan->x, x);
  EXPECT_NE(p.inner_plan->f_hat, nullptr);
  EXPECT_NE(p.inner_plan->fft_forward_plan, nullptr);
  EXPECT_NE(p.inner_plan->g_hat_buf, nullptr);
  plimg_finalize(&p);
  EXPECT_EQ(p.x, x);  // the caller's
}

// Releases leave nothing allocated, whatever the word and however often
// the tables were filled; every field released is null afterwards.
struct ReleaseCase {
  const char *name;
  unsigned flags;
  int precomputations;
};

std::ostream &operator<<(std::ostream &os, const ReleaseCase &c) { return os << c.name; }

class Release : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, FreesEverythingOnceAndLeavesNoDanglingField) {
  const ReleaseCase &c = GetParam();
  plimtest::AllocCounter counter;
  plimg_plan p{};
  int N[] = {12, 10}, N1[] = {18, 16};
  // m = 2 keeps the inner plan's linear table small.
  plimg_init_guru(&p, 2, 6, 9, N, N1, 2, c.flags);
  plimtest::Random r(5);
  r.nodes(p.x, 2 * 9);
  r.nodes(p.v, 2 * 6);
  double *first_table = nullptr;
  for (int i = 0; i < c.precomputations; ++i) {
    plimg_precompute_one_psi(&p);
    if (i == 0) first_table = p.phi_hut_inv;
    // Later precomputations refill the one table.
    EXPECT_EQ(p.phi_hut_inv, first_table);
  }
  if ((c.flags & PRE_PHI_HUT) && c.precomputations > 0)
    EXPECT_NE(p.phi_hut_inv, nullptr);
  else
    EXPECT_EQ(p.phi_hut_inv, nullptr);
  plimg_finalize(&p);
  EXPECT_EQ(counter.outstanding(), 0);
  for (const void *field :
       {static_cast<const void *>(p.inner_plan), static_cast<const void *>(p.inner_f_hat),
        static_cast<const void *>(p.N), static_cast<const void *>(p.N1),
        static_cast<const void *>(p.n), static_cast<const void *>(p.aN1),
        static_cast<const void *>(p.a), static_cast<const void *>(p.sigma),
        static_cast<const void *>(p.b), static_cast<const void *>(p.psi),
        static_cast<const void *>(p.psi_count), static_cast<const void *>(p.psi_grid_index),
        static_cast<const void *>(p.phi_hut_inv), static_cast<const void *>(p.x),
        static_cast<const void *>(p.v), static_cast<const void *>(p.f),
        static_cast<const void *>(p.f_hat)})
    EXPECT_EQ(field, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Release,
    ::testing::Values(ReleaseCase{"default_unprecomputed", PLIMG_DEFAULT_FLAGS, 0},
                      ReleaseCase{"default_once", PLIMG_DEFAULT_FLAGS, 1},
                      ReleaseCase{"default_three_times", PLIMG_DEFAULT_FLAGS, 3},
                      ReleaseCase{"full_unprecomputed", plimgtest::kOwned | PRE_FULL_PSI, 0},
                      ReleaseCase{"full_twice", plimgtest::kOwned | PRE_FULL_PSI | PRE_PHI_HUT, 2},
                      ReleaseCase{"lin_twice", plimgtest::kOwned | PRE_LIN_PSI | PRE_PHI_HUT, 2},
                      ReleaseCase{"no_table_twice", plimgtest::kOwned | PRE_PHI_HUT, 2},
                      ReleaseCase{"all_tables_twice", plimgtest::kOwned | 0x35, 2}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
