/*
 * Runs selected tests of this same executable in a forked and re-executed child with an adjusted
 * environment, and reports whether any test actually started there. The parent creates an empty
 * temporary file and passes its path in NRV_CHILD_TEST_STARTED. In the child, a static initialiser
 * sees that variable and appends a listener that adds one byte to the file at each test start.
 * After waiting, the parent treats a non-empty file as proof that a test ran, deletes the file,
 * and turns the exit status or signal into one result.
 */
#include "tests/common/Child_Test.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

extern char** environ;

namespace nrv_test {

namespace {

// Where a child process marks each test it starts: one byte per test, written
// at the start, so that a child which ends itself early (_Exit) still counts.
constexpr const char* kStartedTests = "NRV_CHILD_TEST_STARTED";

class Started_Tests : public ::testing::EmptyTestEventListener {
 public:
  explicit Started_Tests(const char* path) : path_(path) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    // O_APPEND without O_CREAT means a missing file just skips the mark; the unbuffered write
    // survives a child that later ends with _Exit.
    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = write(fd, "+", 1);
    close(fd);
  }

 private:
  std::string path_;
};

// In a child, before its tests run.
[[maybe_unused]] const bool kMarking = [] {
  // Evaluated at static initialisation, so the listener is in place before the first test starts;
  // in the parent the variable is unset and nothing is appended.
  if (const char* path = getenv(kStartedTests))
    ::testing::UnitTest::GetInstance()->listeners().Append(new Started_Tests(path));
  return true;
}();

// This environment with each "NAME=value" of `changes` in place of NAME's value.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // Drops every entry whose name matches any change's name, then appends all changes, so PATH=/a
    // with change PATH=/b leaves only PATH=/b, at the end.
    for (const std::string& change : changes) replaced = replaced || name_of(change) == name_of(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), changes.begin(), changes.end());
  return env;
}

}  // namespace

int run_child_test(const std::string& filter, const std::vector<std::string>& env) {
  // mkstemp rewrites the XXXXXX in place, so the name must be a writable array; the file it
  // creates is empty.
  char started[] = "/tmp/nrv-child-test-XXXXXX";
  const int fd = mkstemp(started);
  if (fd < 0) return -1;
  close(fd);

  std::vector<std::string> changes = env;
  changes.push_back(std::string(kStartedTests) + "=" + started);
  std::vector<std::string> environment = changed_environment(changes);
  std::vector<char*> envp;
  // envp points into the strings of `environment`, which must stay alive until execve.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter_arg = "--gtest_filter=" + filter;
  std::string disabled_arg = "--gtest_also_run_disabled_tests";
  char* argv[] = {exe.data(), filter_arg.data(), disabled_arg.data(), nullptr};

  const pid_t pid = fork();
  if (pid == 0) {
    execve(exe.c_str(), argv, envp.data());
    // If execve fails, _exit ends the forked copy without running its atexit handlers, and the
    // parent sees status 127.
    _exit(127);
  }
  int status = 0;
  const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
  struct stat marks {};
  const bool ran = stat(started, &marks) == 0 && marks.st_size > 0;
  ::remove(started);

  int result = -1;
  // A signal maps to 128 plus its number, e.g. SIGSEGV (11) gives 139.
  if (waited) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // A clean exit with no mark, e.g. a filter matching nothing, becomes kNoChildTestRan (125).
  if (result == 0 && !ran) result = kNoChildTestRan;
  if (result == kNoChildTestRan)
    std::fprintf(stderr, "child test %s: no test ran\n", filter.c_str());
  else if (result != 0)
    std::fprintf(stderr, "child test %s: exit status %d\n", filter.c_str(), result);
  return result;
}

}  // namespace nrv_test
