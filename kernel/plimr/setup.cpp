// Set-up of an SO(3) plan: the embedded 3-d core plan over (x2, x0, x1),
// the plan's own arrays, and the polynomial transform set of every pair
// (k, m), precomputed here once from the Wigner-d recurrence rows.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "fpt/fpt.hpp"
#include "plim/core.hpp"
#include "plimr/plimr.hpp"
#include "plimr/wigner.hpp"
#include "util/util.hpp"

namespace plim::so3 {
namespace {

void header_trafo(void *plan) { trafo(*static_cast<plimr_plan *>(plan)); }
void header_adjoint(void *plan) { adjoint(*static_cast<plimr_plan *>(plan)); }

constexpr unsigned kCoreOwnsArrays = MALLOC_X | MALLOC_F_HAT | MALLOC_F;
constexpr unsigned kCoreFftwFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
constexpr unsigned kDefaultCoreFlags = PLIMR_DEFAULT_CORE_FLAGS;
constexpr int kDefaultCutoff = 6;
constexpr int kDefaultThreshold = 1000;

constexpr i64 non_negative(i64 v) { return v > 0 ? v : 0; }

// A size for the core's 32-bit arguments; sizes beyond it cannot be
// allocated anyway.
constexpr int as_int(i64 v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Default core grid length: eight points per unit of bandwidth.
constexpr int default_length(int N) { return as_int(8 * i64{N}); }

// An allocation of set-up; with a hook that returns null the plan goes on
// without the array.
template <class T>
T *allocate(i64 count) {
  T *p = alloc_array<T>(non_negative(count));
  if (!p) std::printf("Allocation failed!\n");
  return p;
}

// The set of all pairs |k|, |m| <= Np, each transform starting at degree
// max(|k|, |m|). The rows are tabulated up to the set's degree bound 2^t,
// which the direct forms read in full even where it exceeds Np. The pairs
// are precomputed in parallel into the one set (each writes only its own
// transform; each thread fills rows of its own), handed out one by one, as
// their costs differ. Null, with the message, when an allocation failed
// (set-up, rows, or the precomputation of a pair, which the transforms
// would otherwise run on).
fpt_plan_set *make_poly_set(i64 Np, std::uint32_t flags, int threshold) {
  // The set counts its transforms in 32 bits: (2Np+1)^2 <= INT_MAX.
  if (Np > 23169) return nullptr;
  const i64 side = 2 * Np + 1, count = side * side;
  const int t = static_cast<int>(log2i(next_power_of_2(Np)));
  const int bound = 1 << t;
  fpt_plan_set *set = fpt::init(int(count), t, (flags & PLIMR_UNSTABILIZED) ? FPT_UNSTABILIZED : 0);
  bool complete = set != nullptr;
  if (set) {
#pragma omp parallel default(none) shared(set, Np, side, count, bound, threshold, complete)
    {
      double *a = alloc_array<double>(bound + 2), *b = alloc_array<double>(bound + 2),
             *g = alloc_array<double>(bound + 2);
      bool mine = a && b && g;
#pragma omp for schedule(dynamic, 1)
      for (i64 q = 0; q < count; ++q) {
        if (!mine) continue;
        const int k = int(q / side - Np), m = int(q % side - Np);
        wigner::row(wigner::alpha, a, bound, k, m);
        wigner::row(wigner::beta, b, bound, k, m);
        wigner::row(wigner::gamma, g, bound, k, m);
        fpt::precompute(set, int(q), a, b, g, int(first_degree(k, m)),
                        static_cast<double>(threshold));
        const fpt_transform &T = set->transforms[q];
        mine = T.steps != nullptr && T.direct_alpha != nullptr;
      }
      release(g);
      release(b);
      release(a);
      if (!mine) {
#pragma omp atomic write
        complete = false;
      }
    }
  }
  if (!complete) {
    fpt::finalize(set);
    std::printf("Allocation failed!\n");
    return nullptr;
  }
  return set;
}

// Until plimr_precompute writes the rotations, the core plan's nodes are
// NaN: a transform before it gives NaN rather than values at whatever the
// array held.
void mark_nodes_unset(plim_plan &core) {
  if (!core.x) return;
  for (i64 i = 0; i < 3 * core.node_count; ++i) core.x[i] = std::nan("");
}

}  // namespace

void init(plimr_plan &p, int N, int M, unsigned flags, unsigned core_flags, int core_cutoff,
          int threshold, int fft_length) {
  // The core plan (none without a bandwidth: N = 0 takes the shortcut).
  p.core_plan = plim_plan{};
  if (N > 0) {
    const int B = as_int(2 * i64{N} + 2);
    int Ns[3] = {B, B, B}, ns[3] = {fft_length, fft_length, fft_length};
    core::init_guru(p.core_plan, 3, Ns, M, ns, core_cutoff, 0, core_flags | kCoreOwnsArrays,
                    kCoreFftwFlags);
    // The interpolation table does not depend on the nodes.
    if (p.core_plan.flags & PRE_LIN_PSI) core::precompute_lin_psi(p.core_plan);
    mark_nodes_unset(p.core_plan);
  }

  p.bandwidth = N;
  p.node_count = M;
  p.flags = flags;
  p.stab_threshold = threshold;

  const i64 n = N, nodes = non_negative(M);
  if (flags & PLIMR_OWN_F_HAT) p.f_hat = allocate<fftw_complex>(coefficient_count(n));
  if (flags & PLIMR_OWN_X) p.x = allocate<double>(3 * nodes);
  if (flags & PLIMR_OWN_F) p.f = allocate<fftw_complex>(nodes);
  p.wigner_coeffs = allocate<fftw_complex>(next_power_of_2(n) + 1);
  p.cheby_coeffs = allocate<fftw_complex>(2 * n + 2);
  p.aux_coeffs = allocate<fftw_complex>(2 * n + 4);

  p.trafo_fn = header_trafo;
  p.adjoint_fn = header_adjoint;

  p.poly_set = make_poly_set(padded_degree(n, flags), flags, threshold);
}

}  // namespace plim::so3

extern "C" {
void plimr_init_guru_advanced(plimr_plan *plan, int N, int M, unsigned flags, unsigned core_flags,
                              int core_cutoff, int threshold, int fft_length) {
  plim::so3::init(*plan, N, M, flags, core_flags, core_cutoff, threshold, fft_length);
}
void plimr_init_guru(plimr_plan *plan, int N, int M, unsigned flags, unsigned core_flags,
                     int core_cutoff, int threshold) {
  using namespace plim::so3;
  init(*plan, N, M, flags, core_flags, core_cutoff, threshold, default_length(N));
}
void plimr_init_advanced(plimr_plan *plan, int N, int M, unsigned flags) {
  using namespace plim::so3;
  init(*plan, N, M, flags, kDefaultCoreFlags, kDefaultCutoff, kDefaultThreshold, default_length(N));
}
void plimr_init(plimr_plan *plan, int N, int M) {
  using namespace plim::so3;
  init(*plan, N, M, PLIMR_DEFAULT_FLAGS, kDefaultCoreFlags, kDefaultCutoff, kDefaultThreshold,
       default_length(N));
}
}
