// Internal interface of the spherical triangulation. The exported routines
// (trailing underscore, every argument by reference) are thin wrappers
// around these; the routines call each other only through these, so that
// another library's symbol of the same generic name (swap_, insert_) can
// never be called in their place.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "triangulation/geometry.hpp"

namespace plim::tri {

// Primitives on the neighbour lists.
void insert(std::int32_t k, std::int32_t lp, Lists t, std::int32_t &free);
std::int32_t lstptr(std::int32_t lpl, std::int32_t nb, View t);
std::int32_t nbcnt(std::int32_t lpl, Ones<const std::int32_t> next);
inline bool is_boundary(View t, std::int32_t k) { return t.nbr[t.last[k]] < 0; }
// Entry index of k's first neighbour.
inline std::int32_t first_entry(View t, std::int32_t k) { return t.next[t.last[k]]; }

// Linking a new node k in.
void intadd(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3, Lists t,
            std::int32_t &free);
void bdyadd(std::int32_t k, std::int32_t i1, std::int32_t i2, Lists t, std::int32_t &free);
void covsph(std::int32_t k, std::int32_t boundary_node, Lists t, std::int32_t &free);

// Arc swaps. swap returns lp21, 0 when in1 and in2 are already adjacent.
std::int32_t swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Lists t);
bool swptst(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Nodes p);
// swptst, and the new triangles (in1, io1, in2) and (in1, in2, io2) both
// strictly counterclockwise. On nodes that are unit vectors the circle
// test implies the second part; nodes a few rounding errors off the
// sphere, closer together than the square root of the rounding error, can
// pass the circle test across a reflex corner, and the swap would turn a
// triangle over.
bool should_swap(std::int32_t in1, std::int32_t in2, std::int32_t io1, std::int32_t io2, Nodes p);
// Returns the status; arcs holds na pairs.
std::int32_t optim(Nodes p, std::int32_t na, Lists t, std::int32_t &nit, Ones<std::int32_t> arcs);

// Orientation and the point-location generator.
inline bool left(const Vec3 &a, const Vec3 &b, const Vec3 &p) { return orient(a, b, p) >= 0.0; }
std::int32_t jrand(std::int32_t n, std::int32_t &ix, std::int32_t &iy, std::int32_t &iz);
// jrand on the process-wide seeds.
std::int32_t random_node(std::int32_t n);
double store(double x);

// Point location and construction.
struct Location {
  double b1 = 0, b2 = 0, b3 = 0;
  std::int32_t i1 = 0, i2 = 0, i3 = 0;
  bool b_written = false;  // the barycentric coordinates are meaningful
};
// The point location of the interface: from start_node, or from a nearer
// node of a fixed sample when start_node is far from p.
Location trfind(std::int32_t start_node, const Vec3 &p, std::int32_t n, Nodes nodes, View t);
// The walk itself, from start_node, in the triangulation of the count
// nodes pool[0..count-1] (of nodes 1..count without a pool); restarts draw
// from them.
Location walk(std::int32_t start_node, const Vec3 &p, std::int32_t count, const std::int32_t *pool,
              Nodes nodes, View t);
std::int32_t addnod(std::int32_t start_node, std::int32_t k, Nodes nodes, Lists t,
                    std::int32_t &free);
// Links node k in where loc places it and restores the Delaunay property
// around it; the status of addnod.
std::int32_t link_located(std::int32_t k, const Location &loc, Nodes nodes, Lists t,
                          std::int32_t &free);
// The first triangle, of nodes 1, 2, 3, in entries 1..6; 0 or -2.
std::int32_t first_triangle(Nodes nodes, Lists t, std::int32_t &free);
std::int32_t trmesh(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free,
                    Ones<std::int32_t> near_node, Ones<std::int32_t> near_next,
                    Ones<double> near_dist);
// The two constructions behind trmesh, both after the first triangle.
// Nodes 4..n in the caller's order, nothing allocated:
std::int32_t trmesh_in_order(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free,
                             Ones<std::int32_t> near_node, Ones<std::int32_t> near_next,
                             Ones<double> near_dist);
// In an order of its own, with scratch; kNotBuilt when it cannot be made.
constexpr std::int32_t kNotBuilt = INT32_MIN;
std::int32_t trmesh_spread(std::int32_t n, Nodes nodes, Lists t, std::int32_t &free);
// Scratch of n values from the heap (new throws std::bad_alloc). The
// library's own rather than a standard container, whose instances would
// be exported from the shared library with the visibility of namespace std.
template <class T>
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t n) : data_(new T[n]), size_(n) {}
  Buffer(Buffer &&o) noexcept : data_(o.data_), size_(o.size_) {
    o.data_ = nullptr;
    o.size_ = 0;
  }
  Buffer &operator=(Buffer &&o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    return *this;
  }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  ~Buffer() { delete[] data_; }
  T &operator[](std::size_t i) { return data_[i]; }
  const T &operator[](std::size_t i) const { return data_[i]; }
  T *data() { return data_; }
  const T *data() const { return data_; }
  std::size_t size() const { return size_; }
  T *begin() { return data_; }
  T *end() { return data_ + size_; }
  const T *begin() const { return data_; }
  const T *end() const { return data_ + size_; }

 private:
  T *data_ = nullptr;
  std::size_t size_ = 0;
};

// Which nodes trmesh can triangulate and in which order. Nodes 1..count
// (status 0), or the nodes before the first that has a non-finite
// coordinate (status -2) or coincides with an earlier node L (status L).
// node[i-1] is the caller's number of internal node i: 1, 2, 3, then the
// others along a space-filling curve; sequence lists internal numbers in
// the order of insertion, 1, 2, 3 first. Throws std::bad_alloc.
struct InsertionOrder {
  std::int32_t count = 0, status = 0;
  Buffer<std::int32_t> node, sequence;
};
InsertionOrder insertion_order(std::int32_t n, Nodes nodes);

// Removal and constraint arcs.
std::int32_t delnb(std::int32_t c0, std::int32_t nb, std::int32_t n, Lists t, std::int32_t &free);
std::int32_t delarc(std::int32_t n, std::int32_t io1, std::int32_t io2, Lists t,
                    std::int32_t &free);
std::int32_t delnod(std::int32_t k, std::int32_t &n, double *x, double *y, double *z, Lists t,
                    std::int32_t &free, std::int32_t &lwk, Ones<std::int32_t> arcs);
std::int32_t edge(std::int32_t in1, std::int32_t in2, Nodes nodes, std::int32_t &lwk,
                  Ones<std::int32_t> arcs, Lists t);

// Queries.
std::int32_t nearnd(const Vec3 &p, std::int32_t start_node, std::int32_t n, Nodes nodes, View t,
                    double &arc);
std::int32_t getnp(Nodes nodes, View t, Ones<std::int32_t> last, std::int32_t l,
                   Ones<std::int32_t> npts, double &df);
std::int32_t first_boundary_node(std::int32_t n, View t);
void bnodes(std::int32_t n, View t, Ones<std::int32_t> nodes, std::int32_t &nb, std::int32_t &na,
            std::int32_t &nt);
std::int32_t trlist(std::int32_t n, View t, std::int32_t nrow, std::int32_t &nt,
                    Ones<std::int32_t> ltri);
std::int32_t crlist(std::int32_t n, std::int32_t ncol, Nodes nodes, Lists t, std::int32_t &free,
                    Ones<std::int32_t> ltri, Ones<std::int32_t> listc, std::int32_t &nb,
                    Ones<double> xc, Ones<double> yc, Ones<double> zc, Ones<double> rc);
// Returns the status; c is written only on success.
std::int32_t circum(const Vec3 &t1, const Vec3 &t2, const Vec3 &t3, Vec3 &c);
double areas(const Vec3 &t1, const Vec3 &t2, const Vec3 &t3);
std::int32_t intrsc(const Vec3 &p1, const Vec3 &p2, const Vec3 &cn, Vec3 &p);
std::int32_t inside(const Vec3 &p, std::int32_t lv, Nodes polygon, std::int32_t nv,
                    const std::int32_t *listv, std::int32_t &status);

inline Vec3 load(const double *v) { return {v[0], v[1], v[2]}; }
inline void save(const Vec3 &v, double *out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace plim::tri
