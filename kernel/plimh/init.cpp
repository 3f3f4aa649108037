// The sparse plan's set-up requires a Gaussian window; the library's window
// is the Kaiser-Bessel window, so it says so and leaves the plan as it was.
// A host fills the record itself (include/plim.h).
#include <cstdio>

#include "plim.h"

extern "C" void plimh_init(plimh_plan *, int, int, int, int, int, unsigned) {
  std::fputs("\nError in kernel/plimh_init: require GAUSSIAN window function\n", stderr);
}
