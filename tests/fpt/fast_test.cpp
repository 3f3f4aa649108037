// The fast cascade against the direct forms: Legendre, associated
// Legendre, a recurrence without parity and one whose steps have no first
// row (every gamma 0), stabilised at thresholds 1000 and 10 and never; its
// transpose against the transposed direct form and as an exact transpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fpt/recurrences.hpp"

namespace {

using namespace fpttest;

struct FastCase {
  Kind kind;
  int t;
  double threshold;
  unsigned flags;           // set flags
  std::vector<int> orders;  // transform indices (orders of associated Legendre)
  std::vector<int> k_ends;  // below N: the degree bound of a call
};

std::string case_name(const FastCase &c) {
  std::string s = std::string(name(c.kind)) + "_t" + std::to_string(c.t);
  if (c.flags & FPT_UNSTABILIZED)
    s += "_unstabilized";
  else
    s += "_threshold" + std::to_string(static_cast<int>(c.threshold));
  if (c.flags & FPT_SYMMETRIC) s += "_symmetric";
  return s;
}

void PrintTo(const FastCase &c, std::ostream *os) { *os << case_name(c); }

// Fast against direct, relative in the max norm. Stabilising at 10 keeps
// every node value of a plain step small. Below a power of two the fold
// onto P_0 and P_1 loses more: for even orders m >= 2 (P_1 = 1 - x) the
// factor of P_1 is f / (1 - x), whose Chebyshev coefficients are large
// near the top degree and cancel in the last stage (N = 256, order 2:
// up to 4e-10 at threshold 1000, 5e-11 at 10, against 1e-11 and 1.3e-12
// for k_end = 256).
double tolerance(const FastCase &c, int k_end) {
  const bool power_of_two = (k_end & (k_end - 1)) == 0;
  if (power_of_two) return c.threshold > 10 ? 1e-10 : 2e-12;
  return c.threshold > 10 ? 1e-9 : 2e-10;
}

class FastAgainstDirect : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastAgainstDirect, ForwardTransposedAndAdjointInBothModes) {
  const FastCase &c = GetParam();
  const int N = 1 << c.t;
  const int M = c.orders.back() + 1;
  Set set(fpt_init(M, c.t, c.flags));
  std::vector<Recurrence> rec(M);
  for (int m : c.orders) {
    rec[m] = make_recurrence(c.kind, N, m);
    const int k_start = c.kind == Kind::associated ? m : 0;
    fpt_precompute(set.get(), m, rec[m].alpha.data(), rec[m].beta.data(), rec[m].gamma.data(),
                   k_start, c.threshold);
  }
  for (int m : c.orders) {
    const int k_start = set->transforms[m].first_degree;
    for (int k_end : c.k_ends) {
      if (k_end < k_start) continue;
      for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
        SCOPED_TRACE("order " + std::to_string(m) + ", k_end " + std::to_string(k_end) +
                     (mode ? ", values" : ", coefficients"));
        const int count = k_end - k_start + 1;
        const std::vector<cplx> a = random_complex(count, 100 + m + k_end);
        Values x(a), fast(k_end + 1), direct(k_end + 1);
        fpt_trafo(set.get(), m, x.get(), fast.get(), k_end, mode);
        fpt_trafo_direct(set.get(), m, x.get(), direct.get(), k_end, mode);
        const double tol = tolerance(c, k_end);
        EXPECT_LT(rel_max(fast.vec(), direct.vec()), tol);

        const std::vector<cplx> v = random_complex(k_end + 1, 200 + m + k_end);
        Values y(v), fast_t(count), direct_t(count);
        fpt_transposed(set.get(), m, fast_t.get(), y.get(), k_end, mode);
        fpt_transposed_direct(set.get(), m, direct_t.get(), y.get(), k_end, mode);
        EXPECT_LT(rel_max(fast_t.vec(), direct_t.vec()), tol);
        EXPECT_LT(transpose_defect(a, fast.vec(), v, fast_t.vec()), tol / 10);
      }
    }
  }
}

std::vector<FastCase> fast_cases() {
  const std::vector<int> ends256 = {256, 255, 200, 129, 4, 5};
  const std::vector<int> assoc = {0, 1, 2, 3, 16, 101};
  std::vector<FastCase> cases;
  for (double threshold : {1000.0, 10.0}) {
    cases.push_back({Kind::legendre, 8, threshold, 0, {0}, ends256});
    cases.push_back({Kind::legendre, 8, threshold, FPT_SYMMETRIC, {0}, ends256});
    cases.push_back({Kind::associated, 8, threshold, FPT_SYMMETRIC, assoc, {256, 255, 130}});
    cases.push_back({Kind::associated, 8, threshold, 0, {2, 3, 16}, {256, 131}});
    cases.push_back({Kind::jacobi, 6, threshold, 0, {0}, {64, 63, 37, 8, 6}});
  }
  cases.push_back({Kind::legendre, 6, 1e300, FPT_UNSTABILIZED, {0}, {64, 40}});
  cases.push_back({Kind::associated, 5, 0.0, FPT_UNSTABILIZED, {0, 1, 2, 3}, {32, 21}});
  cases.push_back({Kind::monomial, 6, 1000.0, 0, {0}, {64, 63, 9}});
  // The smallest cascades: one level (k_end 4), two levels with one block
  // each (5), the fold of degree Nk (8); N = 4 itself.
  cases.push_back({Kind::jacobi, 3, 1000.0, 0, {0}, {4, 5, 7, 8}});
  cases.push_back({Kind::legendre, 2, 1000.0, 0, {0}, {4}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Recurrences, FastAgainstDirect, ::testing::ValuesIn(fast_cases()),
                         [](const auto &info) { return case_name(info.param); });

// A set of one Jacobi transform of degree bound 32, first degree k_start.
class FastSmall : public ::testing::Test {
 protected:
  void make(int k_start, unsigned flags = 0, int t = 5) {
    r_ = make_recurrence(Kind::jacobi, 1 << t);
    set_.reset(fpt_init(1, t, flags));
    fpt_precompute(set_.get(), 0, r_.alpha.data(), r_.beta.data(), r_.gamma.data(), k_start,
                   1000.0);
  }
  std::vector<cplx> forward(const std::vector<cplx> &a, int k_end, unsigned mode,
                            bool fast = true) {
    Values x(a), y(k_end + 1);
    if (fast)
      fpt_trafo(set_.get(), 0, x.get(), y.get(), k_end, mode);
    else
      fpt_trafo_direct(set_.get(), 0, x.get(), y.get(), k_end, mode);
    return y.vec();
  }
  std::vector<cplx> backward(const std::vector<cplx> &v, int count, int k_end, unsigned mode,
                             bool fast = true) {
    Values y(v), x(count);
    if (fast)
      fpt_transposed(set_.get(), 0, x.get(), y.get(), k_end, mode);
    else
      fpt_transposed_direct(set_.get(), 0, x.get(), y.get(), k_end, mode);
    return x.vec();
  }
  Recurrence r_;
  Set set_;
};

TEST_F(FastSmall, BelowDegreeFourIsTheDirectForm) {
  make(0);
  for (int k_end = 0; k_end <= 3; ++k_end)
    for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
      const std::vector<cplx> a = random_complex(k_end + 1, k_end);
      EXPECT_EQ(forward(a, k_end, mode), forward(a, k_end, mode, false));
      EXPECT_EQ(backward(a, k_end + 1, k_end, mode), backward(a, k_end + 1, k_end, mode, false));
    }
}

// First degrees that start the cascade inside a block, at a block edge,
// and at the top degree itself.
TEST_F(FastSmall, FirstDegreesAboveZero) {
  for (int k_start : {1, 3, 5, 8, 9, 16, 17, 31, 32}) {
    make(k_start);
    for (int k_end : {k_start, k_start + 1, 17, 31, 32}) {
      if (k_end < std::max(k_start, 4)) continue;
      SCOPED_TRACE("k_start " + std::to_string(k_start) + ", k_end " + std::to_string(k_end));
      const int count = k_end - k_start + 1;
      const std::vector<cplx> a = random_complex(count, k_end), v = random_complex(k_end + 1, 1);
      EXPECT_LT(rel_max(forward(a, k_end, 0), forward(a, k_end, 0, false)), 1e-13);
      EXPECT_LT(rel_max(backward(v, count, k_end, 0), backward(v, count, k_end, 0, false)), 1e-13);
    }
  }
}

TEST_F(FastSmall, InPlaceWithTheOutputBelowTheInput) {
  // The spherical layout: y = x - k_start in one array of k_end + 1 entries.
  const int k_start = 3, k_end = 29;
  make(k_start);
  for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
    const std::vector<cplx> a = random_complex(k_end - k_start + 1, 9);
    std::vector<cplx> padded(k_start, cplx(5.0, 5.0));
    padded.insert(padded.end(), a.begin(), a.end());
    Values shared(padded);
    fpt_trafo(set_.get(), 0, shared.get() + k_start, shared.get(), k_end, mode);
    EXPECT_EQ(shared.vec(), forward(a, k_end, mode));

    const std::vector<cplx> v = random_complex(k_end + 1, 10);
    Values shared_t(v);
    fpt_transposed(set_.get(), 0, shared_t.get() + k_start, shared_t.get(), k_end, mode);
    const std::vector<cplx> x = backward(v, k_end - k_start + 1, k_end, mode);
    const std::vector<cplx> got = shared_t.vec();
    EXPECT_EQ(std::vector<cplx>(got.begin() + k_start, got.end()), x);
  }
}

// Without the cascade data the fast forms have no result: their outputs
// (and only those) become NaN.
TEST_F(FastSmall, DirectOnlyFastOutputIsNaN) {
  make(0, FPT_DIRECT_ONLY);
  EXPECT_EQ(set_->step_buffer_a, nullptr);
  EXPECT_EQ(set_->transforms[0].steps, nullptr);
  EXPECT_EQ(set_->transforms[0].top_alpha, nullptr);
  const std::vector<cplx> a = random_complex(33, 4);
  const std::vector<cplx> before(33, cplx(-1.0, 2.0));
  for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
    for (int k_end : {4, 20, 32}) {
      const std::size_t n = static_cast<std::size_t>(k_end) + 1;
      Values x(a), y(before);
      fpt_trafo(set_.get(), 0, x.get(), y.get(), k_end, mode);
      EXPECT_EQ(y.nan_count(0, 33), n);
      EXPECT_EQ(x.vec(), a);
      Values z(before);
      fpt_transposed(set_.get(), 0, z.get(), x.get(), k_end, mode);
      EXPECT_EQ(z.nan_count(0, 33), n);
      EXPECT_EQ(x.vec(), a);
    }
    // Below degree four the direct form serves the fast call.
    const std::vector<cplx> a3(a.begin(), a.begin() + 4);
    EXPECT_EQ(forward(a3, 3, mode), forward(a3, 3, mode, false));
    const std::vector<lcplx> ref =
        mode ? naive_values(r_, 0, 32, a) : naive_chebyshev(r_, 0, 32, a);
    EXPECT_LT(rel_max(forward(a, 32, mode, false), ref), 1e-13);
  }
}

}  // namespace
