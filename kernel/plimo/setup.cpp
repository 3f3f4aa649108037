// Set-up of a spherical plan: sizes, flags, the arrays the flags ask for
// and the embedded 2-d core plan, which works on the plan's own arrays.
#include "plim/core.hpp"
#include "plimo/layout.hpp"
#include "plimo/plimo.hpp"
#include "util/util.hpp"

namespace plim::plimo {

constexpr int kDefaultCutoff = 6;

namespace {

void header_trafo(void *plan) { trafo(*static_cast<plimo_plan *>(plan)); }
void header_adjoint(void *plan) { adjoint(*static_cast<plimo_plan *>(plan)); }

constexpr unsigned kCoreFftwFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
// The core plan owns none of the arrays it works on.
constexpr unsigned kCoreOwnBits = MALLOC_X | MALLOC_F_HAT | MALLOC_F;

}  // namespace

void init_guru(plimo_plan &p, int N, int M, unsigned flags, unsigned core_flags, int core_cutoff) {
  p.flags = flags;
  p.N = N;
  p.node_count = M;
  p.coefficient_count = coefficient_count(N);

  const std::int64_t count = p.coefficient_count, nodes = M;
  p.f_hat_work = (flags & PLIMO_KEEP_F_HAT) ? alloc_array<fftw_complex>(count) : nullptr;
  if (flags & PLIMO_OWN_F_HAT) p.f_hat = alloc_array<fftw_complex>(count);
  if (flags & PLIMO_OWN_F) p.f = alloc_array<fftw_complex>(nodes);
  if (flags & PLIMO_OWN_X) p.x = alloc_array<double>(2 * nodes);

  if (has_core_plan(p)) {
    // Bandwidth 2N+2 holds theta frequencies -N..N and orders -N..N; the
    // grid of 4N points per dimension oversamples it by 4N/(2N+2).
    const int bandwidth[2] = {2 * N + 2, 2 * N + 2};
    const int length[2] = {4 * N, 4 * N};
    core::init_guru(p.core_plan, 2, bandwidth, M, length, core_cutoff, 0,
                    core_flags & ~kCoreOwnBits, kCoreFftwFlags);
    p.core_plan.f_hat = p.f_hat;
    p.core_plan.f = p.f;
    p.core_plan.x = p.x;
  }

  p.trafo_fn = header_trafo;
  p.adjoint_fn = header_adjoint;
}

void precompute_x(plimo_plan &p) {
  if (!has_core_plan(p)) return;
  p.core_plan.x = p.x;
  if (p.core_plan.flags & (PRE_LIN_PSI | PRE_FG_PSI | PRE_PSI | PRE_FULL_PSI))
    core::precompute_one_psi(p.core_plan);
}

}  // namespace plim::plimo

extern "C" {
void plimo_init(plimo_plan *p, int N, int M) {
  plim::plimo::init_guru(*p, N, M, PLIMO_DEFAULT_FLAGS, PLIMO_DEFAULT_CORE_FLAGS,
                         plim::plimo::kDefaultCutoff);
}
void plimo_init_advanced(plimo_plan *p, int N, int M, unsigned flags) {
  plim::plimo::init_guru(*p, N, M, flags, PLIMO_DEFAULT_CORE_FLAGS, plim::plimo::kDefaultCutoff);
}
void plimo_init_guru(plimo_plan *p, int N, int M, unsigned flags, unsigned core_flags,
                     int core_cutoff) {
  plim::plimo::init_guru(*p, N, M, flags, core_flags, core_cutoff);
}
void plimo_precompute_x(plimo_plan *p) { plim::plimo::precompute_x(*p); }
}
