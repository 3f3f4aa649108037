// Forcing an arc into the triangulation: the arcs that cross it are
// swapped out one by one where their quadrilateral allows it, and the new
// arcs on either side are then made locally optimal again.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

class Forced {
 public:
  Forced(std::int32_t in1, std::int32_t in2, Nodes nodes, Ones<std::int32_t> arcs, Lists t)
      : in1_(in1), in2_(in2), nodes_(nodes), arcs_(arcs), t_(t) {}

  // Side of node v of the arc from in1 to in2: > 0 left, < 0 right; the
  // two ends count as on it.
  double side(std::int32_t v) const {
    if (v == in1_ || v == in2_) return 0.0;
    return orient(nodes_[in1_], nodes_[in2_], nodes_[v]);
  }

  // Collects the crossing arcs in order from in1, each as (left end,
  // right end). Returns 0 with their number in `count`, 2 when there are
  // more than `columns`, 3 when the walk cannot go on.
  std::int32_t collect(std::int32_t columns, std::int32_t &count) {
    std::int32_t cl = 0, cr = 0;
    if (!first_crossing(cl, cr)) return 3;
    count = 0;
    for (;;) {
      if (count == columns) return 2;
      ++count;
      put(count, cl, cr);
      // The triangle beyond cl-cr: (cl, cr, c4).
      const std::int32_t lp = lstptr(t_.last[cl], cr, t_);
      if (t_.nbr[lp] < 0 || abs_node(t_.nbr[lp]) != cr) return 3;
      const std::int32_t c4 = abs_node(t_.nbr[t_.next[lp]]);
      if (c4 == in2_) return 0;
      const double s = side(c4);
      if (s > 0.0) {
        cl = c4;
      } else if (s < 0.0) {
        cr = c4;
      } else {
        return 3;  // a node on the arc
      }
    }
  }

  // Swaps the crossing arcs in columns 1..count out. Left new arcs gather
  // in the first columns, right ones in the last; the column between
  // becomes (0, 0) when in1-in2 is made. Returns 0 and that column, or 3.
  std::int32_t swap_out(std::int32_t count, std::int32_t &middle) {
    std::int32_t first = 1, last = count;
    const std::int64_t max_passes = 2 * static_cast<std::int64_t>(count) * count + 16;
    for (std::int64_t pass = 0; pass < max_passes; ++pass) {
      bool swapped = false;
      for (std::int32_t i = first; i <= last; ++i) {
        const std::int32_t a = arcs_[2 * i - 1], b = arcs_[2 * i];
        // (a, b, x) and (b, a, y) are the triangles on either side.
        const std::int32_t lpb = lstptr(t_.last[a], b, t_);
        std::int32_t before = lpb;
        while (t_.next[before] != lpb) before = t_.next[before];
        if (t_.nbr[lpb] < 0 || t_.nbr[before] < 0) continue;  // a boundary arc
        const std::int32_t x = abs_node(t_.nbr[t_.next[lpb]]), y = abs_node(t_.nbr[before]);
        const Vec3 px = nodes_[x], py = nodes_[y];
        if (!(orient(px, nodes_[a], py) > 0.0 && orient(px, py, nodes_[b]) > 0.0)) continue;
        if (swap(x, y, a, b, t_) == 0) continue;
        swapped = true;
        if ((x == in1_ && y == in2_) || (x == in2_ && y == in1_)) {
          put(i, 0, 0);
          middle = i;
          return 0;
        }
        const double sx = side(x), sy = side(y);
        if ((sx > 0.0 && sy < 0.0) || (sx < 0.0 && sy > 0.0)) {
          put(i, x, y);  // still crossing
        } else if (sx > 0.0 || sy > 0.0) {
          put(i, arcs_[2 * first - 1], arcs_[2 * first]);
          put(first, x, y);
          ++first;
        } else {
          put(i, arcs_[2 * last - 1], arcs_[2 * last]);
          put(last, x, y);
          --last;
          --i;  // column i now holds an arc not yet tried
        }
      }
      if (!swapped) return 3;
    }
    return 3;
  }

 private:
  // The triangle (in1, cr, cl) through which the arc leaves in1.
  bool first_crossing(std::int32_t &cl, std::int32_t &cr) const {
    const Vec3 p1 = nodes_[in1_], p2 = nodes_[in2_];
    const std::int32_t lpl = t_.last[in1_];
    std::int32_t lp = lpl;
    do {
      const std::int32_t a = abs_node(t_.nbr[lp]);
      const std::int32_t lpb = t_.next[lp];
      const std::int32_t b = abs_node(t_.nbr[lpb]);
      // The gap after a boundary node's last neighbour is no triangle.
      if (t_.nbr[lp] > 0 && orient(p1, nodes_[a], p2) > 0.0 && orient(p1, nodes_[b], p2) < 0.0) {
        cr = a;
        cl = b;
        return true;
      }
      lp = lpb;
    } while (lp != lpl);
    return false;
  }

  void put(std::int32_t column, std::int32_t a, std::int32_t b) {
    arcs_[2 * column - 1] = a;
    arcs_[2 * column] = b;
  }

  const std::int32_t in1_, in2_;
  const Nodes nodes_;
  Ones<std::int32_t> arcs_;
  Lists t_;
};

}  // namespace

std::int32_t edge(std::int32_t in1, std::int32_t in2, Nodes nodes, std::int32_t &lwk,
                  Ones<std::int32_t> arcs, Lists t) {
  if (in1 < 1 || in2 < 1 || in1 == in2 || lwk < 0) return 1;
  if (abs_node(t.nbr[lstptr(t.last[in1], in2, t)]) == in2) return 0;
  Forced forced(in1, in2, nodes, arcs, t);
  std::int32_t count = 0;
  const std::int32_t walk = forced.collect(lwk, count);
  if (walk != 0) return walk;
  lwk = count;
  std::int32_t middle = 0;
  if (forced.swap_out(count, middle) != 0) return 3;
  // The new arcs on each side, each set on its own.
  bool limit = false;
  for (const auto &[from, na] :
       {std::pair<std::int32_t, std::int32_t>{1, middle - 1},
        std::pair<std::int32_t, std::int32_t>{middle + 1, count - middle}}) {
    if (na <= 0) continue;
    std::int32_t nit = 4 * na;
    const std::int32_t status = optim(nodes, na, t, nit, Ones<std::int32_t>(&arcs[2 * from - 1]));
    if (status > 1) return 4;
    limit = limit || status == 1;
  }
  return limit ? 5 : 0;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" void edge_(const int32_t *in1, const int32_t *in2, const double *x, const double *y,
                      const double *z, int32_t *lwk, int32_t *arcs, int32_t *nbr, int32_t *nbr_next,
                      int32_t *nbr_last, int32_t *status) {
  *status =
      edge(*in1, *in2, Nodes{x, y, z}, *lwk, Ones<int32_t>(arcs), Lists(nbr, nbr_next, nbr_last));
}
