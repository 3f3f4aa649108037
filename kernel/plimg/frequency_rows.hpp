// Window rows of the frequency nodes: the 2m+2 values of a node's box in
// each dimension, laid out as the PRE_PSI table, rows[(i d + t)(2m+2) + l]
// for the i-th node of a list, and the nodes' order by the grid index of
// their box's first point. The spreading and the gather of the frequency
// grid (frequency_grid.cpp) take the node kernels' table form from these.
#pragma once

#include <cstdint>

#include "plim/node_kernels_table.hpp"
#include "plimg/frequency_window.hpp"

namespace plim::plimg {

// The row-major grid index of a box's first point, dimension by dimension:
// key = key aN1_t + (grid position in dimension t). (Formed in unsigned
// arithmetic: for a grid too large to exist the key wraps instead of
// overflowing.)
inline std::uint64_t next_key(std::uint64_t key, const BoxPlace &b, int64_t aN1) {
  return key * static_cast<std::uint64_t>(aN1) + static_cast<std::uint64_t>(box_grid_start(b, aN1));
}

// How the values of a row are made: by the window's piecewise polynomial
// (the core's node kernels, for d = 1 .. 3 and cut-offs 2 .. 8), by the
// formula, or interpolated in the PRE_LIN_PSI table.
class RowMaker {
 public:
  // Rows of the strategy s (0 or PRE_LIN_PSI: made here; PRE_PSI: made for
  // the table).
  RowMaker(const plimg_plan &p, std::uint32_t s);

  int64_t width() const { return W_; }

  // Rows of the nodes node_at(0 .. count-1) into rows; frac holds d
  // doubles per node of scratch. With keys, also keys[i] = the box key of
  // node node_at(i) (box_key), from the same places.
  template <class NodeAt>
  void fill(NodeAt &&node_at, int64_t count, double *rows, double *frac,
            int64_t *keys = nullptr) const {
    for (int64_t i = 0; i < count; ++i) {
      const int64_t k = node_at(i);
      std::uint64_t key = 0;
      for (int64_t t = 0; t < d_; ++t) {
        const BoxPlace b = box_place(p_, k, t);
        frac[i * d_ + t] = b.t;
        if (keys) key = next_key(key, b, p_.aN1[t]);
      }
      if (keys) keys[i] = static_cast<int64_t>(key);
    }
    fill_from_fractions(count, rows, frac);
  }

 private:
  void fill_from_fractions(int64_t count, double *rows, const double *frac) const;

  const plimg_plan &p_;
  bool lin_;
  int64_t d_, m_, W_;
  bool by_poly_;
  fast::WindowPoly poly_[3];
};

// Whether the core's node kernels serve the plan's boxes.
inline bool kernels_serve(const plimg_plan &p) {
  return p.d >= 1 && p.d <= 3 && cut_off(p) >= fast::kMinFixedM && cut_off(p) <= fast::kMaxFixedM;
}

// Row-major grid index of the box's first point of frequency node k.
int64_t box_key(const plimg_plan &p, int64_t k);

// order[i] = (key, node) for every frequency node, in ascending key order
// (stable).
void make_order(const plimg_plan &p, node_index_pair *order);

// The PRE_PSI table: the rows of every node in its own numbering, and
// with order that array as make_order leaves it.
void fill_table_rows(const plimg_plan &p, double *psi, node_index_pair *order);

}  // namespace plim::plimg
