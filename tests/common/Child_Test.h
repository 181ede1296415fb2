// Running one test of this executable in a fresh child process: for what a
// process fixes once (the dynamic loader's search path, the simulator's site,
// a library initialised once per process) and for outcomes that end a process.
//
// The child tests are written DISABLED_ so that only their parent runs them.
// A parent fails when its filter selects no test: a child renamed or removed
// cannot turn its parent into a test that passes without running anything.
#pragma once

#include <string>
#include <vector>

namespace nrv_test {

// What run_child_test answers when the child ran no test at all.
inline constexpr int kNoChildTestRan = 125;

// Runs the tests of this executable that the gtest `filter` selects (disabled
// tests included) in a child process whose environment is this one's with
// each "NAME=value" of `env` set in its place.  Waits for the child (the test's
// own time-out bounds it).  Returns 0 when the child ran at least one test and
// every one passed; kNoChildTestRan when it ran none; the child's exit status
// when a test failed, 128 + the signal's number when a signal ended it, and -1
// when it could not be started.  Each outcome but 0 is also printed.
int run_child_test(const std::string& filter, const std::vector<std::string>& env = {});

}  // namespace nrv_test
