// The direct forms against naive long-double sums of the recurrence, in
// both output modes; the transposed direct form against the transpose of
// the naive matrix; the exact small cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fpt/recurrences.hpp"

namespace {

using namespace fpttest;

// One call of the direct forms: coefficients a_k for k_start <= k <= k_end in a set of degree
// bound N = 2^t, so k_end may not exceed 2^t. The order doubles as the index of the transform
// inside the set and stays 0 for the other kinds.
struct DirectCase {
  Kind kind;
  int order;  // associated Legendre only
  int t;
  int k_start;
  int k_end;
};

// The result becomes part of a gtest name, so it may hold only letters, digits and underscores and
// must differ between cases: {associated, 4, 5, 4, 32} gives associated4_t5_from4_to32.
std::string case_name(const DirectCase &c) {
  std::string s =
      std::string(name(c.kind)) + (c.kind == Kind::associated ? std::to_string(c.order) : "");
  return s + "_t" + std::to_string(c.t) + "_from" + std::to_string(c.k_start) + "_to" +
         std::to_string(c.k_end);
}

// gtest finds this overload by argument-dependent lookup and prints the name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const DirectCase &c, std::ostream *os) { *os << case_name(c); }

class DirectAgainstNaive : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectAgainstNaive, ForwardAndTransposedInBothModes) {
  const DirectCase &c = GetParam();
  const int N = 1 << c.t;
  const Recurrence r = make_recurrence(c.kind, N, c.order);
  // The set gets order + 1 transforms so that index c.order exists; the lower indices are neither
  // precomputed nor used.
  Set set(fpt_init(c.order + 1, c.t, 0));
  fpt_precompute(set.get(), c.order, const_cast<double *>(r.alpha.data()),
                 const_cast<double *>(r.beta.data()), const_cast<double *>(r.gamma.data()),
                 c.k_start, 1000.0);
  const int count = c.k_end - c.k_start + 1;
  // The allowed error grows with the length of the recurrence: 1e-14 for k_end = 0, 3.3e-13 for
  // k_end = 64.
  const double tol = 5e-15 * (c.k_end + 2);
  for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
    SCOPED_TRACE(mode ? "values" : "coefficients");
    const bool values = mode != 0;
    const std::vector<cplx> a = random_complex(count, 11 + c.k_end);
    // x begins at a_{k_start} and has count entries, while y needs k_end + 1 whatever k_start is,
    // since the sum reaches degree k_end: the case from 2 to 9 takes 8 coefficients and gives 10
    // outputs.
    Values x(a), y(c.k_end + 1);
    fpt_trafo_direct(set.get(), c.order, x.get(), y.get(), c.k_end, mode);
    const std::vector<lcplx> ref =
        values ? naive_values(r, c.k_start, c.k_end, a) : naive_chebyshev(r, c.k_start, c.k_end, a);
    EXPECT_LT(rel_max(y.vec(), ref), tol);

    // Transposed: x_k = sum_j M[k][j] v_j with the naive matrix.
    const std::vector<cplx> v = random_complex(c.k_end + 1, 23 + c.k_end);
    Values in(v), out(count);
    fpt_transposed_direct(set.get(), c.order, out.get(), in.get(), c.k_end, mode);
    // naive_matrix returns M[column][row], so k runs over the inputs of the forward map and j over
    // its outputs. Summing over j therefore applies the transpose, without conjugation.
    const auto M = naive_matrix(r, c.k_start, c.k_end, values);
    std::vector<lcplx> xt(count);
    for (int k = 0; k < count; ++k)
      for (int j = 0; j <= c.k_end; ++j) xt[k] += M[k][j] * lcplx(v[j].real(), v[j].imag());
    EXPECT_LT(rel_max(out.vec(), xt), tol);
    EXPECT_EQ(in.vec(), v) << "the transposed direct form leaves its input alone";
  }
}

// Every k_end below the cascade's first level, k_start above 0, and a few
// larger sizes; the recurrences with and without parity.
std::vector<DirectCase> direct_cases() {
  std::vector<DirectCase> cases;
  for (Kind kind : {Kind::legendre, Kind::jacobi})
    for (int k_end : {0, 1, 2, 3, 4, 5, 8, 17}) cases.push_back({kind, 0, 5, 0, k_end});
  cases.push_back({Kind::jacobi, 0, 5, 3, 3});
  cases.push_back({Kind::jacobi, 0, 5, 2, 9});
  cases.push_back({Kind::legendre, 0, 1, 0, 2});  // the smallest set: N = 2
  cases.push_back({Kind::legendre, 0, 6, 0, 64});
  for (int order : {0, 1, 4, 7}) cases.push_back({Kind::associated, order, 5, order, 32});
  cases.push_back({Kind::monomial, 0, 4, 1, 16});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Recurrences, DirectAgainstNaive, ::testing::ValuesIn(direct_cases()),
                         [](const auto &info) { return case_name(info.param); });

// A single Jacobi transform with N = 8 and first degree 0. Its gamma_0 is 0.75 and its beta_1 is
// 0.4, so a dropped scale factor or shift shows in the results.
class DirectSmall : public ::testing::Test {
 protected:
  void SetUp() override {
    r_ = make_recurrence(Kind::jacobi, 8);
    set_.reset(fpt_init(1, 3, 0));
    fpt_precompute(set_.get(), 0, r_.alpha.data(), r_.beta.data(), r_.gamma.data(), 0, 1000.0);
  }
  Recurrence r_;
  Set set_;
};

TEST_F(DirectSmall, DegreeZeroValueIsTheScaledCoefficient) {
  Values x(std::vector<cplx>{{0.25, -2.0}}), y(1);
  fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), 0, FPT_VALUES);
  // With one coefficient the map is the 1 by 1 matrix g0, its own transpose, so both directions
  // must give the same number. The products 0.75 * 0.25 and 0.75 * -2 are exact in binary, which
  // permits EXPECT_EQ.
  const double g0 = r_.gamma[0];
  EXPECT_EQ(y.vec()[0], cplx(g0 * 0.25, g0 * -2.0));
  Values back(1);
  fpt_transposed_direct(set_.get(), 0, back.get(), x.get(), 0, FPT_VALUES);
  EXPECT_EQ(back.vec()[0], cplx(g0 * 0.25, g0 * -2.0));
}

TEST_F(DirectSmall, DegreeOneValuesAtTheTwoNodes) {
  const cplx a0(1.5, 0.5), a1(-0.75, 2.0);
  Values x(std::vector<cplx>{a0, a1}), y(2);
  fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), 1, FPT_VALUES);
  const double g0 = r_.gamma[0], nodes[2] = {std::cos(M_PI / 4), std::cos(3 * M_PI / 4)};
  for (int j = 0; j < 2; ++j) {
    const cplx expect = g0 * (a0 + a1 * (r_.alpha[1] * nodes[j] + r_.beta[1]));
    EXPECT_NEAR(std::abs(y.vec()[j] - expect), 0.0, 1e-15) << "node " << j;
  }
}

TEST_F(DirectSmall, CoefficientsOfDegreeOneAndLess) {
  // f = g0 (a0 + a1 (alpha_1 x + beta_1)): c_0 = g0 (a0 + a1 beta_1),
  // c_1 = g0 a1 alpha_1.
  const cplx a0(0.5, -1.0), a1(2.0, 0.25);
  Values x(std::vector<cplx>{a0, a1}), y(2);
  fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), 1, 0);
  const double g0 = r_.gamma[0];
  EXPECT_NEAR(std::abs(y.vec()[0] - g0 * (a0 + a1 * r_.beta[1])), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(y.vec()[1] - g0 * a1 * r_.alpha[1]), 0.0, 1e-15);
  // The same x now goes in with k_end = 0: a1 still lies behind a0 but must not enter the result.
  Values c0(1);
  fpt_trafo_direct(set_.get(), 0, x.get(), c0.get(), 0, 0);
  EXPECT_NEAR(std::abs(c0.vec()[0] - g0 * a0), 0.0, 1e-15);
}

TEST_F(DirectSmall, CoefficientOutputOfDegreeThreeHasFourEntries) {
  const std::vector<cplx> a = random_complex(4, 5);
  Values x(a), y(5);
  y.fill(7.0);
  fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), 3, 0);
  EXPECT_EQ(y.vec()[4], cplx(7.0, 7.0)) << "nothing beyond k_end + 1 entries";
}

TEST_F(DirectSmall, InPlaceEqualsSeparateArrays) {
  // k_start 0: y = x in one array of k_end + 1 entries.
  for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
    const std::vector<cplx> a = random_complex(7, 3);
    // With k_start 0 input and output both have 7 entries, so one array can serve as both. x is
    // also the input of the later transposed call, so the last comparison fails too if the forward
    // call changed it.
    Values x(a), y(7), shared(a);
    fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), 6, mode);
    fpt_trafo_direct(set_.get(), 0, shared.get(), shared.get(), 6, mode);
    EXPECT_EQ(shared.vec(), y.vec());
    Values back(7), shared_back(a);
    fpt_transposed_direct(set_.get(), 0, back.get(), x.get(), 6, mode);
    fpt_transposed_direct(set_.get(), 0, shared_back.get(), shared_back.get(), 6, mode);
    EXPECT_EQ(shared_back.vec(), back.vec());
  }
}

// A set without the direct part cannot serve the direct forms: their
// outputs become NaN rather than keep what they held.
TEST(DirectFastOnly, OutputIsNaN) {
  const Recurrence r = make_recurrence(Kind::legendre, 16);
  Set set(fpt_init(1, 4, FPT_FAST_ONLY));
  fpt_precompute(set.get(), 0, const_cast<double *>(r.alpha.data()),
                 const_cast<double *>(r.beta.data()), const_cast<double *>(r.gamma.data()), 0,
                 1000.0);
  EXPECT_EQ(set->direct_buffer, nullptr);
  EXPECT_EQ(set->direct_nodes, nullptr);
  EXPECT_EQ(set->transforms[0].direct_alpha, nullptr);
  // For k_end 2 and 3 the output array is longer than the k_end + 1 entries a call owns. Counting
  // NaN over all 10 entries thus catches a call that marks too many as well as one that marks too
  // few.
  const std::size_t n_all = 10;
  for (int k_end : {2, 3, 9}) {
    const std::size_t n = static_cast<std::size_t>(k_end) + 1;
    for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
      Values x(std::vector<cplx>(n, 1.0)), y(n_all);
      y.fill(-3.0);
      fpt_trafo_direct(set.get(), 0, x.get(), y.get(), k_end, mode);
      EXPECT_EQ(y.nan_count(0, n_all), n);
      y.fill(-3.0);
      fpt_transposed_direct(set.get(), 0, y.get(), x.get(), k_end, mode);
      EXPECT_EQ(y.nan_count(0, n_all), n);
      EXPECT_EQ(x.nan_count(0, n), 0u);
      // The fast forms hand k_end <= 3 to the direct ones: NaN as well.
      if (k_end <= 3) {
        y.fill(-3.0);
        fpt_trafo(set.get(), 0, x.get(), y.get(), k_end, mode);
        EXPECT_EQ(y.nan_count(0, n_all), n);
      }
    }
  }
}

}  // namespace
