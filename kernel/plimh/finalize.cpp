// Release of a sparse plan: the core plans it holds, the FFT plans of the
// block shapes, its arrays. Every pointer freed or destroyed is left null.
// The records behind act_plan and centre_plan stay their owner's.
#include "plim/core.hpp"
#include "plim/fft.hpp"
#include "plimh/layout.hpp"
#include "plimh/sparse.hpp"
#include "util/util.hpp"

namespace plim::sparse {
namespace {

template <class T>
void free_array(T *&a) {
  release(a);
  a = nullptr;
}

}  // namespace

void finalize(plimh_plan &p) {
  const int dim = dims(p.d);
  if (p.flags & FULL_GRID_INDEX) free_array(p.sparse_to_full);

  if (p.centre_plan) core::finalize(*p.centre_plan);

  // Line (and plane) plans exist for the short sides 2^r <= m, r = 0 ..
  // log2(m); in three dimensions only where the long side 2^(J-r) exceeds m.
  const std::int64_t m = p.act_plan ? p.act_plan->m : -1;
  const std::int64_t last = log2i(m);
  for (std::int64_t r = 0; r <= last && p.line_plans; ++r) {
    if (dim == 2) {
      core::finalize(p.line_plans[r]);
    } else if (side_exceeds(p.J - r, m)) {
      if (p.plane_plans) core::finalize(p.plane_plans[r]);
      core::finalize(p.line_plans[r]);
    }
  }

  // Entry 0 goes back to act_plan, whose release destroys it; the other
  // entries are destroyed here, each backward plan before its forward one.
  if (p.fwd_fft_plans && p.bwd_fft_plans) {
    if (p.act_plan) {
      p.act_plan->fft_backward_plan = p.bwd_fft_plans[0];
      p.act_plan->fft_forward_plan = p.fwd_fft_plans[0];
    }
    for (std::int64_t i = 1; i <= extra_fft_entries(dim, p.J); ++i) {
      core::destroy_fft_plan(p.bwd_fft_plans[i]);
      p.bwd_fft_plans[i] = nullptr;
      core::destroy_fft_plan(p.fwd_fft_plans[i]);
      p.fwd_fft_plans[i] = nullptr;
    }
    p.bwd_fft_plans[0] = p.fwd_fft_plans[0] = nullptr;
  }

  if (p.act_plan) core::finalize(*p.act_plan);

  free_array(p.line_plans);
  if (dim == 3) free_array(p.plane_plans);
  free_array(p.bwd_fft_plans);
  free_array(p.fwd_fft_plans);
  if (dim == 2) {
    free_array(p.x_swapped);
  } else {
    free_array(p.x_102);
    free_array(p.x_201);
    free_array(p.x_120);
    free_array(p.x_021);
  }

  free_array(p.f_hat);
  free_array(p.f);
}

}  // namespace plim::sparse

extern "C" void plimh_finalize(plimh_plan *p) { plim::sparse::finalize(*p); }
