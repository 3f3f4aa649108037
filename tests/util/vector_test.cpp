// Vector kernels against plain loops written here, for real and complex
// vectors over a table of lengths (empty, negative, one, odd, long).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "support/support.hpp"

namespace {

using plimtest::cplx;

// One element type: its storage width in doubles and the exported kernels.
struct Real {
  using T = double;
  static constexpr int width = 1;
  // The dot kernels take a single vector: the tests hold them to the sum of squared magnitudes,
  // optionally weighted, not to a product of two vectors.
  static double dot(T *x, int64_t n) { return plim_dot_double(x, n); }
  static double dot_w(T *x, const double *w, int64_t n) { return plim_dot_w_double(x, w, n); }
  static void cp(T *x, T *y, int64_t n) { plim_cp_double(x, y, n); }
  static void cp_a(T *x, double a, T *y, int64_t n) { plim_cp_a_double(x, a, y, n); }
  static void cp_w(T *x, const double *w, T *y, int64_t n) { plim_cp_w_double(x, w, y, n); }
  // The result lands in x and y is only an input, so this computes x = a*x + y, unlike the BLAS
  // axpy, which updates y. The other update kernels follow the same convention.
  static void axpy(T *x, double a, T *y, int64_t n) { plim_upd_axpy_double(x, a, y, n); }
  static void xpay(T *x, double a, T *y, int64_t n) { plim_upd_xpay_double(x, a, y, n); }
  static void axpby(T *x, double a, T *y, double b, int64_t n) {
    plim_upd_axpby_double(x, a, y, b, n);
  }
  static void xpawy(T *x, double a, const double *w, T *y, int64_t n) {
    plim_upd_xpawy_double(x, a, w, y, n);
  }
  static void axpwy(T *x, double a, const double *w, T *y, int64_t n) {
    plim_upd_axpwy_double(x, a, w, y, n);
  }
};

// Here n counts complex elements, not doubles. Scalars and weights stay real, with one weight per
// element, and the dot products return a real double.
struct Complex {
  using T = fftw_complex;
  static constexpr int width = 2;
  static double dot(T *x, int64_t n) { return plim_dot_complex(x, n); }
  static double dot_w(T *x, const double *w, int64_t n) { return plim_dot_w_complex(x, w, n); }
  static void cp(T *x, T *y, int64_t n) { plim_cp_complex(x, y, n); }
  static void cp_a(T *x, double a, T *y, int64_t n) { plim_cp_a_complex(x, a, y, n); }
  static void cp_w(T *x, const double *w, T *y, int64_t n) { plim_cp_w_complex(x, w, y, n); }
  static void axpy(T *x, double a, T *y, int64_t n) { plim_upd_axpy_complex(x, a, y, n); }
  static void xpay(T *x, double a, T *y, int64_t n) { plim_upd_xpay_complex(x, a, y, n); }
  static void axpby(T *x, double a, T *y, double b, int64_t n) {
    plim_upd_axpby_complex(x, a, y, b, n);
  }
  static void xpawy(T *x, double a, const double *w, T *y, int64_t n) {
    plim_upd_xpawy_complex(x, a, w, y, n);
  }
  static void axpwy(T *x, double a, const double *w, T *y, int64_t n) {
    plim_upd_axpwy_complex(x, a, w, y, n);
  }
};

// Lengths: nothing, negative (nothing), one, odd, long enough for the
// vectorised body and its remainder.
const int64_t kLengths[] = {0, -3, 1, 7, 131};

// Random vectors of an element type, stored as std::complex so that the
// reference loops are plain complex arithmetic (imaginary part 0 for real).
template <class E>
struct Vectors {
  // The raw n may be negative, so len holds the clamped count that the reference loops use, while
  // the tests pass n itself to the kernels.
  explicit Vectors(int64_t n, std::uint64_t seed) : len(n > 0 ? n : 0) {
    plimtest::Random rnd(seed);
    // Arrays of at least 4 elements, so that a negative or zero length
    // still hands the kernels real memory to leave alone.
    const int64_t cap = len + 4;
    // With n = 7, cap is 11, so a complex x holds 22 doubles and w holds 11. The four extra
    // elements also get random values, which lets a comparison of the whole array notice a kernel
    // that writes just past its end.
    x.resize(E::width * cap);
    y.resize(E::width * cap);
    w.resize(cap);
    rnd.real(x.data(), int64_t(x.size()));
    rnd.real(y.data(), int64_t(y.size()));
    // Weights are kept positive so that every term of a weighted sum is non-negative. No
    // cancellation can occur, and a tolerance relative to the sum is meaningful.
    for (double &v : w) v = rnd.uniform(0.1, 2.0);
  }
  // For complex elements this views the interleaved doubles as fftw_complex, which is double[2].
  // The pointer stays valid only while x is not resized.
  typename E::T *px() { return reinterpret_cast<typename E::T *>(x.data()); }
  typename E::T *py() { return reinterpret_cast<typename E::T *>(y.data()); }
  // Reads element k, not double k: for complex vectors k = 3 comes from v[6] and v[7].
  cplx at(const std::vector<double> &v, int64_t k) const {
    return E::width == 1 ? cplx(v[k], 0.0) : cplx(v[2 * k], v[2 * k + 1]);
  }
  // The expected x after an element-wise rule applied to the first len
  // elements, the rest unchanged.
  template <class Rule>
  std::vector<double> expect(Rule rule) const {
    // Starting from a copy of x carries the padding over unchanged. The rule reads the current x,
    // so this must be called before the kernel overwrites it.
    std::vector<double> out = x;
    for (int64_t k = 0; k < len; ++k) {
      const cplx r = rule(at(x, k), w[k], at(y, k));
      if (E::width == 1) {
        out[k] = r.real();
      } else {
        out[2 * k] = r.real();
        out[2 * k + 1] = r.imag();
      }
    }
    return out;
  }
  int64_t len;
  std::vector<double> x, y, w;
};

// Compares the padding as well as the first len elements. The bound is relative for large values,
// and the added 1.0 gives it an absolute floor where a*x + b*y nearly cancels. The size assertion
// leaves only this helper, before the loop could index past the shorter array.
void expect_same(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-15 * (1.0 + std::abs(want[i]))) << "at double " << i;
}

template <class E>
class VectorKernels : public ::testing::Test {};
using ElementTypes = ::testing::Types<Real, Complex>;
// Every TYPED_TEST below is instantiated once for each listed type. A new element type needs the
// same static members as Real, because the tests reach the kernels only through them.
TYPED_TEST_SUITE(VectorKernels, ElementTypes);

TYPED_TEST(VectorKernels, DotProductsMatchPlainSums) {
  using E = TypeParam;
  for (int64_t n : kLengths) {
    SCOPED_TRACE(n);
    Vectors<E> v(n, 7 + n);
    // Accumulating in long double keeps the rounding of the reference sum well below the tolerance
    // on platforms where that type is wider than double.
    long double s = 0, sw = 0;
    for (int64_t k = 0; k < v.len; ++k) {
      const long double a2 = std::norm(v.at(v.x, k));
      s += a2;
      sw += v.w[k] * a2;
    }
    const double got = E::dot(v.px(), n), got_w = E::dot_w(v.px(), v.w.data(), n);
    // Empty and negative lengths must give exactly zero. The checks after this block still hold
    // then, since the sum and its tolerance are both 0.
    if (n <= 0) {
      EXPECT_EQ(got, 0.0);
      EXPECT_EQ(got_w, 0.0);
    }
    EXPECT_NEAR(got, double(s), 1e-14 * double(s));
    EXPECT_NEAR(got_w, double(sw), 1e-14 * double(sw));
  }
}

TYPED_TEST(VectorKernels, CopiesAndUpdatesMatchPlainLoops) {
  using E = TypeParam;
  const double a = 0.75, b = -1.25;
  // Both members are plain function pointers, so the lambdas cannot capture; a and b are therefore
  // passed as arguments. To cover another kernel, add a row with its call and the matching formula
  // for one element.
  struct Case {
    const char *name;
    void (*run)(Vectors<E> &, int64_t, double, double);
    cplx (*rule)(cplx x, double w, cplx y, double a, double b);
  };
  const Case cases[] = {
      {"cp", [](Vectors<E> &v, int64_t n, double, double) { E::cp(v.px(), v.py(), n); },
       [](cplx, double, cplx y, double, double) { return y; }},
      {"cp_a", [](Vectors<E> &v, int64_t n, double a, double) { E::cp_a(v.px(), a, v.py(), n); },
       [](cplx, double, cplx y, double a, double) { return a * y; }},
      {"cp_w",
       [](Vectors<E> &v, int64_t n, double, double) { E::cp_w(v.px(), v.w.data(), v.py(), n); },
       [](cplx, double w, cplx y, double, double) { return w * y; }},
      {"axpy", [](Vectors<E> &v, int64_t n, double a, double) { E::axpy(v.px(), a, v.py(), n); },
       [](cplx x, double, cplx y, double a, double) { return a * x + y; }},
      {"xpay", [](Vectors<E> &v, int64_t n, double a, double) { E::xpay(v.px(), a, v.py(), n); },
       [](cplx x, double, cplx y, double a, double) { return x + a * y; }},
      {"axpby",
       [](Vectors<E> &v, int64_t n, double a, double b) { E::axpby(v.px(), a, v.py(), b, n); },
       [](cplx x, double, cplx y, double a, double b) { return a * x + b * y; }},
      {"xpawy",
       [](Vectors<E> &v, int64_t n, double a, double) {
         E::xpawy(v.px(), a, v.w.data(), v.py(), n);
       },
       [](cplx x, double w, cplx y, double a, double) { return x + a * w * y; }},
      {"axpwy",
       [](Vectors<E> &v, int64_t n, double a, double) {
         E::axpwy(v.px(), a, v.w.data(), v.py(), n);
       },
       [](cplx x, double w, cplx y, double a, double) { return a * x + w * y; }},
  };
  for (const Case &c : cases) {
    for (int64_t n : kLengths) {
      SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n));
      Vectors<E> v(n, 100 + n);
      // Must be computed before c.run, which changes v.x in place.
      const std::vector<double> want =
          v.expect([&](cplx x, double w, cplx y) { return c.rule(x, w, y, a, b); });
      const std::vector<double> y_before = v.y;
      c.run(v, n, a, b);
      expect_same(v.x, want);
      EXPECT_EQ(v.y, y_before);  // y is only read
    }
  }
}

TYPED_TEST(VectorKernels, AxpyWithMinusOneGivesDifference) {
  using E = TypeParam;
  Vectors<E> v(9, 3);
  // Exact comparison works because multiplying by -1 does not round, leaving one rounded addition
  // per component, the same as in y - x.
  const std::vector<double> want = v.expect([](cplx x, double, cplx y) { return y - x; });
  E::axpy(v.px(), -1.0, v.py(), 9);
  EXPECT_EQ(v.x, want);  // -x + y is exact
}

TEST(VectorKernelsComplex, DoublyWeightedDotProducts) {
  for (int64_t n : kLengths) {
    SCOPED_TRACE(n);
    Vectors<Complex> v(n, 40 + n);
    std::vector<double> w2(v.w.size());
    // The fixed seed gives the second weights independently of the vectors. Their sign does not
    // matter, as they enter only squared.
    plimtest::Random(5).real(w2.data(), int64_t(w2.size()));
    long double s_w_w2 = 0, s_w2 = 0;
    for (int64_t k = 0; k < v.len; ++k) {
      const long double a2 = std::norm(v.at(v.x, k));
      // The leading cast makes the whole product evaluate in long double, since it groups from the
      // left. Note that w enters once but w2 twice.
      s_w_w2 += (long double)v.w[k] * w2[k] * w2[k] * a2;
      s_w2 += (long double)w2[k] * w2[k] * a2;
    }
    const double got_w_w2 = plim_dot_w_w2_complex(v.px(), v.w.data(), w2.data(), n);
    const double got_w2 = plim_dot_w2_complex(v.px(), w2.data(), n);
    if (n <= 0) {
      EXPECT_EQ(got_w_w2, 0.0);
      EXPECT_EQ(got_w2, 0.0);
    }
    EXPECT_NEAR(got_w_w2, double(s_w_w2), 1e-14 * double(s_w_w2));
    EXPECT_NEAR(got_w2, double(s_w2), 1e-14 * double(s_w2));
  }
}

TEST(VectorKernelsComplex, RealScalarsScaleBothParts) {
  // Catches a kernel that treats the complex vector as n doubles or that
  // indexes the weights by double instead of by element.
  fftw_complex x[2] = {{1.0, 2.0}, {3.0, -4.0}};
  fftw_complex y[2] = {{10.0, 20.0}, {-30.0, 40.0}};
  const double w[2] = {0.5, 2.0};
  // Element 0 becomes 2*1 + 0.5*10 = 7 and 2*2 + 0.5*20 = 14; element 1 becomes 2*3 - 2*30 = -54
  // and -2*4 + 2*40 = 72. Indexing weights by double would give 2*2 + 2*20 = 44 for the first
  // imaginary part.
  plim_upd_axpwy_complex(x, 2.0, w, y, 2);
  EXPECT_EQ(x[0][0], 7.0);
  EXPECT_EQ(x[0][1], 14.0);
  EXPECT_EQ(x[1][0], -54.0);
  EXPECT_EQ(x[1][1], 72.0);
  // Uses the x just updated: 0.5*245 + 2*8100 = 16322.5. All the values are exactly representable,
  // so equality needs no tolerance.
  EXPECT_EQ(plim_dot_w_complex(x, w, 2), 0.5 * (49.0 + 196.0) + 2.0 * (54.0 * 54.0 + 72.0 * 72.0));
}

}  // namespace
