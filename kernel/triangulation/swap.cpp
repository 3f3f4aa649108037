// Arc swaps: replacing the diagonal of the quadrilateral formed by two
// triangles, the circumcircle test that decides it, and passes of swaps
// that make a set of arcs locally optimal.
#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Takes the entry that follows `before` out of node's circle and returns
// it; node's last entry moves back to `before` if it was the one taken.
std::int32_t unlink_after(std::int32_t node, std::int32_t before, Lists t) {
  const std::int32_t taken = t.next[before];
  t.next[before] = t.next[taken];
  if (t.last[node] == taken) t.last[node] = before;
  return taken;
}

// Reuses entry lp for `value`, linked in after entry `before`.
void relink(std::int32_t lp, std::int32_t value, std::int32_t before, Lists t) {
  t.nbr[lp] = value;
  t.next[lp] = t.next[before];
  t.next[before] = lp;
}

}  // namespace

bool should_swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Nodes p) {
  if (!swptst(in1, in2, io1, io2, p)) return false;
  const Vec3 a = p[in1], b = p[in2];
  return orient(a, p[io1], b) > 0.0 && orient(a, b, p[io2]) > 0.0;
}

// (io1, io2, in1) and (io2, io1, in2) are triangles, so io2 follows in2 in
// io1's list and io1 follows in1 in io2's list; their two entries are
// reused for the new arc, and no entry is added or lost.
std::int32_t swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Lists t) {
  const std::int32_t lp = lstptr(t.last[in1], in2, t);
  if (abs_node(t.nbr[lp]) == in2) return 0;
  const std::int32_t e12 = unlink_after(io1, lstptr(t.last[io1], in2, t), t);
  relink(e12, in2, lstptr(t.last[in1], io1, t), t);
  const std::int32_t e21 = unlink_after(io2, lstptr(t.last[io2], in1, t), t);
  relink(e21, in1, lstptr(t.last[in2], io2, t), t);
  return e21;
}

// On the sphere the circumcircle of (io1, io2, in1) is the intersection with
// the plane through the three nodes; in2 lies strictly inside it when it is
// strictly on the far side of that plane from the origin. Ties keep the arc.
bool swptst(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Nodes p) {
  return orient_relative(p[io1], p[in2], p[in1], p[io2]) > 0.0;
}

std::int32_t optim(Nodes p, std::int32_t na, Lists t, std::int32_t &nit, Ones<std::int32_t> arcs) {
  if (nit <= 0 || na < 0) {
    nit = 0;
    return 2;
  }
  if (na == 0) {
    nit = 0;
    return 0;
  }
  const std::int32_t limit = nit;
  std::int32_t passes = 0;
  for (;;) {
    if (passes == limit) {
      nit = limit;
      return 1;
    }
    ++passes;
    bool swapped = false;
    for (std::int32_t i = 1; i <= na; ++i) {
      const std::int32_t io1 = arcs[2 * i - 1], io2 = arcs[2 * i];
      // Find io2 in io1's list together with the entry before it.
      const std::int32_t lpl = t.last[io1];
      std::int32_t before = lpl, lp = t.next[lpl];
      while (lp != lpl && t.nbr[lp] != io2) {
        before = lp;
        lp = t.next[lp];
      }
      if (abs_node(t.nbr[lp]) != io2) {
        nit = passes;
        return 3;
      }
      // A boundary arc has a triangle on one side only.
      if (t.nbr[lp] < 0 || t.nbr[before] < 0) continue;
      const std::int32_t c2 = t.nbr[before];
      const std::int32_t c1 = abs_node(t.nbr[t.next[lp]]);
      if (!should_swap(c1, c2, io1, io2, p)) continue;
      if (swap(c1, c2, io1, io2, t) == 0) {
        nit = passes;
        return 4;
      }
      swapped = true;
      arcs[2 * i - 1] = c1;
      arcs[2 * i] = c2;
    }
    if (!swapped) {
      nit = passes;
      return 0;
    }
  }
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void swap_(const int32_t *in1, const int32_t *in2, const int32_t *io1, const int32_t *io2,
           int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *lp21) {
  *lp21 = swap(*in1, *in2, *io1, *io2, Lists(nbr, nbr_next, nbr_last));
}

int32_t swptst_(const int32_t *in1, const int32_t *in2, const int32_t *io1, const int32_t *io2,
                const double *x, const double *y, const double *z) {
  return swptst(*in1, *in2, *io1, *io2, Nodes{x, y, z}) ? 1 : 0;
}

void optim_(const double *x, const double *y, const double *z, const int32_t *na, int32_t *nbr,
            int32_t *nbr_next, int32_t *nbr_last, int32_t *nit, int32_t *arcs, int32_t *status) {
  *status = optim(Nodes{x, y, z}, *na, Lists(nbr, nbr_next, nbr_last), *nit, Ones<int32_t>(arcs));
}

}  // extern "C"
