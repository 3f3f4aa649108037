// The node sort: each node's key is the row-major grid index of the first
// point of its window, and a stable radix sort puts the nodes in key order,
// so that consecutive nodes touch neighbouring grid regions.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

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

// The pair after the order that says whether the copies are current and
// whether the second is there, and the copies (core.hpp), of the order
// storage ni of a plan of M nodes.
node_index_pair &copy_state(node_index_pair *ni, std::int64_t M) { return ni[M]; }
double *sorted_copy(node_index_pair *ni, std::int64_t M) {
  return reinterpret_cast<double *>(ni + M + 1);
}
double *node_copy(node_index_pair *ni, std::int64_t M, std::int64_t d) {
  return copy_state(ni, M).node == 1 ? sorted_copy(ni, M) + count_product(M, d) : nullptr;
}

// The bits of a coordinate: a node is unchanged when every bit is (NaN
// included; a zero of the other sign counts as changed).
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Whether the nodes are those of the last sort (set-up and the sort are
// the only writers of node_indices, so it holds every node once): then
// sorting again would give the order back unchanged. With the copy in node
// order, a comparison in turn; else the copy in the order's positions
// against the nodes it names, fetched a little ahead (they lie at random).
// A few positions first, so that changed nodes are found at once.
bool unchanged(const plim_plan &p, node_index_pair *ni) {
  const std::int64_t M = p.node_count, d = dims(p);
  if (copy_state(ni, M).key != 1) return false;
  const double *x = p.x;
  if (const double *copy = node_copy(ni, M, d)) {
    const std::int64_t count = count_product(M, d);
    std::atomic<bool> equal{true};
#pragma omp parallel num_threads(team_for(count, kElementsPerThread))
    {
      bool mine = true;
#pragma omp for schedule(static) nowait
      for (std::int64_t i = 0; i < count; ++i) mine &= bits(x[i]) == bits(copy[i]);
      if (!mine) equal.store(false, std::memory_order_relaxed);
    }
    return equal.load();
  }
  const double *copy = sorted_copy(ni, M);
  const auto same = [&](std::int64_t i) {
    const std::int64_t j = ni[i].node;
    if (j < 0 || j >= M) return false;
    for (std::int64_t t = 0; t < d; ++t)
      if (bits(x[j * d + t]) != bits(copy[i * d + t])) return false;
    return true;
  };
  constexpr std::int64_t kProbes = 64, kAhead = 16;
  for (std::int64_t k = 0; k < kProbes; ++k)
    if (!same(k * (M - 1) / (kProbes - 1))) return false;
  // A shared flag rather than a reduction clause: a logical reduction makes
  // some compilers emit a process-wide lock variable of their own, which a
  // shared library would export.
  std::atomic<bool> equal{true};
#pragma omp parallel for schedule(static) num_threads(team_for(M, kKeysPerThread))
  for (std::int64_t i = 0; i < M; ++i) {
    if (i + kAhead < M) {
      const std::int64_t j = ni[i + kAhead].node;
      if (j >= 0 && j < M) __builtin_prefetch(x + j * d);
    }
    if (equal.load(std::memory_order_relaxed) && !same(i))
      equal.store(false, std::memory_order_relaxed);
  }
  return equal.load();
}

// The copies of the coordinates.
void copy_nodes(const plim_plan &p, node_index_pair *ni) {
  const std::int64_t M = p.node_count, d = dims(p);
  const double *x = p.x;
  double *sorted = sorted_copy(ni, M), *own = node_copy(ni, M, d);
#pragma omp parallel num_threads(team_for(M, kSetupNodesPerThread))
  {
    // (The nodes lie at random: fetched a little ahead.)
    constexpr std::int64_t kAhead = 16;
#pragma omp for schedule(static) nowait
    for (std::int64_t i = 0; i < M; ++i) {
      if (i + kAhead < M) __builtin_prefetch(x + ni[i + kAhead].node * d);
      for (std::int64_t t = 0; t < d; ++t) sorted[i * d + t] = x[ni[i].node * d + t];
    }
    if (own) {
#pragma omp for schedule(static)
      for (std::int64_t i = 0; i < M * d; ++i) own[i] = x[i];
    }
  }
  copy_state(ni, M).key = 1;
}

}  // namespace

std::int64_t node_order_pairs(std::int64_t node_count, std::int64_t d, bool with_node_copy) {
  const std::int64_t M = non_negative(node_count);
  const std::int64_t doubles =
      count_product(count_product(M, non_negative(d)), with_node_copy ? 2 : 1);
  // The copies' room holds the sort's scratch too: at least M pairs.
  const std::int64_t room = std::max(M, doubles / 2 + doubles % 2);
  return count_product(1, M + 1 + room);
}

node_index_pair *order_storage(const plim_plan &p) {
  if (p.flags & SORT_NODES) return p.node_indices;
  if (!keeps_private_order(p.flags, p.node_count) || !p.g_hat_buf) return nullptr;
  return reinterpret_cast<node_index_pair *>(p.g_hat_buf + non_negative(p.grid_point_count));
}

void init_node_order(plim_plan &p, bool with_node_copy) {
  const std::int64_t M = non_negative(p.node_count);
  node_index_pair *ni = order_storage(p);
  if (!ni) return;
  // The plan's own order starts as the identity, so that a call before the
  // first sort still visits every node once; a private one is read only
  // after a sort has made it (its state says so).
  if (p.flags & SORT_NODES) {
#pragma omp parallel for schedule(static) num_threads(team_for(M, kSetupValuesPerThread))
    for (std::int64_t j = 0; j < M; ++j) ni[j] = {0, j};
  }
  copy_state(ni, M) = {0, with_node_copy ? 1 : 0};
}

const node_index_pair *node_order(const plim_plan &p) {
  if (p.flags & SORT_NODES) return p.node_indices;
  node_index_pair *ni = order_storage(p);
  return ni && copy_state(ni, p.node_count).key == 1 ? ni : nullptr;
}

const double *sorted_coordinates(const plim_plan &p) {
  node_index_pair *ni = order_storage(p);
  if (!ni || p.node_count <= 0) return nullptr;
  return copy_state(ni, p.node_count).key == 1 ? sorted_copy(ni, p.node_count) : nullptr;
}

void sort_nodes(plim_plan &p) {
  const std::int64_t M = p.node_count;
  node_index_pair *ni = order_storage(p);
  if (!ni || M <= 0 || !p.x) return;
  if (unchanged(p, ni)) return;
  // The copies' room is the scratch of the sort (they are made again after
  // it): no block to allocate, and no fresh pages to fault in at every sort.
  copy_state(ni, M).key = 0;
  node_index_pair *scratch = ni + M + 1;
  // The teams of set-up: the plan's sort runs in the precomputation, and in
  // a call only after the nodes changed.
  sort_by_keys(p, ni, scratch, 0, highest_bit(grid_points(p)), kSetupNodesPerThread);
  copy_nodes(p, ni);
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
