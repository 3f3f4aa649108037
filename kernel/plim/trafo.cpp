// The fast transform of a core plan: the fast-path test, the fallback to
// the direct sums, and the dispatch to the dimension paths.
#include <limits>

#include "plim/core.hpp"
#include "plim/fast.hpp"

namespace plim::core {

bool arrays_present(const plim_plan &p) {
  if (!p.f_hat || !p.f) return false;
  if (p.d >= 1 && (!p.N || !p.n || (p.node_count > 0 && !p.x))) return false;
  return true;
}

// The fast path needs, in every dimension, a window narrower than the grid
// (2m+2 < n_t), a cut-off below the bandwidth (m < N_t), an even bandwidth
// and a grid finer than the index set (n_t > N_t): the sizes plim_check
// accepts, without which the window's error bound does not hold (and with
// n_t < N_t the deconvolution would leave the grid). And both FFT plans
// with their grids.
bool fast_path_ok(const plim_plan &p) {
  if (p.d < 1 || !p.N || !p.n || p.m < 0) return false;
  for (std::int64_t t = 0; t < p.d; ++t) {
    if (!(p.m < p.N[t])) return false;
    if (!(2 * p.m + 2 < p.n[t])) return false;
    if (p.N[t] % 2 != 0 || !(p.n[t] > p.N[t])) return false;
  }
  return p.fft_forward_plan && p.fft_backward_plan && p.g_hat_buf && p.g_buf;
}

void set_nan(fftw_complex *a, std::int64_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::int64_t i = 0; i < count; ++i) a[i][0] = a[i][1] = nan;
}

// A plan whose window table was never filled cannot compute its samples:
// they are NaN, whatever its strategy reads (the fast path only; the
// direct sums need no table).
void trafo(plim_plan &p) {
  if (!arrays_present(p)) return;
  if (!fast_path_ok(p)) return trafo_direct(p);
  if (table_unfilled(p)) return set_nan(p.f, p.node_count);
  fast::with_dimension(p.d, [&](auto D) { fast::trafo_fast<decltype(D)::value>(p); });
}

// The exported dimension paths make the test themselves; handed a plan of
// another dimension they run the path of the plan's own dimension.
template <int D>
static void trafo_path(plim_plan &p) {
  if (p.d != D || !arrays_present(p)) return trafo(p);
  if (!fast_path_ok(p)) return trafo_direct(p);
  if (table_unfilled(p)) return set_nan(p.f, p.node_count);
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
