// Incremental construction: each node is located from the nearest node of
// the triangulation so far, linked in, and the Delaunay property restored
// around it by swaps.
#include <initializer_list>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Swaps out every arc opposite k whose far node lies inside the
// circumcircle of k's triangle, going once round k; each swap brings two
// new arcs opposite k, which are tested in turn.
void restore_delaunay(std::int32_t k, Nodes nodes, Lists t) {
  const std::int32_t lpf = first_entry(t, k);
  std::int32_t io2 = t.nbr[lpf];
  std::int32_t lpo1 = t.next[lpf];
  std::int32_t io1 = abs_node(t.nbr[lpo1]);
  for (;;) {
    const std::int32_t lp = lstptr(t.last[io1], io2, t);
    if (t.nbr[lp] >= 0) {  // io1-io2 has a triangle beyond it
      const std::int32_t in1 = abs_node(t.nbr[t.next[lp]]);
      if (should_swap(in1, k, io1, io2, nodes)) {
        // A neutral case of nearly coincident nodes can find in1 and k
        // joined already: the arc is kept.
        const std::int32_t lp21 = swap(in1, k, io1, io2, t);
        if (lp21 != 0) {
          lpo1 = lp21;
          io1 = in1;
          continue;
        }
      }
    }
    if (lpo1 == lpf || t.nbr[lpo1] < 0) return;
    io2 = io1;
    lpo1 = t.next[lpo1];
    io1 = abs_node(t.nbr[lpo1]);
  }
}

// Minus the cosine of the angle between two nodes: smaller is nearer.
double distance(Nodes nodes, std::int32_t a, std::int32_t b) { return -dot(nodes[a], nodes[b]); }

}  // namespace

std::int32_t addnod(std::int32_t start_node, std::int32_t k, Nodes nodes, Lists t,
                    std::int32_t &free) {
  if (k < 4) return -1;
  const Vec3 p = nodes[k];
  const Location loc = trfind(start_node >= 1 ? start_node : k - 1, p, k - 1, nodes, t);
  if (loc.i1 == 0) return -2;
  if (loc.i3 != 0) {
    for (const std::int32_t vertex : {loc.i1, loc.i2, loc.i3}) {
      if (nodes[vertex] == p) return vertex;
    }
    intadd(k, loc.i1, loc.i2, loc.i3, t, free);
  } else if (loc.i1 != loc.i2) {
    bdyadd(k, loc.i1, loc.i2, t, free);
  } else {
    covsph(k, loc.i1, t, free);
  }
  restore_delaunay(k, nodes, t);
  return 0;
}

std::int32_t trmesh(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free,
                    Ones<std::int32_t> near_node, Ones<std::int32_t> near_next,
                    Ones<double> near_dist) {
  if (n < 3) return -1;
  // The first triangle, counterclockwise: (1, 3, 2) or (1, 2, 3). Node 3
  // must lie strictly on one side (a NaN lies on neither). Two coincident
  // nodes lie on every great circle through them, but their determinant
  // need not round to zero: they are caught first.
  const Vec3 n1 = nodes[1], n2 = nodes[2], n3 = nodes[3];
  if (n1 == n2 || n1 == n3 || n2 == n3) return -2;
  std::int32_t second, third;
  if (orient(n1, n2, n3) < 0.0) {
    second = 3;
    third = 2;
  } else if (orient(n2, n1, n3) < 0.0) {
    second = 2;
    third = 3;
  } else {
    return -2;
  }
  const std::int32_t ring[3] = {1, second, third};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t node = ring[i], lp = 2 * node - 1;
    t.nbr[lp] = ring[(i + 1) % 3];
    t.nbr[lp + 1] = -ring[(i + 2) % 3];
    t.next[lp] = lp + 1;
    t.next[lp + 1] = lp;
    t.last[node] = lp + 1;
  }
  free = 7;
  if (n == 3) return 0;

  // Every node not yet in the triangulation waits on the chain of the
  // triangulation node nearest to it: near_node[j] heads j's chain (0 when
  // empty), near_next links it, and a waiting node i keeps its nearest
  // node in near_node[i] and the distance to it in near_dist[i].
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
    const std::int32_t status = addnod(near_node[k], k, nodes, t, free);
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
    // Waiting nodes nearer to k than to their node move to k's chain; only
    // the chains of k's new neighbours can hold such nodes.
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
          __builtin_prefetch(nodes.x + (after - 1));
          __builtin_prefetch(nodes.y + (after - 1));
          __builtin_prefetch(nodes.z + (after - 1));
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

using namespace plim::tri;

extern "C" {

void addnod_(const int32_t *start_node, const int32_t *k, const double *x, const double *y,
             const double *z, int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free,
             int32_t *status) {
  *status = addnod(*start_node, *k, Nodes{x, y, z}, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

void trmesh_(const int32_t *n, const double *x, const double *y, const double *z, int32_t *nbr,
             int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *near_node,
             int32_t *near_next, double *near_dist, int32_t *status) {
  *status = trmesh(*n, Nodes{x, y, z}, Lists(nbr, nbr_next, nbr_last), *nbr_free,
                   Ones<int32_t>(near_node), Ones<int32_t>(near_next), Ones<double>(near_dist));
}

}  // extern "C"
