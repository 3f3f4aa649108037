// Running a piece of code in a child process, to check the exact text and
// exit status of the library's fatal paths, and re-running this test binary
// under a different OpenMP environment (read once, when the runtime starts).
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace plimtest {

struct ChildResult {
  bool exited = false;  // normal termination; then exit_code is set
  int exit_code = -1;
  bool signaled = false;  // killed by a signal; then signal is set
  int signal = 0;
  std::string out, err;  // everything written to stdout and stderr
};

namespace detail {

// Reads both pipes to their ends without letting either fill up.
inline void drain(int fd_out, int fd_err, std::string &out, std::string &err) {
  pollfd fds[2] = {{fd_out, POLLIN, 0}, {fd_err, POLLIN, 0}};
  std::string *dst[2] = {&out, &err};
  int open_count = 2;
  char buf[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        dst[i]->append(buf, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

inline void decode(int status, ChildResult &r) {
  if (WIFEXITED(status)) {
    r.exited = true;
    r.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signaled = true;
    r.signal = WTERMSIG(status);
  }
}

// The parent's side once the child runs: closes the write ends, reads both
// pipes to their end and waits for the child's status.
inline ChildResult collect(pid_t pid, const int po[2], const int pe[2]) {
  close(po[1]);
  close(pe[1]);
  ChildResult r;
  drain(po[0], pe[0], r.out, r.err);
  int status = 0;
  waitpid(pid, &status, 0);
  decode(status, r);
  return r;
}

}  // namespace detail

// Runs fn in a forked child with stdout and stderr captured; a child whose
// fn returns exits with status 0. fn must not start OpenMP work (the
// runtime's thread pool does not survive fork).
template <class Fn>
ChildResult run_in_child(Fn fn) {
  std::fflush(stdout);
  std::fflush(stderr);
  int po[2], pe[2];
  if (pipe(po) != 0 || pipe(pe) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(po[1], STDOUT_FILENO);
    dup2(pe[1], STDERR_FILENO);
    close(po[0]);
    close(po[1]);
    close(pe[0]);
    close(pe[1]);
    fn();
    std::fflush(stdout);
    _exit(0);
  }
  return detail::collect(pid, po, pe);
}

// Name of the variable that marks a re-run of this binary as a child.
constexpr const char *kChildMarker = "PLIMTEST_CHILD";

// Re-runs this test binary with the given gtest filter and with the given
// variables replacing any of the same name in the environment (plus the
// child marker).
inline ChildResult run_self(const std::string &filter,
                            const std::vector<std::pair<std::string, std::string>> &vars) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = entry.rfind(std::string(kChildMarker) + "=", 0) == 0;
    for (const auto &v : vars) replaced = replaced || entry.rfind(v.first + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto &v : vars) env.push_back(v.first + "=" + v.second);
  env.push_back(std::string(kChildMarker) + "=1");
  std::vector<char *> envp;
  for (auto &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string exe = "/proc/self/exe";
  std::string filter_arg = "--gtest_filter=" + filter;
  char *argv[] = {exe.data(), filter_arg.data(), nullptr};

  int po[2], pe[2];
  if (pipe(po) != 0 || pipe(pe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, po[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, po[0]);
  posix_spawn_file_actions_addclose(&actions, pe[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    for (int fd : {po[0], po[1], pe[0], pe[1]}) close(fd);
    return ChildResult{};
  }
  return detail::collect(pid, po, pe);
}

// True inside a re-run started by run_self.
inline bool is_child_run() { return std::getenv(kChildMarker) != nullptr; }

}  // namespace plimtest
