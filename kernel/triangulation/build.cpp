// Incremental construction: each node is located, linked in, and the
// Delaunay property restored around it by swaps. trmesh inserts the nodes
// in an order of its own (spread.cpp); when that cannot be made (no memory,
// or coordinates it cannot place) it inserts them in the caller's order,
// each located from the nearest node of the triangulation so far
// (in_order.cpp).
#include <initializer_list>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Swaps out every arc opposite k whose far node lies inside the
// circumcircle of k's triangle, going once round k; each swap brings two
// new arcs opposite k, which are tested in turn.
//
// Each swap is that of swap(), made with the entries the loop holds:
// for the arc io1-io2 opposite k, io1 follows io2 in k's list (entries e2,
// e1), and in io1's list io2 (entry lp) follows k (entry before). After a
// swap for in1-k, in1's list holds k (the reused entry lp) followed by
// io2, which are the entries of the next arc, in1-io2: only the arcs the
// loop reaches by moving on round k are looked up.
void restore_delaunay(std::int32_t k, Nodes nodes, Lists t) {
  const std::int32_t lpf = first_entry(t, k);
  std::int32_t e2 = lpf, e1 = t.next[lpf];
  std::int32_t io2 = t.nbr[e2], io1 = abs_node(t.nbr[e1]);
  std::int32_t before = 0, lp = 0;  // 0: to be looked up
  for (;;) {
    if (lp == 0) {
      const std::int32_t lpl = t.last[io1];
      before = lpl;
      lp = t.next[lpl];
      while (lp != lpl && t.nbr[lp] != io2) {
        before = lp;
        lp = t.next[lp];
      }
    }
    if (t.nbr[lp] >= 0) {  // io1-io2 has a triangle beyond it
      const std::int32_t in1 = abs_node(t.nbr[t.next[lp]]);
      // A neutral case of nearly coincident nodes can find in1 and k
      // joined already: the arc is kept.
      if (should_swap(in1, k, io1, io2, nodes) && lstptr(t.last[k], in1, t) == t.last[k] &&
          abs_node(t.nbr[t.last[k]]) != in1) {
        if (abs_node(t.nbr[before]) != k) {  // not a valid structure: as swap() finds it
          e1 = swap(in1, k, io1, io2, t);
          io1 = in1;
          lp = 0;
          continue;
        }
        // io1 gives up io2 (entry lp), which in1 takes for k after io1.
        t.next[before] = t.next[lp];
        if (t.last[io1] == lp) t.last[io1] = before;
        const std::int32_t at_io1 = lstptr(t.last[in1], io1, t);
        t.nbr[lp] = k;
        t.next[lp] = t.next[at_io1];
        t.next[at_io1] = lp;
        // io2 gives up io1, which follows in1 there; k takes it for in1
        // after io2.
        const std::int32_t at_in1 = lstptr(t.last[io2], in1, t);
        const std::int32_t e21 = t.next[at_in1];
        t.next[at_in1] = t.next[e21];
        if (t.last[io2] == e21) t.last[io2] = at_in1;
        t.nbr[e21] = in1;
        t.next[e21] = e1;
        t.next[e2] = e21;
        e1 = e21;
        io1 = in1;
        before = lp;
        lp = t.next[lp];
        continue;
      }
    }
    if (e1 == lpf || t.nbr[e1] < 0) return;
    e2 = e1;
    io2 = io1;
    e1 = t.next[e1];
    io1 = abs_node(t.nbr[e1]);
    lp = 0;
  }
}

}  // namespace

std::int32_t link_located(std::int32_t k, const Location &loc, Nodes nodes, Lists t,
                          std::int32_t &free) {
  if (loc.i1 == 0) return -2;
  if (loc.i3 != 0) {
    const Vec3 p = nodes[k];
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

std::int32_t addnod(std::int32_t start_node, std::int32_t k, Nodes nodes, Lists t,
                    std::int32_t &free) {
  if (k < 4) return -1;
  const Location loc = trfind(start_node >= 1 ? start_node : k - 1, nodes[k], k - 1, nodes, t);
  return link_located(k, loc, nodes, t, free);
}

std::int32_t first_triangle(Nodes nodes, Lists t, std::int32_t &free) {
  // Counterclockwise: (1, 3, 2) or (1, 2, 3). Node 3 must lie strictly on
  // one side (a NaN lies on neither). Two coincident nodes lie on every
  // great circle through them, but their determinant need not round to
  // zero: they are caught first.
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
  return 0;
}

std::int32_t trmesh(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free,
                    Ones<std::int32_t> near_node, Ones<std::int32_t> near_next,
                    Ones<double> near_dist) {
  if (n < 3) return -1;
  const std::int32_t status = first_triangle(nodes, t, free);
  if (status != 0 || n == 3) return status;
  const std::int32_t spread = trmesh_spread(n, nodes, t, free);
  if (spread != kNotBuilt) return spread;
  first_triangle(nodes, t, free);
  return trmesh_in_order(n, nodes, t, free, near_node, near_next, near_dist);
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
