// Nearest nodes: to an arbitrary point, found among the nodes that would
// become its neighbours if it were inserted, and the l-th nearest to a
// node, found among the neighbours of the l-1 nearest.
#include <cmath>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {

std::int32_t nearnd(const Vec3 &p, std::int32_t start_node, std::int32_t n, Nodes nodes, View t,
                    double &arc) {
  if (n < 3) return 0;
  const Location loc = trfind(1 <= start_node && start_node <= n ? start_node : 1, p, n, nodes, t);
  if (loc.i1 == 0) return 0;

  // Candidates in a circular list: node[e] in the order added, succ[e] the
  // next one round; node 0 marks the exterior.
  constexpr int kMax = 25;
  std::int32_t node[kMax], succ[kMax];
  int count;
  if (loc.i3 != 0) {
    node[0] = loc.i1;
    node[1] = loc.i2;
    node[2] = loc.i3;
    count = 3;
  } else {
    // The visible boundary nodes, from i1 backwards to i2; when all are
    // visible (i1 = i2), round the whole boundary.
    node[0] = loc.i1;
    count = 1;
    std::int32_t c = loc.i1;
    do {
      c = -t.nbr[t.last[c]];
      if (c == loc.i1) break;
      node[count++] = c;
    } while (c != loc.i2 && count < kMax - 1);
    node[count++] = 0;
  }
  for (int e = 0; e < count; ++e) succ[e] = e + 1 < count ? e + 1 : 0;

  // Grow the list by every node c3 beyond an arc c2-c1 of it whose
  // triangle (c1, c2, c3) has p strictly inside its circumcircle.
  int e2 = 0, e1 = succ[0];
  while (node[e1] != 0) {
    const std::int32_t c2 = node[e2], c1 = node[e1];
    const std::int32_t lp = lstptr(t.last[c1], c2, t);
    if (t.nbr[lp] >= 0) {
      const std::int32_t c3 = abs_node(t.nbr[t.next[lp]]);
      if (count == kMax) break;
      if (orient_relative(nodes[c3], nodes[c2], nodes[c1], p) > 0.0) {
        node[count] = c3;
        succ[count] = e1;
        succ[e2] = count;
        e1 = count++;
        continue;
      }
    }
    if (e1 == 0 || node[succ[e1]] == 0) break;
    e2 = e1;
    e1 = succ[e1];
  }

  // The nearest candidate, the first added among equals.
  std::int32_t best = 0;
  double best_d = 0.0;
  for (int e = 0; e < count; ++e) {
    if (node[e] == 0) continue;
    const double d = -dot(p, nodes[node[e]]);
    if (best == 0 || d < best_d) {
      best = node[e];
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
