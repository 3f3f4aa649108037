// Set-up of core plans: what every form stores, the inverse window Fourier
// coefficients, the FFT plans and their buffers, and release of exactly
// what set-up allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr unsigned kOwnArrays = MALLOC_X | MALLOC_F_HAT | MALLOC_F;

using Init = std::function<void(plim_plan *)>;

struct Expected {
  std::vector<std::int64_t> N, n;
  std::int64_t m, K;
  unsigned flags, fftw_flags;
};

struct SetupCase {
  std::string name;
  Init init;
  Expected want;
};

std::vector<SetupCase> setup_cases() {
  return {
      {"init_1d", [](plim_plan *p) { plim_init_1d(p, 16, 5); }, {{16}, {32}, 8, 0, 0x7d1, 0x41}},
      {"init_1d N = 1", [](plim_plan *p) { plim_init_1d(p, 1, 3); }, {{1}, {4}, 8, 0, 0x7d1, 0x41}},
      {"init_1d N = 12",
       [](plim_plan *p) { plim_init_1d(p, 12, 3); },
       {{12}, {32}, 8, 0, 0x7d1, 0x41}},
      {"init_2d",
       [](plim_plan *p) { plim_init_2d(p, 12, 16, 4); },
       {{12, 16}, {32, 32}, 8, 0, 0x1fd1, 0x41}},
      {"init_3d",
       [](plim_plan *p) { plim_init_3d(p, 2, 4, 6, 4); },
       {{2, 4, 6}, {4, 8, 16}, 8, 0, 0x1fd1, 0x41}},
      {"init d = 1",
       [](plim_plan *p) {
         int N[] = {16};
         plim_init(p, 1, N, 3);
       },
       {{16}, {32}, 8, 0, 0x7d1, 0x41}},
      {"init d = 2",
       [](plim_plan *p) {
         int N[] = {4, 10};
         plim_init(p, 2, N, 3);
       },
       {{4, 10}, {8, 32}, 8, 0, 0x1fd1, 0x41}},
      {"init d = 4",
       [](plim_plan *p) {
         int N[] = {2, 2, 4, 2};
         plim_init(p, 4, N, 2);
       },
       {{2, 2, 4, 2}, {4, 4, 8, 4}, 8, 0, 0x1fd1, 0x41}},
      {"guru stores its arguments",
       [](plim_plan *p) {
         int N[] = {6, 8}, n[] = {15, 24};
         plim_init_guru(p, 2, N, 7, n, 3, PRE_PSI | kOwnArrays | FFT_INIT, FFTW_ESTIMATE);
       },
       {{6, 8}, {15, 24}, 3, 0, PRE_PSI | kOwnArrays | FFT_INIT, FFTW_ESTIMATE}},
      {"guru: the blockwise adjoint brings the node sort",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {16};
         plim_init_guru(p, 1, N, 3, n, 2, 0x1000, 0x41);
       },
       {{8}, {16}, 2, 0, 0x1800, 0x41}},
      {"guru keeps only the first table bit, and FG_PSI beside it",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {16};
         plim_init_guru(p, 1, N, 3, n, 2,
                        PRE_LIN_PSI | PRE_PSI | PRE_FULL_PSI | PRE_FG_PSI | FG_PSI | kOwnArrays,
                        0x41);
       },
       {{8}, {16}, 2, 0, PRE_FULL_PSI | FG_PSI | kOwnArrays, 0x41}},
      {"guru: PRE_PSI wins over PRE_FG_PSI and PRE_LIN_PSI",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {16};
         plim_init_guru(p, 1, N, 3, n, 2, PRE_LIN_PSI | PRE_FG_PSI | PRE_PSI, 0x41);
       },
       {{8}, {16}, 2, 0, PRE_PSI, 0x41}},
      {"lin keeps its K",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {32};
         plim_init_lin(p, 1, N, 3, n, 8, 4000, PRE_LIN_PSI | kOwnArrays, 0x41);
       },
       {{8}, {32}, 8, 4000, PRE_LIN_PSI | kOwnArrays, 0x41}},
      {"lin with K = 0 takes the default length for m",
       [](plim_plan *p) {
         int N[] = {8, 8}, n[] = {16, 16};
         plim_init_lin(p, 2, N, 3, n, 2, 0, PRE_LIN_PSI, 0x41);
       },
       {{8, 8}, {16, 16}, 2, plim_m2K(2), PRE_LIN_PSI, 0x41}},
      {"lin with K < 0 takes the default length as well",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {16};
         plim_init_lin(p, 1, N, 3, n, 3, -7, PRE_LIN_PSI, 0x41);
       },
       {{8}, {16}, 3, plim_m2K(3), PRE_LIN_PSI, 0x41}},
      {"lin without the linear table keeps K as given",
       [](plim_plan *p) {
         int N[] = {8}, n[] = {16};
         plim_init_lin(p, 1, N, 3, n, 3, 0, PRE_PSI, 0x41);
       },
       {{8}, {16}, 3, 0, PRE_PSI, 0x41}},
  };
}

TEST(Setup, EveryFormStoresItsSizesAndFlags) {
  for (const auto &c : setup_cases()) {
    SCOPED_TRACE(c.name);
    plim_plan p{};
    c.init(&p);
    const auto d = static_cast<std::int64_t>(c.want.N.size());
    ASSERT_EQ(p.d, d);
    std::int64_t coefficients = 1, grid = 1;
    for (std::int64_t t = 0; t < d; ++t) {
      EXPECT_EQ(p.N[t], c.want.N[t]);
      EXPECT_EQ(p.n[t], c.want.n[t]);
      const double sigma = double(c.want.n[t]) / double(c.want.N[t]);
      EXPECT_EQ(p.sigma[t], sigma);
      EXPECT_EQ(p.b[t], (2.0 - 1.0 / sigma) * kPi);
      coefficients *= c.want.N[t];
      grid *= c.want.n[t];
    }
    EXPECT_EQ(p.coefficient_count, coefficients);
    EXPECT_EQ(p.grid_point_count, grid);
    EXPECT_EQ(p.m, c.want.m);
    EXPECT_EQ(p.K, c.want.K);
    EXPECT_EQ(p.flags, c.want.flags);
    EXPECT_EQ(p.fftw_flags, c.want.fftw_flags);
    EXPECT_EQ(p.node_indices != nullptr, (p.flags & SORT_NODES) != 0);
    if (p.flags & FFT_INIT) {
      EXPECT_EQ(p.g_buf != p.g_hat_buf, (p.flags & FFT_OUT_OF_PLACE) != 0);
      EXPECT_NE(p.fft_forward_plan, nullptr);
      EXPECT_NE(p.fft_backward_plan, nullptr);
    }
    EXPECT_NE(p.trafo_fn, nullptr);
    EXPECT_NE(p.adjoint_fn, nullptr);
    plim_finalize(&p);
  }
}

TEST(Setup, DefaultOneDimensionalPlan) {
  plim_plan p{};
  plim_init_1d(&p, 16, 9);
  EXPECT_EQ(p.node_count, 9);
  EXPECT_EQ(p.sigma[0], 2.0);
  EXPECT_EQ(p.b[0], 1.5 * kPi);
  EXPECT_EQ(p.node_indices, nullptr);
  EXPECT_NE(p.g_buf, p.g_hat_buf);
  EXPECT_NE(p.x, nullptr);
  EXPECT_NE(p.f, nullptr);
  EXPECT_NE(p.f_hat, nullptr);
  EXPECT_NE(p.psi, nullptr);
  plim_finalize(&p);
}

// I0 by its power series in long double: sum (z/2)^(2k) / (k!)^2.
long double series_i0(long double z) {
  long double term = 1, sum = 1;
  const long double q = z * z / 4;
  for (int k = 1; k < 200 && term > sum * 1e-22L; ++k) {
    term *= q / (static_cast<long double>(k) * k);
    sum += term;
  }
  return sum;
}

TEST(Setup, InverseWindowFourierCoefficients) {
  struct Case {
    std::vector<int> N, n;
    int m;
  } cases[] = {{{16}, {32}, 8}, {{10, 6}, {16, 15}, 4}, {{4, 8, 2}, {12, 16, 8}, 2}};
  for (const auto &c : cases) {
    const int d = static_cast<int>(c.N.size());
    plim_plan p{};
    std::vector<int> N = c.N, n = c.n;
    plim_init_guru(&p, d, N.data(), 1, n.data(), c.m, PRE_PHI_HUT | kOwnArrays, 0x41);
    for (int t = 0; t < d; ++t) {
      SCOPED_TRACE("d = " + std::to_string(d) + ", t = " + std::to_string(t));
      const double *row = p.phi_hut_inv[t];
      const int half = c.N[t] / 2;
      // Frequency 0 sits in the middle: 1 / I0(m b).
      EXPECT_EQ(row[half], 1.0 / plim_bessel_i0(c.m * p.b[t]));
      for (int k = 1; k < half; ++k) EXPECT_EQ(row[half + k], row[half - k]) << "k = " << k;
      for (int i = 0; i < c.N[t]; ++i) {
        const long double w = 2.0L * 3.14159265358979323846264338327950288L * (i - half) / c.n[t];
        const long double b = p.b[t];
        const long double want = 1.0L / series_i0(c.m * std::sqrt(b * b - w * w));
        EXPECT_NEAR(row[i] / double(want), 1.0, 1e-13) << "i = " << i;
      }
    }
    plim_finalize(&p);
  }
}

// The two FFT plans: forward with sign -1 from g_hat_buf to g_buf, backward
// with sign +1 from g_buf to g_hat_buf (both in g_hat_buf when in place).
TEST(Setup, FftPlansHaveTheirSignsAndBuffers) {
  for (unsigned place : {FFT_OUT_OF_PLACE, 0u}) {
    SCOPED_TRACE(place ? "out of place" : "in place");
    int N[] = {8}, n[] = {20};
    plim_plan p{};
    plim_init_guru(&p, 1, N, 1, n, 2, FFT_INIT | place | kOwnArrays, FFTW_ESTIMATE);
    ASSERT_EQ(p.g_buf == p.g_hat_buf, place == 0);
    const int L = n[0];
    for (int sign : {-1, +1}) {
      fftw_complex *in = sign < 0 ? p.g_hat_buf : p.g_buf;
      fftw_complex *out = sign < 0 ? p.g_buf : p.g_hat_buf;
      for (int l = 0; l < L; ++l) in[l][0] = in[l][1] = 0.0;
      in[1][0] = 1.0;
      fftw_execute(sign < 0 ? p.fft_forward_plan : p.fft_backward_plan);
      for (int l = 0; l < L; ++l) {
        const std::complex<double> want = std::polar(1.0, sign * 2.0 * kPi * l / L);
        EXPECT_NEAR(out[l][0], want.real(), 1e-14) << "sign " << sign << ", l = " << l;
        EXPECT_NEAR(out[l][1], want.imag(), 1e-14) << "sign " << sign << ", l = " << l;
      }
    }
    plim_finalize(&p);
  }
}

// A planner word that forbids planning without wisdom makes the FFT library
// return no plan; set-up then plans once more by estimate.
TEST(Setup, PlansByEstimateWhenTheFlagsForbidPlanning) {
  fftw_forget_wisdom();
  fftw_complex probe[74];
  ASSERT_EQ(fftw_plan_dft_1d(74, probe, probe, FFTW_FORWARD, FFTW_WISDOM_ONLY), nullptr);
  int N[] = {36}, n[] = {74};
  plim_plan p{};
  plim_init_guru(&p, 1, N, 2, n, 4, FFT_INIT | FFT_OUT_OF_PLACE | kOwnArrays,
                 FFTW_WISDOM_ONLY | FFTW_DESTROY_INPUT);
  EXPECT_NE(p.fft_forward_plan, nullptr);
  EXPECT_NE(p.fft_backward_plan, nullptr);
  EXPECT_EQ(p.fftw_flags, FFTW_WISDOM_ONLY | FFTW_DESTROY_INPUT);
  plim_finalize(&p);
}

// Before the first precomputation the sorted order is the identity and the
// full table's grid indices are 0, so an early transform stays in range.
TEST(Setup, NodeOrderAndGridIndicesStartHarmless) {
  int N[] = {8, 8}, n[] = {16, 16};
  const int M = 5, m = 2;
  plim_plan p{};
  plim_init_guru(&p, 2, N, M, n, m, PRE_FULL_PSI | SORT_NODES | kOwnArrays, 0x41);
  for (int j = 0; j < M; ++j) {
    EXPECT_EQ(p.node_indices[j].key, 0);
    EXPECT_EQ(p.node_indices[j].node, j);
  }
  const int L = (2 * m + 2) * (2 * m + 2);
  for (int e = 0; e < L * M; ++e) ASSERT_EQ(p.psi_grid_index[e], 0) << "entry " << e;
  plim_finalize(&p);
}

TEST(Setup, NoDimensionGivesEmptyProductsAndNoFftPlans) {
  plimtest::AllocCounter counter;
  plim_plan p{};
  plim_init_guru(&p, 0, nullptr, 3, nullptr, 2, PLIM_DEFAULT_FLAGS, 0x41);
  EXPECT_EQ(p.coefficient_count, 1);
  EXPECT_EQ(p.grid_point_count, 1);
  EXPECT_EQ(p.fft_forward_plan, nullptr);
  EXPECT_EQ(p.fft_backward_plan, nullptr);
  plim_finalize(&p);
  EXPECT_EQ(counter.outstanding(), 0);
}

// The default linear table at m = 8 has K = 10 2^24 intervals: a table of
// 1.3 GB per dimension. The hook below hands out a small block for it (set-up
// does not write the table) and records what was asked.
std::vector<std::size_t> requests;
alignas(32) unsigned char small_block[64];
void *recording_malloc(std::size_t n) {
  requests.push_back(n);
  if (n > (std::size_t{1} << 30)) return small_block;
  return std::aligned_alloc(32, ((n ? n : 1) + 31) / 32 * 32);
}
void recording_free(void *q) {
  if (q != small_block) std::free(q);
}

TEST(Setup, DefaultLinearTableLength) {
  requests.clear();
  auto *saved_malloc = plim_malloc_hook;
  auto *saved_free = plim_free_hook;
  plim_malloc_hook = recording_malloc;
  plim_free_hook = recording_free;
  int N[] = {8, 8}, n[] = {16, 32};
  plim_plan p{};
  plim_init_guru(&p, 2, N, 3, n, 8, PRE_LIN_PSI, 0x41);
  plim_finalize(&p);
  plim_malloc_hook = saved_malloc;
  plim_free_hook = saved_free;
  EXPECT_EQ(p.K, 167772160);
  const std::size_t table = std::size_t{167772161} * 2 * sizeof(double);
  EXPECT_EQ(std::count(requests.begin(), requests.end(), table), 1);
}

// Release frees exactly what set-up allocated, whatever the flags leave to
// the caller, and leaves the caller's arrays and grid pointers alone.
TEST(Finalize, FreesExactlyWhatSetupAllocated) {
  const unsigned words[] = {
      PLIM_DEFAULT_FLAGS_1D,
      PLIM_DEFAULT_FLAGS,
      0,
      PRE_PHI_HUT,
      PRE_FULL_PSI | FFT_INIT,
      PRE_FULL_PSI | SORT_NODES | FFT_INIT | FFT_OUT_OF_PLACE | kOwnArrays,
      PRE_FG_PSI | FG_PSI | MALLOC_X,
      PRE_LIN_PSI | PRE_PHI_HUT | MALLOC_F,
      PRE_LIN_PSI | PRE_PSI | PRE_FULL_PSI | PRE_FG_PSI | kOwnArrays,
      OMP_BLOCKWISE_ADJOINT | MALLOC_F_HAT,
  };
  for (int d : {1, 2, 3}) {
    for (unsigned flags : words) {
      SCOPED_TRACE("d = " + std::to_string(d) + ", flags = " + std::to_string(flags));
      int N[] = {6, 4, 2}, n[] = {12, 10, 8};
      const int M = 4;
      std::int64_t coefficients = 1;
      for (int t = 0; t < d; ++t) coefficients *= N[t];
      // What the flags leave to the caller, and grid pointers that release
      // must not touch without FFT_INIT.
      std::vector<double> x(d * M, 0.1);
      std::vector<fftw_complex> f(M), f_hat(coefficients), grid(4);
      plim_plan p{};
      p.x = x.data();
      p.f = f.data();
      p.f_hat = f_hat.data();
      p.g_hat_buf = &grid[0];
      p.g_buf = &grid[1];
      {
        plimtest::AllocCounter counter;
        plim_init_lin(&p, d, N, M, n, 1, 40, flags, 0x41);
        EXPECT_GT(counter.allocations(), 0);
        std::fill(p.x, p.x + d * M, 0.1);
        plim_precompute_one_psi(&p);
        plim_finalize(&p);
        EXPECT_EQ(counter.outstanding(), 0);
      }
      if (!(flags & MALLOC_X)) {
        EXPECT_EQ(p.x, x.data());
      }
      if (!(flags & MALLOC_F)) {
        EXPECT_EQ(p.f, f.data());
      }
      if (!(flags & MALLOC_F_HAT)) {
        EXPECT_EQ(p.f_hat, f_hat.data());
      }
      if (!(flags & FFT_INIT)) {
        EXPECT_EQ(p.g_hat_buf, &grid[0]);
        EXPECT_EQ(p.g_buf, &grid[1]);
      }
      // What release freed or destroyed is null: nothing in the record dangles.
      if (flags & MALLOC_X) {
        EXPECT_EQ(p.x, nullptr);
      }
      if (flags & MALLOC_F) {
        EXPECT_EQ(p.f, nullptr);
      }
      if (flags & MALLOC_F_HAT) {
        EXPECT_EQ(p.f_hat, nullptr);
      }
      if (flags & FFT_INIT) {
        EXPECT_EQ(p.fft_forward_plan, nullptr);
        EXPECT_EQ(p.fft_backward_plan, nullptr);
        EXPECT_EQ(p.g_hat_buf, nullptr);
        EXPECT_EQ(p.g_buf, nullptr);
        EXPECT_EQ(p.g_hat, nullptr);
        EXPECT_EQ(p.g, nullptr);
      }
      EXPECT_EQ(p.psi, nullptr);
      EXPECT_EQ(p.psi_grid_index, nullptr);
      EXPECT_EQ(p.psi_count, nullptr);
      EXPECT_EQ(p.phi_hut_inv, nullptr);
      EXPECT_EQ(p.node_indices, nullptr);
      EXPECT_EQ(p.N, nullptr);
      EXPECT_EQ(p.n, nullptr);
      EXPECT_EQ(p.sigma, nullptr);
      EXPECT_EQ(p.b, nullptr);
    }
  }
}

// A record set up again after its release, this time without FFT_INIT,
// holds no FFT plan or grid of the first life: its transforms compute the
// direct sums instead of running freed plans on freed grids. A released
// record itself gets no work from any call, and can be released twice.
TEST(Finalize, ReleasedRecordCanBeSetUpAgainWithoutFftInit) {
  plim_plan p;
  plim_init_1d(&p, 16, 40);
  plim_finalize(&p);
  plim_trafo(&p);
  plim_adjoint(&p);
  plim_trafo_direct(&p);
  plim_precompute_one_psi(&p);
  plim_finalize(&p);

  int N[] = {16}, n[] = {32};
  plim_init_guru(&p, 1, N, 40, n, 4, PRE_PHI_HUT | PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F,
                 FFTW_ESTIMATE);
  plimtest::Random rng(3);
  rng.nodes(p.x, 40);
  rng.complex(p.f_hat, 16);
  plim_precompute_one_psi(&p);
  plim_trafo(&p);
  const std::vector<plimtest::cplx> want = plimtest::naive_trafo(1, N, 40, p.x, p.f_hat);
  EXPECT_LT(plimtest::rel_l2(p.f, want), 1e-14);
  plim_finalize(&p);
}

// The header's transform and adjoint are the plan's own.
TEST(Setup, HeaderFunctionsRunThePlansTransforms) {
  plim_plan p{};
  plim_init_1d(&p, 8, 6);
  plimtest::Random rng(7);
  rng.nodes(p.x, 6);
  rng.complex(p.f_hat, 8);
  plim_precompute_one_psi(&p);
  p.trafo_fn(&p);
  std::vector<plimtest::cplx> via_header(6);
  for (int j = 0; j < 6; ++j) via_header[j] = plimtest::get(p.f[j]);
  plim_trafo(&p);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(via_header[j], plimtest::get(p.f[j]));
  // The adjoint reads the samples just made and overwrites the coefficients.
  p.adjoint_fn(&p);
  std::vector<plimtest::cplx> coefficients(8);
  for (int k = 0; k < 8; ++k) coefficients[k] = plimtest::get(p.f_hat[k]);
  plim_adjoint(&p);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(coefficients[k], plimtest::get(p.f_hat[k]));
  plim_finalize(&p);
}

// Sizes whose products do not fit in 64 bits (a record no machine could
// hold) saturate instead of overflowing; nothing is allocated for them here.
TEST(Setup, HugeSizesSaturateTheirProducts) {
  int N[3] = {1 << 21, 1 << 21, 1 << 21};
  int n[3] = {1 << 22, 1 << 22, 1 << 22};
  plim_plan p{};
  plim_init_guru(&p, 3, N, 4, n, 2, PRE_PHI_HUT, FFTW_ESTIMATE);
  EXPECT_GT(p.coefficient_count, std::int64_t{1} << 58);
  EXPECT_GT(p.grid_point_count, std::int64_t{1} << 58);
  plim_finalize(&p);
}

}  // namespace
