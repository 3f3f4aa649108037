// Short Chebyshev series at the nodes of a node set and their transpose
// against the sums of T_k(x_j) = cos(k arccos x_j), for node counts that
// fill whole groups of lanes, two groups side by side and less than one,
// every operand length the stabilised steps use, in place (the output in
// the input) as the steps call them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fpt/set.hpp"
#include "fpt/short_series.hpp"
#include "util/util.hpp"

namespace {

using plim::fpt::short_series_values;
using plim::fpt::short_series_weights;

struct Arrays {
  explicit Arrays(int n)
      : v(plim::alloc_array<fftw_complex>(n)), state(plim::alloc_array<fftw_complex>(n)) {}
  ~Arrays() {
    plim::release(v);
    plim::release(state);
  }
  fftw_complex *v, *state;
};

TEST(ShortSeries, ValuesAndWeightsAgainstTheCosineSums) {
  for (int n : {4, 8, 16, 24, 64, 512})
    for (int h : {2, 4, 8, 16, 32}) {
      if (h > n / 2) continue;  // a step's operands fill half its nodes at most
      SCOPED_TRACE("n " + std::to_string(n) + ", h " + std::to_string(h));
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = plim::fpt::chebyshev_node(j, n);
      std::vector<double> in(2 * n);
      for (int j = 0; j < 2 * n; ++j) in[j] = std::cos(0.7 * j + 0.1) + (j % 5 == 1 ? 1.0 : 0.0);
      Arrays a(n);

      // Values: out_j = 2 sum_{k<h} c_k T_k(x_j), from c in v itself.
      for (int k = 0; k < h; ++k) a.v[k][0] = in[2 * k], a.v[k][1] = in[2 * k + 1];
      short_series_values(a.v, h, x.data(), n, a.v);
      double err = 0.0;
      for (int j = 0; j < n; ++j) {
        long double re = 0, im = 0;
        for (int k = 0; k < h; ++k) {
          const long double t = std::cos(k * std::acos(static_cast<long double>(x[j])));
          re += 2 * t * in[2 * k];
          im += 2 * t * in[2 * k + 1];
        }
        err = std::fmax(err, std::fabs(a.v[j][0] - static_cast<double>(re)) +
                                 std::fabs(a.v[j][1] - static_cast<double>(im)));
      }
      EXPECT_LT(err, 1e-13 * h);

      // Weights: c_k = 2 sum_{j<n} v_j T_k(x_j), into v itself.
      for (int j = 0; j < n; ++j) a.v[j][0] = in[2 * j], a.v[j][1] = in[2 * j + 1];
      short_series_weights(a.v, x.data(), n, h, a.state, a.v);
      err = 0.0;
      for (int k = 0; k < h; ++k) {
        long double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
          const long double t = std::cos(k * std::acos(static_cast<long double>(x[j])));
          re += 2 * t * in[2 * j];
          im += 2 * t * in[2 * j + 1];
        }
        err = std::fmax(err, std::fabs(a.v[k][0] - static_cast<double>(re)) +
                                 std::fabs(a.v[k][1] - static_cast<double>(im)));
      }
      EXPECT_LT(err, 1e-13 * n);
    }
}

}  // namespace
