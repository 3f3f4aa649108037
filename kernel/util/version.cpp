// Version and window name of this build.
#include "plim.h"

extern "C" void plim_get_version(unsigned *major, unsigned *minor, unsigned *patch) {
  *major = PLIM_VERSION_MAJOR;
  *minor = PLIM_VERSION_MINOR;
  *patch = PLIM_VERSION_PATCH;
}

extern "C" const char *plim_get_window_name(void) { return "kaiserbessel"; }
