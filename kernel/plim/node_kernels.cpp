// The node kernels of the widest instruction set the processor has, chosen
// once: AVX-512 (F, DQ, VL), else AVX2 with FMA, else the SSE2 baseline that
// every x86-64 has. The processor's answer (and so the choice) is fixed for
// the process, so one plan gives the same bits on every run.
#include <atomic>

#include "node_kernel_parts.h"
#include "plim/node_kernels_table.hpp"
#include "plim/window.hpp"

namespace plim::fast {

// A set's table is the sum of its parts, each compiled on its own
// (kernel/CMakeLists.txt).
#define PLIM_DECLARE_PART(set, name) void node_kernels_##set##_##name(NodeKernels &k);
#define PLIM_FILL_PART(set, name) node_kernels_##set##_##name(k);
#define PLIM_NODE_KERNEL_SET(set)                \
  PLIM_NODE_KERNEL_PARTS(PLIM_DECLARE_PART, set) \
  void node_kernels_##set(NodeKernels &k) { PLIM_NODE_KERNEL_PARTS(PLIM_FILL_PART, set) }
PLIM_NODE_KERNEL_SET(sse2)
PLIM_NODE_KERNEL_SET(avx2)
PLIM_NODE_KERNEL_SET(avx512)

namespace {

struct Sets {
  NodeKernels table[3];
  int levels = 1;
  std::atomic<int> chosen{0};
  Sets() {
    node_kernels_sse2(table[0]);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
      node_kernels_avx2(table[1]);
      levels = 2;
      if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
          __builtin_cpu_supports("avx512vl")) {
        node_kernels_avx512(table[2]);
        levels = 3;
      }
    }
#endif
    chosen = levels - 1;
  }
};

Sets &sets() {
  static Sets s;
  return s;
}

}  // namespace

void evaluate_window(double *w, double x, int64_t u, int64_t n, int64_t m, double b) {
  window::evaluate(w, x, u, n, m, b);
}

int node_kernel_levels() { return sets().levels; }

const NodeKernels &node_kernels() {
  Sets &s = sets();
  return s.table[s.chosen.load(std::memory_order_relaxed)];
}

void select_node_kernels(int level) {
  Sets &s = sets();
  s.chosen = level < 0 ? 0 : level >= s.levels ? s.levels - 1 : level;
}

}  // namespace plim::fast
