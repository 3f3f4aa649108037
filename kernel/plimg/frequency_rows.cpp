// Window rows and the order of the frequency nodes (frequency_rows.hpp).
#include "plimg/frequency_rows.hpp"

#include <omp.h>

#include "plim/node_loops.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plim/window_poly.hpp"
#include "util/util.hpp"

namespace plim::plimg {

RowMaker::RowMaker(const plimg_plan &p, std::uint32_t s)
    : p_(p),
      lin_(s == PRE_LIN_PSI),
      d_(dims(p)),
      m_(cut_off(p)),
      W_(box_width(p)),
      by_poly_(!lin_ && kernels_serve(p)) {
  if (by_poly_)
    for (int64_t t = 0; t < d_; ++t) fast::fit_window_poly(poly_[t], m_, p.b[t]);
}

void RowMaker::fill_from_fractions(int64_t count, double *rows, const double *frac) const {
  if (by_poly_) {
    // The polynomial of a node at t in [0, 1) from its fraction, read as a
    // coordinate on a grid of one point per unit.
    const fast::FillFn fill = fast::node_kernels().fill_psi[m_ - fast::kMinFixedM];
    const fast::WindowPoly *polys[3] = {&poly_[0], &poly_[1], &poly_[2]};
    const int64_t one[3] = {1, 1, 1};
    fill(polys, frac, d_, one, rows, 0, count);
  }
  for (int64_t i = 0; i < count; ++i)
    for (int64_t t = 0; t < d_; ++t) {
      const double ft = frac[i * d_ + t];
      double *row = rows + (i * d_ + t) * W_;
      if (lin_)
        lin_row(row, p_.psi + t * (int64_t{p_.K} + 1), ft, m_, p_.K);
      else if (!by_poly_ || ft >= 1.0)
        // (A node at a negative integer, t = 1, lies outside the pieces.)
        phi_row(row, ft, m_, p_.b[t]);
    }
}

int64_t box_key(const plimg_plan &p, int64_t k) {
  std::uint64_t key = 0;
  for (int64_t t = 0; t < dims(p); ++t) key = next_key(key, box_place(p, k, t), p.aN1[t]);
  return static_cast<int64_t>(key);
}

namespace {

// The pairs (key, node) put in ascending key order (stable).
void sort_order(const plimg_plan &p, node_index_pair *order) {
  const int64_t count = non_negative(p.coefficient_count);
  const int64_t grid = grid_points(p);
  const int64_t rhigh = grid > 1 ? log2i(grid - 1) : -1;
  node_index_pair *scratch = alloc_array<node_index_pair>(count);
  sort_lsdf(count, order, scratch, rhigh);
  release(scratch);
}

}  // namespace

void make_order(const plimg_plan &p, node_index_pair *order) {
  const int64_t count = non_negative(p.coefficient_count);
  if (count <= 0) return;
#pragma omp parallel for schedule(static) num_threads(team_for(count, core::kTermsPerThread))
  for (int64_t k = 0; k < count; ++k) order[k] = {box_key(p, k), k};
  sort_order(p, order);
}

void fill_table_rows(const plimg_plan &p, double *psi, node_index_pair *order) {
  const int64_t count = non_negative(p.coefficient_count), d = dims(p);
  if (count <= 0) return;
  const RowMaker rows(p, PRE_PSI);
  const int64_t W = rows.width();
  constexpr int64_t kBlock = 256;
#pragma omp parallel num_threads( \
    team_for(count_product(count_product(count, d), W), core::kPointsPerThread))
  {
    int64_t k0, k1;
    fast::static_share(count, omp_get_thread_num(), omp_get_num_threads(), k0, k1);
    // Fractions of a block of nodes: on the stack up to 4 dimensions.
    core::SmallBuffer<double, kBlock * 4> frac(kBlock * d);
    int64_t keys[kBlock];
    double *f = frac.data();
    for (int64_t b = k0; b < k1; b += kBlock) {
      const int64_t n = k1 - b < kBlock ? k1 - b : kBlock;
      rows.fill([&](int64_t i) { return b + i; }, n, psi + b * d * W, f, order ? keys : nullptr);
      if (order)
        for (int64_t i = 0; i < n; ++i) order[b + i] = {keys[i], b + i};
    }
  }
  if (order) sort_order(p, order);
}

}  // namespace plim::plimg
