// The boundary nodes and the triangle list of a triangulation.
#include <algorithm>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {

std::int32_t first_boundary_node(std::int32_t n, View t) {
  for (std::int32_t k = 1; k <= n; ++k) {
    if (is_boundary(t, k)) return k;
  }
  return 0;
}

void bnodes(std::int32_t n, View t, Ones<std::int32_t> nodes, std::int32_t &nb, std::int32_t &na,
            std::int32_t &nt) {
  const std::int32_t b0 = n > 0 ? first_boundary_node(n, t) : 0;
  if (b0 == 0) {
    nb = 0;
    na = 3 * n - 6;
    nt = 2 * n - 4;
    return;
  }
  // Following first neighbours walks the boundary counterclockwise; a walk
  // that has not come back after n nodes is cut off there.
  nb = 0;
  std::int32_t k = b0;
  do {
    nodes[++nb] = k;
    k = t.nbr[first_entry(t, k)];
  } while (k != b0 && nb < n);
  nt = 2 * n - nb - 2;
  na = nt + n - 1;
}

namespace {

// Rows of one triangle of the list.
class TriangleRows {
 public:
  TriangleRows(Ones<std::int32_t> ltri, std::int32_t nrow) : ltri_(ltri), nrow_(nrow) {}
  std::int32_t &at(std::int32_t triangle, std::int32_t row) const {
    return ltri_[(static_cast<std::int64_t>(triangle) - 1) * nrow_ + row];
  }

 private:
  Ones<std::int32_t> ltri_;
  std::int32_t nrow_;
};

// The listed triangle (among 1..count) with the directed side a->b, 0 if
// none; its rows begin with their smallest vertex, so the candidates are
// found by binary search on the first row. `side` receives the vertex
// opposite the side (1, 2, 3).
std::int32_t find_listed(const TriangleRows &rows, std::int32_t count, std::int32_t smallest,
                         std::int32_t a, std::int32_t b, std::int32_t &side) {
  std::int32_t lo = 1, hi = count + 1;  // first triangle with row 1 >= smallest
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (rows.at(mid, 1) < smallest) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  for (std::int32_t j = lo; j <= count && rows.at(j, 1) == smallest; ++j) {
    for (std::int32_t v = 1; v <= 3; ++v) {
      if (rows.at(j, v) == a && rows.at(j, v % 3 + 1) == b) {
        side = (v + 1) % 3 + 1;
        return j;
      }
    }
  }
  return 0;
}

}  // namespace

std::int32_t trlist(std::int32_t n, View t, std::int32_t nrow, std::int32_t &nt,
                    Ones<std::int32_t> ltri) {
  nt = 0;
  if (n < 3 || (nrow != 6 && nrow != 9)) return 1;
  const TriangleRows rows(ltri, nrow);
  std::int32_t arcs = 0;
  for (std::int32_t c1 = 1; c1 <= n - 2; ++c1) {
    const std::int32_t lpf = first_entry(t, c1);
    std::int32_t lp = lpf;
    do {
      const std::int32_t lp3 = t.next[lp];
      const std::int32_t c2 = t.nbr[lp], c3 = abs_node(t.nbr[lp3]);
      lp = lp3;
      if (c2 < 0 || c1 > c2 || c1 > c3) continue;  // the gap, or listed from a smaller vertex
      const std::int32_t kt = ++nt;
      rows.at(kt, 1) = c1;
      rows.at(kt, 2) = c2;
      rows.at(kt, 3) = c3;
      for (std::int32_t r = 4; r <= nrow; ++r) rows.at(kt, r) = 0;
      // The sides opposite vertices 1, 2, 3, each as the pair (a, b) whose
      // other triangle is (a, b, d), d after b in a's list.
      const std::int32_t sides[3][2] = {{c3, c2}, {c1, c3}, {c2, c1}};
      for (std::int32_t s = 0; s < 3; ++s) {
        const std::int32_t a = sides[s][0], b = sides[s][1];
        const std::int32_t lpb = lstptr(t.last[a], b, t);
        if (abs_node(t.nbr[lpb]) != b) {
          nt = 0;
          return 2;
        }
        if (t.nbr[lpb] < 0) {  // a boundary arc
          if (nrow == 9) rows.at(kt, 7 + s) = ++arcs;
          continue;
        }
        const std::int32_t d = abs_node(t.nbr[t.next[lpb]]);
        const std::int32_t smallest = std::min({a, b, d});
        if (smallest > c1) continue;  // listed later, linked then
        std::int32_t other_side = 0;
        const std::int32_t other = find_listed(rows, kt - 1, smallest, a, b, other_side);
        if (other == 0) continue;
        rows.at(kt, 4 + s) = other;
        rows.at(other, 3 + other_side) = kt;
        if (nrow == 9) {
          rows.at(kt, 7 + s) = ++arcs;
          rows.at(other, 6 + other_side) = arcs;
        }
      }
    } while (lp != lpf);
  }
  return 0;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void bnodes_(const int32_t *n, const int32_t *nbr, const int32_t *nbr_next, const int32_t *nbr_last,
             int32_t *nodes, int32_t *nb, int32_t *na, int32_t *nt) {
  bnodes(*n, View(nbr, nbr_next, nbr_last), Ones<int32_t>(nodes), *nb, *na, *nt);
}

void trlist_(const int32_t *n, const int32_t *nbr, const int32_t *nbr_next, const int32_t *nbr_last,
             const int32_t *nrow, int32_t *nt, int32_t *ltri, int32_t *status) {
  *status = trlist(*n, View(nbr, nbr_next, nbr_last), *nrow, *nt, Ones<int32_t>(ltri));
}

}  // extern "C"
