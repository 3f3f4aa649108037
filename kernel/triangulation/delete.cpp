// Removing a neighbour from a list, a boundary arc, or a node. Deleted
// entries are filled with the last used entry, so the lists stay compact.
#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Moves the last used entry into entry `hole` and points everything that
// referred to it (one node's last entry, one entry's successor) there.
void fill_hole(std::int32_t hole, std::int32_t n, Lists t, std::int32_t &free) {
  const std::int32_t moved = free - 1;
  t.nbr[hole] = t.nbr[moved];
  t.next[hole] = t.next[moved];
  for (std::int32_t i = n; i >= 1; --i) {
    if (t.last[i] == moved) {
      t.last[i] = hole;
      break;
    }
  }
  for (std::int32_t lp = 1; lp < moved; ++lp) {
    if (t.next[lp] == moved) t.next[lp] = hole;
  }
  free = moved;
}

// The entry before lp in its circle.
std::int32_t entry_before(std::int32_t lp, Lists t) {
  std::int32_t before = lp;
  while (t.next[before] != lp) before = t.next[before];
  return before;
}

// Swaps arcs k-c2 out for cl-cr, c2 a neighbour of k with cr before and cl
// after it, until k has nnb = 3 (counting one more for a boundary k), each
// where the quadrilateral (k, cr, c2, cl) allows it. Around a boundary k
// the candidates run from the second to the last but one neighbour; around
// an interior k they go round and round, the first neighbour included,
// until a whole round has brought no swap. The new arcs are recorded in
// arcs with the node numbers they will have once k is gone. Returns their
// number.
std::int32_t reduce_degree(std::int32_t k, bool boundary_k, std::int32_t &nnb, Nodes nodes, Lists t,
                           Ones<std::int32_t> arcs) {
  auto renumbered = [k](std::int32_t v) { return v > k ? v - 1 : v; };
  std::int32_t recorded = 0, failures = 0;
  std::int32_t lpr = first_entry(t, k), lp2 = t.next[lpr];
  while (nnb > 3) {
    const std::int32_t lpcl = t.next[lp2];
    const std::int32_t cr = abs_node(t.nbr[lpr]), c2 = abs_node(t.nbr[lp2]),
                       cl = abs_node(t.nbr[lpcl]);
    const std::int32_t lpf = first_entry(t, k);
    if (boundary_k && lpcl == lpf) break;  // c2 is k's last neighbour
    const bool convex = (boundary_k || left(nodes[cr], nodes[cl], nodes[k])) &&
                        (is_boundary(t, c2) || left(nodes[cl], nodes[cr], nodes[c2]));
    if (convex && swap(cl, cr, k, c2, t) != 0) {
      ++recorded;
      arcs[2 * recorded - 1] = renumbered(cl);
      arcs[2 * recorded] = renumbered(cr);
      --nnb;
      failures = 0;
      if (boundary_k && lpr == first_entry(t, k)) {
        lp2 = t.next[lpr];  // cl now follows the first neighbour
      } else {
        lp2 = lpr;  // test k-cr again
        lpr = entry_before(lpr, t);
      }
      continue;
    }
    if (!boundary_k && ++failures >= nnb) break;
    lpr = lp2;
    lp2 = lpcl;
  }
  return recorded;
}

}  // namespace

std::int32_t delnb(std::int32_t c0, std::int32_t nb, std::int32_t n, Lists t, std::int32_t &free) {
  if (n < 3 || c0 < 1 || c0 > n || nb < 1 || nb > n) return -1;
  const std::int32_t lpl = t.last[c0];
  std::int32_t before = lpl, lp = t.next[lpl];
  while (lp != lpl && t.nbr[lp] != nb) {
    before = lp;
    lp = t.next[lp];
  }
  const bool nb_boundary = is_boundary(t, nb);
  if (lp != lpl) {
    // A boundary neighbour leaves a gap in an interior node's circle.
    if (nb_boundary && t.nbr[lpl] > 0) {
      t.last[c0] = before;
      t.nbr[before] = -t.nbr[before];
    }
  } else {
    if (abs_node(t.nbr[lpl]) != nb) return -2;
    t.last[c0] = before;
    if (nb_boundary) t.nbr[before] = -t.nbr[before];
  }
  t.next[before] = t.next[lp];
  fill_hole(lp, n, t, free);
  return lp;
}

std::int32_t delarc(std::int32_t n, std::int32_t io1, std::int32_t io2, Lists t,
                    std::int32_t &free) {
  if (n < 4 || io1 < 1 || io1 > n || io2 < 1 || io2 > n || io1 == io2) return 1;
  // The boundary runs c1 -> c2: c1 is c2's negated last neighbour.
  std::int32_t c1, c2;
  if (t.nbr[t.last[io2]] == -io1) {
    c1 = io1;
    c2 = io2;
  } else if (t.nbr[t.last[io1]] == -io2) {
    c1 = io2;
    c2 = io1;
  } else {
    return 2;
  }
  const std::int32_t c3 = abs_node(t.nbr[t.next[first_entry(t, c1)]]);
  if (is_boundary(t, c3)) return 3;
  if (delnb(c1, c2, n, t, free) < 0) return 4;
  if (delnb(c2, c1, n, t, free) < 0) return 4;
  const std::int32_t lp = lstptr(t.last[c3], c1, t);
  t.last[c3] = lp;
  t.nbr[lp] = -t.nbr[lp];
  return 0;
}

std::int32_t delnod(std::int32_t k, std::int32_t &n, double *x, double *y, double *z, Lists t,
                    std::int32_t &free, std::int32_t &lwk, Ones<std::int32_t> arcs) {
  if (k < 1 || k > n || n < 4 || lwk < 0) return 1;
  const Nodes nodes{x, y, z};
  bool boundary_k = is_boundary(t, k);
  std::int32_t nnb = nbcnt(t.last[k], t.next) + (boundary_k ? 1 : 0);
  if (nnb < 3) return 3;
  const std::int32_t columns = lwk;
  lwk = nnb - 3;
  if (columns < lwk) return 2;

  const std::int32_t recorded = nnb > 3 ? reduce_degree(k, boundary_k, nnb, nodes, t, arcs) : 0;
  for (std::int32_t i = recorded + 1; i <= lwk; ++i) arcs[2 * i - 1] = arcs[2 * i] = 0;

  // An interior k that keeps more than three neighbours, or three that
  // turn the wrong way, lies across a plane through the origin from all of
  // them: deleting it leaves a hole, so it is made a boundary node first,
  // which is possible only if there is no boundary yet.
  if (!boundary_k) {
    bool separated = nnb > 3;
    if (nnb == 3) {
      const std::int32_t lpf = first_entry(t, k);
      const std::int32_t n1 = t.nbr[lpf], n2 = t.nbr[t.next[lpf]], n3 = t.nbr[t.next[t.next[lpf]]];
      separated = left(nodes[n1], nodes[n3], nodes[n2]);
    }
    if (separated) {
      bool has_boundary = false;
      for (std::int32_t i = 1; i <= n && !has_boundary; ++i) has_boundary = is_boundary(t, i);
      if (!has_boundary) {
        t.nbr[t.last[k]] = -t.nbr[t.last[k]];
        ++nnb;
        boundary_k = true;
      } else if (nnb > 3) {
        return 4;
      }
    }
  }

  // k leaves its neighbours' lists; a filled hole may be the entry of k's
  // own list that the walk stands on.
  std::int32_t lp = t.last[k];
  do {
    lp = t.next[lp];
    const std::int32_t moved = free - 1;
    const std::int32_t hole = delnb(abs_node(t.nbr[lp]), k, n, t, free);
    if (hole < 0) return 3;
    if (lp == moved) lp = hole;
  } while (lp != t.last[k]);

  // Renumber the nodes after k.
  const std::int32_t own = t.last[k];
  for (std::int32_t i = k; i < n; ++i) {
    x[i - 1] = x[i];
    y[i - 1] = y[i];
    z[i - 1] = z[i];
    t.last[i] = t.last[i + 1];
  }
  --n;
  for (std::int32_t e = 1; e < free; ++e) {
    if (t.nbr[e] > k) {
      --t.nbr[e];
    } else if (t.nbr[e] < -k) {
      ++t.nbr[e];
    }
  }

  // Remove k's own entries.
  const std::int32_t count = nbcnt(own, t.next);
  lp = own;
  for (std::int32_t c = 0; c < count; ++c) {
    const std::int32_t after = t.next[lp], moved = free - 1;
    fill_hole(lp, n, t, free);
    lp = after == moved ? lp : after;
  }

  if (recorded == 0) return 0;
  std::int32_t nit = 4 * recorded;
  const std::int32_t status = optim(nodes, recorded, t, nit, arcs);
  return status == 0 ? 0 : status == 1 ? 6 : 5;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void delnb_(const int32_t *c0, const int32_t *nb, const int32_t *n, int32_t *nbr, int32_t *nbr_next,
            int32_t *nbr_last, int32_t *nbr_free, int32_t *hole) {
  *hole = delnb(*c0, *nb, *n, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

void delarc_(const int32_t *n, const int32_t *io1, const int32_t *io2, int32_t *nbr,
             int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *status) {
  *status = delarc(*n, *io1, *io2, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

void delnod_(const int32_t *k, int32_t *n, double *x, double *y, double *z, int32_t *nbr,
             int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free, int32_t *lwk, int32_t *arcs,
             int32_t *status) {
  *status =
      delnod(*k, *n, x, y, z, Lists(nbr, nbr_next, nbr_last), *nbr_free, *lwk, Ones<int32_t>(arcs));
}

}  // extern "C"
