// Voronoi weights of sorted nodes on a line: each inner node's cell runs
// from the midpoint to its left neighbour to the midpoint to its right
// neighbour; the two end cells are taken on their inner side only.
#include "util/util.hpp"

extern "C" void plim_voronoi_weights_1d(double *w, const double *x, int64_t M) {
  if (M <= 0) return;
  if (M == 1) {  // a single node has no neighbour to share a cell with
    w[0] = 0.0;
    return;
  }
  w[0] = (x[1] - x[0]) * 0.5;
  for (int64_t j = 1; j < M - 1; ++j) w[j] = (x[j + 1] - x[j - 1]) * 0.5;
  w[M - 1] = (x[M - 1] - x[M - 2]) * 0.5;
}
