// The sparse plan copied into a full core plan (the reference that the core's
// own transforms can check), and random test data with the node copies.
#include <algorithm>
#include <cstring>

#include "plim/plan_sizes.hpp"
#include "plimh/blocks.hpp"
#include "plimh/layout.hpp"
#include "plimh/sparse.hpp"
#include "util/util.hpp"

namespace plim::sparse {

void copy_to_full(const plimh_plan &p, plim_plan &full) {
  // A released sparse plan (or a released full plan) has nothing to copy.
  if (!direct_ready(p) || !full.f_hat || (full.node_count > 0 && !full.x)) return;
  const std::int64_t count = full.coefficient_count;
  if (count > 0) std::memset(full.f_hat, 0, sizeof(fftw_complex) * static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < p.coefficient_count; ++i) {
    const std::int64_t k = p.sparse_to_full[i];
    // An index outside the full plan (a plan of the wrong size) is skipped.
    if (k < 0 || k >= count) continue;
    full.f_hat[k][0] = p.f_hat[i][0];
    full.f_hat[k][1] = p.f_hat[i][1];
  }
  const std::int64_t coordinates =
      std::min(core::count_product(dims(p.d), core::non_negative(p.node_count)),
               core::count_product(core::dims(full), core::non_negative(full.node_count)));
  if (coordinates > 0)
    std::memcpy(full.x, p.act_plan->x, sizeof(double) * static_cast<std::size_t>(coordinates));
}

// The digits of a copy's name give, position by position, the coordinate
// of the node stored there.
void fill_node_copies(plimh_plan &p) {
  if (!p.act_plan || !p.act_plan->x || !copies_present(p)) return;
  const double *x = p.act_plan->x;
  for (std::int64_t j = 0; j < p.node_count; ++j) {
    if (dims(p.d) == 2) {
      p.x_swapped[2 * j] = x[2 * j + 1];
      p.x_swapped[2 * j + 1] = x[2 * j];
      continue;
    }
    const double *v = x + 3 * j;
    const auto put = [&](double *copy, int a, int b, int c) {
      copy[3 * j] = v[a];
      copy[3 * j + 1] = v[b];
      copy[3 * j + 2] = v[c];
    };
    put(p.x_102, 1, 0, 2);
    put(p.x_201, 2, 0, 1);
    put(p.x_120, 1, 2, 0);
    put(p.x_021, 0, 2, 1);
  }
}

void init_random_nodes_coeffs(plimh_plan &p) {
  // Nothing to fill on a released record.
  if (!p.f_hat || !p.act_plan || !p.act_plan->x) return;
  vrand_unit_complex(p.f_hat, p.coefficient_count);
  vrand_shifted_unit_double(p.act_plan->x,
                            core::count_product(dims(p.d), core::non_negative(p.node_count)));
  fill_node_copies(p);
}

}  // namespace plim::sparse

extern "C" {
void plimh_cp(plimh_plan *p, plim_plan *full) { plim::sparse::copy_to_full(*p, *full); }
void plimh_init_random_nodes_coeffs(plimh_plan *p) { plim::sparse::init_random_nodes_coeffs(*p); }
}
