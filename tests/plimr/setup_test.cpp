// Set-up and release of the SO(3) plan: what each set-up form stores, the
// sizes of the arrays it makes, the padded degree of the polynomial set,
// balanced release with nothing left dangling, allocation failures, and
// sizes no plan has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "plimr/so3_plan.hpp"

namespace {

using plimtest::AllocCounter;
using plimtest::So3Options;
using plimtest::So3Plan;

// Allocation hooks that remember the size of every live block and fail
// every request of one byte size.
class SizedAllocator {
 public:
  // The library's hooks are plain function pointers with no context argument, so the bookkeeping
  // they reach is static and shared by all instances. The constructor resets it, so two of these
  // must not be alive at once. With the default fail_size of 0 the only requests refused are those
  // for 0 bytes.
  explicit SizedAllocator(std::size_t fail_size = 0)
      : saved_malloc_(plim_malloc_hook), saved_free_(plim_free_hook) {
    fail_size_ = fail_size;
    failures_ = 0;
    sizes_().clear();
    plim_malloc_hook = hook_malloc;
    plim_free_hook = hook_free;
  }
  // Blocks leave the map only when they are released through hook_free, so a plan must be
  // finalised before this object goes out of scope.
  ~SizedAllocator() {
    plim_malloc_hook = saved_malloc_;
    plim_free_hook = saved_free_;
  }
  // Gives the byte count as requested, before rounding, so that tests can compare it with exact
  // array sizes. A pointer that is not in the map gives 0, which fails such a comparison.
  std::size_t size_of(const void *p) const {
    std::lock_guard<std::mutex> lock(mutex_());
    auto it = sizes_().find(p);
    return it == sizes_().end() ? 0 : it->second;
  }
  std::size_t live() const {
    std::lock_guard<std::mutex> lock(mutex_());
    return sizes_().size();
  }
  int failures() const { return failures_; }

 private:
  static void *hook_malloc(std::size_t n) {
    if (n == fail_size_) {
      ++failures_;
      return nullptr;
    }
    // aligned_alloc wants a size that is a multiple of the alignment: 0 and 1 become 32, 33
    // becomes 64. The map keeps the unrounded n.
    void *p = std::aligned_alloc(32, ((n ? n : 1) + 31) / 32 * 32);
    std::lock_guard<std::mutex> lock(mutex_());
    sizes_()[p] = n;
    return p;
  }
  static void hook_free(void *p) {
    {
      // The entry goes before the block does. Once freed, the address can be handed to another
      // thread and recorded again, and a later erase would drop that new entry.
      std::lock_guard<std::mutex> lock(mutex_());
      sizes_().erase(p);
    }
    std::free(p);
  }
  // Built on first use, so a hook call finds the map ready whatever the order in which static
  // objects are initialised.
  static std::map<const void *, std::size_t> &sizes_() {
    static std::map<const void *, std::size_t> m;
    return m;
  }
  static std::mutex &mutex_() {
    static std::mutex m;
    return m;
  }
  static inline std::size_t fail_size_ = 0;
  static inline int failures_ = 0;
  void *(*saved_malloc_)(std::size_t);
  void (*saved_free_)(void *);
};

// ---------------------------------------------------------------------------

TEST(Setup, DefaultFormStoresBandwidthNotCountAndSizesEveryArray) {
  // The hooks go in before the plan is made, so that its arrays have their sizes on record.
  SizedAllocator sizes;
  const int N = 2, M = 7;
  plimr_plan p{};
  plimr_init(&p, N, M);
  const auto *h = reinterpret_cast<const plan_header_complex *>(&p);
  // The plan can be read through the header type; coefficient_count then holds the bandwidth 2,
  // not the 35 coefficients.
  EXPECT_EQ(h->coefficient_count, 2);
  EXPECT_EQ(h->node_count, M);
  EXPECT_NE(h->trafo_fn, nullptr);
  EXPECT_NE(h->adjoint_fn, nullptr);
  EXPECT_EQ(p.flags, 0x68u);
  EXPECT_EQ(p.stab_threshold, 1000);
  // 35 = 1^2 + 3^2 + 5^2, the sum of (2l+1)^2 over l = 0..2.
  EXPECT_EQ(sizes.size_of(p.f_hat), 35 * sizeof(fftw_complex));
  EXPECT_EQ(sizes.size_of(p.x), 3 * M * sizeof(double));
  EXPECT_EQ(sizes.size_of(p.f), M * sizeof(fftw_complex));
  EXPECT_EQ(sizes.size_of(p.wigner_coeffs), 3 * sizeof(fftw_complex));
  EXPECT_EQ(sizes.size_of(p.cheby_coeffs), 6 * sizeof(fftw_complex));
  EXPECT_EQ(sizes.size_of(p.aux_coeffs), 8 * sizeof(fftw_complex));
  // The core plan: bandwidths 2N+2, length 8N, cut-off 6, default flags
  // (the blockwise adjoint implies the node sort).
  const plim_plan &c = p.core_plan;
  ASSERT_EQ(c.d, 3);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(c.N[t], 6);
    EXPECT_EQ(c.n[t], 16);
  }
  EXPECT_EQ(c.m, 6);
  EXPECT_EQ(c.node_count, M);
  EXPECT_EQ(c.flags, 0x17d1u | SORT_NODES);
  EXPECT_EQ(c.fftw_flags, 0x41u);
  ASSERT_NE(p.poly_set, nullptr);
  // (2*2+1)^2 = 25, one transform for each pair (k, m) with both in -2..2.
  EXPECT_EQ(p.poly_set->transform_count, 25);
  plimr_finalize(&p);
  EXPECT_EQ(sizes.live(), 0u);
}

TEST(Setup, GuruFormsPassTheirParametersAndGiveTheCoreItsArrays) {
  plimr_plan p{};
  // The last three arguments are cut-off, threshold and transform length; 20 differs from 8N = 24,
  // so a default slipping in would show.
  plimr_init_guru_advanced(&p, 3, 5, PLIMR_OWN_X | PLIMR_OWN_F | PLIMR_OWN_F_HAT,
                           PRE_LIN_PSI | FFT_INIT, 4, 77, 20);
  EXPECT_EQ(p.stab_threshold, 77);
  const plim_plan &c = p.core_plan;
  EXPECT_EQ(c.n[0], 20);
  EXPECT_EQ(c.m, 4);
  // The call above names none of these three flags, so set-up has to add them.
  EXPECT_EQ(c.flags & (MALLOC_X | MALLOC_F_HAT | MALLOC_F), MALLOC_X | MALLOC_F_HAT | MALLOC_F);
  EXPECT_NE(c.x, nullptr);
  EXPECT_NE(c.f_hat, nullptr);
  EXPECT_NE(c.f, nullptr);
  plimr_finalize(&p);

  // The same struct is set up again after its release. This form takes no length and uses 8N = 40.
  plimr_init_guru(&p, 5, 3, PLIMR_DEFAULT_FLAGS, PLIMR_DEFAULT_CORE_FLAGS, 3, 10);
  EXPECT_EQ(p.core_plan.n[2], 40);
  EXPECT_EQ(p.core_plan.m, 3);
  EXPECT_EQ(p.stab_threshold, 10);
  plimr_finalize(&p);

  plimr_init_advanced(&p, 4, 3, PLIMR_DEFAULT_FLAGS | PLIMR_ORTHONORMAL);
  EXPECT_EQ(p.flags, PLIMR_DEFAULT_FLAGS | PLIMR_ORTHONORMAL);
  EXPECT_EQ(p.core_plan.n[1], 32);
  EXPECT_EQ(p.core_plan.m, 6);
  EXPECT_EQ(p.stab_threshold, 1000);
  plimr_finalize(&p);
}

// Padded degree Np: (2Np+1)^2 transforms of degree bound 2^t >= Np.
TEST(Setup, PaddedDegreeOfThePolynomialSet) {
  struct Case {
    int N;
    unsigned flags;
    int transforms, bound;
  };
  // The count gives Np and the bound its power of two. Without PLIMR_DIRECT_POLY Np is itself
  // padded to a power of two, at least 2: N = 5 gives Np = 8 and 17^2 = 289. With the flag Np
  // stays at N, again at least 2: N = 5 gives 11^2 = 121 under the bound 8, N = 1 gives 5^2 = 25.
  const Case cases[] = {{0, 0, 25, 2},
                        {1, 0, 25, 2},
                        {2, 0, 25, 2},
                        {3, 0, 81, 4},
                        {5, 0, 289, 8},
                        {8, 0, 289, 8},
                        {1, PLIMR_DIRECT_POLY, 25, 2},
                        {3, PLIMR_DIRECT_POLY, 49, 4},
                        {5, PLIMR_DIRECT_POLY, 121, 8}};
  for (const Case &c : cases) {
    AllocCounter count;
    plimr_plan p{};
    plimr_init_advanced(&p, c.N, 2, PLIMR_DEFAULT_FLAGS | c.flags);
    ASSERT_NE(p.poly_set, nullptr);
    EXPECT_EQ(p.poly_set->transform_count, c.transforms) << c.N << " " << c.flags;
    EXPECT_EQ(p.poly_set->degree_bound, c.bound) << c.N << " " << c.flags;
    plimr_finalize(&p);
    EXPECT_EQ(count.outstanding(), 0) << c.N << " " << c.flags;
  }
}

// ---------------------------------------------------------------------------
// Release frees exactly what set-up made and leaves no pointer behind.

struct ReleaseCase {
  int N;
  unsigned flags;
  const char *name;
};

void PrintTo(const ReleaseCase &c, std::ostream *os) { *os << c.name; }

class Release : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, BalancedAndNothingDangles) {
  const ReleaseCase &c = GetParam();
  AllocCounter count;
  const int M = 6;
  plimr_plan p{};
  // Arrays the flags leave to the caller.
  std::vector<plimtest::cplx> own_f_hat(plimtest::so3_count(c.N > 0 ? c.N : 0)), own_f(M);
  std::vector<double> own_x(3 * M);
  // Without its ownership flag an array is taken from the pointer already in the plan, so the
  // caller's arrays have to be in place before set-up.
  if (!(c.flags & PLIMR_OWN_F_HAT)) p.f_hat = plimtest::raw(own_f_hat);
  if (!(c.flags & PLIMR_OWN_F)) p.f = plimtest::raw(own_f);
  if (!(c.flags & PLIMR_OWN_X)) p.x = own_x.data();
  plimr_init_advanced(&p, c.N, M, c.flags);
  plimtest::Random r(1);
  // [0, 3) lies inside [0, pi], so the middle angle of each triple is in range too.
  for (int j = 0; j < 3 * M; ++j) p.x[j] = r.uniform(0, 3);
  r.complex(p.f_hat, plimtest::so3_count(c.N));
  plimr_precompute(&p);
  plimr_trafo(&p);
  plimr_adjoint(&p);
  plimr_finalize(&p);
  EXPECT_EQ(count.outstanding(), 0);
  EXPECT_EQ(p.wigner_coeffs, nullptr);
  EXPECT_EQ(p.cheby_coeffs, nullptr);
  EXPECT_EQ(p.aux_coeffs, nullptr);
  EXPECT_EQ(p.poly_set, nullptr);
  // An owned array is freed and its pointer cleared; a caller's array keeps its address, because
  // the plan may not free it.
  EXPECT_EQ(p.f_hat, (c.flags & PLIMR_OWN_F_HAT) ? nullptr : plimtest::raw(own_f_hat));
  EXPECT_EQ(p.f, (c.flags & PLIMR_OWN_F) ? nullptr : plimtest::raw(own_f));
  EXPECT_EQ(p.x, (c.flags & PLIMR_OWN_X) ? nullptr : own_x.data());
  const plim_plan &core = p.core_plan;
  // For N = 0 there is no core plan, and these are null because p{} zeroed the struct.
  for (const void *ptr :
       {static_cast<const void *>(core.x), static_cast<const void *>(core.f_hat),
        static_cast<const void *>(core.f), static_cast<const void *>(core.N),
        static_cast<const void *>(core.psi), static_cast<const void *>(core.g_hat_buf)})
    EXPECT_EQ(ptr, nullptr);
}

// The rows with flags 0 leave x, f and f_hat to the caller. N6 mixes both kinds: the plan owns
// f_hat, the caller x and f.
const ReleaseCase kReleaseCases[] = {
    {3, PLIMR_DEFAULT_FLAGS, "N3Owned"},
    {3, 0, "N3CallerArrays"},
    {0, PLIMR_DEFAULT_FLAGS, "N0Owned"},
    {0, 0, "N0CallerArrays"},
    {5, PLIMR_DEFAULT_FLAGS | PLIMR_DIRECT_POLY | PLIMR_DIRECT_CORE, "N5Direct"},
    {6, PLIMR_OWN_F_HAT | PLIMR_UNSTABILIZED, "N6Unstabilized"},
};

INSTANTIATE_TEST_SUITE_P(Flags, Release, ::testing::ValuesIn(kReleaseCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// An allocation hook that returns null: the message, then a plan that can
// be released and whose transforms do nothing.

TEST(Setup, FailedAllocationIsReportedAndThePlanStaysReleasable) {
  // With 16 bytes per complex value the failing sizes are 560 and 96 bytes, against 168 for x, 112
  // for f, 48 for wigner_coeffs and 128 for aux_coeffs.
  const int N = 2, M = 7;
  // 35 coefficients (f_hat) and 2N+2 values (cheby_coeffs): sizes no other
  // array of this plan has.
  for (std::size_t fail : {35 * sizeof(fftw_complex), 6 * sizeof(fftw_complex)}) {
    SizedAllocator hook(fail);
    plimr_plan p{};
    ::testing::internal::CaptureStdout();
    plimr_init(&p, N, M);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Allocation failed!\n");
    EXPECT_EQ(hook.failures(), 1);
    // The one refused request was for f_hat or cheby_coeffs, so x and f exist and can be filled.
    for (int j = 0; j < 3 * M; ++j) p.x[j] = 1.0;
    for (int j = 0; j < M; ++j) p.f[j][0] = p.f[j][1] = 42.0;
    plimr_precompute(&p);
    plimr_trafo(&p);
    plimr_adjoint(&p);
    // The mark 42 survives only if the transform leaves f alone instead of clearing it.
    for (int j = 0; j < M; ++j) EXPECT_EQ(p.f[j][0], 42.0);
    plimr_finalize(&p);
    EXPECT_EQ(hook.live(), 0u);
  }
}

// A hook that refuses every block from the k-th on, for every block that
// plimr_init requests: no write through a refused block, the message where
// a block of the plan's own failed, transforms that return without work
// while an array is missing, and a release that gives back every block.
TEST(Setup, EveryFailedAllocation) {
  const int N = 4, M = 10;
  long core_blocks = 0, total = 0;
  {
    AllocCounter count;
    plim_plan c{};
    int Ns[3] = {2 * N + 2, 2 * N + 2, 2 * N + 2}, ns[3] = {8 * N, 8 * N, 8 * N};
    plim_init_guru(&c, 3, Ns, M, ns, 6, PLIMR_DEFAULT_CORE_FLAGS,
                   FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    core_blocks = count.allocations();
    plim_finalize(&c);
    count.reset();
    plimr_plan p{};
    plimr_init(&p, N, M);
    total = count.allocations();
    plimr_finalize(&p);
  }
  ASSERT_GT(total, core_blocks);
  for (long k = 0; k < total; ++k) {
    SCOPED_TRACE("failing from block " + std::to_string(k));
    plimtest::FailingAllocator hook(k, total);
    plimr_plan p{};
    ::testing::internal::CaptureStdout();
    plimr_init(&p, N, M);
    const std::string out = ::testing::internal::GetCapturedStdout();
    hook.serve_all();
    EXPECT_GT(hook.refused(), 0);
    // Every block of the plan's own comes after the core plan's.
    EXPECT_NE(out.find("Allocation failed!\n"), std::string::npos);
    if (p.x)
      for (int j = 0; j < 3 * M; ++j) p.x[j] = 0.5;
    if (p.f)
      for (int j = 0; j < M; ++j) p.f[j][0] = p.f[j][1] = 42.0;
    plimr_precompute(&p);
    plimr_trafo(&p);
    plimr_adjoint(&p);
    if (p.f) {
      for (int j = 0; j < M; ++j) EXPECT_EQ(p.f[j][0], 42.0);
    }
    plimr_finalize(&p);
    EXPECT_EQ(hook.live(), 0);
  }
}

// Before plimr_precompute the core plan has no rotations: a transform then
// gives NaN, not values at whatever the node array held; afterwards it
// computes.
TEST(Setup, TransformBeforeThePrecomputationGivesNaN) {
  const int N = 3, M = 5;
  const std::int64_t count = plimtest::so3_count(N);
  for (unsigned core_flags :
       {unsigned{PLIMR_DEFAULT_CORE_FLAGS}, unsigned{PLIMR_DEFAULT_CORE_FLAGS & ~PRE_PSI}}) {
    plimr_plan p{};
    plimr_init_guru(&p, N, M, PLIMR_DEFAULT_FLAGS, core_flags, 6, 1000);
    for (int j = 0; j < 3 * M; ++j) p.x[j] = 0.3 + 0.1 * j;
    for (std::int64_t i = 0; i < count; ++i) p.f_hat[i][0] = p.f_hat[i][1] = 1.0;
    for (int j = 0; j < M; ++j) p.f[j][0] = p.f[j][1] = 1.0;
    plimr_trafo(&p);
    for (int j = 0; j < M; ++j) EXPECT_TRUE(std::isnan(p.f[j][0])) << core_flags << " " << j;
    for (int j = 0; j < M; ++j) p.f[j][0] = p.f[j][1] = 1.0;
    plimr_adjoint(&p);
    for (std::int64_t i = 0; i < count; ++i) EXPECT_TRUE(std::isnan(p.f_hat[i][1])) << i;
    plimr_precompute(&p);
    for (std::int64_t i = 0; i < count; ++i) p.f_hat[i][0] = p.f_hat[i][1] = 1.0;
    plimr_trafo(&p);
    for (int j = 0; j < M; ++j) EXPECT_FALSE(std::isnan(p.f[j][0])) << core_flags << " " << j;
    plimr_finalize(&p);
  }
}

// Sizes no plan has must still leave every call inside its arrays.
TEST(Setup, NegativeSizesAreHarmless) {
  AllocCounter count;
  plimr_plan p{};
  plimr_init(&p, -3, 4);
  EXPECT_EQ(p.core_plan.d, 0);
  // Preset to 1 so that the zeros below show the transform wrote them: a negative bandwidth has no
  // terms to add, yet f is still cleared.
  for (int j = 0; j < 4; ++j) p.f[j][0] = p.f[j][1] = 1.0;
  plimr_precompute(&p);
  plimr_trafo(&p);  // an empty sum
  for (int j = 0; j < 4; ++j) EXPECT_EQ(p.f[j][0], 0.0);
  plimr_adjoint(&p);
  plimr_finalize(&p);

  // Now the bandwidth is valid and the node count is not; set-up and release still have to
  // balance.
  plimr_init(&p, 3, -2);
  plimr_precompute(&p);
  plimr_trafo(&p);
  plimr_adjoint(&p);
  plimr_finalize(&p);
  EXPECT_EQ(count.outstanding(), 0);
}

}  // namespace
