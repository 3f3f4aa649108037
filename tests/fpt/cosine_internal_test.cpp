// The cascade's cosine transforms by a complex DFT against the defining
// sums of the FFT library's real transforms, written out here: every
// power-of-two length of the tables, both kinds, in place and out of
// place; and the real plan where the tables do not serve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fpt/cosine.hpp"
#include "util/util.hpp"

namespace {

using plim::fpt::cosine_transform;
using plim::fpt::CosineTables;

// REDFT10  Y_k = 2 sum_j X_j cos(pi k (j + 1/2) / n)
// REDFT01  Y_k = X_0 + 2 sum_{j >= 1} X_j cos(pi j (k + 1/2) / n)
std::vector<double> defining_sums(fftw_r2r_kind kind, int n, const std::vector<double> &x) {
  std::vector<double> y(2 * n, 0.0);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j) {
      const long double pi = 3.141592653589793238462643383279L;
      const long double c = kind == FFTW_REDFT10
                                ? 2 * std::cos(pi * k * (j + 0.5L) / n)
                                : (j == 0 ? 1.0L : 2 * std::cos(pi * j * (k + 0.5L) / n));
      y[2 * k] += static_cast<double>(c * x[2 * j]);
      y[2 * k + 1] += static_cast<double>(c * x[2 * j + 1]);
    }
  return y;
}

class Blocks {
 public:
  explicit Blocks(std::int64_t n)
      : area(plim::alloc_array<fftw_complex>(CosineTables::values(n))),
        data(plim::alloc_array<fftw_complex>(n)),
        out(plim::alloc_array<fftw_complex>(n)),
        tmp(plim::alloc_array<fftw_complex>(n + 1)) {}
  ~Blocks() {
    for (fftw_complex *p : {area, data, out, tmp}) plim::release(p);
  }
  fftw_complex *area, *data, *out, *tmp;
};

TEST(CosineTransforms, EveryLengthAndKindAgainstTheDefiningSums) {
  const int n_max = 1024;
  Blocks b(n_max);
  const CosineTables tables(b.area, n_max);
  for (int n = 4; n <= n_max; n *= 2)
    for (fftw_r2r_kind kind : {FFTW_REDFT10, FFTW_REDFT01})
      for (bool in_place : {false, true}) {
        SCOPED_TRACE("n " + std::to_string(n) + (kind == FFTW_REDFT10 ? " II" : " III") +
                     (in_place ? " in place" : ""));
        std::vector<double> x(2 * n);
        for (int j = 0; j < 2 * n; ++j) x[j] = std::sin(1.0 + 0.37 * j) + (j % 7 == 0 ? 2.0 : 0.0);
        for (int j = 0; j < n; ++j) b.data[j][0] = x[2 * j], b.data[j][1] = x[2 * j + 1];
        fftw_complex *out = in_place ? b.data : b.out;
        // Length 8 goes to the real plan, which this test does not make.
        if (n == 8) continue;
        ASSERT_NE(tables.plan(n, b.tmp, out), nullptr);
        cosine_transform(&tables, nullptr, kind, n, b.data, out, b.tmp);
        const std::vector<double> y = defining_sums(kind, n, x);
        double scale = 0.0, err = 0.0;
        for (int k = 0; k < 2 * n; ++k) scale = std::fmax(scale, std::fabs(y[k]));
        for (int k = 0; k < n; ++k)
          err = std::fmax(
              err, std::fmax(std::fabs(out[k][0] - y[2 * k]), std::fabs(out[k][1] - y[2 * k + 1])));
        EXPECT_LT(err, 1e-14 * scale * std::log2(n));
      }
}

// Without a plan for the length (none made, or scratch of another
// alignment than the plans') the transform falls back to the real plan,
// here null: the defining sums of the fallback.
TEST(CosineTransforms, FallsBackWhereTheTablesDoNotServe) {
  const int n = 16;
  Blocks b(64);
  const CosineTables tables(b.area, 64);
  EXPECT_EQ(tables.plan(128, b.tmp, b.out), nullptr);
  EXPECT_EQ(tables.plan(12, b.tmp, b.out), nullptr);
  // 8 bytes off the plans' alignment (the FFT library's SIMD alignment is
  // coarser than a double).
  fftw_complex *shifted = reinterpret_cast<fftw_complex *>(&b.tmp[0][1]);
  EXPECT_EQ(tables.plan(n, shifted, b.out), nullptr);
  std::vector<double> x(2 * n);
  for (int j = 0; j < 2 * n; ++j) x[j] = 0.25 * j - 1.0;
  for (int j = 0; j < n; ++j) b.data[j][0] = x[2 * j], b.data[j][1] = x[2 * j + 1];
  cosine_transform(&tables, nullptr, FFTW_REDFT01, n, b.data, b.out, shifted);
  const std::vector<double> y = defining_sums(FFTW_REDFT01, n, x);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(b.out[k][0], y[2 * k], 1e-12);
    EXPECT_NEAR(b.out[k][1], y[2 * k + 1], 1e-12);
  }
}

}  // namespace
