// PLIM_BENCH_SMALLPAGES=1: the plans' arrays from an allocation hook that
// gives plain FFTW blocks, without the library's advice of transparent huge
// pages, so that a benchmark shows what the page faults at set-up and the
// page walks of arrays read at random cost.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdlib>

#include "plim.h"

namespace bench {

inline void *small_page_alloc(std::size_t n) { return fftw_malloc(n ? n : 1); }
inline void small_page_free(void *p) { fftw_free(p); }

// Installs the hook where the environment asks for it.
inline void small_pages_if_asked() {
  const char *v = std::getenv("PLIM_BENCH_SMALLPAGES");
  if (v && v[0] == '1') {
    plim_malloc_hook = small_page_alloc;
    plim_free_hook = small_page_free;
  }
}

}  // namespace bench
