// Point location: a walk from a start node, first round the start node to
// the wedge that contains the point, then across arcs towards it, ending
// in the triangle that contains it or, outside the convex hull, at the
// boundary nodes it sees.
#include <cmath>
#include <cstdint>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// The spacing of doubles at 1, found as the smallest power of two that
// still changes 1 when added to it, rounded in memory.
double machine_eps() {
  double eps = 1.0;
  while (store(1.0 + eps) > 1.0) eps *= 0.5;
  return 2.0 * eps;
}

// Where the walk goes next.
enum class Step { wedge, hop, triangle, outside, fail };

class Walk {
 public:
  // The triangulation holds nodes 1..n, or, with a pool, the n nodes
  // pool[0..n-1]: restarts draw from them.
  Walk(const Vec3 &p, std::int32_t n, const std::int32_t *pool, Nodes nodes, View t)
      : p_(p),
        n_(n),
        pool_(pool),
        nodes_(nodes),
        t_(t),
        budget_(16 * static_cast<std::int64_t>(n) + 1024) {}

  Location run(std::int32_t start_node) {
    c0_ = start_node;
    Step step = Step::wedge;
    for (;;) {
      // A walk on valid nodes ends long before the budget; non-finite
      // or overflowing coordinates must not make it circle for ever.
      if (--budget_ < 0) return Location{};
      switch (step) {
        case Step::wedge:
          if (!wedge(step)) return Location{};
          break;
        case Step::hop:
          step = hop();
          break;
        case Step::triangle: {
          Location found;
          if (triangle(found)) return found;
          step = restart();
          break;
        }
        case Step::outside:
          return outside();
        case Step::fail:
          return Location{};
      }
    }
  }

 private:
  // The side of p of the arc from a to b (exact sign), and the rounded
  // determinant for the barycentric coordinates.
  double d(std::int32_t a, std::int32_t b) const { return orient(nodes_[a], nodes_[b], p_); }
  double value(std::int32_t a, std::int32_t b) const { return det(nodes_[a], nodes_[b], p_); }
  std::int32_t entry_node(std::int32_t lp) const { return abs_node(t_.nbr[lp]); }

  // Around c0: finds the wedge (c1, c2) of consecutive neighbours with p
  // left of c0->c1 and strictly right of c0->c2, or a boundary arc that p
  // lies strictly right of, or moves c0 on. Returns false when p and all
  // nodes lie on one great circle.
  bool wedge(Step &step) {
    std::int32_t lp = t_.last[c0_];
    std::int32_t nl = t_.nbr[lp];
    lp = t_.next[lp];
    const std::int32_t nf = t_.nbr[lp];
    c1_ = nf;
    if (nl > 0) {
      while (d(c0_, c1_) < 0.0) {
        lp = t_.next[lp];
        c1_ = t_.nbr[lp];
        if (c1_ == nl) {
          c1_ = nl;
          c2_ = nf;
          step = Step::hop;
          return true;
        }
      }
    } else {
      nl = -nl;
      if (d(c0_, nf) < 0.0) {
        c1_ = c0_;
        c2_ = nf;
        step = Step::outside;
        return true;
      }
      if (d(nl, c0_) < 0.0) {
        c1_ = nl;
        c2_ = c0_;
        step = Step::outside;
        return true;
      }
    }
    do {
      lp = t_.next[lp];
      c2_ = entry_node(lp);
      if (d(c0_, c2_) < 0.0) {
        step = Step::hop;
        return true;
      }
      c1_ = c2_;
    } while (c1_ != nl);
    if (d(c0_, nf) < 0.0) {
      c1_ = nl;
      c2_ = nf;
      step = Step::hop;
      return true;
    }
    // p is left of every arc from c0: unless p is c0 or its antipode, all
    // nodes lie on one great circle exactly when p is left of every arc
    // into c0 as well.
    if (std::fabs(dot(nodes_[c0_], p_)) < 1.0 - 4.0 * eps_) {
      while (d(c1_, c0_) >= 0.0) {
        lp = t_.next[lp];
        c1_ = entry_node(lp);
        if (c1_ == nl) return false;
      }
    }
    c0_ = c1_;
    step = Step::wedge;
    return true;
  }

  // Crosses arcs c1-c2 that p lies strictly right of, always keeping p
  // left of c0->c1 and right of c0->c2; a walk that comes back on itself
  // starts again from a random node.
  Step hop() {
    c3_ = c0_;
    std::int32_t s1 = c1_, s2 = c2_;
    while (d(c1_, c2_) < 0.0) {
      if (--budget_ < 0) return Step::fail;
      if (t_.nbr[t_.last[c2_]] == -c1_) return Step::outside;
      const std::int32_t c4 = entry_node(t_.next[lstptr(t_.last[c2_], c1_, t_)]);
      if (d(c0_, c4) < 0.0) {
        c3_ = c2_;
        c2_ = c4;
        s1 = c1_;
        if (c2_ == s2 || c2_ == c0_) return restart();
      } else {
        c3_ = c1_;
        c1_ = c4;
        s2 = c2_;
        if (c1_ == s1 || c1_ == c0_) return restart();
      }
    }
    return Step::triangle;
  }

  Step restart() {
    const std::int32_t r = random_node(n_);
    c0_ = pool_ != nullptr ? pool_[r - 1] : r;
    return Step::wedge;
  }

  // The walk has stopped in (c1, c2, c3) with p left of c1->c2. Returns
  // false when rounding put p clearly outside it.
  bool triangle(Location &out) const {
    double b3 = value(c1_, c2_), b1, b2;
    if (b3 >= eps_) {
      b1 = value(c2_, c3_);
      b2 = value(c3_, c1_);
    } else {
      // p on the arc c1-c2: its coordinates along the two ends.
      b3 = 0.0;
      const Vec3 n1 = nodes_[c1_], n2 = nodes_[c2_];
      const double s12 = dot(n1, n2), ptn1 = dot(p_, n1), ptn2 = dot(p_, n2);
      b1 = ptn1 - s12 * ptn2;
      b2 = ptn2 - s12 * ptn1;
    }
    if (b1 < -tol_ || b2 < -tol_) return false;
    out.b1 = b1 < 0.0 ? 0.0 : b1;
    out.b2 = b2 < 0.0 ? 0.0 : b2;
    out.b3 = b3;
    out.i1 = c1_;
    out.i2 = c2_;
    out.i3 = c3_;
    out.b_written = true;
    return true;
  }

  // p lies strictly right of the boundary arc c1->c2: finds the first
  // (rightmost) and last (leftmost) boundary nodes that p sees. The
  // boundary encloses a convex region inside an open hemisphere, so the
  // arcs that p lies strictly right of form one chain; with exact signs it
  // is found by walking forwards and backwards from c1->c2 while the next
  // arc is seen as well.
  Location outside() {
    Location out;
    const std::int32_t s1 = c1_;
    std::int32_t nf = c2_;
    for (;;) {  // forwards along the boundary
      if (--budget_ < 0) return Location{};
      const std::int32_t after = t_.nbr[first_entry(t_, nf)];
      if (d(nf, after) >= 0.0) break;
      nf = after;
      if (nf == s1) {  // every boundary node is visible
        out.i1 = out.i2 = s1;
        return out;
      }
    }
    std::int32_t nl = s1;
    for (;;) {  // backwards
      if (--budget_ < 0) return Location{};
      const std::int32_t before = -t_.nbr[t_.last[nl]];
      if (d(before, nl) >= 0.0) break;
      nl = before;
    }
    out.i1 = nf;
    out.i2 = nl;
    return out;
  }

  static inline const double eps_ = machine_eps();
  static inline const double tol_ = 100.0 * eps_;

  const Vec3 p_;
  const std::int32_t n_;
  const std::int32_t *const pool_;
  const Nodes nodes_;
  const View t_;
  std::int64_t budget_;
  std::int32_t c0_ = 0, c1_ = 0, c2_ = 0, c3_ = 0;
};

// Squared chord between two points: exact enough for nearby ones, where
// one minus the cosine would cancel.
inline double chord2(const Vec3 &a, const Vec3 &b) {
  const Vec3 d = a - b;
  return dot(d, d);
}

// A walk crosses about as many triangles as there are nodes along its
// way: from an unrelated start about sqrt(n). From the nearest of s nodes
// spread over the triangulation it crosses about sqrt(n/s), for s distance
// tests, each far cheaper than a step of the walk; s grows like the cube
// root of n. The sample is a fixed hash of the node numbers, the same for
// every query on n nodes, so that its coordinates stay in the cache
// across queries, and it is spread whatever the order of the nodes.
std::int32_t jump(std::int32_t c0, const Vec3 &p, std::int32_t n, Nodes nodes, View t) {
  // A start within a few arc lengths of its first neighbour is near p
  // already (the previous answer of a sequence of nearby queries). The
  // walk reads that neighbour first.
  const Vec3 s0 = nodes[c0];
  const Vec3 f = nodes[abs_node(t.nbr[first_entry(t, c0)])];
  if (chord2(p, s0) <= 16.0 * chord2(s0, f)) return c0;
  const auto samples = static_cast<std::uint32_t>(4.0 * std::cbrt(static_cast<double>(n)));
  std::int32_t best = c0;
  double best_dot = dot(p, s0);
  for (std::uint32_t j = 1; j <= samples; ++j) {
    // A 32-bit mix of j, scaled to 1..n.
    std::uint32_t h = j * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    const auto k = static_cast<std::int32_t>((static_cast<std::uint64_t>(h) * n) >> 32) + 1;
    const double d = dot(p, nodes[k]);
    if (d > best_dot) {
      best_dot = d;
      best = k;
    }
  }
  return best;
}

}  // namespace

Location trfind(std::int32_t start_node, const Vec3 &p, std::int32_t n, Nodes nodes, View t) {
  // Fewer than three nodes form no triangulation; a point with a
  // non-finite coordinate cannot be placed.
  if (n < 3 || !is_finite(p)) return Location{};
  const std::int32_t c0 = (1 <= start_node && start_node <= n) ? start_node : random_node(n);
  return Walk(p, n, nullptr, nodes, t).run(jump(c0, p, n, nodes, t));
}

Location walk(std::int32_t start_node, const Vec3 &p, std::int32_t count, const std::int32_t *pool,
              Nodes nodes, View t) {
  if (count < 3 || !is_finite(p)) return Location{};
  return Walk(p, count, pool, nodes, t).run(start_node);
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" void trfind_(const int32_t *start_node, const double *p, const int32_t *n,
                        const double *x, const double *y, const double *z, const int32_t *nbr,
                        const int32_t *nbr_next, const int32_t *nbr_last, double *b1, double *b2,
                        double *b3, int32_t *i1, int32_t *i2, int32_t *i3) {
  const Location loc =
      trfind(*start_node, load(p), *n, Nodes{x, y, z}, View(nbr, nbr_next, nbr_last));
  if (loc.b_written) {
    *b1 = loc.b1;
    *b2 = loc.b2;
    *b3 = loc.b3;
  }
  *i1 = loc.i1;
  *i2 = loc.i2;
  *i3 = loc.i3;
}
