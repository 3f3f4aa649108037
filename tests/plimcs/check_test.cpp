// The check of cosine and sine plans: the first problem found, by its
// exact text, in the order of the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::Trig;

const std::string kF = "Member f not initialized.";
const std::string kX = "Member x not initialized.";
const std::string kFHat = "Member f_hat not initialized.";
const std::string kRange = "ths->x out of range [0.0,0.5)";
const std::string kSigma = "Oversampling factor too small";
const std::string kCutOff = "Polynomial degree N is smaller than cut-off m";
const std::string kEven = "polynomial degree N has to be even";
const std::string kNoPsi = "Member psi not initialized.";

template <class P>
class TrigCheck : public ::testing::Test {
 protected:
  // The text, or "" for null.
  static std::string check(P *p) {
    // Building a std::string from a null pointer is undefined, so the pointer is tested first.
    const char *r = Trig<P>::check(p);
    return r ? r : "";
  }
};

TYPED_TEST_SUITE(TrigCheck, plimtest::TrigKinds);

TYPED_TEST(TrigCheck, MissingArraysInOrder) {
  TypeParam p{};
  Trig<TypeParam>::init_1d(&p, 16, 3);
  for (int j = 0; j < 3; ++j) p.x[j] = 0.1;
  Trig<TypeParam>::precompute_one_psi(&p);
  double *x = p.x, *f = p.f, *f_hat = p.f_hat;
  p.f = nullptr;
  p.x = nullptr;
  EXPECT_EQ(this->check(&p), kF);
  p.f = f;
  EXPECT_EQ(this->check(&p), kX);
  p.x = x;
  p.f_hat = nullptr;
  EXPECT_EQ(this->check(&p), kFHat);
  p.f_hat = f_hat;
  EXPECT_EQ(this->check(&p), "");
  Trig<TypeParam>::finalize(&p);
}

TYPED_TEST(TrigCheck, NodeRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    bool valid;
  } cases[] = {{0.0, true},  {-0.0, true},     {0.49999999999999994, true},
               {0.5, false}, {-1e-300, false}, {nan, false},
               {2.0, false}};
  for (const auto &c : cases) {
    TypeParam p{};
    Trig<TypeParam>::init_2d(&p, 16, 12, 2);
    p.x[0] = p.x[1] = p.x[2] = 0.25;
    p.x[3] = c.x;  // the last coordinate in storage order
    Trig<TypeParam>::precompute_one_psi(&p);
    EXPECT_EQ(this->check(&p), c.valid ? "" : kRange) << c.x;
    Trig<TypeParam>::finalize(&p);
  }
}

// With the default m = 8, per dimension, the oversampling factor first,
// then the cut-off (N - 1 <= m), then evenness.
TYPED_TEST(TrigCheck, SizesPerDimensionInOrder) {
  using Api = Trig<TypeParam>;
  struct Case {
    std::vector<int> N;
    std::string cosine, sine;
  } cases[] = {
      {{8}, kCutOff, kCutOff}, {{9}, kCutOff, kCutOff},  {{10}, "", ""},
      {{11}, kEven, kEven},    {{12, 11}, kEven, kEven}, {{12, 9}, kCutOff, kCutOff},
      {{2}, kSigma, kCutOff},  {{11, 9}, kEven, kEven},  {{16, 16, 16}, "", ""},
  };
  for (const auto &c : cases) {
    TypeParam p{};
    std::vector<int> N = c.N;
    Api::init(&p, static_cast<int>(N.size()), N.data(), 1);
    for (std::size_t t = 0; t < N.size(); ++t) p.x[t] = 0.25;
    Api::precompute_one_psi(&p);
    EXPECT_EQ(this->check(&p), Api::odd ? c.sine : c.cosine) << ::testing::PrintToString(c.N);
    Api::finalize(&p);
  }
}

TYPED_TEST(TrigCheck, GuruSizesAndNoDimension) {
  using Api = Trig<TypeParam>;
  // With n = 15 the sine's factor is (15+1)/16 = 1, which is still too small. For N = 16 the
  // cut-off 14 passes since 15 > 14, and 15 does not.
  struct Case {
    int d;
    std::vector<int> N, n;
    int m;
    std::string cosine, sine;
  } cases[] = {
      // n = N: the cosine's sigma (N-1)/N is below 1, the sine's (N+1)/N not.
      {1, {16}, {16}, 4, kSigma, ""}, {1, {16}, {15}, 4, kSigma, kSigma},
      {1, {16}, {40}, 14, "", ""},    {1, {16}, {40}, 15, kCutOff, kCutOff},
      {0, {}, {}, 4, "", ""},
  };
  for (const auto &c : cases) {
    TypeParam p{};
    std::vector<int> N = c.N, n = c.n;
    Api::init_guru(&p, c.d, N.data(), 2, n.data(), c.m, plimtest::kTrigOwned, FFTW_ESTIMATE);
    for (int i = 0; i < c.d * 2; ++i) p.x[i] = 0.1;
    EXPECT_EQ(this->check(&p), Api::odd ? c.sine : c.cosine)
        << c.d << " " << ::testing::PrintToString(c.n);
    Api::finalize(&p);
  }
}

// A window table that no precomputation has filled is the last problem
// looked for; each table's own precomputation fills it, and a plan
// without a table has nothing to fill.
TYPED_TEST(TrigCheck, UnfilledTableLast) {
  using Api = Trig<TypeParam>;
  const struct {
    unsigned bit;
    void (*fill)(TypeParam *);
  } tables[] = {{PRE_PSI, Api::precompute_psi},
                {PRE_FULL_PSI, Api::precompute_full_psi},
                {PRE_FG_PSI, Api::precompute_fg_psi},
                {PRE_LIN_PSI, Api::precompute_lin_psi},
                {0, nullptr}};
  for (const auto &t : tables) {
    std::vector<int> N = {16, 16}, n = {33, 33};
    TypeParam p{};
    Api::init_guru(&p, 2, N.data(), 3, n.data(), 4, plimtest::kTrigOwned | t.bit, FFTW_ESTIMATE);
    for (int i = 0; i < 6; ++i) p.x[i] = 0.07 * (i + 1);
    EXPECT_EQ(this->check(&p), t.bit ? kNoPsi : "") << t.bit;
    p.x[2] = 0.5;
    EXPECT_EQ(this->check(&p), kRange) << t.bit;
    p.x[2] = 0.3;
    if (t.fill) t.fill(&p);
    EXPECT_EQ(this->check(&p), "") << t.bit;
    Api::finalize(&p);
  }
}

}  // namespace
