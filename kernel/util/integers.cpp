// Integer helpers: powers of two and base-2 logarithms.
#include "util/util.hpp"

namespace plim {
namespace {

// Sets every bit below the highest set bit.
constexpr std::uint64_t smear(std::uint64_t v) {
  // Each step doubles the run of ones under the top bit, so six steps cover 64 bits: 40 (101000)
  // becomes 63 (111111). Zero stays zero.
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  v |= v >> 32;
  return v;
}

constexpr std::uint64_t kDeBruijn = 0x03F6EAF2CD271461ULL;

// debruijn[((2^(k+1) - 1) * kDeBruijn) >> 58] = k for k = 0..63.
struct DeBruijnTable {
  std::int64_t entry[64] = {};
  constexpr DeBruijnTable() {
    for (int k = 0; k < 64; ++k) {
      // Shifting a 64-bit value by 64 is undefined, so k = 63 takes the all-ones word directly.
      const std::uint64_t ones = k == 63 ? ~0ULL : (1ULL << (k + 1)) - 1;
      entry[(ones * kDeBruijn) >> 58] = k;
    }
  }
};
constexpr DeBruijnTable debruijn;
static_assert(debruijn.entry[0] == 0 && debruijn.entry[1] == 58 && debruijn.entry[2] == 1 &&
              debruijn.entry[3] == 59 && debruijn.entry[60] == 7 && debruijn.entry[63] == 63);

}  // namespace

// Masked so that a count outside 0..31 cannot make an undefined shift.
std::int32_t exp2i(std::int32_t k) { return static_cast<std::int32_t>(1U << (k & 31)); }

// Rounds down, with -1 for m <= 0. For m = 40 the smeared value is 63 = 2^6 - 1, whose table entry
// is 5.
std::int64_t log2i(std::int64_t m) {
  if (m <= 0) return -1;
  return debruijn.entry[(smear(static_cast<std::uint64_t>(m)) * kDeBruijn) >> 58];
}

std::int64_t next_power_of_2(std::int64_t x) {
  if (x < 0) return -1;
  if (x == 0) return 1;
  if (x == 1) return 2;
  // Subtracting 1 first keeps exact powers unchanged: 8 gives 7, then 8, while 5 gives 4, 7, 8.
  // The result fits only for x up to 2^62.
  return static_cast<std::int64_t>(smear(static_cast<std::uint64_t>(x - 1)) + 1);
}

namespace {
// Halves N until 1, counting the halvings; one more if an odd value was met.
template <class I>
void power_of_2_exp(I N, I *N2, I *t) {
  // 12 halves to 6, 3, 1: three halvings, plus one for the odd 3, so t = 4 and N2 = 16. 8 gives t
  // = 3 and N2 = 8. Any N <= 1 gives t = 0 and N2 = 1, unlike next_power_of_2(1), which is 2.
  I count = 0;
  bool odd = false;
  if (N > 1) {
    while (N != 1) {
      if (N % 2 == 1) odd = true;
      N /= 2;
      ++count;
    }
    if (odd) ++count;
  }
  I p = 1;
  for (I i = 0; i < count; ++i) p *= 2;
  *N2 = p;
  *t = count;
}
}  // namespace

void next_power_of_2_exp(std::int64_t N, std::int64_t *N2, std::int64_t *t) {
  power_of_2_exp<std::int64_t>(N, N2, t);
}

void next_power_of_2_exp_int(int N, int *N2, int *t) { power_of_2_exp<int>(N, N2, t); }

std::int64_t m2K(std::int64_t m) {
  static constexpr std::int64_t log2_density[9] = {1, 3, 7, 9, 14, 17, 20, 23, 24};
  // Only the table index is clamped; the factor m + 2 keeps the caller's m. m = 2 gives 4 * 2^7 =
  // 512.
  const std::int64_t i = m < 0 ? 0 : (m > 8 ? 8 : m);
  return (m + 2) * (std::int64_t{1} << log2_density[i]);
}

// An empty vector (n <= 0) gives 1.
double prod_real(const double *x, std::int64_t n) {
  double p = 1.0;
  for (std::int64_t i = 0; i < n; ++i) p *= x[i];
  return p;
}

}  // namespace plim

extern "C" {
int32_t plim_exp2i(int32_t k) { return plim::exp2i(k); }
int64_t plim_log2i(int64_t m) { return plim::log2i(m); }
int64_t plim_next_power_of_2(int64_t x) { return plim::next_power_of_2(x); }
void plim_next_power_of_2_exp(int64_t N, int64_t *N2, int64_t *t) {
  plim::next_power_of_2_exp(N, N2, t);
}
void plim_next_power_of_2_exp_int(int N, int *N2, int *t) {
  plim::next_power_of_2_exp_int(N, N2, t);
}
int64_t plim_m2K(int64_t m) { return plim::m2K(m); }
double plim_prod_real(const double *x, int64_t n) { return plim::prod_real(x, n); }
}
