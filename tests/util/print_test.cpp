// Exact output of the vector printers, and their exit on a null vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plim.h"
#include "util/child_process.hpp"

namespace {

using plimtest::run_in_child;

// Compares the vector printers' output byte for byte, running each call in a child process that
// captures its streams and exit status. Headers contain the vector's address, which this helper
// formats with the same %p conversion, because its form depends on the C library. The expected
// text is built in the parent, so the vector must have the same address in the child. A null
// vector ends the process, which the child also keeps away from the test run.
std::string address(const void *p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

TEST(PrintDouble, NumberedRowsOfEight) {
  const double x[10] = {1.0, -2.5, 0.0, 1e-5, 123456.0, -0.04, 9.96, 1e300, -7.0, 0.25};
  const auto r = run_in_child([&] { plim_vpr_double(x, 10, "vec"); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0);
  // Ten values make a row of eight and a row of two, labelled with the index of their first value,
  // 0 and 8. One decimal rounds 9.96 up to +1.0E+01, and 1e300 needs a third exponent digit. The
  // last value keeps its comma too.
  EXPECT_EQ(r.out, "\n vec, adr=" + address(x) +
                       "\n"
                       "     0.\t+1.0E+00,-2.5E+00,+0.0E+00,+1.0E-05,+1.2E+05,-4.0E-02,+1.0E+01,"
                       "+1.0E+300,\n"
                       "     8.\t-7.0E+00,+2.5E-01,\n");
}

TEST(PrintDouble, FullRowGetsNoExtraLineEnd) {
  const double x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto r = run_in_child([&] { plim_vpr_double(x, 8, "t"); });
  // The eighth value already ends the row, so exactly one line end may follow it.
  EXPECT_EQ(r.out, "\n t, adr=" + address(x) +
                       "\n     0.\t+1.0E+00,+2.0E+00,+3.0E+00,+4.0E+00,+5.0E+00,+6.0E+00,+7.0E+00,"
                       "+8.0E+00,\n");
}

TEST(PrintDouble, WithoutTextOneValuePerLine) {
  const double x[2] = {1.0, -2.5};
  const auto r = run_in_child([&] { plim_vpr_double(x, 2, nullptr); });
  // A null text selects the plain form: no header, address or row label, and six decimals instead
  // of one.
  EXPECT_EQ(r.out, "+1.000000E+00,\n-2.500000E+00,\n");
}

TEST(PrintDouble, EmptyAndNegativeLengthsPrintTheHeaderOnly) {
  const double x[1] = {1.0};
  const std::string header = "\n h, adr=" + address(x) + "\n";
  EXPECT_EQ(run_in_child([&] { plim_vpr_double(x, 0, "h"); }).out, header);
  // The extra line end follows the C remainder of the length by eight: -3 % 8 is -3, not zero,
  // while -8 % 8 and 0 % 8 are zero and add nothing.
  EXPECT_EQ(run_in_child([&] { plim_vpr_double(x, -3, "h"); }).out, header + "\n");
  EXPECT_EQ(run_in_child([&] { plim_vpr_double(x, -8, "h"); }).out, header);
  EXPECT_EQ(run_in_child([&] { plim_vpr_double(x, 0, nullptr); }).out, "");
}

TEST(PrintComplex, NumberedRowsOfFour) {
  fftw_complex x[5] = {{1.0, -1.0}, {0.0, 2.5}, {-3.0, 0.0}, {1e-10, 1e10}, {0.5, -0.5}};
  const auto r = run_in_child([&] { plim_vpr_complex(x, 5, "z"); });
  EXPECT_EQ(r.exit_code, 0);
  // Rows hold four complex values, so the fifth starts a row labelled 4. The sign of the imaginary
  // part is the only separator between the two parts.
  EXPECT_EQ(r.out, "\n z, adr=" + address(x) +
                       "\n"
                       "     0.\t+1.0E+00-1.0E+00i,+0.0E+00+2.5E+00i,-3.0E+00+0.0E+00i,"
                       "+1.0E-10+1.0E+10i,\n"
                       "     4.\t+5.0E-01-5.0E-01i,\n");
  fftw_complex four[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  EXPECT_EQ(run_in_child([&] { plim_vpr_complex(four, 4, "f"); }).out,
            "\n f, adr=" + address(four) +
                "\n     0.\t+1.0E+00+2.0E+00i,+3.0E+00+4.0E+00i,+5.0E+00+6.0E+00i,"
                "+7.0E+00+8.0E+00i,\n");
}

TEST(PrintComplex, WithoutTextOneValuePerLine) {
  fftw_complex x[2] = {{1.0, -1.0}, {-0.125, 3.0}};
  const auto r = run_in_child([&] { plim_vpr_complex(x, 2, nullptr); });
  EXPECT_EQ(r.out, "+1.000000E+00-1.000000E+00i,\n-1.250000E-01+3.000000E+00i,\n");
}

TEST(PrintNull, ExitsWithStatusMinusOne) {
  const char *texts[] = {"text", nullptr};
  for (const char *text : texts) {
    const auto rd = run_in_child([text] {
      // Has no line end, so it may still sit in the stdio buffer when the printer ends the
      // process; it must nevertheless come out, ahead of the message.
      std::printf("before ");
      plim_vpr_double(nullptr, 4, text);
    });
    EXPECT_TRUE(rd.exited);
    // The system keeps only the low eight bits of an exit status, so -1 arrives as 255.
    EXPECT_EQ(rd.exit_code, 255);
    EXPECT_EQ(rd.out, "before null pointer\n");
    EXPECT_EQ(rd.err, "");
    const auto rc = run_in_child([text] { plim_vpr_complex(nullptr, 4, text); });
    EXPECT_TRUE(rc.exited);
    EXPECT_EQ(rc.exit_code, 255);
    EXPECT_EQ(rc.out, "null pointer\n");
  }
}

}  // namespace
