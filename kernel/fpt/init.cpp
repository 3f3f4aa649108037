// Set-up of a polynomial transform set.
#include "fpt/fpt.hpp"
#include "util/util.hpp"

namespace plim::fpt {

fpt_plan_set *init(int M, int t, std::uint32_t flags) {
  auto *set = static_cast<fpt_plan_set *>(alloc(sizeof(fpt_plan_set)));
  *set = fpt_plan_set{};
  set->flags = flags;
  set->transform_count = M;
  set->degree_log2 = t;
  set->degree_bound = 1 << t;
  return set;
}

}  // namespace plim::fpt

extern "C" fpt_plan_set *fpt_init(int M, int t, uint32_t flags) {
  return plim::fpt::init(M, t, flags);
}
