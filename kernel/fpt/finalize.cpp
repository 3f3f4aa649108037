// Release of a polynomial transform set.
#include "fpt/fpt.hpp"
#include "util/util.hpp"

namespace plim::fpt {

void finalize(fpt_plan_set *set) { release(set); }

}  // namespace plim::fpt

extern "C" void fpt_finalize(fpt_plan_set *set) { plim::fpt::finalize(set); }
