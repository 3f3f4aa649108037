/* Quickstart: what this build of plim is. */
#include <stdio.h>

#include "plim.h"

int main(void) {
  unsigned major, minor, patch;
  plim_get_version(&major, &minor, &patch);
  printf("plim %u.%u.%u, window %s\n", major, minor, patch,
         plim_get_window_name());
  return 0;
}
