// The record logs through the real module in the CIMOM stand-in over the
// sample site: SetLogParams, ClearLog and RequestStateChange with their
// return values, the provider's records and the driver lines as log entries
// and associations, settings read back at once and after a restart, and no
// trace path a client names ever leading outside the module's log directory.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

std::string sysroot() { return std::getenv("NRV_SYSROOT"); }
std::string log_directory() { return sysroot() + "/opt/kelvar/platform/log"; }

// Size and change time of a file (0s when absent): what a write would change.
std::pair<off_t, long> footprint(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_size, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000L};
}

class Record_Logs : public Service_Test {
 protected:
  void SetUp() override {
    for (const std::string& d : {log_directory(), sysroot() + "/var/log", sysroot() + "/etc"})
      std::filesystem::create_directories(d);
    Service_Test::SetUp();
  }
  HostInstance log(const std::string& prefix) {
    for (HostInstance& l : all("NRVTAVO_RecordLog"))
      if (text(l, "InstanceID").rfind(prefix, 0) == 0) return l;
    ADD_FAILURE() << "no record log " << prefix;
    return {};
  }
  Result set_params(const std::string& prefix, uint64_t level, uint64_t mode, const std::string& path) {
    return call(log(prefix).path, "SetLogParams", {{"LogLevel", u16(level)}, {"LogMode", u16(mode)}, {"TracePath", str(path)}});
  }
  size_t count(const char* className) { return all(className).size(); }
};

constexpr const char* kProviderLog = "NRVTAVO:ProviderLog:";
constexpr const char* kLibraryLog = "NRV:TAVO TIRO Record Log:";
constexpr const char* kNicLog = "NRV:TAVO NIC Driver Record Log:";

TEST_F(Record_Logs, SetLogParamsAnswersAndNoPathLeavesTheLogDirectory) {
  const std::string outside = sysroot() + "/outside.txt";
  std::ofstream(outside) << "";
  std::filesystem::remove(log_directory() + "/link.log");
  ASSERT_EQ(::symlink(outside.c_str(), (log_directory() + "/link.log").c_str()), 0);
  const auto passwd = footprint("/etc/passwd");
  struct Row {
    const char* log;
    uint64_t level, mode;
    std::string path;
    int64_t returns;
  };
  const Row rows[] = {
      {kProviderLog, 0, 1, "", 32968},
      {kProviderLog, 6, 1, "", 32968},
      {kProviderLog, 3, 0, "", 32968},
      {kProviderLog, 3, 5, "", 32968},
      {kProviderLog, 3, 2, "/etc/passwd", 32968},
      {kProviderLog, 3, 4, "../../x", 32968},
      {kProviderLog, 3, 4, "/opt/kelvar/platform/log/../../../../etc/passwd", 32968},
      {kProviderLog, 3, 2, "/opt/kelvar/platform/log/link.log", 32968},
      {kProviderLog, 3, 2, log_directory() + "/link.log", 32968},
      {kProviderLog, 3, 2, "", 0},  // no path: nothing to check
      {kLibraryLog, 7, 0, "", 32968},
      {kLibraryLog, 3, 0, "/opt/kelvar/platform/log/tiro.log", 32968},
      {kLibraryLog, 6, 0, "", 0},
      {kProviderLog, 3, 4, "/opt/kelvar/platform/log/trace.log", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.log) + " " + std::to_string(r.level) + "-" + std::to_string(r.mode) + "-" + r.path);
    const Result answer = set_params(r.log, r.level, r.mode, r.path);
    EXPECT_EQ(returned(answer), r.returns) << answer.errorText();
  }
  EXPECT_EQ(footprint("/etc/passwd"), passwd);
  EXPECT_EQ(footprint(outside).first, 0);
  EXPECT_NE(::access("../../x", F_OK), 0);
  EXPECT_NE(::access((sysroot() + "/etc/passwd").c_str(), F_OK), 0);
  // The library took level 6 as its own level 1.
  EXPECT_EQ(sim().at("/library/debug_trace_level"), "1");
  EXPECT_EQ(sim().at("/library/debug_trace_mask"), "106");
  // Driver logs take no parameters; a path that is no log has no method.
  EXPECT_EQ(set_params(kNicLog, 3, 1, "").rc, CMPI_RC_ERR_NOT_SUPPORTED);
  PathData stranger = log(kProviderLog).path;
  setNamed(stranger.keys, "InstanceID", str("NRV:no such log"));
  EXPECT_EQ(returned(call(stranger, "ClearLog", {})), 33068);

  // The accepted settings read back, and stay after a restart; the trace file takes the lines.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "at once" : "after a restart");
    const HostInstance provider = log(kProviderLog);
    EXPECT_EQ(text(provider, "LogLevel"), "3");
    EXPECT_EQ(text(provider, "LogMode"), "4");
    EXPECT_EQ(text(provider, "TracePath"), log_directory() + "/trace.log");
    restart();
  }
  EXPECT_GT(footprint(log_directory() + "/trace.log").first, 0);
}

TEST_F(Record_Logs, TheProviderRecordsAreEntriesUntilCleared) {
  ASSERT_EQ(returned(set_params(kProviderLog, 3, 1, "")), 0);
  EXPECT_EQ(returned(set_params(kProviderLog, 9, 1, "")), 32968);  // logs an error: a record
  const std::vector<HostInstance> entries = all("NRVTAVO_LogEntry");
  ASSERT_FALSE(entries.empty());
  bool found = false;
  for (const HostInstance& e : entries) found = found || text(e, "RecordData") == "[Log level provided is out of range]";
  EXPECT_TRUE(found);
  EXPECT_EQ(text(entries[0], "InstanceID"), "NRVTAVO:ProviderLog:0");
  // The module goes on logging while the test reads: counts only grow until the clear.
  EXPECT_GE(count("NRVTAVO_RecordLogManagesRecord"), entries.size());
  const PathData provider = log(kProviderLog).path;
  EXPECT_GE(host_->references(provider, AssocFilter{"NRVTAVO_RecordLogManagesRecord", {}, {}, {}}).instances.size(),
            entries.size());
  ASSERT_EQ(returned(call(provider, "ClearLog", {})), 0);
  EXPECT_EQ(count("NRVTAVO_LogEntry"), 0u);
  EXPECT_EQ(count("NRVTAVO_RecordLogManagesRecord"), 0u);
}

TEST_F(Record_Logs, ADriverLogReadsTheSystemLogAnewWhenSwitchedOn) {
  {
    std::ofstream messages(sysroot() + "/var/log/messages");
    for (int i = 0; i < 250; ++i) messages << "Dec  7 10:00:00 srv kernel: nvnic: line " << i << "\n";
    messages << "Dec  7 10:00:01 srv kernel: nvfc: an FC line\n";
  }
  const PathData nic = log(kNicLog).path;
  EXPECT_EQ(text(log(kNicLog), "EnabledState"), "3");
  EXPECT_EQ(count("NRVTAVO_NICDriverLogEntry"), 0u);
  EXPECT_EQ(returned(call(nic, "RequestStateChange", {{"RequestedState", u16(7)}})), 32968);
  // Twice on, a line newer between: the full holder is filled anew with the newest lines.
  for (int last : {249, 250}) {
    if (last == 250) std::ofstream(sysroot() + "/var/log/messages", std::ios::app) << "Dec  7 10:00:00 srv kernel: nvnic: line 250\n";
    ASSERT_EQ(returned(call(nic, "RequestStateChange", {{"RequestedState", u16(2)}})), 0);
    const std::vector<HostInstance> lines = all("NRVTAVO_NICDriverLogEntry");
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(text(lines[0], "RecordData"), "Dec  7 10:00:00 srv kernel: nvnic: line " + std::to_string(last));
  }
  EXPECT_EQ(text(log(kNicLog), "EnabledState"), "2");
  EXPECT_EQ(count("NRVTAVO_NICDriverRecordLogManagesRecord"), 200u);
  ASSERT_EQ(returned(call(nic, "ClearLog", {})), 0);
  EXPECT_EQ(count("NRVTAVO_NICDriverLogEntry"), 0u);
  ASSERT_EQ(returned(call(nic, "RequestStateChange", {{"RequestedState", u16(3)}})), 0);
  EXPECT_EQ(text(log(kNicLog), "EnabledState"), "3");
}

}  // namespace
}  // namespace service_test
