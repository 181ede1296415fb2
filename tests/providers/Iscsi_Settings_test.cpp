// The iSCSI setting data through the real module in the CIMOM stand-in: each
// write's answers with the library calls a refusal must not make, every
// change read back at once and after a restart, secrets shown only as set,
// and the statistics of each iSCSI endpoint tied to its own controller.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kPort0 = "0090FA5C2E110000";
constexpr const char* kPort1 = "0090FA5C2E150000";  // has no iSNS server

class Iscsi_Settings : public Service_Test {
 protected:
  // Builds a path keyed only by `InstanceID` in the test namespace, whether or not such an
  // instance exists.
  static PathData by_id(const std::string& className, const std::string& id) {
    PathData p;
    p.nameSpace = kNs;
    p.className = className;
    p.keys = {{"InstanceID", str(id)}};
    return p;
  }
  // A modify of `values`, with `list` as its property list (none: the names of `values`).
  Result modify(const PathData& path, const NamedData& values, std::vector<std::string> list = {}) {
    HostInstance changed;
    changed.path = path;
    // The key values are copied into the properties so that the modified instance carries them as
    // well.
    changed.properties = path.keys;
    const bool named = !list.empty();
    for (const auto& [name, value] : values) {
      changed.properties.emplace_back(name, value);
      // The names are collected only when the caller gave no list, so a given list can leave sent
      // values out.
      if (!named) list.push_back(name);
    }
    return host_->modifyInstance(changed, list);
  }
  std::string read(const PathData& path, const std::string& name) {
    const Result r = host_->getInstance(path);
    // A failed or empty read gives `<missing>`, so a failing check prints a value rather than
    // touching an empty list.
    return r.ok() && !r.instances.empty() ? text(r.instances.front(), name) : "<missing>";
  }
};

struct Write {
  const char* what;
  NamedData values;
  CMPIrc rc;
  std::vector<std::string> list = {};
};

TEST_F(Iscsi_Settings, QosKeepsTheLimitARequestLeavesOut) {
  const PathData qos = by_id("NRVTAVO_ISCSIQOSData", std::string("NRV:iSCSI QOS:") + kPort0);
  // The order builds the final state: `both` sets 5000000 and 9000, `bytes only` moves bytes to
  // 7000000 and keeps 9000, and the listed write ignores the unlisted IO value of 1. The refused
  // rows must not call `LRM_SetQoS`.
  const Write writes[] = {
      {"both", {{"MaxBytesPerSecond", u32(5000000)}, {"MaxIOsPerSecond", u32(9000)}}, CMPI_RC_OK},
      {"bytes only", {{"MaxBytesPerSecond", u32(7000000)}}, CMPI_RC_OK},
      {"both sent, bytes listed", {{"MaxBytesPerSecond", u32(7000000)}, {"MaxIOsPerSecond", u32(1)}}, CMPI_RC_OK,
       {"MaxBytesPerSecond"}},
      {"no limit", {{"ElementName", str("x")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"another ChangeableType", {{"MaxIOsPerSecond", u32(1)}, {"ChangeableType", u16(3)}},
       CMPI_RC_ERR_INVALID_PARAMETER},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    const auto before = sim().calls("LRM_SetQoS");
    EXPECT_EQ(modify(qos, w.values, w.list).rc, w.rc);
    EXPECT_EQ(sim().calls("LRM_SetQoS") > before, w.rc == CMPI_RC_OK);
  }
  // The check runs in the running module and again after a restart. The increment also restarts
  // after the second pass, which nothing then reads.
  for (int pass = 0; pass < 2; ++pass, restart()) {
    EXPECT_EQ(read(qos, "MaxBytesPerSecond"), "7000000");
    EXPECT_EQ(read(qos, "MaxIOsPerSecond"), "9000");
  }
}

TEST_F(Iscsi_Settings, BootFlagAndInitiatorPropertiesReadBackWithoutSecrets) {
  const PathData boot = by_id("NRVTAVO_ISCSIBootData", std::string("NRV:iSCSIboot:") + kPort0);
  EXPECT_EQ(modify(boot, {{"Value", u32(2)}}).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  // An `InstanceID` naming no port fails outright, apart from the invalid parameter a bad value
  // gets.
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIBootData", "NRV:iSCSIboot:none"), {{"Value", u32(1)}}).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(modify(boot, {{"Value", u32(1)}}).rc, CMPI_RC_OK);

  const PathData props =
      by_id("NRVTAVO_ISCSIInitiatorPropertiesData", std::string("NRV:iSCSI Initiator Properties :") + kPort0);
  // Every message of the writes below goes to a trace file, which must never show a secret.
  const std::string trace = "/opt/kelvar/platform/log/iscsi-settings.log", sysroot = std::getenv("NRV_SYSROOT");
  std::filesystem::create_directories(sysroot + "/opt/kelvar/platform/log");
  // Sets the parameters on every record log whose `InstanceID` starts with the provider prefix;
  // `rfind` at 0 tests that prefix.
  auto log_at = [&](uint64_t level, uint64_t mode, const std::string& path) {
    for (const HostInstance& log : all("NRVTAVO_RecordLog"))
      if (text(log, "InstanceID").rfind("NRVTAVO:ProviderLog:", 0) == 0) {
        const NamedData params = {{"LogLevel", u16(level)}, {"LogMode", u16(mode)}, {"TracePath", str(path)}};
        EXPECT_EQ(returned(call(log.path, "SetLogParams", params)), 0);
      }
  };
  log_at(5, 4, trace);
  const NamedData chap = {{"AuthMethod", str("one-way chap")}, {"TargetCHAPName", str("tgt")}};
  // A missing AuthMethod fails, while bad values are invalid parameters. Secrets of 12 to 16
  // characters pass, and the lower-case method name is accepted; it reads back below as `One-Way
  // CHAP`.
  const Write writes[] = {
      {"no AuthMethod", {{"InitiatorAlias", str("a")}}, CMPI_RC_ERR_FAILED},
      {"unknown AuthMethod", {{"AuthMethod", str("kerberos")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"secret of 11", {chap[0], chap[1], {"TargetSecret", str(std::string(11, 's'))}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"secret of 17", {chap[0], chap[1], {"TargetSecret", str(std::string(17, 's'))}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"no secret", chap, CMPI_RC_ERR_INVALID_PARAMETER},
      {"mutual, one pair", {{"AuthMethod", str("Mutual CHAP")}, chap[1], {"TargetSecret", str("secret-twelve")}},
       CMPI_RC_ERR_INVALID_PARAMETER},
      {"name of 256", {{"AuthMethod", str("None")}, {"InitiatorAlias", str(std::string(256, 'a'))}},
       CMPI_RC_ERR_INVALID_PARAMETER},
      {"secret of 12", {chap[0], chap[1], {"TargetSecret", str("secret-twelve")}}, CMPI_RC_OK},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    const auto before = sim().calls("LRM_iSCSI_SetInitiatorProperties");
    EXPECT_EQ(modify(props, w.values).rc, w.rc);
    EXPECT_EQ(sim().calls("LRM_iSCSI_SetInitiatorProperties") > before, w.rc == CMPI_RC_OK);
  }
  // The simulator keeps the accepted secret as a quoted JSON string.
  EXPECT_EQ(sim().at("/cards/0/functions/2/initiator/auth/target_secret"), "\"secret-twelve\"");
  // Logging is set again with an empty trace path before the trace file is read.
  log_at(3, 1, "");
  std::stringstream logged;
  logged << std::ifstream(sysroot + trace).rdbuf();
  EXPECT_NE(logged.str().find("ISCSIInitiatorPropertiesData"), std::string::npos);
  // Neither the accepted secret nor the refused 17-character one may appear in the trace, though
  // the class name does.
  EXPECT_EQ(logged.str().find("secret-twelve"), std::string::npos);
  EXPECT_EQ(logged.str().find(std::string(17, 's')), std::string::npos);
  for (const HostInstance& link : host_->references(props).instances) EXPECT_EQ(text(link, "IsPending"), "2");
  for (int pass = 0; pass < 2; ++pass, restart()) {
    EXPECT_EQ(read(boot, "Value"), "1");
    EXPECT_EQ(read(props, "AuthMethod"), "One-Way CHAP");
    EXPECT_EQ(read(props, "TargetCHAPName"), "tgt");
    // The stored secret is never returned; only the mask is read back.
    EXPECT_EQ(read(props, "TargetSecret"), "********");
  }
}

TEST_F(Iscsi_Settings, IsnsServersAreAddedReplacedAndRemoved) {
  const std::string isns0 = std::string("NRV:ISCSI iSNS:") + kPort0;
  const std::string servers1 = "/cards/0/functions/3/initiator/isns";
  // A snapshot of port 1's iSNS servers, compared once the created server is deleted again.
  const std::string before = sim().at(servers1);

  HostInstance server;
  // The `InstanceID` "x" does not decide the new instance's path. The created server is found by
  // port and address below.
  server.path = by_id("NRVTAVO_ISCSIISNSServerData", "x");
  server.properties = {{"IPAddress", str("10.20.41.5")}, {"TCPPort", u32(3205)}, {"InitPortMACAddress", str(kPort1)}};
  const std::pair<const char*, Datum> refusals[] = {{"IPAddress", str("10.20.41")}, {"IPAddress", str("isns.example")},
                                                    {"TCPPort", u32(0)}, {"TCPPort", u32(65536)}};
  // Each refusal changes one property of an otherwise valid server: a short address, a host name,
  // or a port of 0 or 65536.
  for (const auto& [name, bad] : refusals) {
    HostInstance refused = server;
    setNamed(refused.properties, name, bad);
    EXPECT_EQ(host_->createInstance(refused).rc, CMPI_RC_ERR_INVALID_PARAMETER) << name << " " << bad.text;
  }
  EXPECT_EQ(sim().calls("LRM_iSCSI_AddiSNSServer"), 0u);
  ASSERT_EQ(host_->createInstance(server).rc, CMPI_RC_OK);
  const PathData made =
      by_id("NRVTAVO_ISCSIISNSServerData", std::string("NRV:ISCSI iSNS Server:") + kPort1 + ":10.20.41.5");
  EXPECT_EQ(read(made, "TCPPort"), "3205");
  EXPECT_EQ(read(by_id("NRVTAVO_ISCSIiSNSData", std::string("NRV:ISCSI iSNS:") + kPort1), "IPAddress"), "10.20.41.5");
  ASSERT_EQ(host_->deleteInstance(made).rc, CMPI_RC_OK);
  // A second delete of the same server answers not found.
  EXPECT_EQ(host_->deleteInstance(made).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(sim().at(servers1), before);

  // A new server replaces the old one: the port keeps its iSNS data.
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIiSNSData", isns0), {{"TCPPort", u32(0)}}).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  // Changing the address of port 0's iSNS data replaces its server. The count of 1 below shows
  // that the old server was not kept alongside the new one.
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIiSNSData", isns0), {{"IPAddress", str("10.20.40.6")}}).rc, CMPI_RC_OK);
  for (int pass = 0; pass < 2; ++pass, restart()) {
    EXPECT_EQ(read(by_id("NRVTAVO_ISCSIiSNSData", isns0), "IPAddress"), "10.20.40.6");
    EXPECT_EQ(all("NRVTAVO_ISCSIISNSServerData").size(), 1u);
  }
}

// Over the sample site, the sample with port 1's address unset (0.0.0.0: no
// statistics), then over a generated one of two cards with two iSCSI ports
// each (addresses 10.<100 + card>.<port>.21, two open sessions a port).
TEST_F(Iscsi_Settings, EachEndpointsStatisticsBelongToItsOwnController) {
  struct Expected {
    std::string logins, failures, controller;
  };
  std::map<std::string, Expected> endpoints = {{"10.20.40.21", {"3", "0", kPort0}}, {"10.20.41.21", {"1", "1", kPort1}}};
  // Pass 0 reads the sample site, pass 1 the sample with port 1's address unset, and pass 2 the
  // generated site.
  for (int site = 0; site < 3; ++site) {
    const auto stats = all("NRVTAVO_ISCSILoginStatistics");
    EXPECT_EQ(stats.size(), endpoints.size());
    EXPECT_EQ(all("NRVTAVO_ISCSISessionFailures").size(), endpoints.size());
    for (const HostInstance& s : stats) {
      SCOPED_TRACE(text(s, "Description"));
      // `std::map::at` throws for a description not expected, so an unexpected endpoint fails the
      // test.
      const Expected& e = endpoints.at(text(s, "Description"));
      EXPECT_EQ(text(s, "SuccessfulLogins"), e.logins);
      EXPECT_EQ(text(s, "SessionFailureCount"), e.failures);
      // Each statistics instance must be linked through the statistical-data association to
      // exactly one controller, that of its own port.
      AssocFilter owner;
      owner.assocClass = "NRVTAVO_ISCSILoginStatisticalData";
      const Result controllers = host_->associators(s.path, owner);
      ASSERT_EQ(controllers.instances.size(), 1u);
      EXPECT_EQ(text(controllers.instances.front(), "DeviceID"), e.controller);
    }
    if (site == 2) break;
    if (site == 0) {
      use_site([](nlohmann::json& s) { s["cards"][0]["functions"][3]["ipv4"] = "0.0.0.0"; });  // port 1's iSCSI
      endpoints.erase("10.20.41.21");
      continue;
    }
    const std::string generated = std::string(std::getenv("NRV_SYSROOT")) + "/generated-site.json";
    // A site of two cards with two ports each, two targets and one LUN.
    const std::string command = "python3 " NRV_SOURCE_DIR "/tools/gen_site.py --cards 2 --ports 2 --targets 2 --luns 1";
    ASSERT_EQ(std::system((command + " -o " + generated).c_str()), 0);
    use_site([&](nlohmann::json& s) { s = nlohmann::json::parse(std::ifstream(generated)); });
    endpoints.clear();
    for (int card = 0; card < 2; ++card)
      for (int port = 0; port < 2; ++port) {
        char address[32], controller[20];
        // For example, card 1, port 0 gives the address 10.101.0.21.
        std::snprintf(address, sizeof address, "10.%d.%d.21", 100 + card, port);
        // `card << 6 | port` is 64 for card 1, port 0, so the controller is `0090FB1000400000`.
        // The 16 characters and terminator fit the buffer of 20.
        std::snprintf(controller, sizeof controller, "0090FB10%04X0000", card << 6 | port);
        endpoints[address] = {"2", "0", controller};
      }
  }
}

}  // namespace
}  // namespace service_test
