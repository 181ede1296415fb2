// The provider's record log enumerated, as entries and as associations, while
// eight clients make it log and one clears it: no deadlock, every read
// answers, and no entry is torn (its identity and its record agree).
#include <string>
#include <thread>
#include <vector>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kLoggers = 8;
constexpr int kCalls = 40;

class Record_Logs_Threads : public Service_Test {
 protected:
  // An entry is whole when its InstanceID names its RecordID and its record is bracketed.
  static bool whole(const HostInstance& e) {
    const std::string data = text(e, "RecordData");
    return text(e, "InstanceID") == "NRVTAVO:ProviderLog:" + text(e, "RecordID") && data.size() >= 2 &&
           data.front() == '[' && data.back() == ']';
  }
};

TEST_F(Record_Logs_Threads, EnumerationsMeetLoggersAndAClear) {
  PathData log;
  for (const HostInstance& l : all("NRVTAVO_RecordLog"))
    if (text(l, "InstanceID").rfind("NRVTAVO:ProviderLog:", 0) == 0) log = l.path;
  ASSERT_EQ(returned(call(log, "SetLogParams", {{"LogLevel", u16(3)}, {"LogMode", u16(1)}, {"TracePath", str("")}})), 0);
  Readers readers(4, [&](Read_Faults& f) {
    const Result entries = host_->enumerateInstances(kNs, "NRVTAVO_LogEntry");
    const Result links = host_->enumerateInstances(kNs, "NRVTAVO_RecordLogManagesRecord");
    if (!entries.ok() || !links.ok()) ++f.failed;
    for (const HostInstance& e : entries.instances) f.torn += !whole(e);
  });
  std::vector<std::thread> loggers;
  for (int t = 0; t < kLoggers; ++t)
    loggers.emplace_back([&] {
      // Each refusal logs an error: one record.
      for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(returned(call(log, "SetLogParams", {{"LogLevel", u16(9)}, {"LogMode", u16(1)}})), 32968);
    });
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(returned(call(log, "ClearLog", {})), 0);
  for (std::thread& t : loggers) t.join();
  readers.stop_and_check();
  EXPECT_LE(all("NRVTAVO_LogEntry").size(), 1024u);
}

}  // namespace
}  // namespace service_test
