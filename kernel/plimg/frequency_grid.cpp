// The frequency grid stage of the both-domains fast calls: the spreading of
// the coefficients onto the grid (transform) and the gather of the grid
// onto the coefficients (adjoint), in parallel.
//
// The frequency nodes go through the core's node kernels in the order of
// their box's first grid point, each with the window rows of its box (the
// PRE_PSI table in place, or rows made for a batch of nodes at a time) and
// its first point from its key. The gather hands every thread a contiguous
// share of the order; each coefficient is one kernel's sum. The spreading
// cuts the grid into blocks of rows of the first dimension, one per thread,
// and a thread adds the boxes that reach its block, only their rows inside
// it, in key order: every grid point receives its additions in the same
// order for any thread count, so the results do not depend on it.
//
// Plans the kernels do not serve (d > 3, cut-offs below 2) take the same
// order and rows through the core's window traversal; the full table has
// loops of its own.
#include <omp.h>

#include <cmath>
#include <cstring>

#include "plim/blockwise.hpp"
#include "plim/core.hpp"
#include "plim/node_kernels_table.hpp"
#include "plim/node_loops.hpp"
#include "plim/scratch.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plim/window_runs.hpp"
#include "plimg/frequency_rows.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

// Nodes whose rows a thread makes at a time (strategies without a table).
constexpr int64_t kBatch = 256;

// The grid as the kernels see it.
struct Grid {
  int64_t d, m, W, count;
  core::SmallBuffer<int64_t, 16> sizes;
  const int64_t *n;
  int64_t n0, rest = 1;
  explicit Grid(const plimg_plan &p)
      : d(dims(p)),
        m(cut_off(p)),
        W(box_width(p)),
        count(non_negative(p.coefficient_count)),
        sizes(dims(p)),
        n(sizes.data()) {
    for (int64_t t = 0; t < d; ++t) {
      sizes[t] = p.aN1[t];
      if (t > 0) rest *= sizes[t];
    }
    n0 = d > 0 ? sizes[0] : 1;
  }
  int team(const plimg_plan &p) const {
    return team_for(count_product(count, core::full_length(p.d, m)), core::kPointsPerThread);
  }
};

// A thread's batch: the local order (key, i), the rows and the coefficients
// of up to kBatch nodes of the global order.
class Batch {
 public:
  Batch(const Grid &g)
      : order_(alloc_array<node_index_pair>(kBatch)),
        rows_(alloc_array<double>(kBatch * g.d * g.W)),
        frac_(alloc_array<double>(kBatch * g.d)),
        f_(alloc_array<fftw_complex>(kBatch)) {}
  ~Batch() {
    release(order_);
    release(rows_);
    release(frac_);
    release(f_);
  }
  Batch(const Batch &) = delete;
  Batch &operator=(const Batch &) = delete;

  // Loads positions i0 .. i0+count-1 of the order; with the coefficients
  // for the spreading.
  void load(const RowMaker &rows, const node_index_pair *order, int64_t i0, int64_t count,
            const fftw_complex *f_hat) {
    for (int64_t i = 0; i < count; ++i) {
      order_[i] = {order[i0 + i].key, i};
      if (f_hat) std::memcpy(f_[i], f_hat[order[i0 + i].node], sizeof(fftw_complex));
    }
    rows.fill([&](int64_t i) { return order[i0 + i].node; }, count, rows_, frac_);
  }
  fast::NodeJob job(const fast::NodeJob &global) const {
    fast::NodeJob j = global;
    j.order = order_;
    j.psi = rows_;
    j.f = &f_[0][0];
    return j;
  }
  const fftw_complex *f() const { return f_; }

 private:
  node_index_pair *order_;
  double *rows_, *frac_;
  fftw_complex *f_;
};

// The job of the kernels over the global order, rows from the PRE_PSI
// table (replaced per batch otherwise).
fast::NodeJob global_job(const plimg_plan &p, const Grid &g, const node_index_pair *order,
                         fftw_complex *grid) {
  fast::NodeJob job;
  job.d = g.d;
  job.m = g.m;
  job.node_count = g.count;
  job.n = g.n;
  job.order = order;
  job.starts_from_keys = true;
  job.x = p.v;
  job.kind = fast::kWindowTable;
  job.psi = p.psi;
  job.g = &grid[0][0];
  job.f = &p.f_hat[0][0];
  return job;
}

// fn(i0, i1, first_row, last_row) for the positions of the nodes whose
// boxes reach the calling thread's block of rows.
template <class Fn>
void for_block_ranges(const Grid &g, const node_index_pair *order, Fn &&fn) {
  const fast::Block bl =
      fast::block_partition(g.n0, g.rest, g.m, omp_get_num_threads(), omp_get_thread_num());
  const int64_t ranges[2][2] = {{bl.a_lower, bl.a_upper}, {bl.b_lower, bl.b_upper}};
  for (const auto &range : ranges) {
    int64_t i0, i1;
    if (fast::key_positions(order, g.count, range[0], range[1], i0, i1))
      fn(i0, i1, bl.first_row, bl.last_row);
  }
}

// --------------------------------------------------------- node kernels

template <int D>
void spread_kernels(const plimg_plan &p, const Grid &g, const node_index_pair *order,
                    const RowMaker *rows, fftw_complex *grid) {
  const fast::SpreadFn fn = fast::node_kernels().spread[D - 1][g.m - fast::kMinFixedM];
  const fast::NodeJob job = global_job(p, g, order, grid);
#pragma omp parallel num_threads(g.team(p))
  {
    if (!rows) {
      for_block_ranges(g, order, [&](int64_t i0, int64_t i1, int64_t lo, int64_t hi) {
        fn(job, i0, i1, lo, hi);
      });
    } else {
      Batch batch(g);
      for_block_ranges(g, order, [&](int64_t i0, int64_t i1, int64_t lo, int64_t hi) {
        for (int64_t b = i0; b < i1; b += kBatch) {
          const int64_t n = i1 - b < kBatch ? i1 - b : kBatch;
          batch.load(*rows, order, b, n, p.f_hat);
          fn(batch.job(job), 0, n, lo, hi);
        }
      });
    }
  }
}

template <int D>
void gather_kernels(plimg_plan &p, const Grid &g, const node_index_pair *order,
                    const RowMaker *rows, const fftw_complex *grid) {
  const fast::GatherFn fn = fast::node_kernels().gather[D - 1][g.m - fast::kMinFixedM];
  const fast::NodeJob job = global_job(p, g, order, const_cast<fftw_complex *>(grid));
  fftw_complex *f_hat = p.f_hat;
#pragma omp parallel num_threads(g.team(p))
  {
    int64_t i0, i1;
    fast::static_share(g.count, omp_get_thread_num(), omp_get_num_threads(), i0, i1);
    if (!rows) {
      fn(job, i0, i1);
    } else {
      Batch batch(g);
      for (int64_t b = i0; b < i1; b += kBatch) {
        const int64_t n = i1 - b < kBatch ? i1 - b : kBatch;
        batch.load(*rows, order, b, n, nullptr);
        fn(batch.job(job), 0, n);
        for (int64_t i = 0; i < n; ++i)
          std::memcpy(f_hat[order[b + i].node], batch.f()[i], sizeof(fftw_complex));
      }
    }
  }
}

// ------------------------------------------------ the general traversal

// The window of one node from its key and rows, for the core traversal.
template <int D>
struct BoxWindow {
  fast::Scratch scratch;
  fast::NodeWindow<D> nw;
  explicit BoxWindow(const Grid &g) : scratch(g.d, g.W) {
    nw.d = g.d;
    nw.width = g.W;
    nw.n = g.n;
    if constexpr (D == 0) {
      nw.start = scratch.runs();
      nw.first = scratch.runs() + g.d;
      nw.w = scratch.rows();
    }
  }
  void set(const Grid &g, int64_t key, const double *rows) {
    for (int64_t t = g.d - 1; t >= 0; --t) {
      const int64_t q = key / g.n[t];
      nw.start[t] = key - q * g.n[t];
      key = q;
      nw.first[t] = fast::first_run(nw.start[t], g.W, g.n[t]);
      nw.w[t] = rows + t * g.W;
    }
  }
};

// The rows of the node at position i: in the table, or made now.
struct NodeRows {
  const plimg_plan &p;
  const RowMaker *rows;
  double *own, *frac;
  const double *of(const Grid &g, int64_t k) {
    if (!rows) return p.psi + k * g.d * g.W;
    rows->fill([&](int64_t) { return k; }, 1, own, frac);
    return own;
  }
};

template <int D>
void spread_general(const plimg_plan &p, const Grid &g, const node_index_pair *order,
                    const RowMaker *rows, fftw_complex *grid) {
#pragma omp parallel num_threads(g.team(p))
  {
    BoxWindow<D> box(g);
    core::SmallBuffer<double, 256> own(g.d * g.W + g.d);
    NodeRows nr{p, rows, own.data(), own.data() + g.d * g.W};
    for_block_ranges(g, order, [&](int64_t i0, int64_t i1, int64_t lo, int64_t hi) {
      for (int64_t i = i0; i < i1; ++i) {
        const int64_t k = order[i].node;
        box.set(g, order[i].key, nr.of(g, k));
        const double re = p.f_hat[k][0], im = p.f_hat[k][1];
        auto run = [&](int64_t offset, const double *w, int64_t count, double P, bool scaled) {
          for (int64_t l = 0; l < count; ++l) {
            const double v = scaled ? P * w[l] : w[l];
            grid[offset + l][0] += v * re;
            grid[offset + l][1] += v * im;
          }
        };
        fast::walk(box.nw, lo, hi, run);
      }
    });
  }
}

template <int D>
void gather_general(plimg_plan &p, const Grid &g, const node_index_pair *order,
                    const RowMaker *rows, const fftw_complex *grid) {
#pragma omp parallel num_threads(g.team(p))
  {
    BoxWindow<D> box(g);
    core::SmallBuffer<double, 256> own(g.d * g.W + g.d);
    NodeRows nr{p, rows, own.data(), own.data() + g.d * g.W};
    int64_t i0, i1;
    fast::static_share(g.count, omp_get_thread_num(), omp_get_num_threads(), i0, i1);
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t k = order[i].node;
      box.set(g, order[i].key, nr.of(g, k));
      double re = 0.0, im = 0.0;
      auto run = [&](int64_t offset, const double *w, int64_t count, double P, bool scaled) {
        for (int64_t l = 0; l < count; ++l) {
          const double v = scaled ? P * w[l] : w[l];
          re += v * grid[offset + l][0];
          im += v * grid[offset + l][1];
        }
      };
      fast::walk(box.nw, 0, g.n0 - 1, run);
      p.f_hat[k][0] = re;
      p.f_hat[k][1] = im;
    }
  }
}

// ----------------------------------------------------------- full table

// A node's (2m+2)^d entries form 2m+2 runs of (2m+2)^(d-1), each inside one
// row of the first dimension: one index test per run decides whether the
// run is the thread's.
void spread_full(const plimg_plan &p, const Grid &g, const node_index_pair *order,
                 fftw_complex *grid) {
  const int64_t L = core::full_length(p.d, g.m), B = L / g.W;
#pragma omp parallel num_threads(g.team(p))
  for_block_ranges(g, order, [&](int64_t i0, int64_t i1, int64_t first, int64_t last) {
    const int64_t lo = g.rest * first, hi = g.rest * (last + 1);
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t k = order[i].node;
      const double re = p.f_hat[k][0], im = p.f_hat[k][1];
      const double *psi = p.psi + k * L;
      const int32_t *index = p.psi_grid_index + k * L;
      for (int64_t r = 0; r < g.W; ++r) {
        const int64_t at = index[r * B];
        if (at < lo || at >= hi) continue;
        for (int64_t e = r * B; e < (r + 1) * B; ++e) {
          grid[index[e]][0] += psi[e] * re;
          grid[index[e]][1] += psi[e] * im;
        }
      }
    }
  });
}

void gather_full(plimg_plan &p, const Grid &g, const fftw_complex *grid) {
  const int64_t L = core::full_length(p.d, g.m);
#pragma omp parallel for schedule(static) num_threads(g.team(p))
  for (int64_t k = 0; k < g.count; ++k) {
    const double *psi = p.psi + k * L;
    const int32_t *index = p.psi_grid_index + k * L;
    double re = 0.0, im = 0.0;
    for (int64_t e = 0; e < L; ++e) {
      re += psi[e] * grid[index[e]][0];
      im += psi[e] * grid[index[e]][1];
    }
    p.f_hat[k][0] = re;
    p.f_hat[k][1] = im;
  }
}

// ------------------------------------------------------------- dispatch

// fn(order, rows) with the order of the call (the precomputation's for the
// tables, made now otherwise) and its row maker (null: the table's rows).
template <class Fn>
void with_order(plimg_plan &p, Fn &&fn) {
  const std::uint32_t s = strategy(p);
  if (s == PRE_PSI || s == PRE_FULL_PSI) return fn(inner_record(p).order, nullptr);
  node_index_pair *order = alloc_array<node_index_pair>(non_negative(p.coefficient_count));
  make_order(p, order);
  const RowMaker rows(p, s);
  fn(order, &rows);
  release(order);
}

template <class Fn>
void with_dimension(int64_t d, Fn &&fn) {
  fast::with_constant<1, 3>(d, static_cast<Fn &&>(fn));
}

}  // namespace

// (The linear table is NaN until filled; its first sample is PHI(0).)
bool frequency_tables_ready(const plimg_plan &p) {
  const std::uint32_t s = strategy(p);
  if (s == PRE_LIN_PSI) return p.psi && !std::isnan(p.psi[0]);
  return !(s == PRE_PSI || s == PRE_FULL_PSI) || inner_record(p).order != nullptr;
}

void spread_coefficients(plimg_plan &p, fftw_complex *grid) {
  const Grid g(p);
  if (g.count <= 0) return;
  with_order(p, [&](const node_index_pair *order, const RowMaker *rows) {
    if (strategy(p) == PRE_FULL_PSI) return spread_full(p, g, order, grid);
    with_dimension(p.d, [&](auto D) {
      constexpr int d = decltype(D)::value;
      if constexpr (d > 0) {
        if (kernels_serve(p)) return spread_kernels<d>(p, g, order, rows, grid);
      }
      spread_general<d>(p, g, order, rows, grid);
    });
  });
}

void gather_coefficients(plimg_plan &p, const fftw_complex *grid) {
  const Grid g(p);
  if (g.count <= 0) return;
  if (strategy(p) == PRE_FULL_PSI) return gather_full(p, g, grid);
  with_order(p, [&](const node_index_pair *order, const RowMaker *rows) {
    with_dimension(p.d, [&](auto D) {
      constexpr int d = decltype(D)::value;
      if constexpr (d > 0) {
        if (kernels_serve(p)) return gather_kernels<d>(p, g, order, rows, grid);
      }
      gather_general<d>(p, g, order, rows, grid);
    });
  });
}

}  // namespace plim::plimg
