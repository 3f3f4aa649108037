// The node kernels built for the baseline, SSE2, with the compiler flags of
// kernel/CMakeLists.txt; node_kernels.cpp chooses among the sets at run time.
#define PLIM_NODE_KERNELS_FN node_kernels_sse2
#include "plim/node_kernels.hpp"
