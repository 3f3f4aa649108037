// The process-wide precomputation as it stands in its record: degrees,
// tables, sets and flags after each kind of precomputation and release.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "plimo/plimo.hpp"

namespace {

using plim::plimo::wisdom;

// Holds one precomputation for the length of a block. The destructor releases it even when a
// failed ASSERT leaves the test early, so no state reaches the next test.
struct Scope {
  Scope(int N, unsigned flags, unsigned fpt_flags = 0) {
    // A precomputation made while one is ready is ignored, so anything left by an earlier test has
    // to go first.
    plim::plimo::forget();
    plim::plimo::precompute(N, 1000.0, flags, fpt_flags);
  }
  ~Scope() { plim::plimo::forget(); }
};

TEST(SpherePrecompute, DegreesAndSets) {
  // The degree is rounded up to a power of two, with 1 as the smallest: 5 gives 8 = 2^3 and 17
  // gives 32 = 2^5. Sets are expected for 5 and above but not for 4, where max_degree is 4.
  struct {
    int degree, max_degree, log2;
    bool sets;
  } cases[] = {{0, 1, 0, false}, {1, 1, 0, false},  {4, 4, 2, false},
               {5, 8, 3, true},  {16, 16, 4, true}, {17, 32, 5, true}};
  for (const auto &c : cases) {
    Scope scope(c.degree, 0);
    EXPECT_EQ(wisdom.ready, 1);
    EXPECT_EQ(wisdom.max_degree, c.max_degree) << c.degree;
    EXPECT_EQ(wisdom.max_degree_log2, c.log2) << c.degree;
    ASSERT_EQ(wisdom.set != nullptr, c.sets) << c.degree;
    if (!c.sets) continue;
    const fpt_plan_set *set = wisdom.set;
    EXPECT_EQ(set->transform_count, c.max_degree + 1);
    EXPECT_EQ(set->degree_log2, c.log2);
    EXPECT_EQ(set->flags, unsigned{FPT_BORROW_COEFFS | FPT_SYMMETRIC});
    // Transform n is order n from degree n, on the rows of the tables.
    for (int n = 0; n <= c.max_degree; ++n) {
      EXPECT_EQ(set->transforms[n].first_degree, n);
      EXPECT_NE(set->transforms[n].steps, nullptr);
      // Borrowed coefficients are pointers into the table, not copies. Rows are max_degree + 2
      // long, so for degree 5, rounded to 8, order 3 starts at entry 30.
      EXPECT_EQ(set->transforms[n].direct_alpha, wisdom.alpha_table + n * (c.max_degree + 2));
    }
  }
}

// One set whatever the thread count: the orders are built in parallel into
// it, and the data do not depend on how they were split.
TEST(SpherePrecompute, OneSetWhateverTheThreadCount) {
  const int N = 40;
  std::vector<double> values[2];
  for (int i = 0; i < 2; ++i) {
    const int saved = omp_get_max_threads();
    // The thread count matters only while Scope builds the set. It is restored before the ASSERT,
    // which could otherwise return with the changed count still in force.
    omp_set_num_threads(i == 0 ? 1 : 6);
    Scope scope(N, 0);
    omp_set_num_threads(saved);
    const fpt_plan_set *set = wisdom.set;
    ASSERT_NE(set, nullptr);
    for (int n = 0; n <= wisdom.max_degree; ++n)
      for (int tau = 1; tau < set->degree_log2; ++tau) {
        const int L = 2 << tau;
        // The step count is degree_bound / L rounded up: with a bound of 64, tau = 1 gives L = 4
        // and 16 steps.
        for (int l = 0; l < (set->degree_bound + L - 1) / L; ++l) {
          const fpt_cascade_step &s = set->transforms[n].steps[tau][l];
          // Steps without a scale hold nothing to compare. If one run lacked a step that the other
          // has, the two lists would still differ in length.
          if (!s.step_scale) continue;
          values[i].push_back(*s.step_scale);
          values[i].push_back(s.is_stable);
          // Each matrix entry may be absent, and only the first value of those present is
          // recorded, as a sample of its array.
          for (double **u : {s.u11, s.u12, s.u21, s.u22})
            if (*u) values[i].push_back((*u)[0]);
        }
      }
  }
  EXPECT_EQ(values[0], values[1]);
}

TEST(SpherePrecompute, TablesAreTheAllOrdersForms) {
  Scope scope(6, 0);
  // The tables follow the rounded degree, 8 here rather than 6, which makes 9 rows of 10 entries.
  // The one buffer serves all three comparisons because each form fills it completely.
  const int D = wisdom.max_degree;
  std::vector<double> table((D + 1) * (D + 2));
  alpha_al_all(table.data(), D);
  EXPECT_EQ(std::vector<double>(wisdom.alpha_table, wisdom.alpha_table + table.size()), table);
  beta_al_all(table.data(), D);
  EXPECT_EQ(std::vector<double>(wisdom.beta_table, wisdom.beta_table + table.size()), table);
  gamma_al_all(table.data(), D);
  EXPECT_EQ(std::vector<double>(wisdom.gamma_table, wisdom.gamma_table + table.size()), table);
}

TEST(SpherePrecompute, DirectOnlyAndFastOnly) {
  {
    Scope scope(20, PLIMO_DIRECT_ONLY);
    EXPECT_NE(wisdom.alpha_table, nullptr);
    EXPECT_EQ(wisdom.set, nullptr);
    EXPECT_EQ(wisdom.precompute_flags, unsigned{PLIMO_DIRECT_ONLY});
  }
  {
    // Each flag leaves out the other's part, so both together leave neither tables nor set.
    Scope scope(20, PLIMO_DIRECT_ONLY | PLIMO_FAST_ONLY);
    EXPECT_EQ(wisdom.alpha_table, nullptr);
    EXPECT_EQ(wisdom.set, nullptr);
  }
  {
    // Sets keep copies; the caller's flags are reduced to the stabilisation
    // choice.
    Scope scope(20, PLIMO_FAST_ONLY,
                FPT_UNSTABILIZED | FPT_DIRECT_ONLY | FPT_FAST_ONLY | FPT_BORROW_COEFFS);
    EXPECT_EQ(wisdom.alpha_table, nullptr);
    EXPECT_EQ(wisdom.beta_table, nullptr);
    EXPECT_EQ(wisdom.gamma_table, nullptr);
    ASSERT_NE(wisdom.set, nullptr);
    const fpt_plan_set *set = wisdom.set;
    EXPECT_EQ(set->flags, unsigned{FPT_UNSTABILIZED | FPT_SYMMETRIC});
    // The coefficients are present although the process-wide tables are not, so the set has its
    // own.
    EXPECT_NE(set->transforms[3].direct_alpha, nullptr);
    EXPECT_NE(set->transforms[3].steps, nullptr);
  }
  // The inner Scope has ended by now, so these lines see the state after forget. A leftover
  // max_degree therefore says nothing about whether tables exist; ready does.
  EXPECT_EQ(wisdom.ready, 0);
  EXPECT_EQ(wisdom.alpha_table, nullptr);
  EXPECT_EQ(wisdom.set, nullptr);
  // Forget keeps the description of the last precomputation.
  EXPECT_EQ(wisdom.precompute_flags, unsigned{PLIMO_FAST_ONLY});
  EXPECT_EQ(wisdom.max_degree, 32);
}

TEST(SpherePrecompute, SecondCallWhileReadyChangesNothing) {
  Scope scope(8, 0);
  const double *alpha = wisdom.alpha_table;
  const fpt_plan_set *set = wisdom.set;
  // Called directly, since a second Scope would forget the first precomputation. Had the call
  // taken effect, the degree would be 64 and the tables gone; the unchanged pointers also rule out
  // a rebuild with equal contents.
  plim::plimo::precompute(64, 10.0, PLIMO_FAST_ONLY, 0);
  EXPECT_EQ(wisdom.max_degree, 8);
  EXPECT_EQ(wisdom.precompute_flags, 0u);
  EXPECT_EQ(wisdom.alpha_table, alpha);
  EXPECT_EQ(wisdom.set, set);
}

}  // namespace
