// The fast transform of a core plan: the fast-path test, the fallback to
// the direct sums, and the dispatch to the dimension paths.
#include "plim/core.hpp"
#include "plim/fast.hpp"

namespace plim::core {

// The fast path needs, in every dimension, a window narrower than the grid
// (2m+2 < n_t), a cut-off below the bandwidth (m < N_t), a grid at least as
// fine as the index set (n_t >= N_t) so that the deconvolution stays inside
// it, and both FFT plans with their grids.
bool fast_path_ok(const plim_plan &p) {
  if (p.d < 1 || !p.N || !p.n || p.m < 0) return false;
  for (std::int64_t t = 0; t < p.d; ++t) {
    if (!(p.m < p.N[t])) return false;
    if (!(2 * p.m + 2 < p.n[t])) return false;
    if (p.n[t] < p.N[t]) return false;
  }
  return p.fft_forward_plan && p.fft_backward_plan && p.g_hat_buf && p.g_buf;
}

void trafo(plim_plan &p) {
  if (!fast_path_ok(p)) return trafo_direct(p);
  fast::with_dimension(p.d, [&](auto D) { fast::trafo_fast<decltype(D)::value>(p); });
}

// The exported dimension paths make the test themselves; handed a plan of
// another dimension they run the path of the plan's own dimension.
template <int D>
static void trafo_path(plim_plan &p) {
  if (p.d != D) return trafo(p);
  if (!fast_path_ok(p)) return trafo_direct(p);
  fast::trafo_fast<D>(p);
}

void trafo_1d(plim_plan &p) { trafo_path<1>(p); }
void trafo_2d(plim_plan &p) { trafo_path<2>(p); }
void trafo_3d(plim_plan &p) { trafo_path<3>(p); }

}  // namespace plim::core

extern "C" {
void plim_trafo(plim_plan *p) { plim::core::trafo(*p); }
void plim_trafo_1d(plim_plan *p) { plim::core::trafo_1d(*p); }
void plim_trafo_2d(plim_plan *p) { plim::core::trafo_2d(*p); }
void plim_trafo_3d(plim_plan *p) { plim::core::trafo_3d(*p); }
}
