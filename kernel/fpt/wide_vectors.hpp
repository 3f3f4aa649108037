// Kernels of the polynomial transform built for the baseline and for wider
// vectors in one source: a body written once (always inlined) is compiled
// into one function per instruction set by the target attributes below,
// and the widest set the processor has (the core's choice of sets, fixed
// for the process) picks the function, so that one machine always takes
// the same version and gives the same bits. No contraction into fused
// multiply-adds is asked for.
#pragma once

#include "plim/node_kernels_table.hpp"

#define PLIM_FPT_BODY [[gnu::always_inline]] inline
#define PLIM_FPT_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx2")))
#define PLIM_FPT_AVX2 __attribute__((target("avx2")))

// One function per instruction set of a templated body name##_body<targ>
// (written once, always inlined) and name##_version<targ>(), the one the
// processor takes. tparam declares the template parameter, params and args
// the function's parameters and the call's arguments, in parentheses.
#define PLIM_FPT_VERSIONS(tparam, targ, name, params, args)                              \
  template <tparam>                                                                      \
  PLIM_FPT_AVX512 void name##_avx512 params {                                            \
    name##_body<targ> args;                                                              \
  }                                                                                      \
  template <tparam>                                                                      \
  PLIM_FPT_AVX2 void name##_avx2 params {                                                \
    name##_body<targ> args;                                                              \
  }                                                                                      \
  template <tparam>                                                                      \
  void name##_base params {                                                              \
    name##_body<targ> args;                                                              \
  }                                                                                      \
  template <tparam>                                                                      \
  auto name##_version() {                                                                \
    static decltype(&name##_base<targ>)                                                  \
        const versions[3] = {name##_base<targ>, name##_avx2<targ>, name##_avx512<targ>}; \
    return versions[::plim::fpt::vector_level()];                                        \
  }

namespace plim::fpt {

// 2 for AVX-512, 1 for AVX2, 0 for the baseline.
inline int vector_level() {
#if defined(__x86_64__)
  return fast::node_kernel_levels() - 1;
#else
  return 0;
#endif
}

}  // namespace plim::fpt
