// (placeholder, filled in by the core work in progress)
#include "plim/core.hpp"

namespace plim::core {
void fft_threads_init() {}
}  // namespace plim::core
