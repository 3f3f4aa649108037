// Construction in an order of its own (insertion_order.cpp): the nodes are
// renumbered along a space-filling curve and copied, x, y, z side by side,
// into scratch in that order, so that the walks and swaps around one node
// touch memory near it; the lists are built in the caller's arrays in the
// internal numbering and translated back at the end.
#include <cstdint>

#include "triangulation/triangulation.hpp"

namespace plim::tri {

std::int32_t trmesh_spread(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free) {
  try {
    const InsertionOrder order = insertion_order(n, nodes);
    const std::int32_t m = order.count;
    Buffer<double> xyz(3 * static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) {
      const Vec3 v = nodes[order.node[i]];
      xyz[3 * i] = v.x;
      xyz[3 * i + 1] = v.y;
      xyz[3 * i + 2] = v.z;
    }
    const Nodes inner{xyz.data(), xyz.data() + 1, xyz.data() + 2, 3};
    Buffer<std::int32_t> last(static_cast<std::size_t>(m));
    const Lists lists(t.nbr.data(), t.next.data(), last.data());
    if (first_triangle(inner, lists, free) != 0) return kNotBuilt;
    // Each node is located from the one inserted before it; a failure
    // (coordinates too large for the orientation tests) leaves the
    // construction to the caller's order, which reports it as specified.
    std::int32_t before = 3;
    for (std::int32_t j = 3; j < m; ++j) {
      const std::int32_t k = order.sequence[j];
      const Location loc = walk(before, inner[k], j, order.sequence.data(), inner, lists);
      if (link_located(k, loc, inner, lists, free) != 0) return kNotBuilt;
      before = k;
    }
    for (std::int32_t lp = 1; lp < free; ++lp) {
      const std::int32_t v = t.nbr[lp];
      t.nbr[lp] = v < 0 ? -order.node[-v - 1] : order.node[v - 1];
    }
    for (std::int32_t i = 0; i < m; ++i) t.last[order.node[i]] = last[i];
    return order.status;
  } catch (...) {  // out of memory
    return kNotBuilt;
  }
}

}  // namespace plim::tri
