// Vectors on the unit sphere and the orientation tests every triangulation
// routine decides by. These files are compiled without contraction into
// fused multiply-adds: a determinant that is exactly zero (a point on a
// great circle through two nodes, four nodes on one circle) must evaluate
// to exactly zero, and equal arguments must give equal signs everywhere.
#pragma once

#include <cmath>
#include <cstdint>

namespace plim::tri {

struct Vec3 {
  double x, y, z;
};

inline Vec3 operator-(const Vec3 &a, const Vec3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(const Vec3 &a, const Vec3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(double s, const Vec3 &a) { return {s * a.x, s * a.y, s * a.z}; }
inline bool operator==(const Vec3 &a, const Vec3 &b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline double dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline bool is_zero(const Vec3 &a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }

inline bool is_finite(const Vec3 &a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// det(a, b, c) = a . (b x c): positive when c lies left of the great-circle
// arc from a to b (seen from outside the sphere), zero on its great circle.
// The rounded value, for the magnitudes (barycentric coordinates).
inline double det(const Vec3 &a, const Vec3 &b, const Vec3 &c) { return dot(a, cross(b, c)); }

// Every decision takes the sign of the exact determinant of the given
// doubles, so that decisions about nearly coincident or nearly collinear
// nodes never contradict each other. The rounded value decides whenever it
// exceeds its error bound (5 units in the last place of the sum of the
// magnitudes of the six products, and 8 when the three points are first
// taken relative to a fourth); otherwise exact arithmetic does. The
// results are doubles with the exact sign: zero exactly when the
// determinant is, NaN when a coordinate is.
double orient_exact(const Vec3 &a, const Vec3 &b, const Vec3 &c);
double orient_relative_exact(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &o);

namespace detail {
// Sum of the magnitudes of the six products of a . (b x c).
inline double permanent(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
  return std::fabs(a.x) * (std::fabs(b.y * c.z) + std::fabs(b.z * c.y)) +
         std::fabs(a.y) * (std::fabs(b.z * c.x) + std::fabs(b.x * c.z)) +
         std::fabs(a.z) * (std::fabs(b.x * c.y) + std::fabs(b.y * c.x));
}
constexpr double kTiny = 2.2250738585072014e-308;  // below it, rounding is absolute
}  // namespace detail

inline double orient(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
  const double d = det(a, b, c);
  if (std::fabs(d) > 1e-15 * detail::permanent(a, b, c) + detail::kTiny) return d;
  return orient_exact(a, b, c);
}

// The sign of det(a - o, b - o, c - o), the differences taken exactly.
inline double orient_relative(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &o) {
  const Vec3 da = a - o, db = b - o, dc = c - o;
  const double d = det(da, db, dc);
  if (std::fabs(d) > 2e-15 * detail::permanent(da, db, dc) + detail::kTiny) return d;
  return orient_relative_exact(a, b, c, o);
}

// A caller's array as the interface numbers it: from 1.
template <class T>
class Ones {
 public:
  Ones() = default;
  explicit Ones(T *first) : first_(first) {}
  template <class U>
  Ones(const Ones<U> &o) : first_(o.data()) {}  // NOLINT: adds const
  T &operator[](std::int64_t i) const { return first_[i - 1]; }
  T *data() const { return first_; }

 private:
  T *first_ = nullptr;
};

// The node coordinates: three arrays of n doubles, or (stride 3) one array
// of n points, x, y, z after each other.
struct Nodes {
  const double *x, *y, *z;
  std::int64_t stride = 1;
  Vec3 operator[](std::int32_t k) const {
    const std::int64_t i = (k - 1) * stride;
    return {x[i], y[i], z[i]};
  }
};

// The caller's neighbour lists: nbr (entry -> node, the last neighbour of
// a boundary node negated), nbr_next (entry -> next entry of the same
// circle) and nbr_last (node -> entry of its last neighbour). I is the
// entry type: std::int32_t where a routine changes the lists, const where
// it only reads them.
template <class I>
struct ListsOf {
  Ones<I> nbr, next, last;
  ListsOf(I *nbr_, I *next_, I *last_) : nbr(nbr_), next(next_), last(last_) {}
  template <class J>
  ListsOf(const ListsOf<J> &o) : nbr(o.nbr), next(o.next), last(o.last) {}  // NOLINT
};
using Lists = ListsOf<std::int32_t>;
using View = ListsOf<const std::int32_t>;

template <class T>
inline T abs_node(T v) {
  return v < 0 ? -v : v;
}

}  // namespace plim::tri
