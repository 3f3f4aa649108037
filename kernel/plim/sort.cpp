// The node sort: each node's key is the row-major grid index of the first
// point of its window, and a stable radix sort puts the nodes in key order,
// so that consecutive nodes touch neighbouring grid regions.
#include <algorithm>
#include <atomic>

#include "plim/core.hpp"
#include "plim/plan_sizes.hpp"
#include "plim/teams.hpp"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::core {

// Keys a thread forms at least in a call (some ten nanoseconds each).
constexpr std::int64_t kKeysPerThread = std::int64_t{1} << 14;

namespace {

// The grid points of the plan (saturating for a grid too large to exist).
std::int64_t grid_points(const plim_plan &p) {
  std::int64_t grid = 1;
  for (std::int64_t t = 0; t < p.d; ++t) grid = signed_product(grid, p.n[t]);
  return grid;
}

// The key of node j: the row-major grid index of its window's first point,
// each first point the window's own (the same floor) taken modulo n_t, so
// the key always lies inside the grid. (Formed in unsigned arithmetic: for
// a grid too large to exist it wraps instead of overflowing.)
std::int64_t node_key(const plim_plan &p, std::int64_t j) {
  const std::int64_t d = p.d;
  std::uint64_t key = 0;
  for (std::int64_t t = 0; t < d; ++t) {
    const std::int64_t n = p.n[t];
    const std::int64_t row =
        n > 0 ? window::wrap(window::first_point(p.x[j * d + t], n, p.m), n) : 0;
    key = key * static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(row);
  }
  return static_cast<std::int64_t>(key);
}

// Highest key bit that can be set: ceil(log2(grid)) - 1, formed in integers
// (the bit length of grid - 1, less one), -1 for a single point.
std::int64_t highest_bit(std::int64_t grid) { return grid > 1 ? log2i(grid - 1) : -1; }

// Keys a >> shift of every node into pairs, then the stable radix sort
// (scratch: M pairs).
void sort_by_keys(const plim_plan &p, node_index_pair *pairs, node_index_pair *scratch, int shift,
                  std::int64_t rhigh, std::int64_t grain) {
  const std::int64_t M = p.node_count;
  // Each key depends on its node alone: formed in parallel.
#pragma omp parallel for schedule(static) num_threads(team_for(M, grain))
  for (std::int64_t j = 0; j < M; ++j) pairs[j] = {node_key(p, j) >> shift, j};
  if (!scratch) {
    // No scratch (an allocation hook that returned null): the same stable
    // order by a merge sort of the library's own.
    std::stable_sort(pairs, pairs + M, [](const node_index_pair &a, const node_index_pair &b) {
      return a.key < b.key;
    });
    return;
  }
  sort_lsdf(M, pairs, scratch, rhigh, grain);
}

// Whether position i of node_indices is in place: its node's current key,
// not below the key before it, and after the node before it if the keys
// are equal (the order of the stable sort).
bool in_place(const plim_plan &p, std::int64_t i) {
  const node_index_pair *ni = p.node_indices;
  const std::int64_t j = ni[i].node;
  if (j < 0 || j >= p.node_count || ni[i].key != node_key(p, j)) return false;
  if (i == 0) return true;
  return ni[i - 1].key < ni[i].key || (ni[i - 1].key == ni[i].key && ni[i - 1].node < j);
}

// Whether node_indices holds the sorted order of the current nodes already
// (set-up and the sort are its only writers, so it holds every node once):
// then sorting again would give it back unchanged. A few positions first,
// so that changed nodes are found at once; then every one. Costs the keys
// alone, a third or less of the sort.
bool already_sorted(const plim_plan &p) {
  const std::int64_t M = p.node_count;
  constexpr std::int64_t kProbes = 64;
  for (std::int64_t k = 0; k < kProbes; ++k)
    if (!in_place(p, k * (M - 1) / (kProbes - 1))) return false;
  // A shared flag rather than a reduction clause: a logical reduction makes
  // some compilers emit a process-wide lock variable of their own, which a
  // shared library would export.
  std::atomic<bool> sorted{true};
#pragma omp parallel for schedule(static) num_threads(team_for(M, kKeysPerThread))
  for (std::int64_t i = 0; i < M; ++i)
    if (sorted.load(std::memory_order_relaxed) && !in_place(p, i))
      sorted.store(false, std::memory_order_relaxed);
  return sorted.load();
}

}  // namespace

void sort_nodes(plim_plan &p) {
  const std::int64_t M = p.node_count;
  if (!p.node_indices || M <= 0) return;
  if (already_sorted(p)) return;
  node_index_pair *scratch = alloc_array<node_index_pair>(M);
  // The teams of set-up: the plan's sort runs in the precomputation, and in
  // a call only after the nodes changed.
  sort_by_keys(p, p.node_indices, scratch, 0, highest_bit(grid_points(p)), kSetupNodesPerThread);
  release(scratch);
}

int coarse_order(const plim_plan &p, node_index_pair *pairs, node_index_pair *scratch) {
  if (p.node_count <= 0) return 0;
  const std::int64_t rhigh = highest_bit(grid_points(p));
  const std::int64_t kept = p.d >= 3 ? kCoarseBits3 : kCoarseBits;
  const int shift = rhigh + 1 > kept ? static_cast<int>(rhigh + 1 - kept) : 0;
  sort_by_keys(p, pairs, scratch, shift, rhigh - shift, kKeysPerThread);
  return shift;
}

}  // namespace plim::core
