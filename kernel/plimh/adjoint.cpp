// The fast sparse adjoint, in the order of the transform: the centre's core
// adjoint, then for every level block the samples demodulated,
//   act_plan.f_j = f_j conj(exp(i c x_j,t)),
// and act_plan's adjoint of the centred block into the block's
// coefficients. Every coefficient belongs to exactly one block or the
// centre, so f_hat needs no clearing.
#include <cstring>

#include "plimh/blocks.hpp"
#include "plimh/phase.hpp"

namespace plim::sparse {

void adjoint(plimh_plan &p) {
  if (!fast_ready(p)) return adjoint_direct(p);
  const int dim = dims(p.d);
  const int64_t M = p.node_count;
  if (M > 0) std::memcpy(p.centre_plan->f, p.f, sizeof(fftw_complex) * static_cast<std::size_t>(M));
  run_centre<true>(p, dim);
  fftw_complex *g = p.act_plan->f;
  for_each_block(p, true, [&](const Block &b, int64_t s) {
    for (int64_t j = 0; j < M; ++j) set_product(g[j], p.f[j], std::conj(modulation(p, b, dim, j)));
    run_block<true>(p, b, dim, s);
  });
}

}  // namespace plim::sparse

extern "C" void plimh_adjoint(plimh_plan *p) { plim::sparse::adjoint(*p); }
