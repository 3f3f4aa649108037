// Construction in the caller's order, with nothing allocated: node k is
// inserted after nodes 1..k-1, located from the node of the triangulation
// so far that is nearest to it. Every node not yet inserted waits on a
// chain headed by its nearest inserted node; after an insertion, only the
// chains of the new node's neighbours can hold nodes nearer to it.
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Minus the cosine of the angle between two nodes: smaller is nearer.
double distance(Nodes nodes, std::int32_t a, std::int32_t b) { return -dot(nodes[a], nodes[b]); }

}  // namespace

std::int32_t trmesh_in_order(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free,
                             Ones<std::int32_t> near_node, Ones<std::int32_t> near_next,
                             Ones<double> near_dist) {
  // near_node[j] heads j's chain (0 when empty), near_next links it, and a
  // waiting node i keeps its nearest node in near_node[i] and the distance
  // to it in near_dist[i].
  near_node[1] = near_node[2] = near_node[3] = 0;
  for (std::int32_t k = n; k >= 4; --k) {
    const double d1 = distance(nodes, k, 1), d2 = distance(nodes, k, 2), d3 = distance(nodes, k, 3);
    std::int32_t j;
    double dj;
    if (!(d1 > d2) && !(d1 > d3)) {
      j = 1;
      dj = d1;
    } else if (!(d2 > d1) && !(d2 > d3)) {
      j = 2;
      dj = d2;
    } else {
      j = 3;
      dj = d3;
    }
    near_node[k] = j;
    near_dist[k] = dj;
    near_next[k] = near_node[j];
    near_node[j] = k;
  }

  for (std::int32_t k = 4; k <= n; ++k) {
    const std::int32_t status =
        link_located(k, walk(near_node[k], nodes[k], k - 1, nullptr, nodes, t), nodes, t, free);
    if (status != 0) return status;
    // Take k off the chain it waited on.
    const std::int32_t home = near_node[k];
    if (near_node[home] == k) {
      near_node[home] = near_next[k];
    } else {
      std::int32_t i = near_node[home];
      while (near_next[i] != k) i = near_next[i];
      near_next[i] = near_next[k];
    }
    near_node[k] = 0;
    // Waiting nodes nearer to k than to their node move to k's chain.
    const std::int32_t lpl = t.last[k];
    std::int32_t lp = lpl;
    do {
      lp = t.next[lp];
      const std::int32_t j = abs_node(t.nbr[lp]);
      std::int32_t before = 0, i = near_node[j];
      while (i != 0) {
        const std::int32_t after = near_next[i];
        // The chains visit nodes in no order of memory: fetch the next
        // node's data while this one is compared.
        if (after != 0) {
          __builtin_prefetch(&near_next[after]);
          __builtin_prefetch(&near_dist[after]);
          __builtin_prefetch(nodes.x + (after - 1) * nodes.stride);
          __builtin_prefetch(nodes.y + (after - 1) * nodes.stride);
          __builtin_prefetch(nodes.z + (after - 1) * nodes.stride);
        }
        const double dk = distance(nodes, i, k);
        if (dk < near_dist[i]) {
          if (before == 0) {
            near_node[j] = after;
          } else {
            near_next[before] = after;
          }
          near_next[i] = near_node[k];
          near_node[k] = i;
          near_node[i] = k;
          near_dist[i] = dk;
        } else {
          before = i;
        }
        i = after;
      }
    } while (lp != lpl);
  }
  return 0;
}

}  // namespace plim::tri
