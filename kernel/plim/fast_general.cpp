// The fast path of any dimension: the general instances of the shared
// templates, with the plan's d at run time.
#include "plim/fast.hpp"

namespace plim::fast {
template void trafo_fast<0>(plim_plan &);
template void adjoint_fast<0>(plim_plan &);
}  // namespace plim::fast
