// Allocation through replaceable hooks, the fatal-error path and the
// assertion path.
#include <fftw3.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "util/util.hpp"

extern "C" {
void *(*plim_malloc_hook)(size_t n) = nullptr;
void (*plim_free_hook)(void *p) = nullptr;
void (*plim_die_hook)(const char *msg) = nullptr;
}

namespace plim {

namespace {

// Plans keep arrays of tens to hundreds of megabytes (grids, window tables,
// nodes), which the transforms read in an order unrelated to memory. With
// 4 KiB pages each such array costs one page fault per page at set-up and a
// nested page walk per miss in the transforms; asking for transparent huge
// pages on the 2 MiB-aligned interior of a large block cuts both by a factor
// of 512. The block itself is still the FFT library's; where the system does
// not offer huge pages, the advice fails and changes nothing.
constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
constexpr std::size_t kAdviseFrom = std::size_t{4} << 20;

void advise_huge_pages(void *p, std::size_t n) {
  if (n < kAdviseFrom) return;
  const std::uintptr_t begin =
      (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void *alloc(std::size_t n) {
  // A hook takes over completely: its size and its result pass unchanged.
  if (auto hook = plim_malloc_hook) return hook(n);
  // FFTW's allocator aligns for its SIMD code; a 0-byte request is served
  // as 1 byte so that a distinct, valid block always comes back.
  void *p = fftw_malloc(n ? n : 1);
  if (!p) die("plim_malloc: out of memory\n");
  advise_huge_pages(p, n);
  return p;
}

void release(void *p) {
  if (!p) return;
  if (auto hook = plim_free_hook) {
    hook(p);
    return;
  }
  fftw_free(p);
}

void die(const char *msg) {
  if (auto hook = plim_die_hook) hook(msg);
  std::exit(EXIT_FAILURE);
}

void assertion_failed(const char *expr, int line, const char *file) {
  std::fflush(stdout);
  std::fprintf(stderr, "plim: %s:%d: assertion failed: %s\n", file, line, expr);
  std::abort();
}

}  // namespace plim

extern "C" void *plim_malloc(size_t n) { return plim::alloc(n); }
extern "C" void plim_free(void *p) { plim::release(p); }
extern "C" void plim_die(const char *msg) { plim::die(msg); }
extern "C" void plim_assertion_failed(const char *expr, int line, const char *file) {
  plim::assertion_failed(expr, line, file);
}
