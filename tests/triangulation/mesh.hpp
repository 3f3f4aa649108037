// Test fixtures of the spherical triangulation: point sets, a triangulation
// held in exactly sized vectors (so the address sanitizer sees any write
// past the sizes the interface documents), and checks written
// independently of the library: structure, counts, orientation, the
// convex-hull faces by brute force, and the local Delaunay test in long
// double.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "plim.h"

namespace tritest {

struct P3 {
  double x, y, z;
};

// Quadruple precision (113-bit significand) for the independent checks:
// a product of two doubles is exact in it, and a determinant of doubles
// is off by about 1e-34, far below the determinants of the nearly
// coincident nodes the tests use (1e-25 and up).
using quad = __float128;

inline quad qdet(const P3 &a, const P3 &b, const P3 &c) {
  const quad ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z, cx = c.x, cy = c.y,
             cz = c.z;
  return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

inline P3 unit(double x, double y, double z) {
  const double r = std::sqrt(x * x + y * y + z * z);
  return {x / r, y / r, z / r};
}

inline P3 from_angles(double lat, double lon) {
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Node coordinates in three arrays, node k at index k-1.
struct Points {
  std::vector<double> x, y, z;
  void add(const P3 &p) {
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(p.z);
  }
  int n() const { return static_cast<int>(x.size()); }
  P3 operator[](int k) const { return {x[k - 1], y[k - 1], z[k - 1]}; }
};

inline P3 random_unit(std::mt19937_64 &g) {
  std::normal_distribution<double> normal;
  for (;;) {
    const double a = normal(g), b = normal(g), c = normal(g);
    if (a * a + b * b + c * c > 1e-6) return unit(a, b, c);
  }
}

inline Points uniform_points(int n, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  Points p;
  for (int i = 0; i < n; ++i) p.add(random_unit(g));
  return p;
}

// Uniform on the cap of the given angular radius round the north pole.
inline Points cap_points(int n, double radius, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const double zmin = std::cos(radius);
  Points p;
  for (int i = 0; i < n; ++i) {
    const double z = zmin + (1 - zmin) * u(g), phi = 2 * M_PI * u(g);
    const double r = std::sqrt(1 - z * z);
    p.add({r * std::cos(phi), r * std::sin(phi), z});
  }
  return p;
}

// A latitude-longitude grid and both poles: every grid cell has four
// cocircular corners, so the Delaunay triangulation is far from unique.
inline Points grid_points(int nlat, int nlon) {
  Points p;
  p.add({0, 0, 1});
  for (int i = 1; i <= nlat; ++i) {
    for (int j = 0; j < nlon; ++j) {
      p.add(from_angles(M_PI / 2 - M_PI * i / (nlat + 1), 2 * M_PI * j / nlon));
    }
  }
  p.add({0, 0, -1});
  return p;
}

// Random points, each followed by copies moved by about `shift`.
inline Points near_duplicate_points(int n, double shift, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  Points p;
  while (p.n() < n) {
    const P3 a = random_unit(g);
    p.add(a);
    for (int c = 0; c < 2 && p.n() < n; ++c) {
      p.add(unit(a.x + shift * u(g), a.y + shift * u(g), a.z + shift * u(g)));
    }
  }
  return p;
}

// A triangulation in the caller-owned arrays, sized exactly as documented.
struct Mesh {
  int n = 0;
  std::vector<std::int32_t> nbr, next, last;
  std::int32_t free = 0, status = 99;

  Mesh() = default;
  explicit Mesh(int n_)
      : n(n_),
        nbr(static_cast<std::size_t>(6 * std::max(n_ - 2, 1))),
        next(nbr.size()),
        last(static_cast<std::size_t>(std::max(n_, 1))) {}
  std::int32_t &nbr_at(std::int32_t lp) { return nbr[lp - 1]; }
  std::int32_t nbr_at(std::int32_t lp) const { return nbr[lp - 1]; }
  std::int32_t next_at(std::int32_t lp) const { return next[lp - 1]; }
  std::int32_t last_of(std::int32_t k) const { return last[k - 1]; }
  bool boundary(int k) const { return nbr_at(last_of(k)) < 0; }

  // Signed entries of k's list, first neighbour first.
  std::vector<std::int32_t> list(int k) const {
    std::vector<std::int32_t> out;
    const std::int32_t lpl = last_of(k);
    std::int32_t lp = lpl;
    do {
      lp = next_at(lp);
      out.push_back(nbr_at(lp));
    } while (lp != lpl && out.size() <= nbr.size());
    return out;
  }
  std::vector<int> neighbours(int k) const {
    std::vector<int> out;
    for (std::int32_t v : list(k)) out.push_back(std::abs(v));
    return out;
  }
  bool adjacent(int a, int b) const {
    const auto nb = neighbours(a);
    return std::find(nb.begin(), nb.end(), b) != nb.end();
  }
  int boundary_count() const {
    int nb = 0;
    for (int k = 1; k <= n; ++k) nb += boundary(k);
    return nb;
  }
  // Triangles (a, b, c), counterclockwise, each once with its smallest
  // vertex first.
  std::vector<std::array<int, 3>> triangles() const {
    std::vector<std::array<int, 3>> out;
    for (int a = 1; a <= n; ++a) {
      const auto l = list(a);
      for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] < 0) continue;  // the gap after a boundary node's last
        const int b = l[i], c = std::abs(l[(i + 1) % l.size()]);
        if (a < b && a < c) out.push_back({a, b, c});
      }
    }
    return out;
  }
};

// The same triangulation in arrays sized for `capacity` nodes.
inline Mesh with_room(const Mesh &m, int capacity) {
  Mesh room(capacity);
  std::copy(m.nbr.begin(), m.nbr.end(), room.nbr.begin());
  std::copy(m.next.begin(), m.next.end(), room.next.begin());
  std::copy(m.last.begin(), m.last.end(), room.last.begin());
  room.n = m.n;
  room.free = m.free;
  room.status = m.status;
  return room;
}

inline Mesh build(const Points &p, int n) {
  Mesh m(n);
  std::vector<std::int32_t> near_node(std::max(n, 1)), near_next(std::max(n, 1));
  std::vector<double> near_dist(std::max(n, 1));
  const std::int32_t nn = n;
  trmesh_(&nn, p.x.data(), p.y.data(), p.z.data(), m.nbr.data(), m.next.data(), m.last.data(),
          &m.free, near_node.data(), near_next.data(), near_dist.data(), &m.status);
  return m;
}

inline Mesh build(const Points &p) { return build(p, p.n()); }

// The lists of nodes 1..m.n form a consistent triangulation: circular
// lists of used entries, each entry used once, every arc stored at both
// ends, negated entries exactly at boundary nodes' last places, the
// boundary a cycle, the counts of the interface and counterclockwise
// triangles.
inline ::testing::AssertionResult valid_structure(const Points &p, const Mesh &m,
                                                  double orientation_tol = 0) {
  const int n = m.n;
  if (m.free < 1 || m.free - 1 > static_cast<int>(m.nbr.size())) {
    return ::testing::AssertionFailure() << "nbr_free " << m.free << " out of range";
  }
  std::vector<int> used(m.free, 0);
  std::set<std::pair<int, int>> arcs;
  for (int k = 1; k <= n; ++k) {
    const std::int32_t lpl = m.last_of(k);
    std::int32_t lp = lpl;
    int count = 0;
    do {
      lp = m.next_at(lp);
      if (lp < 1 || lp >= m.free) {
        return ::testing::AssertionFailure() << "node " << k << ": entry " << lp << " not in use";
      }
      if (used[lp]++) return ::testing::AssertionFailure() << "entry " << lp << " used twice";
      const int v = m.nbr_at(lp);
      if (v < 0 && lp != lpl) {
        return ::testing::AssertionFailure() << "node " << k << ": negative entry not last";
      }
      if (std::abs(v) < 1 || std::abs(v) > n || std::abs(v) == k) {
        return ::testing::AssertionFailure() << "node " << k << ": bad neighbour " << v;
      }
      if (!arcs.insert({k, std::abs(v)}).second) {
        return ::testing::AssertionFailure() << "node " << k << ": neighbour twice";
      }
      ++count;
    } while (lp != lpl && count < m.free);
    if (lp != lpl) return ::testing::AssertionFailure() << "node " << k << ": list not circular";
    if (count < 2) return ::testing::AssertionFailure() << "node " << k << ": degree " << count;
  }
  for (int i = 1; i < m.free; ++i) {
    if (!used[i]) return ::testing::AssertionFailure() << "entry " << i << " unused";
  }
  for (const auto &[a, b] : arcs) {
    if (!arcs.count({b, a})) {
      return ::testing::AssertionFailure() << "arc " << a << "-" << b << " stored once";
    }
  }
  int nb = 0;
  for (int k = 1; k <= n; ++k) {
    if (!m.boundary(k)) continue;
    ++nb;
    // The boundary: k's first neighbour is a boundary node whose last
    // neighbour is -k.
    const int f = m.neighbours(k).front();
    if (!m.boundary(f) || m.nbr_at(m.last_of(f)) != -k) {
      return ::testing::AssertionFailure() << "boundary broken after node " << k;
    }
  }
  // Euler: a boundary of nb nodes, or none on a triangulation that covers
  // the sphere.
  const long na = static_cast<long>(arcs.size()) / 2;
  const long nt = nb > 0 ? 2L * n - nb - 2 : 2L * n - 4;
  if (na != (nb > 0 ? nt + n - 1 : 3L * n - 6) || m.free != 2 * na + 1) {
    return ::testing::AssertionFailure()
           << "counts: n=" << n << " nb=" << nb << " arcs=" << na << " nbr_free=" << m.free;
  }
  const auto tri = m.triangles();
  if (static_cast<long>(tri.size()) != nt) {
    return ::testing::AssertionFailure() << tri.size() << " triangles, expected " << nt;
  }
  for (const auto &t : tri) {
    if (qdet(p[t[0]], p[t[1]], p[t[2]]) <= -orientation_tol) {
      return ::testing::AssertionFailure()
             << "triangle " << t[0] << "," << t[1] << "," << t[2] << " clockwise";
    }
  }
  return ::testing::AssertionSuccess();
}

// How far q lies beyond the plane of the triangle (a, b, c), towards the
// side away from the origin: positive when q is inside its circumcircle.
inline quad beyond_plane(const P3 &a, const P3 &b, const P3 &c, const P3 &q) {
  const quad ax = a.x, ay = a.y, az = a.z;
  const quad bx = b.x - ax, by = b.y - ay, bz = b.z - az;  // differences of doubles: exact
  const quad cx = c.x - ax, cy = c.y - ay, cz = c.z - az;
  const quad qx = q.x - ax, qy = q.y - ay, qz = q.z - az;
  return bx * (cy * qz - cz * qy) - by * (cx * qz - cz * qx) + bz * (cx * qy - cy * qx);
}

// Exact integers of any size, sign and magnitude (32-bit limbs, least
// significant first): enough to decide the circle test of four nodes
// without rounding, independently of the library's expansions.
class BigInt {
 public:
  BigInt() = default;
  // x / 2^e exactly, for a double x that is a multiple of 2^e (e at most
  // the exponent of x's lowest significand bit).
  static BigInt of(double x, int e) {
    BigInt r;
    if (x == 0) return r;
    int ex;
    const double f = std::frexp(std::fabs(x), &ex);          // |x| = f 2^ex, f in [0.5, 1)
    auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));  // |x| = m 2^(ex - 53)
    r.neg_ = x < 0;
    r.limbs_ = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(m >> 32)};
    r.shift_left(ex - 53 - e);
    r.trim();
    return r;
  }
  int sign() const { return limbs_.empty() ? 0 : neg_ ? -1 : 1; }
  friend BigInt operator*(const BigInt &a, const BigInt &b) {
    BigInt r;
    if (a.limbs_.empty() || b.limbs_.empty()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      r.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.neg_ = a.neg_ != b.neg_;
    r.trim();
    return r;
  }
  friend BigInt operator-(const BigInt &a, BigInt b) {
    b.neg_ = !b.neg_;
    return a + b;
  }
  friend BigInt operator+(const BigInt &a, const BigInt &b) {
    if (a.neg_ == b.neg_) {
      BigInt r = add_magnitudes(a, b);
      r.neg_ = a.neg_;
      return r;
    }
    // Opposite signs: the larger magnitude less the smaller.
    const bool a_larger = compare_magnitudes(a, b) >= 0;
    BigInt r = a_larger ? subtract_magnitudes(a, b) : subtract_magnitudes(b, a);
    r.neg_ = a_larger ? a.neg_ : b.neg_;
    r.trim();
    return r;
  }

 private:
  void shift_left(int bits) {  // bits >= 0
    std::vector<std::uint32_t> out(static_cast<std::size_t>(bits / 32), 0);
    std::uint32_t carry = 0;
    const int r = bits % 32;
    for (const std::uint32_t l : limbs_) {
      out.push_back(r ? (l << r) | carry : l);
      carry = r ? l >> (32 - r) : 0;
    }
    out.push_back(carry);
    limbs_ = out;
  }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    if (limbs_.empty()) neg_ = false;
  }
  static int compare_magnitudes(const BigInt &a, const BigInt &b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  static BigInt add_magnitudes(const BigInt &a, const BigInt &b) {
    BigInt r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()); ++i) {
      const std::uint64_t t = std::uint64_t{i < a.limbs_.size() ? a.limbs_[i] : 0u} +
                              (i < b.limbs_.size() ? b.limbs_[i] : 0u) + carry;
      r.limbs_.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    r.limbs_.push_back(static_cast<std::uint32_t>(carry));
    r.trim();
    return r;
  }
  // |a| - |b| for |a| >= |b|.
  static BigInt subtract_magnitudes(const BigInt &a, const BigInt &b) {
    BigInt r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::int64_t t =
          std::int64_t{a.limbs_[i]} - (i < b.limbs_.size() ? b.limbs_[i] : 0u) - borrow;
      borrow = t < 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.limbs_.push_back(static_cast<std::uint32_t>(t));
    }
    return r;
  }

  std::vector<std::uint32_t> limbs_;
  bool neg_ = false;
};

// The exact sign of beyond_plane: +1 when q lies strictly inside the
// circumcircle of (a, b, c), 0 on it.
inline int exact_beyond_plane(const P3 &a, const P3 &b, const P3 &c, const P3 &q) {
  // Every coordinate an integer multiple of the smallest power of two any
  // of them is a multiple of.
  const double all[12] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, q.x, q.y, q.z};
  int e = 1 << 20;
  for (const double v : all) {
    if (v == 0) continue;
    int ex;
    std::frexp(v, &ex);
    e = std::min(e, ex - 53);
  }
  auto d = [&](double u, double w) { return BigInt::of(u, e) - BigInt::of(w, e); };
  const BigInt bx = d(b.x, a.x), by = d(b.y, a.y), bz = d(b.z, a.z);
  const BigInt cx = d(c.x, a.x), cy = d(c.y, a.y), cz = d(c.z, a.z);
  const BigInt qx = d(q.x, a.x), qy = d(q.y, a.y), qz = d(q.z, a.z);
  return (bx * (cy * qz - cz * qy) - by * (cx * qz - cz * qx) + bz * (cx * qy - cy * qx)).sign();
}

// Local Delaunay test of every arc that has triangles on both sides: the
// far node of one lies not inside the circumcircle of the other. With a
// valid structure this makes every circumcircle empty.
// An arc given as `kept` (a forced arc) is exempt.
// A negative tol decides exactly instead.
inline ::testing::AssertionResult locally_delaunay(const Points &p, const Mesh &m,
                                                   double tol = 1e-13,
                                                   std::pair<int, int> kept = {0, 0}) {
  for (const auto &t : m.triangles()) {
    for (int s = 0; s < 3; ++s) {
      const int a = t[s], b = t[(s + 1) % 3], c = t[(s + 2) % 3];
      if ((a == kept.first && b == kept.second) || (a == kept.second && b == kept.first)) {
        continue;
      }
      // The triangle across a-b: (b, a, d), d after a in b's list.
      const auto l = m.list(b);
      for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] != a) continue;
        const int d = std::abs(l[(i + 1) % l.size()]);
        const bool inside = tol < 0 ? exact_beyond_plane(p[a], p[b], p[c], p[d]) > 0
                                    : beyond_plane(p[a], p[b], p[c], p[d]) > tol;
        if (d != c && inside) {
          return ::testing::AssertionFailure()
                 << "node " << d << " inside the circumcircle of " << a << "," << b << "," << c;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Brute force for small n: the triangles of the Delaunay triangulation are
// exactly the faces of the convex hull of the nodes that face away from
// the origin (the origin and every node on the inner side of their
// plane). Needs nodes in general position.
inline ::testing::AssertionResult hull_faces(const Points &p, const Mesh &m, double tol = 1e-14) {
  const int n = m.n;
  std::set<std::array<int, 3>> faces;
  for (int a = 1; a <= n; ++a) {
    for (int b = a + 1; b <= n; ++b) {
      for (int c = a + 1; c <= n; ++c) {
        if (c == b) continue;
        // (a, b, c) with its outer normal away from the origin.
        if (qdet(p[a], p[b], p[c]) <= 0) continue;
        bool face = true;
        for (int q = 1; q <= n && face; ++q) {
          if (q != a && q != b && q != c && beyond_plane(p[a], p[b], p[c], p[q]) > -tol) {
            face = false;
          }
        }
        if (face) faces.insert({a, b, c});
      }
    }
  }
  std::set<std::array<int, 3>> got;
  for (const auto &t : m.triangles()) got.insert(t);
  if (got != faces) {
    return ::testing::AssertionFailure()
           << got.size() << " triangles, " << faces.size() << " hull faces, not the same set";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tritest
