// The simulated site keeps what management calls change, in this process and
// the next one over the same system root: the model's JSON form round-trips,
// a change is seen by a second process (sim_state_helper) and back, a
// rewritten or other site starts from its file, a reload starts every process
// over, and two processes changing at once lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SimLibrary.h"
#include "sim/SiteCodec.h"
#include "sim/SiteLoader.h"
#include "sim/SimSite.h"

// environ is declared by hand so start() can copy this process's environment into the helper's.
extern char** environ;

namespace nrvsim_test {
namespace {

using nrvsim::Site;

Site loaded(const std::string& path) {
  const nrvsim::LoadResult r = nrvsim::load_site_file(path);
  EXPECT_TRUE(r.ok) << r.error;
  return r.loaded.site;
}

// The site is encoded, rendered to text and parsed back before decoding. The text form, not just
// the JSON object, must therefore carry every value.
Site round_trip(const Site& site) {
  return nrvsim::decode_site(nlohmann::json::parse(nrvsim::json_text(nrvsim::encode_site(site))));
}

TEST(SiteCodec, EverySiteRoundTrips) {
  const Site sample = loaded(sample_site());
  EXPECT_EQ(round_trip(sample), sample);

  const char* build = std::getenv("NRV_BUILD_DIR");
  // The generated site goes into NRV_BUILD_DIR, or into the current directory when that is unset.
  const std::string generated = std::string(build ? build : ".") + "/sim_state_generated_site.json";
  const std::string cmd = "/usr/bin/python3 " + std::string(NRVSIM_SOURCE_DIR) +
                          "/tools/gen_site.py --cards 2 --ports 2 --targets 2 --luns 20 -o " + generated;
  // A nonzero exit from the generator fails the test before loading.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Site large = loaded(generated);
  EXPECT_EQ(round_trip(large), large);

  // What the site file cannot say but calls and odd hardware can.
  Site odd = sample;
  nrvsim::Card& card = odd.cards[0];
  card.ports[0].sff.present = card.ports[0].sff.diagnostics = true;
  // Infinities and the smallest denormal check that the codec keeps float values JSON numbers
  // cannot write directly.
  card.ports[0].sff.temperature = std::numeric_limits<float>::infinity();
  card.ports[0].sff.vcc = -std::numeric_limits<float>::infinity();
  card.ports[0].sff.rx_power = std::numeric_limits<float>::denorm_min();
  nrvsim::Function& fn = card.functions[0];
  static constexpr char kOddText[] = "quote\" back\\ nul\0 tab\t \xc3\xa9";
  // The text holds an embedded nul. It is therefore built from the array size minus the
  // terminator, since building from the pointer alone would stop at the nul.
  fn.initiator.auth.initiator_secret = std::string(kOddText, sizeof kOddText - 1);
  // Overrides of three kinds (the largest 64-bit number, a 32-bit 7 and the text "7") must each
  // decode back to the same kind.
  fn.hba_overrides[600] = std::numeric_limits<uint64_t>::max();
  fn.hba_overrides[601] = uint32_t{7};
  fn.hba_overrides[602] = std::string("7");
  fn.statistics[1000] = std::numeric_limits<uint64_t>::max();
  fn.volatile_names = true;
  fn.id = nrvsim::Wwn{0x10, 0, 0, 0x90, 0xfa, 1, 2, 3};
  odd.diagnostics[9] = nrvsim::DiagRun{fn.id, 3, 5};
  odd.registrations = {4, 7};
  odd.library.debug_trace_level = 11;
  EXPECT_EQ(round_trip(odd), odd);

  // A stored text that is not UTF-8 is written, not refused.
  fn.initiator.alias = "\xff\xfe";
  EXPECT_NO_THROW(nrvsim::json_text(nrvsim::encode_site(odd)));
}

// Each test has a system root and a copy of the sample site of its own.
class State : public ::testing::Test {
 protected:
  // Each test gets a root under the outer NRV_SYSROOT named after the test. It is wiped first so
  // state kept by an earlier run cannot leak in. NRV_SYSROOT then points at it for this process
  // and for helpers started with with_root.
  void SetUp() override {
    ASSERT_TRUE(lrmapi().ok()) << dlerror();
    outer_root_ = std::getenv("NRV_SYSROOT");
    root_ = outer_root_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "' && mkdir -p '" + root_ + "'").c_str()), 0);
    ::setenv("NRV_SYSROOT", root_.c_str(), 1);
    site_ = root_ + "/site.json";
    std::ifstream in(sample_site());
    std::stringstream text;
    text << in.rdbuf();
    // The sample text is kept so tests can later rewrite the site file or copy it to another path.
    sample_text_ = text.str();
    std::ofstream(site_) << sample_text_;
    ASSERT_TRUE(nrvsim::SimSite::instance().reload(site_));
    RM_ADAPTER_INSTANCE pair{0, 0};
    RM_LOCAL_HBA_INFO_V4 info{};
    ASSERT_EQ(SIM_CALL(lrmapi(), RM_GetLocalHBAInfoV4, &pair, &info), 0u);
    first_ = info.wwpn;
  }
  // The outer root is restored before the sample is reloaded, so later tests do not run against
  // this test's root.
  void TearDown() override {
    ::setenv("NRV_SYSROOT", outer_root_.c_str(), 1);
    nrvsim::SimSite::instance().reload(sample_site());
  }

  // Starts the helper with this process's environment, NRV_SITE = `site`
  // and, unless `with_root`, no NRV_SYSROOT; its stdout goes to `out`.
  pid_t start(const std::vector<std::string>& args, const std::string& site, bool with_root, int out = -1) {
    // NRV_SITE comes first and any inherited NRV_SITE is skipped, so the child sees only the one
    // passed in.
    std::vector<std::string> env{"NRV_SITE=" + site};
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      if (var.rfind("NRV_SITE=", 0) == 0 || (!with_root && var.rfind("NRV_SYSROOT=", 0) == 0)) continue;
      env.push_back(var);
    }
    std::vector<std::string> argv{NRVSIM_STATE_HELPER};
    argv.insert(argv.end(), args.begin(), args.end());
    auto pointers = [](std::vector<std::string>& v) {
      std::vector<char*> p;
      for (auto& s : v) p.push_back(s.data());
      p.push_back(nullptr);
      return p;
    };
    // The char pointers point into argv and env, which live until start returns, past fork and
    // execve.
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    const pid_t pid = ::fork();
    // If execve fails, the child leaves through _exit(127), so finish reports 127.
    if (pid == 0) {
      if (out >= 0) ::dup2(out, STDOUT_FILENO);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
    return pid;
  }
  // Returns the exit code, or -1 when waitpid fails or the child did not exit normally (for
  // example, killed by a signal).
  static int finish(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Runs the helper to its end; its output, or "exit <n>" when it failed.
  std::string run(const std::vector<std::string>& args, const std::string& site = "", bool with_root = true) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t pid = start(args, site.empty() ? site_ : site, with_root, pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    const int code = finish(pid);
    // A failing helper yields text like "exit 127", which never equals an expected JSON answer.
    return code == 0 ? text : "exit " + std::to_string(code);
  }
  static std::string here(const char* pointer) {
    std::vector<char> text(1 << 16);
    // A negative result means absent. Otherwise the nul-terminated text is taken.
    return nrvsim_state(pointer, text.data(), text.size()) < 0 ? "absent" : std::string(text.data());
  }
  HBA_UINT32 retention() {
    HBA_UINT32 count = 0;
    EXPECT_EQ(SIM_CALL(lrmapi(), LRM_GetDumpRetentionCount, first_, &count), 0u);
    return count;
  }

  std::string outer_root_, root_, site_, sample_text_;
  HBA_NAME first_{};
};

TEST_F(State, AChangeIsSeenByTheNextProcessAndBack) {
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetDumpRetentionCount, first_, 42), 0u);
  // A value set here is read by a separate process through a JSON pointer. The helper's write of 7
  // is then seen here without any reload.
  EXPECT_EQ(run({"get", "/library/dump_retention"}), "42");
  EXPECT_EQ(run({"retention", "7"}), "");
  EXPECT_EQ(retention(), 7u);
  EXPECT_EQ(here("/library/dump_retention"), "7");

  // Private: the directory 0700, the state 0600.
  struct stat st {};
  ASSERT_EQ(::stat((root_ + "/var/lib/nrvsim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root_ + "/var/lib/nrvsim/site-state.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(State, ARefusedCallKeepsNothing) {
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetDumpRetentionCount, first_, 42), 0u);
  EXPECT_NE(SIM_CALL(lrmapi(), LRM_SetDebugTraces, 0x3, 12), 0u);  // level beyond 11
  // After the refused call, another process still sees level 0.
  EXPECT_EQ(run({"get", "/library/debug_trace_level"}), "0");
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetDebugTraces, 0x3, 9), 0u);
  EXPECT_EQ(run({"get", "/library/debug_trace_level"}), "9");
}

TEST_F(State, ARewrittenOrOtherSiteStartsFromItsFile) {
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetDumpRetentionCount, first_, 42), 0u);
  const std::string other = root_ + "/other.json";
  std::ofstream(other) << sample_text_;
  // Both a different site file and a helper without a system root start from the file's 10. The
  // kept 42 is seen only through the same file under root_.
  EXPECT_EQ(run({"get", "/library/dump_retention"}, other), "10");
  EXPECT_EQ(run({"get", "/library/dump_retention"}, site_, false), "10");  // no system root: nothing kept
  EXPECT_EQ(run({"get", "/library/dump_retention"}), "42");

  // Rewriting the file, here with one extra newline, makes the next process start from the file's
  // 10 instead of the kept 42. nrvsim_reload(nullptr) returning 1 then brings this process to 10
  // as well.
  std::ofstream(site_) << sample_text_ << "\n";
  EXPECT_EQ(run({"get", "/library/dump_retention"}), "10");
  ASSERT_EQ(nrvsim_reload(nullptr), 1);
  EXPECT_EQ(retention(), 10u);
}

TEST_F(State, AReloadStartsEveryProcessOver) {
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetDumpRetentionCount, first_, 42), 0u);
  ASSERT_EQ(run({"get", "/library/dump_retention"}), "42");
  // A reload in this process also drops the kept 42 for the next helper.
  ASSERT_EQ(nrvsim_reload(nullptr), 1);
  EXPECT_EQ(retention(), 10u);
  EXPECT_EQ(run({"get", "/library/dump_retention"}), "10");
}

// Two helpers and this process each register 40 times at once. All 3 * 40 = 120 registrations must
// remain, so no process may overwrite another's update.
TEST_F(State, ChangesOfTwoProcessesAtOnceAreAllKept) {
  constexpr int kEach = 40;
  const pid_t a = start({"register", std::to_string(kEach)}, site_, true);
  const pid_t b = start({"register", std::to_string(kEach)}, site_, true);
  void* mine = nullptr;
  for (int i = 0; i < kEach; ++i)
    ASSERT_EQ(SIM_CALL(lrmapi(), LRM_RegisterForAdapterPortEvents, first_,
                       [](void*, HBA_NAME, HBA_UINT32) {}, nullptr, &mine),
              0u);
  ASSERT_EQ(finish(a), 0);
  ASSERT_EQ(finish(b), 0);
  const auto registrations = nlohmann::json::parse(here("/registrations"));
  EXPECT_EQ(registrations.size(), 3u * kEach);
}

TEST_F(State, TheTestEntryAnswersJsonAndItsLength) {
  // Answers are JSON text, so a string comes back quoted. A missing index or a pointer without a
  // leading slash gives a negative result.
  EXPECT_EQ(here("/cards/0/model"), "\"" + loaded(site_).cards[0].model + "\"");
  EXPECT_EQ(here("/cards/99"), "absent");
  EXPECT_EQ(here("no slash"), "absent");
  char small[4];
  // With 4 bytes, three characters and a nul are written ("\"/v"). The return is still the full
  // length, 20 for "\"/var/crash/norvane\"".
  const int full = nrvsim_state("/library/dump_directory", small, sizeof small);
  EXPECT_EQ(full, static_cast<int>(std::string("\"/var/crash/norvane\"").size()));
  EXPECT_STREQ(small, "\"/v");
  EXPECT_EQ(nrvsim_state(nullptr, small, sizeof small), -1);
}

}  // namespace
}  // namespace nrvsim_test
