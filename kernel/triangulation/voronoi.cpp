// Voronoi regions: the circumcentres of the triangles are the Voronoi
// vertices, and each node's list, walked round, visits the vertices of
// its region. A boundary is closed by pseudo-triangles covering the
// outside of the boundary polygon, whose circumcentres close the regions
// of the boundary nodes.
#include <cmath>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {

std::int32_t circum(const Vec3 &t1, const Vec3 &t2, const Vec3 &t3, Vec3 &c) {
  const Vec3 u = cross(t2 - t1, t3 - t1);
  const double norm = std::sqrt(dot(u, u));
  if (norm == 0.0) return 1;
  c = {u.x / norm, u.y / norm, u.z / norm};
  return 0;
}

namespace {

// Six rows per pseudo-triangle: three vertices, then the pseudo-triangles
// across the sides opposite them (0 at the boundary).
class Pseudo {
 public:
  explicit Pseudo(Ones<std::int32_t> ltri) : ltri_(ltri) {}
  std::int32_t &vertex(std::int32_t kt, std::int32_t i) const { return ltri_[6 * (kt - 1) + i]; }
  std::int32_t &across(std::int32_t kt, std::int32_t i) const {
    return ltri_[6 * (kt - 1) + 3 + i];
  }
  void set(std::int32_t kt, const std::int32_t (&vertices)[3],
           const std::int32_t (&neighbours)[3]) const {
    for (std::int32_t i = 1; i <= 3; ++i) {
      vertex(kt, i) = vertices[i - 1];
      across(kt, i) = neighbours[i - 1];
    }
  }
  // The row (1..3) of kt whose neighbour is other.
  std::int32_t row_towards(std::int32_t kt, std::int32_t other) const {
    for (std::int32_t i = 1; i <= 3; ++i) {
      if (across(kt, i) == other) return i;
    }
    return 0;
  }

 private:
  Ones<std::int32_t> ltri_;
};

inline std::int32_t next_row(std::int32_t i) { return i % 3 + 1; }

// The arc length from a vertex to the circumcentre, rounding kept in range.
double radius(const Vec3 &vertex, const Vec3 &centre) {
  const double c = dot(vertex, centre);
  return c < -1.0 ? M_PI : c > 1.0 ? 0.0 : std::acos(c);
}

// The fan of pseudo-triangles (b_j, b_j+1, u) over the boundary, made
// Delaunay by swaps; b_1 is the first boundary node b0, b_j+1 the one
// before b_j, u the one after b0.
void cover_outside(std::int32_t b0, std::int32_t count, Nodes nodes, View t, const Pseudo &ps) {
  const std::int32_t u = t.nbr[first_entry(t, b0)];
  std::int32_t b = b0;
  for (std::int32_t j = 1; j <= count; ++j) {
    const std::int32_t before = -t.nbr[t.last[b]];
    ps.set(j, {b, before, u}, {j < count ? j + 1 : 0, j - 1, 0});
    b = before;
  }
  // Passes of swaps until none is made (a generous cap guards against
  // rounding that could make two swaps undo each other for ever).
  const std::int64_t max_passes = 4 * static_cast<std::int64_t>(count) + 16;
  for (std::int64_t pass = 0; pass < max_passes; ++pass) {
    bool swapped = false;
    for (std::int32_t kt1 = 1; kt1 <= count; ++kt1) {
      for (std::int32_t i3 = 1; i3 <= 3; ++i3) {
        const std::int32_t kt2 = ps.across(kt1, i3);
        if (kt2 <= kt1) continue;
        // kt1 = (c3, c1, c2) from the row opposite the shared side c1-c2,
        // kt2 = (c2, c1, c4).
        const std::int32_t i1 = next_row(i3), i2 = next_row(i1);
        const std::int32_t c3 = ps.vertex(kt1, i3), c1 = ps.vertex(kt1, i1),
                           c2 = ps.vertex(kt1, i2);
        const std::int32_t i4 = ps.row_towards(kt2, kt1);
        const std::int32_t c4 = ps.vertex(kt2, i4);
        if (!swptst(c1, c2, c3, c4, nodes)) continue;
        // Outer neighbours: across c2-c3 and c3-c1 of kt1, across c1-c4 and
        // c4-c2 of kt2.
        const std::int32_t n23 = ps.across(kt1, i1), n31 = ps.across(kt1, i2);
        const std::int32_t i5 = next_row(i4), i6 = next_row(i5);  // kt2 rows of c2, c1
        const std::int32_t n14 = ps.across(kt2, i5), n42 = ps.across(kt2, i6);
        ps.set(kt1, {c4, c3, c1}, {n31, n14, kt2});
        ps.set(kt2, {c3, c4, c2}, {n42, n23, kt1});
        if (n14 != 0) ps.across(n14, ps.row_towards(n14, kt2)) = kt1;
        if (n23 != 0) ps.across(n23, ps.row_towards(n23, kt1)) = kt2;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

}  // namespace

std::int32_t crlist(std::int32_t n, std::int32_t ncol, Nodes nodes, Lists t, std::int32_t &free,
                    Ones<std::int32_t> ltri, Ones<std::int32_t> listc, std::int32_t &nb,
                    Ones<double> xc, Ones<double> yc, Ones<double> zc, Ones<double> rc) {
  if (n < 3) return 1;
  auto store_centre = [&](std::int32_t kt, const Vec3 &c, const Vec3 &vertex) {
    xc[kt] = c.x;
    yc[kt] = c.y;
    zc[kt] = c.z;
    rc[kt] = radius(vertex, c);
  };

  const std::int32_t b0 = first_boundary_node(n, t);
  nb = 0;
  std::int32_t pseudo = 0;
  const Pseudo ps(ltri);
  if (b0 != 0) {
    std::int32_t k = b0;
    do {
      ++nb;
      k = t.nbr[first_entry(t, k)];
    } while (k != b0 && nb < n);
    pseudo = nb - 2;
    if (ncol < pseudo) return 2;
    cover_outside(b0, pseudo, nodes, t, ps);
    for (std::int32_t kt = 1; kt <= pseudo; ++kt) {
      const Vec3 v1 = nodes[ps.vertex(kt, 1)];
      Vec3 c;
      if (circum(v1, nodes[ps.vertex(kt, 2)], nodes[ps.vertex(kt, 3)], c) != 0) return 3;
      store_centre(kt, c, v1);
    }
  }

  // The triangles, numbered after the pseudo-triangles in the order of
  // their smallest vertex and its list.
  std::int32_t kt = pseudo;
  for (std::int32_t c1 = 1; c1 <= n; ++c1) {
    const std::int32_t lpf = first_entry(t, c1);
    std::int32_t lp = lpf;
    do {
      const std::int32_t lp3 = t.next[lp];
      const std::int32_t c2 = t.nbr[lp], c3 = abs_node(t.nbr[lp3]);
      if (c2 > 0 && c1 < c2 && c1 < c3) {
        const Vec3 v1 = nodes[c1];
        Vec3 c;
        if (circum(v1, nodes[c2], nodes[c3], c) != 0) return 3;
        store_centre(++kt, c, v1);
        listc[lp] = kt;
        listc[lstptr(t.last[c2], c3, t)] = kt;
        listc[lstptr(t.last[c3], c1, t)] = kt;
      }
      lp = lp3;
    } while (lp != lpf);
  }

  // Close the regions of the boundary nodes: the pseudo-triangles round
  // node b run from the one on the arc to its previous boundary node to the
  // one on the arc to its next; the first goes to b's last entry, the
  // others to new entries linked in after it.
  for (std::int32_t k1 = 1; k1 <= pseudo; ++k1) {
    for (std::int32_t i = 1; i <= 3; ++i) {
      const std::int32_t b = ps.vertex(k1, i), v = ps.vertex(k1, next_row(i));
      const std::int32_t lpl = t.last[b];
      if (t.nbr[lpl] != -v) continue;  // not the first pseudo-triangle round b
      listc[lpl] = k1;
      std::int32_t at = lpl, cur = k1, row = i;
      for (;;) {
        // Round b: across the side from b to the third vertex, opposite v.
        const std::int32_t nxt = ps.across(cur, next_row(row));
        if (nxt == 0) break;
        row = 0;
        for (std::int32_t r = 1; r <= 3; ++r) {
          if (ps.vertex(nxt, r) == b) row = r;
        }
        listc[free] = nxt;
        t.next[free] = t.next[at];
        t.next[at] = free;
        at = free++;
        cur = nxt;
      }
    }
  }
  return 0;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void circum_(const double *t1, const double *t2, const double *t3, double *c, int32_t *status) {
  Vec3 centre;
  *status = circum(load(t1), load(t2), load(t3), centre);
  if (*status == 0) save(centre, c);
}

void crlist_(const int32_t *n, const int32_t *ncol, const double *x, const double *y,
             const double *z, const int32_t *nbr, int32_t *nbr_last, int32_t *nbr_next,
             int32_t *nbr_free, int32_t *ltri, int32_t *listc, int32_t *nb, double *xc, double *yc,
             double *zc, double *rc, int32_t *status) {
  // nbr is only read; the new entries leave it unwritten.
  *status = crlist(*n, *ncol, Nodes{x, y, z}, Lists(const_cast<int32_t *>(nbr), nbr_next, nbr_last),
                   *nbr_free, Ones<int32_t>(ltri), Ones<int32_t>(listc), *nb, Ones<double>(xc),
                   Ones<double>(yc), Ones<double>(zc), Ones<double>(rc));
}

}  // extern "C"
