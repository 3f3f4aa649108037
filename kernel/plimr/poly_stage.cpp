// The polynomial stage of one pair (k, m): the Wigner-d expansion over the
// degrees l = L..N, L = max(|k|, |m|), to Chebyshev coefficients in
// cos(x1), and its transpose. Both run in one row of padded_degree + 1
// values, which the polynomial transforms may read and write in place.
#include <cstdint>
#include <cstring>

#include "fpt/fpt.hpp"
#include "fpt/set.hpp"
#include "plimr/plimr.hpp"
#include "util/util.hpp"

namespace plim::so3 {
namespace {

void clear(fftw_complex *v, i64 from, i64 to) {
  if (to > from)
    std::memset(v + from, 0, sizeof(fftw_complex) * static_cast<std::size_t>(to - from));
}

void copy(fftw_complex *to, const fftw_complex *from, i64 count) {
  if (to != from && count > 0)
    std::memmove(to, from, sizeof(fftw_complex) * static_cast<std::size_t>(count));
}

// Arguments the stage can serve: a bandwidth and a pair inside it.
bool valid_pair(i64 N, i64 k, i64 m) { return N >= 0 && first_degree(k, m) <= N; }

}  // namespace

i64 padded_degree(i64 N, std::uint32_t flags) {
  if (flags & PLIMR_DIRECT_POLY) return N > 2 ? N : 2;
  return N <= 1 ? 2 : next_power_of_2(N);
}

void poly_forward(fftw_complex *coeffs, fftw_complex *scratch, fpt_plan_set &set, i64 N, i64 k,
                  i64 m, std::uint32_t flags, const fpt::Workspace *ws) {
  const fpt::Workspace own = fpt::workspace_of(set), &w = ws ? *ws : own;
  const i64 Np = padded_degree(N, flags), L = first_degree(k, m);
  const int index = static_cast<int>(pair_index(Np, k, m));
  // Degree L+i to position L+i; the move runs from the top so that scratch
  // may be coeffs itself.
  copy(scratch + L, coeffs, N - L + 1);
  clear(scratch, 0, L);
  clear(scratch, N + 1, Np + 1);
  if (flags & PLIMR_DIRECT_POLY)
    fpt::trafo_direct(set, index, scratch + L, scratch, static_cast<int>(Np), 0, w);
  else
    fpt::trafo(set, index, scratch + L, scratch, static_cast<int>(Np), 0, w);
  copy(coeffs, scratch, N + 1);
}

void poly_transposed(fftw_complex *coeffs, fftw_complex *scratch, fpt_plan_set &set, i64 N, i64 k,
                     i64 m, std::uint32_t flags, const fpt::Workspace *ws) {
  const fpt::Workspace own = fpt::workspace_of(set), &w = ws ? *ws : own;
  const i64 Np = padded_degree(N, flags), L = first_degree(k, m);
  const int index = static_cast<int>(pair_index(Np, k, m));
  copy(scratch, coeffs, N + 1);
  clear(scratch, N + 1, Np + 1);
  if (flags & PLIMR_DIRECT_POLY)
    fpt::transposed_direct(set, index, scratch + L, scratch, static_cast<int>(Np), 0, w);
  else
    fpt::transposed(set, index, scratch + L, scratch, static_cast<int>(Np), 0, w);
  copy(coeffs + L, scratch + L, N - L + 1);
  // Degrees below L do not exist for this pair.
  clear(coeffs, 0, L);
}

}  // namespace plim::so3

namespace {

using Stage = void (*)(fftw_complex *, fftw_complex *, fpt_plan_set &, std::int64_t, std::int64_t,
                       std::int64_t, std::uint32_t, const plim::fpt::Workspace *);

// The exported forms bring their own scratch row.
void with_scratch(Stage stage, fftw_complex *coeffs, fpt_plan_set *set, int N, int k, int m,
                  unsigned flags) {
  using namespace plim::so3;
  if (!coeffs || !set || !valid_pair(N, k, m)) return;
  fftw_complex *scratch = plim::alloc_array<fftw_complex>(padded_degree(N, flags) + 1);
  if (!scratch) return;
  stage(coeffs, scratch, *set, N, k, m, flags, nullptr);
  plim::release(scratch);
}

}  // namespace

extern "C" {
void SO3_fpt(fftw_complex *coeffs, fpt_plan_set *set, int N, int k, int m, unsigned flags) {
  with_scratch(plim::so3::poly_forward, coeffs, set, N, k, m, flags);
}
void SO3_fpt_transposed(fftw_complex *coeffs, fpt_plan_set *set, int N, int k, int m,
                        unsigned flags) {
  with_scratch(plim::so3::poly_transposed, coeffs, set, N, k, m, flags);
}
}
