// The neighbour lists: appending an entry, finding a neighbour's entry and
// counting a node's neighbours.
#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {

void insert(std::int32_t k, std::int32_t lp, Lists t, std::int32_t &free) {
  const std::int32_t after = t.next[lp];
  t.nbr[free] = k;
  t.next[free] = after;
  t.next[lp] = free;
  ++free;
}

// The last entry itself is never compared: it is where the walk ends, and it
// is also the answer when nb is the (possibly negated) last neighbour.
std::int32_t lstptr(std::int32_t lpl, std::int32_t nb, View t) {
  for (std::int32_t lp = t.next[lpl]; lp != lpl; lp = t.next[lp]) {
    if (t.nbr[lp] == nb) return lp;
  }
  return lpl;
}

std::int32_t nbcnt(std::int32_t lpl, Ones<const std::int32_t> next) {
  std::int32_t count = 1;
  for (std::int32_t lp = next[lpl]; lp != lpl; lp = next[lp]) ++count;
  return count;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void insert_(const int32_t *k, const int32_t *lp, int32_t *nbr, int32_t *nbr_next,
             int32_t *nbr_free) {
  insert(*k, *lp, Lists(nbr, nbr_next, nullptr), *nbr_free);
}

int32_t lstptr_(const int32_t *lpl, const int32_t *nb, const int32_t *nbr,
                const int32_t *nbr_next) {
  return lstptr(*lpl, *nb, View(nbr, nbr_next, nullptr));
}

int32_t nbcnt_(const int32_t *lpl, const int32_t *nbr_next) {
  return nbcnt(*lpl, Ones<const int32_t>(nbr_next));
}

}  // extern "C"
