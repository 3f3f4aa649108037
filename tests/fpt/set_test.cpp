// The life of a set: what set-up makes for each flag word, what the
// precomputation stores (stabilisation, storage of symmetric steps, first
// blocks, borrowed coefficients), that it runs once, that release gives
// back every block, and that calls outside a set's sizes stay harmless.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "fpt/recurrences.hpp"

namespace {

using namespace fpttest;

// Recurrence is taken by non-const reference because fpt_precompute wants plain double pointers. A
// set made with FPT_BORROW_COEFFS keeps these pointers, so r must then outlive the set and its
// vectors must not be resized.
void precompute(fpt_plan_set *set, int m, Recurrence &r, int k_start, double threshold) {
  fpt_precompute(set, m, r.alpha.data(), r.beta.data(), r.gamma.data(), k_start, threshold);
}

// Runs one forward call on fresh aligned arrays. a must hold k_end - first_degree + 1
// coefficients, starting at the first degree given to the precomputation; the result has k_end + 1
// entries and is zero wherever the call writes nothing.
std::vector<cplx> trafo(fpt_plan_set *set, int m, const std::vector<cplx> &a, int k_end,
                        unsigned mode = 0, bool fast = true) {
  Values x(a), y(k_end + 1);
  (fast ? fpt_trafo : fpt_trafo_direct)(set, m, x.get(), y.get(), k_end, mode);
  return y.vec();
}

// The reverse shapes: v has k_end + 1 entries, and count must be k_end - first_degree + 1, since
// the transposed call writes that many. For N = 32 and first degree 9 that is 24.
std::vector<cplx> transposed(fpt_plan_set *set, int m, const std::vector<cplx> &v, int count,
                             int k_end, unsigned mode = 0, bool fast = true) {
  Values y(v), x(count);
  (fast ? fpt_transposed : fpt_transposed_direct)(set, m, x.get(), y.get(), k_end, mode);
  return x.vec();
}

// The name becomes the suffix of the test name, so it has to be a valid identifier part and unique
// in the table below.
struct FlagCase {
  unsigned flags;
  const char *name;
};

const FlagCase kFlagCases[] = {{0, "none"},
                               {FPT_SYMMETRIC, "symmetric"},
                               {FPT_UNSTABILIZED, "unstabilized"},
                               {FPT_DIRECT_ONLY, "direct_only"},
                               {FPT_FAST_ONLY, "fast_only"},
                               {FPT_BORROW_COEFFS, "borrow"},
                               {FPT_DIRECT_ONLY | FPT_FAST_ONLY, "neither"}};

void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.name; }

class SetUpByFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SetUpByFlags, MakesWhatTheFlagsAskFor) {
  const unsigned flags = GetParam().flags;
  const int t = 4, N = 16;
  Set set(fpt_init(3, t, flags));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->flags, flags);
  EXPECT_EQ(set->transform_count, 3);
  EXPECT_EQ(set->degree_bound, N);
  EXPECT_EQ(set->degree_log2, t);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(set->transforms[m].steps, nullptr);
    EXPECT_EQ(set->transforms[m].direct_alpha, nullptr);
  }
  for (int i = 0; i < t; ++i) {
    // Level i has 4 * 2^i nodes, so t = 4 gives 4, 8, 16 and 32: the finest level has 2N. The
    // comparison is exact, which is why pi / n is rounded first and then multiplied by j + 0.5;
    // another order of operations could differ in the last bit.
    const int n = 4 << i;
    const double q = M_PI / n;
    for (int j = 0; j < n; ++j) EXPECT_EQ(set->node_sets[i][j], std::cos(q * (j + 0.5)));
    EXPECT_NE(set->dct2_plans[i], nullptr);
    EXPECT_NE(set->dct3_plans[i], nullptr);
  }
  EXPECT_NE(set->work, nullptr);
  EXPECT_NE(set->result, nullptr);
  EXPECT_EQ(set->dct2_kinds, nullptr);
  EXPECT_EQ(set->dct3_kinds, nullptr);
  EXPECT_EQ(set->plan_lengths, nullptr);
  // Each flag takes away the other part's storage. With both flags set, neither the step buffers
  // nor the direct buffers exist, while nodes, plans, work and result are still expected.
  const bool fast = !(flags & FPT_DIRECT_ONLY), direct = !(flags & FPT_FAST_ONLY);
  for (fftw_complex *b : {set->step_buffer_a, set->step_buffer_b, set->step_buffer_c})
    EXPECT_EQ(b != nullptr, fast);
  EXPECT_EQ(set->direct_buffer != nullptr, direct);
  EXPECT_EQ(set->direct_nodes != nullptr, direct);
}

// Set-up, precomputation of stabilised and plain steps, transforms in
// both modes and release return every block they took.
TEST_P(SetUpByFlags, ReleaseGivesBackEveryBlock) {
  const unsigned flags = GetParam().flags;
  const int t = 5, N = 32;
  // Filled before the set exists and left alone afterwards: under the borrowing flag the set
  // points into these vectors, so they have to outlive it.
  std::vector<Recurrence> rec;
  for (int m = 0; m < 4; ++m) rec.push_back(make_recurrence(Kind::associated, N, m));
  plimtest::AllocCounter counter;
  fpt_plan_set *set = fpt_init(6, t, flags | FPT_SYMMETRIC);
  // Threshold 0 for order 3 asks for every step to be stabilised, while 10 lets small steps stay
  // plain, so release meets both kinds of step.
  for (int m = 0; m < 4; ++m) precompute(set, m, rec[m], m, m == 3 ? 0.0 : 10.0);
  // Index 5 uses the recurrence of order 1 from degree 9, so index and first degree differ. Index
  // 4 is never precomputed, and release has to cope with the empty slot between used ones.
  precompute(set, 5, rec[1], 9, 1000.0);
  // The helpers take two Values blocks per call. Five transforms, two modes and three calls make
  // 30 calls and 60 blocks, and a single allocation inside a transform would push the difference
  // above that.
  const long before_calls = counter.allocations();
  for (int m : {0, 1, 2, 3, 5})
    for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
      // Read from the set rather than taken as m, because index 5 starts at 9: its input then has
      // 32 - 9 + 1 = 24 entries.
      const int k_start = set->transforms[m].first_degree;
      trafo(set, m, random_complex(N - k_start + 1, m), N, mode);
      transposed(set, m, random_complex(N + 1, m), N - k_start + 1, N, mode);
      trafo(set, m, random_complex(N - k_start + 1, m), N, mode, false);
    }
  // Test arrays aside (three per call), the transforms allocate nothing.
  EXPECT_EQ(counter.allocations() - before_calls, 5 * 2 * 3 * 2);
  fpt_finalize(set);
  EXPECT_EQ(counter.outstanding(), 0);
}

TEST_P(SetUpByFlags, ReleaseOfASetWithoutPrecomputation) {
  plimtest::AllocCounter counter;
  fpt_finalize(fpt_init(4, 3, GetParam().flags));
  EXPECT_EQ(counter.outstanding(), 0);
  // Without this check a counter that saw no allocation at all would also report nothing
  // outstanding.
  EXPECT_GT(counter.allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, SetUpByFlags, ::testing::ValuesIn(kFlagCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SetSizes, NoSetWithoutALevelOrBeyondThirtyOrForNegativeCounts) {
  // The degree bound is 2^t, and 2^31 no longer fits a 32-bit int. t = 0 would give N = 1 with no
  // level.
  EXPECT_EQ(fpt_init(1, 0, 0), nullptr);
  EXPECT_EQ(fpt_init(1, 31, 0), nullptr);
  EXPECT_EQ(fpt_init(-1, 3, 0), nullptr);
  // Every function takes the null set and does nothing.
  Values x(4), y(4);
  y.fill(2.0);
  double c[5] = {1, 1, 1, 1, 1};
  fpt_precompute(nullptr, 0, c, c, c, 0, 1000.0);
  fpt_trafo(nullptr, 0, x.get(), y.get(), 3, 0);
  fpt_transposed(nullptr, 0, y.get(), x.get(), 3, 0);
  fpt_trafo_direct(nullptr, 0, x.get(), y.get(), 3, 0);
  fpt_transposed_direct(nullptr, 0, y.get(), x.get(), 3, 0);
  fpt_finalize(nullptr);
  EXPECT_EQ(y.vec(), std::vector<cplx>(4, cplx(2.0, 2.0)));
}

TEST(SetSizes, CallsOutsideTheSetLeaveTheOutputAlone) {
  const int N = 16;
  Recurrence r = make_recurrence(Kind::legendre, N);
  Set set(fpt_init(3, 4, 0));
  // Index 0 is validly precomputed with first degree 2, so that a call with k_end = 1 is turned
  // away for its degree and not because the transform is missing.
  precompute(set.get(), 0, r, 2, 1000.0);
  // Rejected precomputations: index outside, null arrays, k_start above N.
  fpt_precompute(set.get(), 3, r.alpha.data(), r.beta.data(), r.gamma.data(), 0, 1000.0);
  fpt_precompute(set.get(), -1, r.alpha.data(), r.beta.data(), r.gamma.data(), 0, 1000.0);
  fpt_precompute(set.get(), 1, nullptr, r.beta.data(), r.gamma.data(), 0, 1000.0);
  fpt_precompute(set.get(), 1, r.alpha.data(), r.beta.data(), r.gamma.data(), N + 1, 1000.0);
  EXPECT_EQ(set->transforms[1].steps, nullptr);
  EXPECT_EQ(set->transforms[1].direct_alpha, nullptr);

  struct Call {
    int m, k_end;
    const char *why;
  };
  const Call calls[] = {{0, N + 1, "k_end above N"},
                        {0, 1, "k_end below k_start"},
                        {0, -1, "negative k_end"},
                        {3, 8, "index outside"},
                        {-1, 8, "negative index"}};
  for (const Call &call : calls) {
    SCOPED_TRACE(call.why);
    for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
      // N + 2 entries are what a call with k_end = N + 1 would touch if it were carried out, so a
      // failing check shows as a wrong value and not as a write past the array.
      Values x(N + 2), y(N + 2);
      x.fill(1.0);
      y.fill(-4.0);
      const std::vector<cplx> before = y.vec();
      fpt_trafo(set.get(), call.m, x.get(), y.get(), call.k_end, mode);
      fpt_trafo_direct(set.get(), call.m, x.get(), y.get(), call.k_end, mode);
      fpt_transposed(set.get(), call.m, y.get(), x.get(), call.k_end, mode);
      fpt_transposed_direct(set.get(), call.m, y.get(), x.get(), call.k_end, mode);
      EXPECT_EQ(y.vec(), before);
    }
  }
}

// A transform that was never precomputed has no result: the forward forms
// write NaN to their k_end + 1 outputs; the transposed ones, whose output
// begins at a first degree the set does not know yet, to the first value.
TEST(SetSizes, TransformsNotPrecomputedGiveNaN) {
  // k_end has to stay a constant expression: the braces in std::size_t{k_end + 1} below reject a
  // narrowing conversion from a run-time int.
  const int N = 16, k_end = 8;
  Set set(fpt_init(2, 4, 0));
  for (unsigned mode : {0u, unsigned{FPT_VALUES}}) {
    Values x(N + 2), y(N + 2);
    x.fill(1.0);
    for (auto fn : {fpt_trafo, fpt_trafo_direct}) {
      y.fill(-4.0);
      fn(set.get(), 1, x.get(), y.get(), k_end, mode);
      EXPECT_EQ(y.nan_count(0, N + 2), std::size_t{k_end + 1});
    }
    // The transposed forms take their output before their input, hence y before x here. Only y[0]
    // may turn to NaN, and the input must stay free of it.
    for (auto fn : {fpt_transposed, fpt_transposed_direct}) {
      y.fill(-4.0);
      fn(set.get(), 1, y.get(), x.get(), k_end, mode);
      EXPECT_EQ(y.nan_count(0, N + 2), 1u);
      EXPECT_EQ(y.vec()[1], cplx(-4.0, -4.0));
      EXPECT_EQ(x.nan_count(0, N + 2), 0u);
    }
  }
}

TEST(Precompute, RunsOncePerTransform) {
  const int N = 32;
  Recurrence legendre = make_recurrence(Kind::legendre, N);
  Recurrence jacobi = make_recurrence(Kind::jacobi, N);
  for (unsigned flags : {0u, unsigned{FPT_DIRECT_ONLY}}) {
    SCOPED_TRACE(flags ? "direct only" : "fast and direct");
    Set set(fpt_init(1, 5, flags));
    precompute(set.get(), 0, legendre, 0, 1000.0);
    // A shallow copy, used only to compare pointers; the set still owns the blocks. Equal pointers
    // show that nothing was built anew, and the transform below that nothing was overwritten in
    // place.
    const fpt_transform before = set->transforms[0];
    const std::vector<cplx> a = random_complex(N + 1, 3);
    const std::vector<cplx> y = trafo(set.get(), 0, a, N, 0, !(flags & FPT_DIRECT_ONLY));
    // Everything differs from the first call: recurrence, first degree and threshold. Had it run,
    // first_degree would be 5 and gamma_scale 0.75 instead of 0 and 1.
    precompute(set.get(), 0, jacobi, 5, 0.0);
    const fpt_transform &after = set->transforms[0];
    EXPECT_EQ(after.steps, before.steps);
    EXPECT_EQ(after.direct_alpha, before.direct_alpha);
    EXPECT_EQ(after.first_degree, 0);
    EXPECT_EQ(after.gamma_scale, legendre.gamma[0]);
    EXPECT_EQ(trafo(set.get(), 0, a, N, 0, !(flags & FPT_DIRECT_ONLY)), y);
  }
}

// Stabilisation flags of every built step of transform m.
std::string stability_pattern(const fpt_plan_set &set, int m) {
  // One character per block and a bar after each level: p for plain, s for stabilised, _ for a
  // block that was not built. For N = 32 the levels have 8, 4, 2 and 1 blocks of length 4, 8, 16
  // and 32. The transform must have its cascade, as T.steps is dereferenced unchecked.
  std::string s;
  const fpt_transform &T = set.transforms[m];
  for (int tau = 1; tau < set.degree_log2; ++tau) {
    const int L = 2 << tau;
    for (int l = 0; l < (set.degree_bound + L - 1) / L; ++l) {
      const fpt_cascade_step &st = T.steps[tau][l];
      // step_scale is looked at first because is_stable says something only about a step that was
      // built.
      s += st.step_scale == nullptr ? '_' : (st.is_stable ? 'p' : 's');
    }
    s += '|';
  }
  return s;
}

TEST(Precompute, ThresholdDecidesWhichStepsAreStabilised) {
  const int t = 5, N = 32;
  Recurrence r = make_recurrence(Kind::associated, N, 2);
  Set set(fpt_init(4, t, 0));
  precompute(set.get(), 0, r, 0, 0.0);    // log10 0 = -inf: every step
  precompute(set.get(), 1, r, 0, 1e300);  // no step
  precompute(set.get(), 2, r, 0, 3.0);    // some steps
  precompute(set.get(), 3, r, 0, -3.0);   // as 3
  EXPECT_EQ(stability_pattern(*set, 0), "ssssssss|ssss|ss|s|");
  EXPECT_EQ(stability_pattern(*set, 1), "pppppppp|pppp|pp|p|");
  // Both letters must occur, otherwise the middle threshold would not tell itself apart from the
  // two extremes and the comparison with -3 would show little.
  const std::string some = stability_pattern(*set, 2);
  EXPECT_NE(some.find('s'), std::string::npos);
  EXPECT_NE(some.find('p'), std::string::npos);
  EXPECT_EQ(stability_pattern(*set, 3), some);
  const std::vector<cplx> a = random_complex(N + 1, 1);
  EXPECT_EQ(trafo(set.get(), 3, a, N), trafo(set.get(), 2, a, N));
}

TEST(Precompute, StabilisedStepsFoldOntoTheFirstTwoDegrees) {
  const int t = 5, N = 32;
  Recurrence r = make_recurrence(Kind::jacobi, N);
  Set set(fpt_init(1, t, 0));
  precompute(set.get(), 0, r, 0, 0.0);
  for (int tau = 1; tau < t; ++tau) {
    const int L = 2 << tau;
    for (int l = 0; l < N / L; ++l) {
      const fpt_cascade_step &s = set->transforms[0].steps[tau][l];
      int Ns = 0, ts = 0;
      // Ns is the smallest power of two that is not below the block's upper end (l + 1) * L. For L
      // = 4, block 2 ends at 12 and gets 16 with ts = 4, while block 0 ends at 4 and keeps 4.
      plim_next_power_of_2_exp_int((l + 1) * L, &Ns, &ts);
      EXPECT_EQ(s.stab_size, Ns) << tau << " " << l;
      EXPECT_EQ(s.stab_log2, ts);
      // The scale is gamma_2 for each block, whatever its position, since the fold goes down to
      // degrees 0 and 1. A plain step of block l holds gamma[L * l + 2] instead.
      EXPECT_EQ(*s.step_scale, r.gamma[2]);
      for (double **u : {s.u11, s.u12, s.u21, s.u22}) EXPECT_NE(*u, nullptr);
    }
  }
  EXPECT_EQ(set->transforms[0].steps[1][0].stab_size, 4);  // l = 0: L itself
  EXPECT_EQ(set->transforms[0].steps[1][2].stab_size, 16);
}

TEST(Precompute, UnstabilizedStoresWhatAPassingTestStores) {
  const int t = 5, N = 32;
  Recurrence r = make_recurrence(Kind::associated, N, 5);
  Set never(fpt_init(1, t, FPT_UNSTABILIZED)), passing(fpt_init(1, t, 0));
  // Threshold 0 would stabilise every step in a set without the flag, so is_stable = 1 below shows
  // that the flag overrides the threshold.
  precompute(never.get(), 0, r, 0, 0.0);
  precompute(passing.get(), 0, r, 0, 1e300);
  for (int tau = 1; tau < t; ++tau) {
    const int L = 2 << tau;
    for (int l = 0; l < N / L; ++l) {
      const fpt_cascade_step &a = never->transforms[0].steps[tau][l];
      const fpt_cascade_step &b = passing->transforms[0].steps[tau][l];
      EXPECT_EQ(a.is_stable, 1);
      // A plain step starts from the first two degrees of its own block: for L = 8 and l = 1 the
      // scale is gamma[10].
      EXPECT_EQ(*a.step_scale, r.gamma[L * l + 2]);
      EXPECT_EQ(*a.step_scale, *b.step_scale);
      for (int j = 0; j < L; ++j) {
        EXPECT_EQ((*a.u11)[j], (*b.u11)[j]);
        EXPECT_EQ((*a.u12)[j], (*b.u12)[j]);
        EXPECT_EQ((*a.u21)[j], (*b.u21)[j]);
        EXPECT_EQ((*a.u22)[j], (*b.u22)[j]);
      }
    }
  }
}

// Which node-value arrays a stabilised step of an associated Legendre
// transform keeps under FPT_SYMMETRIC: all four for orders 0 and 1 and
// for blocks below the order; u11, u12 for even and u21, u22 for odd
// orders from the order on.
TEST(Precompute, SymmetricStorageOfStabilisedSteps) {
  const int t = 5, N = 32;
  // N + 1 transforms, so that the index can equal the order; the expected storage below depends on
  // the parity of that index.
  Set set(fpt_init(N + 1, t, FPT_SYMMETRIC));
  for (int m : {0, 1, 6, 7}) {
    Recurrence r = make_recurrence(Kind::associated, N, m);
    precompute(set.get(), m, r, 0, 0.0);
    for (int tau = 1; tau < t; ++tau) {
      const int L = 2 << tau, D = L / 2;
      for (int l = 0; l < N / L; ++l) {
        const fpt_cascade_step &s = set->transforms[m].steps[tau][l];
        // idx is the middle of the block that starts at L * l. For L = 4 and l = 1 it is 6: order
        // 6 then keeps only u11 and u12, while order 7 still lies above it and keeps all four
        // arrays.
        const int idx = D * (2 * l + 1);
        SCOPED_TRACE("order " + std::to_string(m) + ", idx " + std::to_string(idx));
        ASSERT_EQ(s.is_stable, 0);
        const bool half = m >= 2 && idx >= m;
        const bool even = m % 2 == 0;
        EXPECT_EQ(*s.u11 != nullptr, !half || even);
        EXPECT_EQ(*s.u12 != nullptr, !half || even);
        EXPECT_EQ(*s.u21 != nullptr, !half || !even);
        EXPECT_EQ(*s.u22 != nullptr, !half || !even);
      }
    }
  }
}

// The blocks below the first degree's block are never tabulated; the
// first is floor(ks / L) with ks = min(k_start, next power of two - 2).
TEST(Precompute, FirstBlocksOfEachLevel) {
  const int t = 5, N = 32;
  Recurrence r = make_recurrence(Kind::legendre, N);
  struct Case {
    int k_start;
    const char *pattern;
  };
  // k_start 9 gives ks = min(9, 14) = 9 and first blocks 9/4 = 2, 9/8 = 1, 9/16 = 0 and 9/32 = 0,
  // hence two, one and no underscores. k_start 32 is capped at 30 and so shares the pattern of 30.
  const Case cases[] = {{0, "pppppppp|pppp|pp|p|"},  {5, "_ppppppp|pppp|pp|p|"},  // ks 5
                        {8, "_ppppppp|pppp|pp|p|"},    // ks 6: block 1, not 2
                        {9, "__pppppp|_ppp|pp|p|"},    // ks 9
                        {30, "_______p|___p|_p|p|"},   // ks 30
                        {32, "_______p|___p|_p|p|"}};  // ks 30
  for (const Case &c : cases) {
    Set set(fpt_init(1, t, 0));
    // With 1e300 no step is stabilised, so the patterns differ only in which blocks were built.
    precompute(set.get(), 0, r, c.k_start, 1e300);
    EXPECT_EQ(stability_pattern(*set, 0), c.pattern) << "k_start " << c.k_start;
  }
}

TEST(Precompute, BorrowedCoefficientsStayTheCallers) {
  const int N = 16;
  Recurrence r = make_recurrence(Kind::jacobi, N);
  const Recurrence copy = r;
  Set borrow(fpt_init(1, 4, FPT_BORROW_COEFFS)), own(fpt_init(1, 4, 0));
  precompute(borrow.get(), 0, r, 0, 1000.0);
  precompute(own.get(), 0, r, 0, 1000.0);
  EXPECT_EQ(borrow->transforms[0].direct_alpha, r.alpha.data());
  EXPECT_EQ(borrow->transforms[0].direct_beta, r.beta.data());
  EXPECT_EQ(borrow->transforms[0].direct_gamma, r.gamma.data());
  EXPECT_NE(own->transforms[0].direct_alpha, r.alpha.data());
  // The direct form reads the caller's arrays: a change shows in it.
  const std::vector<cplx> a = random_complex(N + 1, 2);
  const std::vector<cplx> y = trafo(borrow.get(), 0, a, N, 0, false);
  // alpha[N] enters only the last step of the recurrence, the one that yields P_N. The calls run
  // to k_end = N, so the change must reach the borrowing set, while the owning set has to repeat y
  // exactly.
  r.alpha[N] *= 2.0;
  EXPECT_NE(trafo(borrow.get(), 0, a, N, 0, false), y);
  EXPECT_EQ(trafo(own.get(), 0, a, N, 0, false), y);
  r.alpha[N] = copy.alpha[N];
  // The set is released before the arrays are compared, so a release that altered the caller's
  // coefficients would be seen. alpha[N] was restored just above for the same comparison.
  borrow.reset();
  EXPECT_EQ(r.alpha, copy.alpha);
  EXPECT_EQ(r.beta, copy.beta);
  EXPECT_EQ(r.gamma, copy.gamma);
}

// A plan the FFT library could not make is never run: its transform comes
// from the defining sums.
TEST(Plans, MissingPlansAreReplacedByTheirSums) {
  const int t = 5, N = 32;
  Recurrence r = make_recurrence(Kind::associated, N, 3);
  Set intact(fpt_init(4, t, 0)), broken(fpt_init(4, t, 0));
  for (int i = 0; i < t; ++i) {
    fftw_destroy_plan(broken->dct2_plans[i]);
    fftw_destroy_plan(broken->dct3_plans[i]);
    // The pointers must become null once the plans are destroyed: null is how the set knows a plan
    // is missing, and a stale pointer would be run or destroyed a second time.
    broken->dct2_plans[i] = broken->dct3_plans[i] = nullptr;
  }
  // The plans are removed before this loop, so the precomputation of the broken set has to manage
  // without them as well, not just the transforms.
  for (fpt_plan_set *set : {intact.get(), broken.get()}) precompute(set, 3, r, 3, 10.0);
  for (int k_end : {3, 20, 32})
    for (unsigned mode : {0u, unsigned{FPT_VALUES}})
      for (bool fast : {true, false}) {
        // First degree 3 leaves k_end - 2 coefficients, a single one for k_end = 3. The tolerance
        // is not zero because a plain sum and an FFT round differently.
        const std::vector<cplx> a = random_complex(k_end - 2, k_end);
        const std::vector<cplx> v = random_complex(k_end + 1, k_end);
        EXPECT_LT(rel_max(trafo(broken.get(), 3, a, k_end, mode, fast),
                          trafo(intact.get(), 3, a, k_end, mode, fast)),
                  1e-13);
        EXPECT_LT(rel_max(transposed(broken.get(), 3, v, k_end - 2, k_end, mode, fast),
                          transposed(intact.get(), 3, v, k_end - 2, k_end, mode, fast)),
                  1e-13);
      }
}

// Plans made for two planner threads compute the same transforms.
TEST(Plans, TwoPlannerThreads) {
  const int t = 6, N = 64;
  Recurrence r = make_recurrence(Kind::legendre, N);
  Set serial(fpt_init(1, t, 0));
  // The thread count in force when fpt_init runs is what the plans are made for, so the serial set
  // has to be created before this line and the other one after it.
  omp_set_num_threads(2);
  Set two(fpt_init(1, t, 0));
  const std::vector<cplx> a = random_complex(N + 1, 4);
  for (fpt_plan_set *set : {serial.get(), two.get()}) precompute(set, 0, r, 0, 1000.0);
  for (unsigned mode : {0u, unsigned{FPT_VALUES}})
    EXPECT_LT(rel_max(trafo(two.get(), 0, a, N, mode), trafo(serial.get(), 0, a, N, mode)), 1e-14);
  // The count is process-wide for later tests and the global environment sets it only once, at the
  // start. Left at 2, the following tests would plan with two threads.
  omp_set_num_threads(1);
}

// Sets made, precomputed and used on several threads at once (as the
// spherical precomputation makes one per thread) compute what one set
// made alone computes.
TEST(Plans, SetsOnSeveralThreadsAtOnce) {
  const int t = 5, N = 32, threads = 4;
  Recurrence r = make_recurrence(Kind::associated, N, 2);
  const std::vector<cplx> a = random_complex(N - 1, 8);
  Set alone(fpt_init(3, t, FPT_SYMMETRIC));
  precompute(alone.get(), 2, r, 2, 10.0);
  const std::vector<cplx> expect = trafo(alone.get(), 2, a, N);
  // Sized before the parallel region, so each thread assigns only its own element and the outer
  // vector never moves. A thread that did not run would leave an empty entry, which differs from
  // expect.
  std::vector<std::vector<cplx>> got(threads);
#pragma omp parallel num_threads(threads)
  {
    const int id = omp_get_thread_num();
    // The four sets borrow the same arrays of r, which works because they only read them and r
    // lives beyond the region.
    fpt_plan_set *set = fpt_init(3, t, FPT_SYMMETRIC | FPT_BORROW_COEFFS);
    precompute(set, 2, r, 2, 10.0);
    got[id] = trafo(set, 2, a, N);
    fpt_finalize(set);
  }
  for (int id = 0; id < threads; ++id) EXPECT_EQ(got[id], expect) << "thread " << id;
}

// An allocation hook that refuses every block from the k-th on, for every
// k up to the count of a whole set-up and precomputation: the set-up gives
// a set or null, a precomputation that could not finish leaves its
// transform not precomputed (its calls give NaN), and the release gives
// back every block.
TEST(Allocation, EveryFailureLeavesASetThatCanBeReleased) {
  const int t = 4, N = 16;
  Recurrence r = make_recurrence(Kind::associated, N, 3);
  for (unsigned flags : {0u, unsigned{FPT_DIRECT_ONLY}, unsigned{FPT_FAST_ONLY}}) {
    long total = 0;
    {
      // The dry run counts the blocks of set-up and both precomputations, read before the release.
      // Its scope ends the counter before the failing hook is installed.
      plimtest::AllocCounter count;
      fpt_plan_set *set = fpt_init(2, t, flags);
      precompute(set, 0, r, 3, 1000.0);
      precompute(set, 1, r, 3, 0.0);
      total = count.allocations();
      fpt_finalize(set);
    }
    // k = 0 refuses the very first block, and k = total lets the whole sequence through, so the
    // run without a failure is covered too.
    for (long k = 0; k <= total; ++k) {
      SCOPED_TRACE("flags " + std::to_string(flags) + ", failing from block " + std::to_string(k));
      Values a(N + 1), y(N + 1);  // before the hook, which would refuse them
      a.fill(1.0);
      plimtest::FailingAllocator hook(k);
      fpt_plan_set *set = fpt_init(2, t, flags);
      if (set) {
        precompute(set, 0, r, 3, 1000.0);
        precompute(set, 1, r, 3, 0.0);
        for (int m = 0; m < 2; ++m) {
          const fpt_transform &T = set->transforms[m];
          // The two parts are judged separately: a failure may leave one of them missing, and
          // flags leave one out on purpose. Whichever pointer is null, the matching call must give
          // 17 NaN values, and otherwise none.
          const bool fast = T.steps != nullptr, direct = T.direct_alpha != nullptr;
          y.fill(0.0);
          fpt_trafo(set, m, a.get(), y.get(), N, 0);
          EXPECT_EQ(y.nan_count(0, N + 1), fast ? 0u : std::size_t{N + 1});
          // Cleared again, so that NaN left by the fast call is not counted for the direct one.
          y.fill(0.0);
          fpt_trafo_direct(set, m, a.get(), y.get(), N, 0);
          EXPECT_EQ(y.nan_count(0, N + 1), direct ? 0u : std::size_t{N + 1});
        }
      }
      // A null set is acceptable only when a block was really refused. The release below accepts
      // null, so it needs no branch.
      if (!set) {
        EXPECT_GT(hook.refused(), 0);
      }
      fpt_finalize(set);
      EXPECT_EQ(hook.live(), 0);
    }
  }
}

}  // namespace
