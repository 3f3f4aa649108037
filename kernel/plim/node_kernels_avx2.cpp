// The node kernels built for 256-bit registers with fused multiply-add
// (AVX2, FMA), with the compiler flags of kernel/CMakeLists.txt;
// node_kernels.cpp chooses among the sets at run time.
#define PLIM_NODE_KERNELS_FN node_kernels_avx2
#include "plim/node_kernels.hpp"
