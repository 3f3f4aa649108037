// The sphere's core stage with the 2-d FFT restricted to the rows that hold
// coefficients and the columns that the nodes' windows reach, each done as
// single transforms of length n on the threads: the rows in place, the
// columns through buffers of a few columns at a time (read down the grid,
// transformed, written back), which the FFT library's strided batches do at
// ten times the cost of the rows.
#include "plimo/core_stage.hpp"

#include <omp.h>

#include <atomic>
#include <climits>
#include <cstdint>

#include "plim/core.hpp"
#include "plim/fast.hpp"
#include "plim/fft.hpp"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::plimo {

namespace {

using index = std::int64_t;

// Columns first, first + 1, ..., first + count - 1 of the grid, taken
// modulo n; all = every column.
struct Columns {
  index first = 0, count = 0;
  bool all = true;
};

// The columns every node's window reaches in dimension 1 (theta): from the
// least to the greatest first support point u = floor(n x) - m, as the
// core forms it, plus the window's 2m+2 points.
Columns reached_columns(const plim_plan &c) {
  const index n = c.n[1], m = c.m, M = c.node_count;
  Columns cols;
  if (M <= 0) return cols;
  std::atomic<index> lo{LLONG_MAX}, hi{LLONG_MIN};
  const double *x = c.x;
#pragma omp parallel num_threads(team_for(M, core::kElementsPerThread)) default(none) \
    shared(lo, hi, x, n, m, M)
  {
    index mine_lo = LLONG_MAX, mine_hi = LLONG_MIN;
#pragma omp for schedule(static)
    for (index j = 0; j < M; ++j) {
      const index u = window::first_point(x[2 * j + 1], n, m);
      if (u < mine_lo) mine_lo = u;
      if (u > mine_hi) mine_hi = u;
    }
    index seen = lo.load();
    while (mine_lo < seen && !lo.compare_exchange_weak(seen, mine_lo)) {
    }
    seen = hi.load();
    while (mine_hi > seen && !hi.compare_exchange_weak(seen, mine_hi)) {
    }
  }
  const index count = hi.load() + 2 * m + 2 - lo.load();
  if (count >= n) return cols;
  cols.first = window::wrap(lo.load(), n);
  cols.count = count;
  cols.all = false;
  return cols;
}

// Columns a buffer holds; a thread's buffer is kColumns transforms of
// length n back to back.
constexpr index kColumns = 8;

// One transform of length n (one planner thread, by estimate), in place or
// from one array to another, made for one call on its arrays and run on
// others of the same alignment (rows and buffers lie whole rows apart).
class Transform {
 public:
  Transform(int n, fftw_complex *in, fftw_complex *out, int sign) {
    const auto make = [&](unsigned flags) { return fftw_plan_dft_1d(n, in, out, sign, flags); };
    plan_ = core::make_fft_plan(make, FFTW_ESTIMATE, 1);
  }
  ~Transform() { core::destroy_fft_plan(plan_); }
  Transform(const Transform &) = delete;
  Transform &operator=(const Transform &) = delete;
  explicit operator bool() const { return plan_ != nullptr; }
  void run(fftw_complex *in, fftw_complex *out) const { fftw_execute_dft(plan_, in, out); }

 private:
  fftw_plan plan_ = nullptr;
};

// The grid: n0 x n1 points (n0 = n1 = n here); the coefficients' rows
// [0, half) and [n0 - half, n0), half = N0 / 2.
struct Shape {
  index n0, n1, half;
  index rows() const { return 2 * half; }
  // Row i of the coefficients' rows, i < 2 half.
  index row(index i) const { return i < half ? i : n0 - 2 * half + i; }
  bool holds_coefficients(index r) const { return r < half || r >= n0 - half; }
};

// The team of the column and row passes: the default team, or fewer where
// the scratch holds fewer buffers; one thread for a small grid.
int pass_team(const plim_plan &c, index buffers) {
  const int sized = team_for(c.grid_point_count, index{1} << 15);
  const index fit = buffers < 1 ? 1 : buffers;
  return sized < fit ? sized : static_cast<int>(fit);
}

// The restricted path runs where the core's fast path would (the same
// tests as core::trafo_2d) on the sphere's grid of even bandwidths, with
// room for one column buffer outside the coefficients' rows.
bool restricted_path(const plim_plan &c) {
  if (c.d != 2 || !core::arrays_present(c) || !core::fast_path_ok(c) || core::table_unfilled(c))
    return false;
  return c.n[0] == c.n[1] && c.N[0] % 2 == 0 && c.n[0] - c.N[0] >= kColumns;
}

// The columns cols of src, down all rows, transformed into dst. Forward:
// src holds values in the coefficients' rows only (zero elsewhere), and
// dst receives every row. Backward: src holds every row, and dst receives
// the coefficients' rows only (all the row pass reads). A thread's buffer
// lies in scratch, whole rows of the grid no pass reads.
void column_pass(const Shape &s, const Columns &cols, const fftw_complex *src, fftw_complex *dst,
                 fftw_complex *scratch, int team, const Transform &t, bool forward) {
  const index n = s.n0, chunks = (cols.count + kColumns - 1) / kColumns;
#pragma omp parallel for schedule(static) num_threads(team) default(none) \
    shared(s, cols, src, dst, scratch, t, forward, n, chunks)
  for (index q = 0; q < chunks; ++q) {
    fftw_complex *buf = scratch + omp_get_thread_num() * kColumns * n;
    const index first = q * kColumns;
    const index width = cols.count - first < kColumns ? cols.count - first : kColumns;
    index col[kColumns];
    for (index j = 0; j < width; ++j) col[j] = window::wrap(cols.first + first + j, n);
    for (index r = 0; r < n; ++r) {
      const bool held = s.holds_coefficients(r);
      for (index j = 0; j < width; ++j) {
        fftw_complex &b = buf[j * n + r];
        if (forward && !held) {
          b[0] = b[1] = 0.0;
        } else {
          b[0] = src[r * n + col[j]][0];
          b[1] = src[r * n + col[j]][1];
        }
      }
    }
    for (index j = 0; j < width; ++j) t.run(buf + j * n, buf + j * n);
    for (index r = 0; r < n; ++r) {
      if (!forward && !s.holds_coefficients(r)) continue;
      for (index j = 0; j < width; ++j) {
        dst[r * n + col[j]][0] = buf[j * n + r][0];
        dst[r * n + col[j]][1] = buf[j * n + r][1];
      }
    }
  }
}

// Every column of b outside cols set to zero, down all rows. The gather
// weighs these columns by zero only, but its wide kernels load whole
// registers aligned to the grid row, a few points on either side of a
// window, and 0 times a value the grid held before (NaN from the set-up,
// or anything) must not reach a sample: the full FFT would have left
// finite values there, these zeros give the same sums.
void clear_other_columns(const Shape &s, const Columns &cols, fftw_complex *b, int team) {
  const index n = s.n1, rest = n - cols.count;
  const index start = window::wrap(cols.first + cols.count, n);
  const index head = rest < n - start ? rest : n - start, tail = rest - head;
#pragma omp parallel for schedule(static) num_threads(team) default(none) \
    shared(s, b, n, start, head, tail)
  for (index r = 0; r < s.n0; ++r) {
    fftw_complex *row = b + r * n;
    fast::clear(row + start, head);
    fast::clear(row, tail);
  }
}

// The coefficients' rows of src transformed into dst (in place where they
// are one array).
void row_pass(const Shape &s, fftw_complex *src, fftw_complex *dst, int team, const Transform &t) {
  const index n = s.n1, rows = s.rows();
#pragma omp parallel for schedule(static) num_threads(team) default(none) \
    shared(s, src, dst, t, n, rows)
  for (index i = 0; i < rows; ++i) {
    const index r = s.row(i);
    t.run(src + r * n, dst + r * n);
  }
}

// Buffers that fit in the rows between the coefficients' rows.
index free_buffers(const Shape &s) { return (s.n0 - s.rows()) / kColumns; }

// What both directions work with: the reached columns, the grid's shape,
// the deconvolution's grid a and the nodes' grid b (two arrays), the
// buffers in a's rows between its coefficients' rows and the passes'
// team. False where the core's own call runs instead.
struct Passes {
  Columns cols;
  Shape s;
  fftw_complex *a, *b, *scratch;
  int team;
};

bool passes_for(plim_plan &c, Passes &r) {
  if (!restricted_path(c) || c.g_hat_buf == c.g_buf) return false;
  r.cols = reached_columns(c);
  if (r.cols.all) return false;
  r.s = Shape{c.n[0], c.n[1], c.N[0] / 2};
  r.a = c.g_hat = c.g_hat_buf;
  r.b = c.g = c.g_buf;
  r.scratch = r.a + r.s.half * r.s.n1;
  r.team = pass_team(c, free_buffers(r.s));
  return true;
}

}  // namespace

void core_trafo(plim_plan &c) {
  Passes r;
  if (!passes_for(c, r)) return core::trafo_2d(c);
  // The buffers' rows of a hold zeros after the deconvolution, which the
  // column pass takes as such without reading them.
  const Transform in_place(static_cast<int>(r.s.n1), r.a, r.a, FFTW_FORWARD);
  if (!in_place) return core::trafo_2d(c);
  fast::clear_parallel(c.g_hat, c.grid_point_count);
  fast::deconvolve<2, false>(c);
  row_pass(r.s, r.a, r.a, r.team, in_place);
  column_pass(r.s, r.cols, r.a, r.b, r.scratch, r.team, in_place, true);
  clear_other_columns(r.s, r.cols, r.b, r.team);
  fast::convolve<2>(c);
}

void core_adjoint(plim_plan &c) {
  Passes r;
  if (!passes_for(c, r)) return core::adjoint_2d(c);
  // The spreading gives the whole grid b (zero outside the windows). The
  // reached columns are transformed in place in the coefficients' rows,
  // with buffers in a, which nothing holds yet (in rows the row pass does
  // not write); then the coefficients' rows into a. The other columns are
  // zero and stay so.
  const Transform in_place(static_cast<int>(r.s.n1), r.b, r.b, FFTW_BACKWARD);
  const Transform across(static_cast<int>(r.s.n1), r.b, r.a, FFTW_BACKWARD);
  if (!in_place || !across) return core::adjoint_2d(c);
  fast::spread<2>(c);
  column_pass(r.s, r.cols, r.b, r.b, r.scratch, r.team, in_place, false);
  row_pass(r.s, r.b, r.a, r.team, across);
  fast::deconvolve<2, true>(c);
}

}  // namespace plim::plimo
