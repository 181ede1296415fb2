// The iSCSI setting data through the real module in the CIMOM stand-in: each
// write's answers with the library calls a refusal must not make, every
// change read back at once and after a restart, secrets shown only as set,
// and the statistics of each iSCSI endpoint tied to its own controller.
#include <string>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kPort0 = "0090FA5C2E110000";
constexpr const char* kPort1 = "0090FA5C2E150000";  // has no iSNS server

class Iscsi_Settings : public Service_Test {
 protected:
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
    changed.properties = path.keys;
    const bool named = !list.empty();
    for (const auto& [name, value] : values) {
      changed.properties.emplace_back(name, value);
      if (!named) list.push_back(name);
    }
    return host_->modifyInstance(changed, list);
  }
  std::string read(const PathData& path, const std::string& name) {
    const Result r = host_->getInstance(path);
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
  for (int pass = 0; pass < 2; ++pass, restart()) {
    EXPECT_EQ(read(qos, "MaxBytesPerSecond"), "7000000");
    EXPECT_EQ(read(qos, "MaxIOsPerSecond"), "9000");
  }
}

TEST_F(Iscsi_Settings, BootFlagAndInitiatorPropertiesReadBackWithoutSecrets) {
  const PathData boot = by_id("NRVTAVO_ISCSIBootData", std::string("NRV:iSCSIboot:") + kPort0);
  EXPECT_EQ(modify(boot, {{"Value", u32(2)}}).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIBootData", "NRV:iSCSIboot:none"), {{"Value", u32(1)}}).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(modify(boot, {{"Value", u32(1)}}).rc, CMPI_RC_OK);

  const PathData props =
      by_id("NRVTAVO_ISCSIInitiatorPropertiesData", std::string("NRV:iSCSI Initiator Properties :") + kPort0);
  const NamedData chap = {{"AuthMethod", str("one-way chap")}, {"TargetCHAPName", str("tgt")}};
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
  EXPECT_EQ(sim().at("/cards/0/functions/2/initiator/auth/target_secret"), "\"secret-twelve\"");
  for (const HostInstance& link : host_->references(props).instances) EXPECT_EQ(text(link, "IsPending"), "2");
  for (int pass = 0; pass < 2; ++pass, restart()) {
    EXPECT_EQ(read(boot, "Value"), "1");
    EXPECT_EQ(read(props, "AuthMethod"), "One-Way CHAP");
    EXPECT_EQ(read(props, "TargetCHAPName"), "tgt");
    EXPECT_EQ(read(props, "TargetSecret"), "********");
  }
}

TEST_F(Iscsi_Settings, IsnsServersAreAddedReplacedAndRemoved) {
  const std::string isns0 = std::string("NRV:ISCSI iSNS:") + kPort0;
  const std::string servers1 = "/cards/0/functions/3/initiator/isns";
  const std::string before = sim().at(servers1);

  HostInstance server;
  server.path = by_id("NRVTAVO_ISCSIISNSServerData", "x");
  server.properties = {{"IPAddress", str("10.20.41.5")}, {"TCPPort", u32(3205)}, {"InitPortMACAddress", str(kPort1)}};
  for (const char* bad : {"10.20.41", "isns.example"}) {
    HostInstance refused = server;
    setNamed(refused.properties, "IPAddress", str(bad));
    EXPECT_EQ(host_->createInstance(refused).rc, CMPI_RC_ERR_INVALID_PARAMETER) << bad;
  }
  EXPECT_EQ(sim().calls("LRM_iSCSI_AddiSNSServer"), 0u);
  ASSERT_EQ(host_->createInstance(server).rc, CMPI_RC_OK);
  const PathData made =
      by_id("NRVTAVO_ISCSIISNSServerData", std::string("NRV:ISCSI iSNS Server:") + kPort1 + ":10.20.41.5");
  EXPECT_EQ(read(made, "TCPPort"), "3205");
  EXPECT_EQ(read(by_id("NRVTAVO_ISCSIiSNSData", std::string("NRV:ISCSI iSNS:") + kPort1), "IPAddress"), "10.20.41.5");
  ASSERT_EQ(host_->deleteInstance(made).rc, CMPI_RC_OK);
  EXPECT_EQ(host_->deleteInstance(made).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(sim().at(servers1), before);

  // A new server replaces the old one: the port keeps its iSNS data.
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIiSNSData", isns0), {{"TCPPort", u32(0)}}).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(modify(by_id("NRVTAVO_ISCSIiSNSData", isns0), {{"IPAddress", str("10.20.40.6")}}).rc, CMPI_RC_OK);
  restart();
  EXPECT_EQ(read(by_id("NRVTAVO_ISCSIiSNSData", isns0), "IPAddress"), "10.20.40.6");
  EXPECT_EQ(all("NRVTAVO_ISCSIISNSServerData").size(), 1u);
}

TEST_F(Iscsi_Settings, EachEndpointsStatisticsBelongToItsOwnController) {
  const auto stats = all("NRVTAVO_ISCSILoginStatistics");
  ASSERT_EQ(stats.size(), 2u);
  for (const HostInstance& s : stats) {
    const std::string address = text(s, "Description");
    const bool first = address == "10.20.40.21";
    SCOPED_TRACE(address);
    // Port 0: three sessions opened, all open; port 1: one, closed.
    EXPECT_EQ(text(s, "SuccessfulLogins"), first ? "3" : "1");
    EXPECT_EQ(text(s, "SessionFailureCount"), first ? "0" : "1");
    AssocFilter owner;
    owner.assocClass = "NRVTAVO_ISCSILoginStatisticalData";
    const Result controllers = host_->associators(s.path, owner);
    ASSERT_EQ(controllers.instances.size(), 1u);
    EXPECT_EQ(text(controllers.instances.front(), "DeviceID"), first ? kPort0 : kPort1);
  }
  EXPECT_EQ(all("NRVTAVO_ISCSISessionFailures").size(), 2u);
}

}  // namespace
}  // namespace service_test
