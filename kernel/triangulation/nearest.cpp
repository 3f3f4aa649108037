// Nearest nodes: to an arbitrary point, found among the nodes that would
// become its neighbours if it were inserted, and the l-th nearest to a
// node, found among the neighbours of the l-1 nearest.
#include <cmath>
#include <vector>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {

namespace {

// The candidates of the nearest-node search, a circular list in the order
// added: node(e) and succ(e) of entry e, node 0 marking the exterior. Few
// are needed inside the hull; a point outside it starts from every
// boundary node it sees, which can be any number, so the list grows on the
// heap past its first entries.
class Candidates {
 public:
  std::int32_t size() const { return count_; }
  std::int32_t node(std::int32_t e) const {
    return e < kInline ? node_[e] : more_[e - kInline].node;
  }
  std::int32_t succ(std::int32_t e) const {
    return e < kInline ? succ_[e] : more_[e - kInline].succ;
  }
  void set_succ(std::int32_t e, std::int32_t s) {
    (e < kInline ? succ_[e] : more_[e - kInline].succ) = s;
  }
  // Appends node with the given successor; false when memory runs out.
  bool add(std::int32_t node, std::int32_t succ) {
    if (count_ < kInline) {
      node_[count_] = node;
      succ_[count_] = succ;
    } else {
      try {
        more_.push_back({node, succ});
      } catch (...) {
        return false;
      }
    }
    ++count_;
    return true;
  }

 private:
  static constexpr std::int32_t kInline = 32;
  struct Entry {
    std::int32_t node, succ;
  };
  std::int32_t node_[kInline], succ_[kInline];
  std::vector<Entry> more_;
  std::int32_t count_ = 0;
};

}  // namespace

std::int32_t nearnd(const Vec3 &p, std::int32_t start_node, std::int32_t n, Nodes nodes, View t,
                    double &arc) {
  if (n < 3) return 0;
  const Location loc = trfind(1 <= start_node && start_node <= n ? start_node : 1, p, n, nodes, t);
  if (loc.i1 == 0) return 0;

  // The nearest node is a neighbour of p in the triangulation with p
  // inserted: a vertex of a triangle whose circumcircle holds p. The first
  // candidates are those p would be linked to: the vertices of its
  // triangle, or the boundary nodes it sees, from i1 backwards to i2. A
  // point that sees part of the boundary closes them with the exterior
  // marker; one that sees all of it would be linked to every boundary node
  // round a closed ring, whose last arc, back to i1, is examined too.
  Candidates list;
  bool room = true;
  if (loc.i3 != 0) {
    room = list.add(loc.i1, 1) && list.add(loc.i2, 2) && list.add(loc.i3, 0);
  } else {
    std::int32_t c = loc.i1;
    do {
      room = list.add(c, list.size() + 1);
      c = -t.nbr[t.last[c]];
    } while (room && c != loc.i2 && c != loc.i1);
    if (room && c != loc.i1) room = list.add(c, list.size() + 1);
    if (room && loc.i1 != loc.i2) room = list.add(0, 0);
    list.set_succ(list.size() - 1, 0);
  }

  // Grow the list by every node c3 beyond an arc c2-c1 of it whose
  // triangle (c1, c2, c3) has p strictly inside its circumcircle.
  std::int32_t e2 = 0, e1 = list.succ(0);
  while (room && list.node(e1) != 0) {
    const std::int32_t c2 = list.node(e2), c1 = list.node(e1);
    const std::int32_t lp = lstptr(t.last[c1], c2, t);
    if (t.nbr[lp] >= 0) {
      const std::int32_t c3 = abs_node(t.nbr[t.next[lp]]);
      if (orient_relative(nodes[c3], nodes[c2], nodes[c1], p) > 0.0) {
        if (!list.add(c3, e1)) break;
        list.set_succ(e2, list.size() - 1);
        e1 = list.size() - 1;
        continue;
      }
    }
    if (e1 == 0 || list.node(list.succ(e1)) == 0) break;
    e2 = e1;
    e1 = list.succ(e1);
  }

  // The nearest candidate, the first added among equals.
  std::int32_t best = 0;
  double best_d = 0.0;
  for (std::int32_t e = 0; e < list.size(); ++e) {
    const std::int32_t c = list.node(e);
    if (c == 0) continue;
    const double d = -dot(p, nodes[c]);
    if (best == 0 || d < best_d) {
      best = c;
      best_d = d;
    }
  }
  // The arc length; a node equal to p is at distance 0 even where its
  // squared norm rounds below 1.
  const double c = -best_d;
  arc = (c > 1.0 || nodes[best] == p) ? 0.0 : c < -1.0 ? M_PI : std::acos(c);
  return best;
}

std::int32_t getnp(Nodes nodes, View t, Ones<std::int32_t> last, std::int32_t l,
                   Ones<std::int32_t> npts, double &df) {
  if (l < 2) return 1;
  // Mark the nodes already listed by negating their last entries.
  for (std::int32_t i = 1; i < l; ++i) last[npts[i]] = -abs_node(last[npts[i]]);
  const Vec3 p = nodes[npts[1]];
  std::int32_t best = 0;
  df = 2.0;
  for (std::int32_t i = 1; i < l; ++i) {
    const std::int32_t lpl = abs_node(last[npts[i]]);
    std::int32_t lp = lpl;
    do {
      const std::int32_t m = abs_node(t.nbr[lp]);
      if (last[m] > 0) {
        const double d = -dot(nodes[m], p);
        if (d < df) {
          best = m;
          df = d;
        }
      }
      lp = t.next[lp];
    } while (lp != lpl);
  }
  for (std::int32_t i = 1; i < l; ++i) last[npts[i]] = abs_node(last[npts[i]]);
  npts[l] = best;
  return 0;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

int32_t nearnd_(const double *p, const int32_t *start_node, const int32_t *n, const double *x,
                const double *y, const double *z, const int32_t *nbr, const int32_t *nbr_next,
                const int32_t *nbr_last, double *arc) {
  return nearnd(load(p), *start_node, *n, Nodes{x, y, z}, View(nbr, nbr_next, nbr_last), *arc);
}

void getnp_(const double *x, const double *y, const double *z, const int32_t *nbr,
            const int32_t *nbr_next, int32_t *nbr_last, const int32_t *l, int32_t *npts, double *df,
            int32_t *status) {
  *status = getnp(Nodes{x, y, z}, View(nbr, nbr_next, nbr_last), Ones<int32_t>(nbr_last), *l,
                  Ones<int32_t>(npts), *df);
}

}  // extern "C"
