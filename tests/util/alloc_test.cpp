// Allocation hooks, the fatal-error path and the assertion path.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plim.h"
#include "support/support.hpp"
#include "util/child_process.hpp"

namespace {

using plimtest::run_in_child;

// The C standard lets malloc(0) return null, so the test pins the stronger promise: each zero-byte
// request gets its own non-null block.
TEST(Alloc, DefaultPathServesZeroBytesAndAlignsForFftw) {
  void *a = plim_malloc(0);
  void *b = plim_malloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  void *c = plim_malloc(1000);
  ASSERT_NE(c, nullptr);
  // Blocks go straight to FFTW's SIMD code.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 16, 0u);
  // Writing all 1000 bytes gives a memory checker the chance to catch a block shorter than
  // requested.
  std::memset(c, 0xab, 1000);
  plim_free(a);
  plim_free(b);
  plim_free(c);
  plim_free(nullptr);
}

// A zero-byte request has to reach the hook as 0, not rounded up to 1. Only the two real blocks
// count as frees, which brings the outstanding count back to 2 - 2 = 0.
TEST(Alloc, HooksSeeEveryRequestUnchanged) {
  plimtest::AllocCounter counter;
  void *zero = plim_malloc(0);
  EXPECT_EQ(counter.allocations(), 1);
  EXPECT_EQ(counter.last_request(), 0u);
  void *block = plim_malloc(12345);
  EXPECT_EQ(counter.allocations(), 2);
  EXPECT_EQ(counter.last_request(), 12345u);
  plim_free(nullptr);  // a null block never reaches the hook
  EXPECT_EQ(counter.frees(), 0);
  plim_free(block);
  plim_free(zero);
  EXPECT_EQ(counter.frees(), 2);
  EXPECT_EQ(counter.outstanding(), 0);
}

void *null_hook(std::size_t) { return nullptr; }

TEST(Alloc, NullFromTheHookIsPassedOn) {
  // The hook is a process-wide pointer, so it is put back at the end; left in place, it would hand
  // null to later tests in this process. EXPECT rather than ASSERT keeps a failure from returning
  // before the restore.
  void *(*saved)(std::size_t) = plim_malloc_hook;
  plim_malloc_hook = &null_hook;
  EXPECT_EQ(plim_malloc(64), nullptr);
  plim_malloc_hook = saved;
}

// Printed with each message, so the count crosses the process boundary as text. A forked child
// increments its own copy, and a second call would show up as "[hook 2: ".
int die_calls = 0;
void counting_die_hook(const char *msg) {
  ++die_calls;
  std::fprintf(stderr, "[hook %d: %s]", die_calls, msg);
}

TEST(Die, ExitsWithStatusOneAndPrintsNothingWithoutHook) {
  // run_in_child exits with 0 when the lambda returns, so a status of 1 also shows that plim_die
  // did not come back.
  const auto r = run_in_child([] { plim_die("never shown\n"); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(Die, TellsTheHookOnceThenExits) {
  const auto r = run_in_child([] {
    // Set inside the child only, so the parent's hook stays as it was and needs no restore.
    plim_die_hook = &counting_die_hook;
    plim_die("boom\n");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "[hook 1: boom\n]");
}

TEST(Die, StandardStreamsAreFlushedOnExit) {
  const auto r = run_in_child([] {
    // Stdout is a pipe here and therefore fully buffered, so the text is still in the stdio buffer
    // when plim_die runs. The flush in run_in_child comes after the lambda and is not reached, so
    // the exit itself must write it out.
    std::printf("buffered");
    plim_die("x");
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "buffered");
}

// Drops the sanitizer's own notice of a failed allocation ("==pid==WARNING:
// ..."), which it writes to stderr before returning null.
std::string without_sanitizer_notes(const std::string &err) {
  std::string kept;
  std::size_t begin = 0;
  while (begin < err.size()) {
    std::size_t end = err.find('\n', begin);
    // Sets end one past the newline, or to the size of the text when the last line has none, so
    // each pass moves forward. For "==7==W\n[hook" the first line spans 0 to 7 and is dropped, and
    // "[hook" is kept.
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(begin, 2, "==") != 0) kept.append(err, begin, end - begin);
    begin = end;
  }
  return kept;
}

// A request no allocator can serve. These run as a re-run of this binary
// whose environment lets the sanitizer's allocator fail with null, as the
// C runtime's does, instead of reporting an error.
TEST(DieChild, ExhaustedAllocator) {
  // In an ordinary run of the whole suite this test would end the test process, so it skips unless
  // run_self set the marker.
  if (!plimtest::is_child_run()) GTEST_SKIP() << "runs as a child of Die tests";
  // The child is a fresh process that inherits no hook pointer, so the choice travels as an
  // environment variable.
  if (std::getenv("PLIMTEST_DIE_HOOK")) plim_die_hook = &counting_die_hook;
  // The parent tests look for gtest's RUN line in stdout, so it is pushed out before the
  // allocation ends the process.
  std::fflush(stdout);
  void *p = plim_malloc(SIZE_MAX / 2);
  std::fprintf(stderr, "returned %p\n", p);  // must not be reached
}

plimtest::ChildResult exhaust_allocator(bool with_hook) {
  const char *asan = std::getenv("ASAN_OPTIONS");
  // run_self replaces a variable of the same name, so options already set are carried over and the
  // new one is joined with a colon: "a=1" becomes "a=1:allocator_may_return_null=1".
  std::vector<std::pair<std::string, std::string>> vars = {
      {"ASAN_OPTIONS", std::string(asan && *asan ? asan : "") + (asan && *asan ? ":" : "") +
                           "allocator_may_return_null=1"}};
  if (with_hook) vars.emplace_back("PLIMTEST_DIE_HOOK", "1");
  return plimtest::run_self("DieChild.ExhaustedAllocator", vars);
}

TEST(Die, ExhaustedAllocatorEndsTheProcessThroughTheHook) {
  const auto r = exhaust_allocator(true);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  // The message ends in a newline, so the hook's text spans two lines; neither starts with "==",
  // and both survive the filter.
  EXPECT_EQ(without_sanitizer_notes(r.err), "[hook 1: plim_malloc: out of memory\n]");
  EXPECT_NE(r.out.find("[ RUN      ] DieChild.ExhaustedAllocator"), std::string::npos) << r.out;
}

TEST(Die, ExhaustedAllocatorWithoutHookExitsSilently) {
  const auto r = exhaust_allocator(false);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 1);
  // An empty stderr also rules out the child's "returned" line, so plim_malloc did not come back
  // with null.
  EXPECT_EQ(without_sanitizer_notes(r.err), "");
  EXPECT_NE(r.out.find("[ RUN      ] DieChild.ExhaustedAllocator"), std::string::npos) << r.out;
}

TEST(Assertion, FlushesStdoutWritesTheMessageAndAborts) {
  const auto r = run_in_child([] {
    // abort need not flush stdio buffers, so this text reaches the pipe only if the assertion path
    // flushes stdout first.
    std::printf("pending output");
    plim_assertion_failed("n > 0", 42, "some/file.cpp");
  });
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(r.out, "pending output");
  EXPECT_EQ(r.err, "plim: some/file.cpp:42: assertion failed: n > 0\n");
}

TEST(Assertion, IgnoresTheDieHook) {
  const auto r = run_in_child([] {
    // If the assertion path called this hook, its "[hook 1: " text would break the exact match on
    // stderr below.
    plim_die_hook = &counting_die_hook;
    plim_assertion_failed("0", 7, "f.c");
  });
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.err, "plim: f.c:7: assertion failed: 0\n");
}

}  // namespace
