// The fast sparse transform: the centre's core transform, then every level
// block transformed by act_plan as a centred block and moved to its band by
// the modulation of its samples,
//   f_j += act_plan.f_j exp(i c x_j,t)   (c < 0 for B+, c > 0 for B-).
#include <cstring>

#include "plimh/blocks.hpp"
#include "plimh/phase.hpp"

namespace plim::sparse {

void trafo(plimh_plan &p) {
  if (!fast_ready(p)) return trafo_direct(p);
  const int dim = dims(p.d);
  const int64_t M = p.node_count;
  run_centre<false>(p, dim);
  if (M > 0) std::memcpy(p.f, p.centre_plan->f, sizeof(fftw_complex) * static_cast<std::size_t>(M));
  const fftw_complex *g = p.act_plan->f;
  for_each_block(p, false, [&](const Block &b, int64_t s) {
    run_block<false>(p, b, dim, s);
    for (int64_t j = 0; j < M; ++j) add_product(p.f[j], g[j], modulation(p, b, dim, j));
  });
}

}  // namespace plim::sparse

extern "C" void plimh_trafo(plimh_plan *p) { plim::sparse::trafo(*p); }
