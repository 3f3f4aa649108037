/* A C runtime generator that always draws its largest value, RAND_MAX:
 * linked into a program beside libplim it replaces the generator behind
 * plim_drand48 and the random fillers, so the program meets the edge of
 * their ranges on every draw. */
#include <stdlib.h>

int rand(void) { return RAND_MAX; }
