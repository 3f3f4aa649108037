// The node sort: each node's key is the row-major grid index of the first
// point of its window, and a stable radix sort puts the nodes in key order,
// so that consecutive nodes touch neighbouring grid regions.
#include <algorithm>

#include "plim/core.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::core {

// Keys a thread forms at least (some ten nanoseconds each).
constexpr std::int64_t kKeysPerThread = std::int64_t{1} << 14;

void sort_nodes(plim_plan &p) {
  const std::int64_t M = p.node_count, d = p.d;
  if (!p.node_indices || M <= 0) return;

  // The key's first point is the window's own (the same floor), taken
  // modulo n_t, so the key always lies inside the grid.
  // (Keys are formed in unsigned arithmetic: for a grid too large to exist
  // they wrap instead of overflowing.)
  std::int64_t grid = 1;
  for (std::int64_t t = 0; t < d; ++t) grid = signed_product(grid, p.n[t]);
    // Each key depends on its node alone: formed in parallel.
#pragma omp parallel for schedule(static) num_threads(team_for(M, kKeysPerThread))
  for (std::int64_t j = 0; j < M; ++j) {
    std::uint64_t key = 0;
    for (std::int64_t t = 0; t < d; ++t) {
      const std::int64_t n = p.n[t];
      const std::int64_t row =
          n > 0 ? window::wrap(window::first_point(p.x[j * d + t], n, p.m), n) : 0;
      key = key * static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(row);
    }
    p.node_indices[j] = {static_cast<std::int64_t>(key), j};
  }

  // Highest key bit that can be set: ceil(log2(grid)) - 1, formed in
  // integers (the bit length of grid - 1, less one), -1 for a single point.
  const std::int64_t rhigh = grid > 1 ? log2i(grid - 1) : -1;

  node_index_pair *scratch = alloc_array<node_index_pair>(M);
  if (!scratch) {
    // No scratch (an allocation hook that returned null): the same stable
    // order by a merge sort of the library's own.
    std::stable_sort(
        p.node_indices, p.node_indices + M,
        [](const node_index_pair &a, const node_index_pair &b) { return a.key < b.key; });
    return;
  }
  sort_lsdf(M, p.node_indices, scratch, rhigh);
  release(scratch);
}

}  // namespace plim::core
