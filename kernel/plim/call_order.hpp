// The order in which one call visits the nodes. A plan with SORT_NODES
// has its own (the keys of node_indices are the windows' first grid
// points), and so has one without it whose set-up made its grids (the
// private order, core.hpp). A plan with neither gets, for one call, an
// order of the call's own by coarse keys (core::coarse_order): the spreading on more than one
// thread needs one, since each thread adds only into its own rows of the
// grid, and the gather of two and more dimensions takes one where the grid
// is too large for the nodes' windows to be read from the caches in node
// order.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/core.hpp"
#include "plim/teams.hpp"
#include "util/util.hpp"

namespace plim::fast {

// Grids from this many points on (8 MB, beyond the caches of one core) are
// read in the grid order of their nodes.
constexpr std::int64_t kOrderedGather = std::int64_t{1} << 19;

class CallOrder {
 public:
  // The plan's order, or one of the call's own when own is true and the
  // plan has none.
  CallOrder(const plim_plan &p, bool own) {
    if (const node_index_pair *ni = core::node_order(p)) {
      nodes_ = ni;
    } else if (own && p.node_count > 0) {
      // (None where an allocation hook returned null: the call then goes
      // in the plan's numbering.)
      owned_ = alloc_array<node_index_pair>(core::count_product(p.node_count, 2));
      if (owned_) {
        shift_ = core::coarse_order(p, owned_, owned_ + p.node_count);
        nodes_ = owned_;
      }
    }
  }
  ~CallOrder() {
    if (owned_) release(owned_);
  }
  CallOrder(const CallOrder &) = delete;
  CallOrder &operator=(const CallOrder &) = delete;

  // Nodes by position, null for the plan's own numbering.
  const node_index_pair *nodes() const { return nodes_; }
  // Keys are the grid index of the window's first point shifted right by
  // this; 0 for the plan's sort, whose keys give the windows' starts.
  int shift() const { return shift_; }
  bool keys_are_starts() const { return nodes_ && !owned_; }

 private:
  const node_index_pair *nodes_ = nullptr;
  node_index_pair *owned_ = nullptr;
  int shift_ = 0;
};

// The spreading's order: one of its own on more than one thread.
inline bool spread_needs_order(const plim_plan &p) { return core::team_for_points(p) > 1; }

// The gather's: one of its own on more than one thread and a large grid.
// In one dimension a window is one short run of the grid, read as fast at
// random as the nodes' own data would be in grid order: 1-d N = 2^20,
// M = 2^21, m = 5 measured 2.7 to 3.1 FFTs without an order, 3.0 to 4.2
// with one; 3-d 64^3, M = 10^6, m = 7: 810 to 900 ms without, 200 with.
inline bool gather_needs_order(const plim_plan &p) {
  return p.d >= 2 && core::team_for_points(p) > 1 && p.grid_point_count >= kOrderedGather;
}

}  // namespace plim::fast
