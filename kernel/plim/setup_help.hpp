// The parts of a set-up that the core plan and its real twins (the cosine
// and sine plans) share: their records have the same size, window and
// table fields. Every allocation is checked, since an allocation hook may
// return null: what fails is left null, what depends on it is not made,
// and the record stays one that release frees exactly.
//
// A window table's first entry is NaN until a precomputation writes the
// table (no valid node gives a NaN window value): so a plan whose
// precomputation never ran is recognised without a field of its own, its
// fast transforms give NaN instead of numbers that look like results, and
// its check says so.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "plim.h"
#include "plim/plan_sizes.hpp"
#include "plim/teams.hpp"
#include "util/util.hpp"

namespace plim::core {

// The fields that set-up owns by the flags, and that every plan kind with
// a window shares, start null: a set-up cut short by a failed allocation
// then leaves nothing for release to free that it did not allocate,
// whatever the caller's record held before.
template <class Plan>
void clear_window_fields(Plan &p) {
  p.sigma = p.b = nullptr;
  if (p.flags & MALLOC_X) p.x = nullptr;
  if (p.flags & MALLOC_F_HAT) p.f_hat = nullptr;
  if (p.flags & MALLOC_F) p.f = nullptr;
  if (p.flags & PRE_PHI_HUT) p.phi_hut_inv = nullptr;
  if (table_bit(p.flags)) p.psi = nullptr;
  if (p.flags & PRE_FULL_PSI) p.psi_grid_index = p.psi_count = nullptr;
  if (p.flags & FFT_INIT) p.g_hat_buf = p.g_buf = nullptr;
}

// The two size arrays of d entries, N_of(t) and n_of(t); both null where
// either could not be allocated (the plan then has no sizes).
template <class Plan, class NOf, class nOf>
void store_sizes(Plan &p, std::int64_t d, NOf N_of, nOf n_of) {
  p.N = alloc_array<std::int64_t>(d);
  p.n = alloc_array<std::int64_t>(d);
  if (!p.N || !p.n) {
    release(p.N);
    release(p.n);
    return;
  }
  for (std::int64_t t = 0; t < d; ++t) {
    p.N[t] = N_of(t);
    p.n[t] = n_of(t);
  }
}

// Allocates d rows of count(t) doubles and has fill(t, row) write each; or
// leaves nothing allocated and returns null where an allocation fails.
template <class Count, class Fill>
double **make_rows(std::int64_t d, Count count, Fill fill) {
  double **rows = alloc_array<double *>(d);
  if (!rows) return nullptr;
  bool complete = true;
  for (std::int64_t t = 0; t < d; ++t) {
    rows[t] = complete ? alloc_array<double>(count(t)) : nullptr;
    complete = complete && rows[t];
  }
  if (!complete) {
    for (std::int64_t t = 0; t < d; ++t) release(rows[t]);
    release(rows);
    return nullptr;
  }
  for (std::int64_t t = 0; t < d; ++t) fill(t, rows[t]);
  return rows;
}

// Entries of the window table of `bit` (the layouts every plan kind shares;
// K already set for PRE_LIN_PSI); 0 or less for an empty table.
template <class Plan>
std::int64_t table_entries(const Plan &p, std::uint32_t bit) {
  const std::int64_t d = non_negative(p.d), M = non_negative(p.node_count);
  switch (bit) {
    case PRE_LIN_PSI:
      return p.K < 0 ? 0 : count_product(p.K + 1, d);
    case PRE_FG_PSI:
      return count_product(2 * d, M);
    case PRE_PSI:
      return count_product(count_product(d, M), window_width(p.m));
    case PRE_FULL_PSI:
      return count_product(full_length(p.d, p.m), M);
    default:
      return 0;
  }
}

// The one window table of the plan's table bit (K already set for
// PRE_LIN_PSI), its first entry NaN; the full table's grid indices are 0
// meanwhile, so that every call stays inside the grid. Where an allocation
// fails the plan keeps no table and drops the table bit: its transforms
// evaluate the window instead.
template <class Plan>
void make_table(Plan &p) {
  const std::uint32_t bit = table_bit(p.flags);
  if (!bit) return;
  const std::int64_t entries = table_entries(p, bit);
  p.psi = alloc_array<double>(entries);
  if (bit == PRE_FULL_PSI) {
    p.psi_count = alloc_array<std::int64_t>(non_negative(p.node_count));
    p.psi_grid_index = p.psi_count ? alloc_array<std::int64_t>(entries) : nullptr;
  }
  if (!p.psi || (bit == PRE_FULL_PSI && !p.psi_grid_index)) {
    if (bit == PRE_FULL_PSI) {
      release(p.psi_grid_index);
      release(p.psi_count);
    }
    release(p.psi);
    p.flags &= ~bit;
    return;
  }
  if (entries > 0) p.psi[0] = std::numeric_limits<double>::quiet_NaN();
  if (bit == PRE_FULL_PSI) {
    std::int64_t *index = p.psi_grid_index;
#pragma omp parallel for schedule(static) num_threads(team_for(entries, kSetupValuesPerThread))
    for (std::int64_t e = 0; e < entries; ++e) index[e] = 0;
  }
}

// The grids g_hat_buf and g_buf (the same array without FFT_OUT_OF_PLACE)
// of G values of type T, g_hat_buf followed by `extra` values more (room
// of the plan's own after the grid); false, and both null, where one
// cannot be had.
template <class T, class Plan>
bool make_grids(Plan &p, std::int64_t G, std::int64_t extra = 0) {
  p.g_hat_buf = alloc_array<T>(G + extra);
  p.g_buf = (p.flags & FFT_OUT_OF_PLACE) ? alloc_array<T>(G) : p.g_hat_buf;
  if (p.g_hat_buf && p.g_buf) return true;
  if (p.flags & FFT_OUT_OF_PLACE) release(p.g_buf);
  release(p.g_hat_buf);
  p.g_buf = nullptr;
  return false;
}

// The plan's window table has not been filled since set-up (see above).
template <class Plan>
bool window_table_unfilled(const Plan &p) {
  const std::uint32_t bit = table_bit(p.flags);
  if (!bit || !p.psi || p.d < 1) return false;
  return table_entries(p, bit) > 0 && std::isnan(p.psi[0]);
}

}  // namespace plim::core
