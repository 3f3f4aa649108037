// The process-wide precomputation as it stands in its record: degrees,
// tables, sets and flags after each kind of precomputation and release.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "plimo/plimo.hpp"

namespace {

using plim::plimo::wisdom;

// Counts the threads of a default parallel region by opening one, since omp_get_num_threads gives
// 1 outside a region. One thread writes the shared count, and the barrier at the end of the region
// makes it visible to the return.
int default_team() {
  int count = 0;
#pragma omp parallel
  {
#pragma omp single
    count = omp_get_num_threads();
  }
  return count;
}

// Holds one precomputation for a block. It forgets before precomputing because a call while the
// record is ready changes nothing, so a leftover state would otherwise be what the test inspects.
struct Scope {
  Scope(int N, unsigned flags, unsigned fpt_flags = 0) {
    plim::plimo::forget();
    plim::plimo::precompute(N, 1000.0, flags, fpt_flags);
  }
  ~Scope() { plim::plimo::forget(); }
};

TEST(SpherePrecompute, DegreesAndSets) {
  // The expected degree is the request rounded up to a power of two, at least 1: 5 gives 8 with
  // log2 3, 17 gives 32 with log2 5. Sets appear from request 5 on; 4 stays at 4 and has none.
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
    EXPECT_EQ(wisdom.thread_count, default_team());
    // An assertion rather than an expectation, because the loop below dereferences the sets.
    ASSERT_EQ(wisdom.thread_sets != nullptr, c.sets) << c.degree;
    if (!c.sets) continue;
    for (int t = 0; t < wisdom.thread_count; ++t) {
      const fpt_plan_set *set = wisdom.thread_sets[t];
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(set->transform_count, c.max_degree + 1);
      EXPECT_EQ(set->degree_log2, c.log2);
      EXPECT_EQ(set->flags, unsigned{FPT_BORROW_COEFFS | FPT_SYMMETRIC});
      // Transform n is order n from degree n, on the rows of the tables.
      for (int n = 0; n <= c.max_degree; ++n) {
        EXPECT_EQ(set->transforms[n].first_degree, n);
        // Pointer equality shows that the set borrows the table instead of copying it. Rows are
        // max_degree + 2 doubles long, so for request 5 (degree 8) row 3 starts at entry 30.
        EXPECT_EQ(set->transforms[n].direct_alpha, wisdom.alpha_table + n * (c.max_degree + 2));
      }
    }
  }
}

TEST(SpherePrecompute, TablesAreTheAllOrdersForms) {
  Scope scope(6, 0);
  // Request 6 is rounded up to 8, so each table has 9 rows of 10 entries, 90 in all.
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
    EXPECT_EQ(wisdom.thread_sets, nullptr);
    EXPECT_EQ(wisdom.precompute_flags, unsigned{PLIMO_DIRECT_ONLY});
  }
  {
    // Each flag drops the other's part, so together they leave neither tables nor sets.
    Scope scope(20, PLIMO_DIRECT_ONLY | PLIMO_FAST_ONLY);
    EXPECT_EQ(wisdom.alpha_table, nullptr);
    EXPECT_EQ(wisdom.thread_sets, nullptr);
  }
  {
    // Sets keep copies; the caller's flags are reduced to the stabilisation
    // choice.
    Scope scope(20, PLIMO_FAST_ONLY,
                FPT_UNSTABILIZED | FPT_DIRECT_ONLY | FPT_FAST_ONLY | FPT_BORROW_COEFFS);
    EXPECT_EQ(wisdom.alpha_table, nullptr);
    EXPECT_EQ(wisdom.beta_table, nullptr);
    EXPECT_EQ(wisdom.gamma_table, nullptr);
    ASSERT_NE(wisdom.thread_sets, nullptr);
    const fpt_plan_set *set = wisdom.thread_sets[0];
    EXPECT_EQ(set->flags, unsigned{FPT_UNSTABILIZED | FPT_SYMMETRIC});
    EXPECT_NE(set->transforms[3].direct_alpha, nullptr);
    EXPECT_NE(set->transforms[3].steps, nullptr);
  }
  // The scopes above have ended, so their destructors have already released everything.
  EXPECT_EQ(wisdom.ready, 0);
  EXPECT_EQ(wisdom.alpha_table, nullptr);
  EXPECT_EQ(wisdom.thread_sets, nullptr);
  // Forget keeps the description of the last precomputation.
  EXPECT_EQ(wisdom.precompute_flags, unsigned{PLIMO_FAST_ONLY});
  EXPECT_EQ(wisdom.max_degree, 32);
}

TEST(SpherePrecompute, SecondCallWhileReadyChangesNothing) {
  Scope scope(8, 0);
  const double *alpha = wisdom.alpha_table;
  fpt_plan_set **sets = wisdom.thread_sets;
  // Every argument differs from the first call; had it taken effect, the degree, flags and table
  // pointer would all change.
  plim::plimo::precompute(64, 10.0, PLIMO_FAST_ONLY, 0);
  EXPECT_EQ(wisdom.max_degree, 8);
  EXPECT_EQ(wisdom.precompute_flags, 0u);
  EXPECT_EQ(wisdom.alpha_table, alpha);
  EXPECT_EQ(wisdom.thread_sets, sets);
}

}  // namespace
