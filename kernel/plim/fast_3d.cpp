// The 3-dimensional fast path: instances of the shared templates.
#include "plim/fast.hpp"

namespace plim::fast {
template void trafo_fast<3>(plim_plan &);
template void adjoint_fast<3>(plim_plan &);
}  // namespace plim::fast
