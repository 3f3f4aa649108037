// Vector printers for debugging: numbered rows with a header when a text is
// given, one full-precision value per line otherwise.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "util/util.hpp"

namespace plim {
namespace {

// Prints a real or complex vector to stdout through one template, with an element type supplying
// the row length and the two value formats. The text argument selects the layout: numbered rows
// when it is non-null, otherwise a plain list.
struct RealElements {
  using value = double;
  static constexpr std::int64_t kRow = 8;
  static void print_short(const double &v) { std::printf("%+.1lE,", v); }
  static void print_long(const double &v) { std::printf("%+lE,\n", v); }
};

struct ComplexElements {
  using value = fftw_complex;
  static constexpr std::int64_t kRow = 4;
  static void print_short(const fftw_complex &v) { std::printf("%+.1lE%+.1lEi,", v[0], v[1]); }
  static void print_long(const fftw_complex &v) { std::printf("%+lE%+lEi,\n", v[0], v[1]); }
};

template <class E>
void print_vector(const typename E::value *x, std::int64_t n, const char *text) {
  // A null vector ends the process, even when n is 0.
  if (!x) {
    std::printf("null pointer\n");
    std::fflush(stdout);
    std::exit(-1);
  }
  constexpr std::int64_t R = E::kRow;
  if (text) {
    std::printf("\n %s, adr=%p\n", text, static_cast<const void *>(x));
    for (std::int64_t i = 0; i < n; ++i) {
      // The row label is the index of its first element: 10 reals print rows labelled 0 and 8.
      if (i % R == 0) std::printf("%6td.\t", static_cast<std::ptrdiff_t>(i));
      E::print_short(x[i]);
      if (i % R == R - 1) std::printf("\n");
    }
    // Closes a partly filled last row; full rows have already ended their own line.
    if (n % R != 0) std::printf("\n");
  } else {
    for (std::int64_t i = 0; i < n; ++i) E::print_long(x[i]);
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace plim

extern "C" {
void plim_vpr_double(const double *x, int64_t n, const char *text) {
  plim::print_vector<plim::RealElements>(x, n, text);
}
void plim_vpr_complex(fftw_complex *x, int64_t n, const char *text) {
  plim::print_vector<plim::ComplexElements>(x, n, text);
}
}
