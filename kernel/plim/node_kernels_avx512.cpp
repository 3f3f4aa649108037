// The node kernels built for 512-bit registers (AVX-512 F, DQ, VL), with the compiler flags of
// kernel/CMakeLists.txt; node_kernels.cpp chooses among the sets at run time.
#define PLIM_NODE_KERNELS_FN node_kernels_avx512
#include "plim/node_kernels.hpp"
