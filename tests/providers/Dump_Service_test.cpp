// NRVTAVO_DumpService and the two dump setting-data classes through the real
// module in the CIMOM stand-in over the sample site: the methods' return
// values with the library calls a refusal must not make, dumps listed and
// deleted, trace levels and retention read back at once and after a restart,
// and the library's names and counts never trusted.
#include <functional>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kCopperPort = "0090FA71B4000000";  // a NIC port of a card outside the Tarnel family
// The chip whose identifier ends the InstanceID of both setting-data classes looked up below, so
// every setting in these tests is read from the same card.
constexpr const char* kSfpChip = "NV52C4213A07719";

// Every library call of the dump service that makes or changes something.
unsigned long long dump_writes() {
  // Sums the counters of all nine functions, so a test compares one number before and after a
  // call, and a write through any one of them raises it.
  unsigned long long n = 0;
  for (const char* f : {"LRM_GenerateEfdDump", "LRM_GenerateDump", "LRM_GenerateCoreDump", "LRM_DeleteDumpFiles",
                        "LRM_Set_VG_EventLogTraceLevel", "LRM_Set_VG_DefaultLoggingConfig",
                        "LRM_Set_VG_EventLogConfigDataModule", "LRM_SetDumpRetentionCount", "LRM_SetDumpDirectory"})
    n += sim().calls(f);
  return n;
}

// Builds a CMPI string array with one element per value, in order; an empty vector gives an empty
// array, which the "no modes" row relies on.
Datum texts(std::vector<std::string> values) {
  std::vector<Datum> elements;
  for (std::string& v : values) elements.push_back(str(v));
  return Datum::arrayOf(CMPI_string, std::move(elements));
}

// Returns each element's text in order, or an empty list when the parameter or property is absent
// or not an array, so a missing DumpFiles reads as no dumps.
std::vector<std::string> listed(const Datum* array) {
  std::vector<std::string> out;
  if (array != nullptr && array->array() != nullptr)
    for (const Datum& d : array->array()->elements) out.push_back(d.text);
  return out;
}

class Dump_Service : public Service_Test {
 protected:
  PathData service() { return only("NRVTAVO_DumpService"); }
  // Keeps only the object path of the port found by DeviceID, for use as a Target reference.
  PathData port(const char* id = kCopperPort) { return instance_where("NRVTAVO_EthernetPort", "DeviceID", id).path; }
  // Drops everything but the return value, so the refusal rows compare plain integers.
  int64_t invoke(const std::string& method, NamedData args) { return returned(call(service(), method, std::move(args))); }
  // Lists the default port's dumps; a nonzero return fails the test through EXPECT_EQ but still
  // yields whatever list came back.
  std::vector<std::string> dump_files() {
    const Result r = call(service(), "GetDumpFileNames", {{"Target", ref(port())}});
    EXPECT_EQ(returned(r), 0) << r.errorText();
    return listed(out(r, "DumpFiles"));
  }
  // The InstanceID joins the class prefix, the chip and the module with colons, e.g. NRV:TAVO
  // ExtFATDumpAdvancedData:NV52C4213A07719:NIC.
  HostInstance advanced(const std::string& module) {
    return instance_where("NRVTAVO_ExtFATDumpAdvancedData", "InstanceID",
                          std::string("NRV:TAVO ExtFATDumpAdvancedData:") + kSfpChip + ":" + module);
  }
};

TEST_F(Dump_Service, EveryRefusalOfTheDumpMethodsChangesNothing) {
  struct Row {
    const char* what;
    const char* method;
    // Builds the arguments from the real port's path; the row that needs another target captures
    // it instead.
    std::function<NamedData(const PathData& port)> args;
    int64_t returns;
  };
  // A copy of the real port's path with only its DeviceID replaced, so the reference is well
  // formed but names no catalogued port.
  PathData stranger = port();
  setNamed(stranger.keys, "DeviceID", str("0090FA5C2EFF0000"));
  // Thirty-two characters, which the row below counts as longer than the library takes.
  const std::string long_options(32, 'x');
  const Row rows[] = {
      {"no target", "DeleteDumpFiles", [](const PathData&) { return NamedData{}; }, 32968},
      {"a port the catalogue lacks", "DeleteDumpFiles", [&](const PathData&) { return NamedData{{"Target", ref(stranger)}}; }, 32968},
      {"no snapshot mode", "GenerateExtFATDump", [](const PathData& p) { return NamedData{{"Target", ref(p)}}; }, 32968},
      {"a snapshot mode of neither kind", "GenerateExtFATDump", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"SSMode", str("disk")}}; }, 32968},
      {"no modes", "SetAdvancedFATDumpTraceLevel", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"TraceLevel", str("info")}, {"Mode", texts({})}}; }, 32968},
      {"an unknown level", "SetAdvancedFATDumpTraceLevel", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"TraceLevel", str("loud")}, {"Mode", texts({"ram"})}}; }, 32968},
      {"an unknown mode after a known one", "SetAdvancedFATDumpTraceLevel", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"TraceLevel", str("info")}, {"Mode", texts({"ram", "disk"})}}; }, 32968},
      {"options longer than the library takes", "GenerateCoreDump", [&](const PathData& p) { return NamedData{{"Target", ref(p)}, {"Options", str(long_options)}}; }, 32968},
  };
  const PathData p = port();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.method) + ": " + r.what);
    // The counter is read just before each call, so a write shows up in the row that made it and
    // nowhere else.
    const auto writes = dump_writes();
    EXPECT_EQ(invoke(r.method, r.args(p)), r.returns);
    EXPECT_EQ(dump_writes(), writes);
  }
  // Changing the service's Name key draws its own return value, distinct from the one every
  // argument refusal above gives.
  PathData wrong = service();
  setNamed(wrong.keys, "Name", str("NRVTAVO_SomethingElse"));
  EXPECT_EQ(returned(call(wrong, "GetDumpFileNames", {{"Target", ref(p)}})), 33068);
}

TEST_F(Dump_Service, DumpsAreListedAndDeleted) {
  const auto efd = sim().calls("LRM_GenerateEfdDump");
  // A RAMdisk snapshot on a card outside the Tarnel family goes to the EFD dump function.
  ASSERT_EQ(invoke("GenerateExtFATDump", {{"Target", ref(port())}, {"SSMode", str("RAMdisk")}}), 0);
  EXPECT_EQ(sim().calls("LRM_GenerateEfdDump"), efd + 1);
  // A card of the Tarnel family takes a whole dump, whatever the mode.
  const auto whole = sim().calls("LRM_GenerateDump");
  ASSERT_EQ(invoke("GenerateExtFATDump", {{"Target", ref(port("0090FA5C2E100000"))}, {"SSMode", str("flash")}}), 0);
  EXPECT_EQ(sim().calls("LRM_GenerateDump"), whole + 1);
  // The dead port takes a core dump ("down" is sent as "dead").
  const PathData down = only("NRVTAVO_DownEthernetPort");
  // Four core dumps of the down port; with the two dumps above they make the six files listed
  // next.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(invoke("GenerateCoreDump", {{"Target", ref(down)}, {"Options", str("down")}}), 0);
  // Six files: the first room for four is too small, the library is asked once more.
  const auto asked = sim().calls("LRM_GetDumpFileNames");
  const auto files = dump_files();
  EXPECT_EQ(sim().calls("LRM_GetDumpFileNames"), asked + 2);
  ASSERT_EQ(files.size(), 6u);
  // The listing is taken through the default port yet holds the down port's core dumps too; names
  // run in creation order, the EFD dump numbered 1 and the last core dump 6.
  EXPECT_EQ(files[0], std::string("NV41T5120A03342_") + kCopperPort + "_efd_1.dmp");
  EXPECT_EQ(files[5], "NV41T5120A03342_0090FA71B4030000_core_6.dmp");
  // The next listing is empty, so deleting through the default port removes all six, the other
  // port's core dumps included.
  ASSERT_EQ(invoke("DeleteDumpFiles", {{"Target", ref(port())}}), 0);
  EXPECT_TRUE(dump_files().empty());
}

// Each row makes one adapter function answer a status and checks the method's return value, plus,
// for core dumps, the status the port shows afterwards.
TEST_F(Dump_Service, DumpsAnswerWhatTheAdapterSays) {
  struct Row {
    const char* what;
    const char* method;
    const char* fails;  // the adapter function that answers `status`
    unsigned status;
    int64_t returns;
    const char* core_dump_status;  // the dead port's after the call (as an Ethernet and a down port), when checked
  };
  const Row rows[] = {
      {"a FAT dump retrieved", "RetrieveFATDump", nullptr, 0, 0, nullptr},
      {"a FAT dump the adapter cannot give", "RetrieveFATDump", "LRM_RetrieveFATDump2", 5, 40005, nullptr},
      {"a core dump of the dead port that fails", "GenerateCoreDump", "LRM_GenerateCoreDump", 5, 40005, "40005"},
      // The rebuild the reboot status asks for keeps the status.
      {"a core dump that needs a reboot", "GenerateCoreDump", "LRM_GenerateCoreDump", 247, 0, "40247"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The site is set anew for every row, and a row without a failing function adds no faults
    // entry.
    use_site([&](nlohmann::json& s) {
      if (r.fails) s["faults"] = {{{"function", r.fails}, {"status", r.status}}};
    });
    // Core dumps target the down port and the FAT dump the default port.
    const bool core = std::string(r.method) == "GenerateCoreDump";
    const PathData target = core ? only("NRVTAVO_DownEthernetPort") : port();
    // A failing status comes back as 40000 plus the status, e.g. 5 gives 40005; status 247 instead
    // returns 0 and leaves 40247 as the port's status.
    EXPECT_EQ(invoke(r.method, {{"Target", ref(target)}}), r.returns);
    if (r.core_dump_status) {
      // The same port is read as a down port and, by its DeviceID, as an Ethernet port, and both
      // views must show the same status.
      const std::string id = text(all("NRVTAVO_DownEthernetPort").at(0), "DeviceID");
      EXPECT_EQ(text(all("NRVTAVO_DownEthernetPort").at(0), "CoreDumpStatus"), r.core_dump_status);
      EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", id), "CoreDumpStatus"), r.core_dump_status);
    }
  }
}

TEST_F(Dump_Service, OnlyPlainDumpFileNamesOfTheLibraryAreListed) {
  // Of the six names the library reports, only fw_1.fat and NV41T_core may be listed: names with a
  // slash, a bare "..", and notes.log are all dropped.
  const Site_Variant site([](nlohmann::json& s) {
    s["dump_files"] = {"../../etc/shadow.dmp", "crash/escape.dmp", "..", "notes.log", "fw_1.fat", "NV41T_core"};
  });
  ASSERT_TRUE(site.loaded());
  // The restart puts the module over the variant site before the listing.
  restart();
  EXPECT_EQ(dump_files(), (std::vector<std::string>{"fw_1.fat", "NV41T_core"}));
}

TEST_F(Dump_Service, TraceLevelsReadBackAtOnceAndAfterARestart) {
  // Modes and TraceLevel are parallel lists: mode i runs at level i.
  auto levels = [&](const std::string& module) {
    const HostInstance i = advanced(module);
    return std::make_pair(listed(property(i, "Modes")), listed(property(i, "TraceLevel")));
  };
  using Levels = std::pair<std::vector<std::string>, std::vector<std::string>>;
  const PathData sfp_port = port("0090FA5C2E100000");
  // One call on the SFP card's port sets Warning for UART and ram; the read-back expects lowercase
  // names, ram before uart, in both FCoE and iSCSI.
  ASSERT_EQ(invoke("SetAdvancedFATDumpTraceLevel", {{"Target", ref(sfp_port)}, {"TraceLevel", str("Warning")}, {"Mode", texts({"UART", "ram"})}}), 0);
  // Reads, restarts, then reads again; the restart closing the second pass only leaves a fresh
  // module for the modify below.
  for (const char* when : {"at once", "after a restart"}) {
    SCOPED_TRACE(when);
    EXPECT_EQ(levels("FCoE"), (Levels{{"ram", "uart"}, {"warning", "warning"}}));
    EXPECT_EQ(levels("iSCSI"), (Levels{{"ram", "uart"}, {"warning", "warning"}}));
    restart();
  }
  // A modify of the NIC module's setting data changes that module alone, to uart at error.
  ASSERT_EQ(modify(advanced("NIC").path, {{"Modes", texts({"uart"})}, {"TraceLevel", texts({"Error"})}}).rc, CMPI_RC_OK);
  EXPECT_EQ(levels("NIC"), (Levels{{"uart"}, {"error"}}));
  // Restore brings the NIC module back to ram at info, and the read after a restart shows the
  // default held by more than the running module.
  ASSERT_EQ(invoke("RestoreAdvancedFATDumpSetting", {{"Target", ref(sfp_port)}}), 0);
  restart();
  EXPECT_EQ(levels("NIC"), (Levels{{"ram"}, {"info"}}));
}

TEST_F(Dump_Service, SettingDataModifiesAndTheirRefusals) {
  const PathData data = instance_where("NRVTAVO_ExtFATDumpData", "InstanceID", std::string("NRV:TAVO ExtFATDumpData:") + kSfpChip).path;
  struct Row {
    const char* what;
    PathData target;
    NamedData values;
    CMPIrc rc;
  };
  // Directories are refused even beside a valid retention count, so one refused property refuses
  // the whole modify; the advanced rows cover unknown modes, a mode repeated in another case,
  // fewer levels than modes and an unknown level.
  const Row rows[] = {
      {"nothing modifiable", data, {{"ElementName", str("x")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a dump directory", data, {{"DumpDirectory", str("/var/tmp")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a dump directory, with a retention count", data, {{"RetentionCount", u32(5)}, {"DumpDirectory", str("/tmp")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a mode other than ram and uart", advanced("NIC").path, {{"Modes", texts({"nvram"})}, {"TraceLevel", texts({"info"})}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"one mode twice", advanced("NIC").path, {{"Modes", texts({"ram", "RAM"})}, {"TraceLevel", texts({"info", "info"})}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"fewer levels than modes", advanced("NIC").path, {{"Modes", texts({"ram", "uart"})}, {"TraceLevel", texts({"info"})}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"an unknown level", advanced("NIC").path, {{"Modes", texts({"ram"})}, {"TraceLevel", texts({"loud"})}}, CMPI_RC_ERR_INVALID_PARAMETER},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto writes = dump_writes();
    EXPECT_EQ(modify(r.target, r.values).rc, r.rc);
    EXPECT_EQ(dump_writes(), writes);
  }
  ASSERT_EQ(modify(data, {{"RetentionCount", u32(5)}}).rc, CMPI_RC_OK);
  // The comma expression restarts after each pass, so pass 0 reads at once and pass 1 after one
  // restart.
  for (int pass = 0; pass < 2; ++pass, restart())
    EXPECT_EQ(text(instance_where("NRVTAVO_ExtFATDumpData", "InstanceID", std::string("NRV:TAVO ExtFATDumpData:") + kSfpChip),
                   "RetentionCount"),
              "5");
}

}  // namespace
}  // namespace service_test
