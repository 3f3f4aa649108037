// The per-pair polynomial stage on the set an SO(3) plan makes: the
// Chebyshev expansion it writes equals the Wigner-d expansion it reads
// (Wigner's closed form, with the sine of odd pairs taken out), the
// transposed stage is its transpose, and arguments outside the set's
// pairs leave the row alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plimr/so3_plan.hpp"

namespace {

using plimtest::cplx;
using plimtest::raw;

struct StageCase {
  int N;
  unsigned flags;
  const char *name;
};

void PrintTo(const StageCase &c, std::ostream *os) { *os << c.name; }

class PolyStage : public ::testing::TestWithParam<StageCase> {};

// sum_i c_i T_i(cos b) = sum_l a_l d^l_{m,k}(b) / sin(b)^((k+m) mod 2).
TEST_P(PolyStage, ChebyshevSeriesEqualsTheWignerExpansion) {
  const auto [N, flags, name] = GetParam();
  plimr_plan p{};
  plimr_init_advanced(&p, N, 1, PLIMR_DEFAULT_FLAGS | flags);
  plimtest::Random r(N);
  std::vector<cplx> row(N + 1);
  for (int k = -N; k <= N; ++k)
    for (int m = -N; m <= N; ++m) {
      const int L = std::max(std::abs(k), std::abs(m));
      r.complex(raw(row), N - L + 1);
      const std::vector<cplx> a(row.begin(), row.begin() + (N - L + 1));
      SO3_fpt(raw(row), p.poly_set, N, k, m, p.flags);
      for (double b : {0.4, 1.3, 2.2, 2.9}) {
        cplx cheb = 0, wig = 0;
        for (int i = 0; i <= N; ++i) cheb += row[i] * std::cos(i * b);
        const double sine = (k + m) % 2 != 0 ? std::sin(b) : 1.0;
        for (int l = L; l <= N; ++l)
          wig += a[l - L] * static_cast<double>(plimtest::wigner_d(l, m, k, b)) / sine;
        EXPECT_LT(std::abs(cheb - wig), 1e-11 * (1 + std::abs(wig)))
            << name << " k=" << k << " m=" << m << " b=" << b;
      }
    }
  plimr_finalize(&p);
}

// sum_i y_i (S a)_i = sum_l a_l (S^T y)_l, plain sums; S^T writes 0 below L.
TEST_P(PolyStage, TransposedStageIsTheTranspose) {
  const auto [N, flags, name] = GetParam();
  plimr_plan p{};
  plimr_init_advanced(&p, N, 1, PLIMR_DEFAULT_FLAGS | flags);
  plimtest::Random r(100 + N);
  std::vector<cplx> a(N + 1), Sa(N + 1), y(N + 1), STy(N + 1);
  for (int k = -N; k <= N; ++k)
    for (int m = -N; m <= N; ++m) {
      const int L = std::max(std::abs(k), std::abs(m));
      r.complex(raw(a), N + 1);
      r.complex(raw(y), N + 1);
      Sa = a;
      STy = y;
      SO3_fpt(raw(Sa), p.poly_set, N, k, m, p.flags);
      SO3_fpt_transposed(raw(STy), p.poly_set, N, k, m, p.flags);
      cplx lhs = 0, rhs = 0;
      double scale = 0;
      for (int i = 0; i <= N; ++i) {
        lhs += y[i] * Sa[i];
        scale += std::abs(y[i] * Sa[i]);
      }
      for (int l = L; l <= N; ++l) rhs += a[l - L] * STy[l];
      for (int l = 0; l < L; ++l) EXPECT_EQ(STy[l], cplx(0)) << name;
      EXPECT_LT(std::abs(lhs - rhs), 1e-12 * (1 + scale)) << name << " k=" << k << " m=" << m;
    }
  plimr_finalize(&p);
}

const StageCase kStageCases[] = {
    {1, 0, "N1"},
    {5, 0, "N5"},
    {8, 0, "N8"},
    {12, PLIMR_UNSTABILIZED, "N12Unstabilized"},
    {5, PLIMR_DIRECT_POLY, "N5Direct"},
    {6, PLIMR_DIRECT_POLY, "N6Direct"},
};

INSTANTIATE_TEST_SUITE_P(Sets, PolyStage, ::testing::ValuesIn(kStageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PolyStageArguments, OutsideTheSetLeaveTheRowUntouched) {
  plimr_plan p{};
  plimr_init(&p, 3, 1);
  std::vector<cplx> values(8, cplx(5.0, 5.0));
  fftw_complex *row = raw(values);
  SO3_fpt(row, p.poly_set, 3, 4, 0, p.flags);
  SO3_fpt(row, p.poly_set, 3, 0, -4, p.flags);
  SO3_fpt(row, p.poly_set, -1, 0, 0, p.flags);
  SO3_fpt(row, nullptr, 3, 0, 0, p.flags);
  SO3_fpt_transposed(row, p.poly_set, 3, -5, 1, p.flags);
  SO3_fpt_transposed(nullptr, p.poly_set, 3, 0, 0, p.flags);
  for (const cplx &v : values) EXPECT_EQ(v, cplx(5.0, 5.0));
  plimr_finalize(&p);
}

}  // namespace
