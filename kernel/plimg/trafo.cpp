// The fast transform of a both-domains plan:
//   1. spread every coefficient f_hat_k with the window of its frequency
//      node onto the frequency grid (the inner plan's coefficients);
//   2. evaluate the grid at the space nodes divided by sigma_t with the
//      inner core plan;
//   3. multiply every sample by the deconvolution factor of its node.
// A table of the flags that no precomputation has filled gives NaN samples.
#include <cstring>

#include "plim/core.hpp"
#include "plim/teams.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {

void trafo(plimg_plan &p) {
  if (!fast_path_ok(p)) return trafo_direct(p);
  if (!frequency_tables_ready(p)) return fill_nan(p.f, non_negative(p.node_count));
  fftw_complex *g = p.inner_f_hat;
  const int64_t G = grid_points(p);
#pragma omp parallel for schedule(static) num_threads(team_for(G, core::kElementsPerThread))
  for (int64_t i = 0; i < G; ++i) g[i][0] = g[i][1] = 0.0;
  spread_coefficients(p, g);
  ScaledNodes::divide(p);
  inner_call(p, core::trafo);
  scale_back_and_deconvolve(p);
}

}  // namespace plim::plimg

extern "C" void plimg_trafo(plimg_plan *p) { plim::plimg::trafo(*p); }
