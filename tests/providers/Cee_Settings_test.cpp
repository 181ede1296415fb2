// The converged-Ethernet and FIP catalogue and its five writable settings
// (DCBX/LLDP, priority groups, PFC throttle, FIP, NIC QoS) through the real
// module in the CIMOM stand-in over the sample site: what each port shows,
// each modify's refusals with the library writes they must not make, and
// every change read back at once and after a restart.
#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

// Class names of the settings under test. The priority-group InstanceIDs built from kPg below
// carry a Configured: or Active: prefix, and the FIP IDs join class and port with a double colon.
constexpr const char* kPg = "NRVTAVO_PGData";
constexpr const char* kDcbx = "NRVTAVO_DcbxLldpData";
constexpr const char* kFip = "NRVTAVO_FIPData";
constexpr const char* kFcf = "NRVTAVO_FIPFCFData";
// Port controller name of the converged card's first port, appended to the DCBX and priority-group
// InstanceIDs.
constexpr const char* kPort0 = "TAVO Port Controller:NV52C4213A07719:0";
// FCoE port name used as the suffix of the FIP and FCF InstanceIDs and as the PFC throttle's
// ElementName.
constexpr const char* kFcPort0 = "10000090FA5C2E12";

// Every management call that changes DCB, FIP, PFC or QoS settings.
constexpr const char* kWrites[] = {"CNA_SetDcbxPortVars", "CNA_SetLldp",          "CNA_SetTLV",
                                   "CNA_SetPGSetting",    "CNA_SetPGPriorityBitmapsExt", "CNA_SetPFC",
                                   "CNA_SetPGBandwidth",  "CNA_FCOE_SetFIPParams", "CNA_FCOE_SetFCFConnectList",
                                   "SetAdapterAttribute", "SetQoS"};
// Sums the simulator's call counts over every name in kWrites. Counts are never reset here, so
// only the difference between a total taken before and one taken after shows whether any of these
// calls happened.
unsigned long long writes() {
  unsigned long long n = 0;
  for (const char* f : kWrites) n += sim().calls(f);
  return n;
}

// A property as text: arrays as "[a,b]", "null" when null.
std::string shown(const HostInstance& i, const std::string& name) {
  // An absent property and a null one both come out as "null", so a test cannot tell them apart.
  const Datum* d = findNamed(i.properties, name);
  if (d == nullptr || d->isNull) return "null";
  // Strings pass through as they are, and any other element is printed as the integer asInteger
  // returns.
  auto one = [](const Datum& e) { return e.type == CMPI_string ? e.text : std::to_string(e.asInteger()); };
  if (!d->isArray()) return one(*d);
  std::string out = "[";
  // The comma goes before every element but the first, because out is only "[" until something is
  // added. Example: {3,4} gives "[3", then "[3,4", then "[3,4]", and an empty array gives "[]".
  for (const Datum& e : d->array()->elements) out += (out.size() > 1 ? "," : "") + one(e);
  return out + "]";
}

// Wraps each number with u32 into a CMPI_uint32 array, the form in which array settings such as
// PriorityBandwidth and PriorityGroupOne are sent.
Datum u32s(std::vector<uint64_t> values) {
  std::vector<Datum> elements;
  for (uint64_t v : values) elements.push_back(u32(v));
  return Datum::arrayOf(CMPI_uint32, elements);
}
// A one-element string array, used for the FIP VlanID and PrimaryFabricName, which are arrays even
// when a single value is sent.
Datum strs(const std::string& value) { return Datum::arrayOf(CMPI_string, {str(value)}); }

// One row of a refusal table: a trace label, the properties sent in one modify, the rc expected,
// and optionally a path that replaces the table's shared target.
struct Refusal {
  const char* what;
  NamedData fields;
  // Most refusals expect invalid-parameter, and a row overrides this only where the module answers
  // otherwise, as for an unknown port.
  CMPIrc rc = CMPI_RC_ERR_INVALID_PARAMETER;
  std::optional<PathData> target;  // another instance than the table's
};

// Adds path lookup, a refusal-table runner and a three-step read-back check to the shared
// Service_Test fixture.
class Cee_Settings : public Service_Test {
 protected:
  // Looks an instance up by InstanceID and keeps only its path, for use as a modify target.
  PathData of(const char* className, const std::string& instance_id) {
    return instance_where(className, "InstanceID", instance_id).path;
  }
  // Each refusal answers its code and no setting reaches the adapter.
  void refuses(const PathData& target, const std::vector<Refusal>& table) {
    // The write total is taken once for the whole table, so one write by any row fails the final
    // check, though it does not tell which row made it.
    const auto before = writes();
    for (const Refusal& r : table) {
      SCOPED_TRACE(r.what);
      // value_or lets a single row aim at another instance, such as the Active priority group,
      // while the other rows use the shared target.
      EXPECT_EQ(modify(r.target.value_or(target), r.fields).rc, r.rc);
    }
    EXPECT_EQ(writes(), before);
  }
  // `target` shows `expected` at once, after a forced rebuild and after a restart.
  void reads_back(const PathData& target, const std::vector<std::pair<std::string, std::string>>& expected) {
    // The steps run in order on one target: the first read shows what the modify left, the second
    // whether a rebuilt catalogue keeps it, and the third whether it survives a restart. A failed
    // rebuild ASSERT returns from this helper only, and the calling test goes on.
    for (const int step : {0, 1, 2}) {
      SCOPED_TRACE(step == 0 ? "at once" : step == 1 ? "after a forced rebuild" : "after a restart");
      if (step == 1) {
        ASSERT_EQ(force_rebuild().rc, CMPI_RC_OK);
      }
      if (step == 2) restart();
      // Each step asks the host afresh instead of reusing an earlier instance, so every step
      // checks what the host answers now.
      const Result r = host_->getInstance(target);
      ASSERT_TRUE(r.ok() && !r.instances.empty()) << r.errorText();
      for (const auto& [name, value] : expected) EXPECT_EQ(shown(r.instances.front(), name), value) << name;
    }
  }
};

TEST_F(Cee_Settings, EveryDcbPortAndFcPortHasItsSettingsOnce) {
  // DCB runs on the converged card's two physical ports, FIP on its two FCoE ports.
  const std::pair<const char*, size_t> counts[] = {
      {"NRVTAVO_CEEService", 1},       {"NRVTAVO_HostedCEEService", 1},   {"NRVTAVO_CEEServiceAffectsElement", 6},
      {"NRVTAVO_CEEServiceAffectsDriver", 1}, {kDcbx, 2},                   {"NRVTAVO_ElementDcbxLLdpData", 2},
      {"NRVTAVO_PortControllerDcbxLLdpData", 2}, {kPg, 4},                  {"NRVTAVO_ElementPGData", 4},
      {"NRVTAVO_PortControllerPGData", 4}, {"NRVTAVO_FIPService", 1},       {"NRVTAVO_HostedFIPService", 1},
      {"NRVTAVO_FIPServiceAffectsElement", 2}, {kFip, 2},                   {"NRVTAVO_ElementFIPData", 2},
      {kFcf, 2},                       {"NRVTAVO_ElementFIPFCFData", 2},  {"NRVTAVO_PFCThrottle", 2},
      {"NRVTAVO_ElementPFCThrottle", 2}, {"NRVTAVO_NICQOSData", 6},
  };
  // Only the size of each class's enumeration is compared, so an extra or missing instance is
  // reported under that class's name.
  for (const auto& [className, count] : counts) EXPECT_EQ(all(className).size(), count) << className;

  // Each InstanceID is composed from a class prefix and a port name. The FCF ID adds ::1, matching
  // the EntryID of 1 checked below.
  const HostInstance dcbx = instance_where(kDcbx, "InstanceID", std::string("NRVTAVO_DcbxLldpData:") + kPort0);
  const HostInstance pg = instance_where(kPg, "InstanceID", std::string("Configured:NRVTAVO_PGData:") + kPort0);
  const HostInstance active = instance_where(kPg, "InstanceID", std::string("Active:NRVTAVO_PGData:") + kPort0);
  const HostInstance fip = instance_where(kFip, "InstanceID", std::string("NRVTAVO_FIPData::") + kFcPort0);
  const HostInstance fcf = instance_where(kFcf, "InstanceID", std::string("NRVTAVO_FIPFCFData::") + kFcPort0 + "::1");
  // The throttle is found by its ElementName, the FC port name, rather than by InstanceID.
  const HostInstance throttle = instance_where("NRVTAVO_PFCThrottle", "ElementName", kFcPort0);
  // Holds a reference to one of the local instances above, so the rows must not outlive this test
  // body.
  struct Row {
    const HostInstance& i;
    const char* name;
    const char* value;
  };
  // Values are compared as shown() renders them: an empty group is "[]" and the PFC list is
  // "[3,4]". The configured bandwidth shares add up to 100 (40+30+10+10+10).
  const Row rows[] = {
      {dcbx, "ElementName", "0090FA5C2E100000"}, {dcbx, "DCBXState", "Enabled"},  {dcbx, "LLDPtxSysCap", "Enabled"},
      {dcbx, "DCBXOperatingVersion", "2"},       {pg, "PriorityGroupOne", "[0,1,2]"}, {pg, "PriorityGroupTwo", "[3]"},
      {pg, "PriorityGroupSeven", "[]"},          {pg, "PriorityBandwidth", "[40,30,10,10,10,0,0,0]"},
      {pg, "PFCPriority", "[3,4]"},              {pg, "FCoEPriority", "3"},      {pg, "RoCePriority", "5"},
      {pg, "MaxSupportedPG", "8"},               {pg, "PFCEnabled", "Yes"},      {pg, "PGWilling", "NA"},
      {active, "PriorityGroupSix", "[7]"},       {fip, "FCMap", "0x0EFC00"},     {fip, "VlanID", "[Any]"},
      {fip, "CinVlanID", "0"},                   {fcf, "EntryID", "1"},          {fcf, "ActiveFCFs", "1"},
      {fcf, "PrimaryFabricName", "10:00:50:EB:1A:33:7C:40"}, {fcf, "PrimarySwitchName", "20:00:50:EB:1A:33:7C:40"},
      {fcf, "Mac", "00:05:73:A1:0B:20"},         {fcf, "VlanID", "[1002]"},      {fcf, "Priority", "128"},
      {fcf, "Period", "8000"},                   {fcf, "State", "1"},            {throttle, "PFCThrottle", "disabled"},
  };
  for (const Row& r : rows) EXPECT_EQ(shown(r.i, r.name), r.value) << r.name;
}

TEST_F(Cee_Settings, APortWithTwoFabricsListsBothAndAnOverlongListSizesNothing) {
  // Edits the sample site JSON. Port 0's FCoE function gets a second fabric, and every other FCoE
  // function claims 1,000,000 FCFs.
  use_site([](nlohmann::json& site) {
    auto& functions = site["cards"][0]["functions"];
    // The else branch matches every FCoE function that is not on port 0, not just one of them.
    for (auto& f : functions)
      if (f["kind"] == "fcoe" && f["port"] == 0) f["other_fabrics"] = {"10:00:50:eb:1a:44:00:01"};
      else if (f["kind"] == "fcoe") f["claimed_fcfs"] = 1000000;
  });
  // Two FCF instances in all. Both come from port 0, as the EntryID 2 check after the restart
  // shows, and the port with the overlong claim contributes none.
  const auto fcfs = all(kFcf);
  ASSERT_EQ(fcfs.size(), 2u);
  std::vector<std::string> seen;
  for (const HostInstance& f : fcfs) seen.push_back(shown(f, "EntryID") + " " + shown(f, "PrimaryFabricName"));
  // Sorted because enumeration order is not under test. The second fabric was given in lower case
  // and is expected in upper case.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"1 10:00:50:EB:1A:33:7C:40", "2 10:00:50:EB:1A:44:00:01"}));
  // The port whose library claims a million FCFs keeps its FIP data.
  EXPECT_EQ(all(kFip).size(), 2u);
  // After a restart, the second FCF entry must still belong to the port 0 FC port.
  restart();
  EXPECT_EQ(shown(instance_where(kFcf, "EntryID", "2"), "ElementName"), kFcPort0);
}

TEST_F(Cee_Settings, PriorityGroupRefusalsWriteNothingAndAChangeReadsBack) {
  const PathData pg = of(kPg, std::string("Configured:NRVTAVO_PGData:") + kPort0);
  const PathData active = of(kPg, std::string("Active:NRVTAVO_PGData:") + kPort0);
  // The shares sum to 100 (25+25+20+10+10+10), so a row that pairs this with a bad property can
  // fail on that property alone.
  const Datum good_bandwidth = u32s({25, 25, 20, 10, 10, 10, 0, 0});
  // "first" and "last" mark whether the bad value comes before or after a valid one, so the
  // refusal must hold whatever order the checks run in. 0xFFFFFFFF is the uint32 form of -1, and
  // 40+30+10+10+9 = 99 falls one short. Only the Configured instance is writable, so the Active
  // one is refused.
  refuses(pg, {
      {"priority 8 first", {{"FCoEPriority", u32(8)}, {"PriorityBandwidth", good_bandwidth}}},
      {"priority -1 alone", {{"iSCSIPriority", u32(0xFFFFFFFFu)}}},
      {"a group priority of 8", {{"PriorityGroupOne", u32s({0, 8})}}},
      {"a priority in two groups", {{"PriorityGroupTwo", u32s({3, 0})}}},
      {"three PFC priorities", {{"PFCPriority", u32s({2, 3, 4})}}},
      {"PFCEnabled maybe", {{"PFCEnabled", str("maybe")}}},
      {"seven bandwidths", {{"PriorityBandwidth", u32s({40, 30, 10, 10, 10, 0, 0})}}},
      {"a bandwidth of 101", {{"PriorityBandwidth", u32s({101, 0, 0, 0, 0, 0, 0, 0})}}},
      {"bandwidths summing to 99 last", {{"FCoEPriority", u32(2)}, {"PriorityBandwidth", u32s({40, 30, 10, 10, 9, 0, 0, 0})}}},
      {"the active instance", {{"FCoEPriority", u32(2)}}, CMPI_RC_ERR_INVALID_PARAMETER, active},
  });

  // Priority 3 moves from group two to group one, keeping every group's size but one.
  ASSERT_EQ(modify(pg, {{"FCoEPriority", u32(2)},
                        {"PriorityGroupOne", u32s({0, 1, 3})},
                        {"PriorityGroupTwo", u32s({2})},
                        {"PFCPriority", u32s({2})},
                        {"PFCEnabled", str("No")},
                        {"PriorityBandwidth", good_bandwidth}})
                .rc,
            CMPI_RC_OK);
  // All six properties are checked at each of the three steps, and PriorityGroupOne reads [0,1,3]
  // in the order it was sent.
  reads_back(pg, {{"FCoEPriority", "2"}, {"PriorityGroupOne", "[0,1,3]"}, {"PriorityGroupTwo", "[2]"},
                  {"PFCPriority", "[2]"}, {"PFCEnabled", "No"}, {"PriorityBandwidth", "[25,25,20,10,10,10,0,0]"}});
  // After the change, the rebuild and the restart, the catalogue still holds one CEE service and
  // not a duplicate.
  EXPECT_EQ(all("NRVTAVO_CEEService").size(), 1u);
  // The same values again reach no adapter.
  const auto before = writes();
  // {3,1,0} is the stored group [0,1,3] in another order, so the module compares membership and
  // makes no write.
  ASSERT_EQ(modify(pg, {{"FCoEPriority", u32(2)}, {"PriorityGroupOne", u32s({3, 1, 0})}}).rc, CMPI_RC_OK);
  EXPECT_EQ(writes(), before);
}

TEST_F(Cee_Settings, DcbxThrottleFipAndQosRefusalsWriteNothingAndChangesReadBack) {
  const PathData dcbx = of(kDcbx, std::string("NRVTAVO_DcbxLldpData:") + kPort0);
  const PathData throttle = instance_where("NRVTAVO_PFCThrottle", "ElementName", kFcPort0).path;
  const PathData fip = of(kFip, std::string("NRVTAVO_FIPData::") + kFcPort0);
  // The NIC QoS instance is addressed by an ID that ends in the same name as the DCBX ElementName
  // checked in the first test.
  const PathData qos = of("NRVTAVO_NICQOSData", "NRV:NICQOS:0090FA5C2E100000");
  // A copy of the DCBX path naming a port controller that does not exist. Unlike the malformed
  // values, it is answered with ERR_FAILED.
  PathData unknown = dcbx;
  setNamed(unknown.keys, "InstanceID", str("NRVTAVO_DcbxLldpData:TAVO Port Controller:X:9"));
  // "On", "" and "off" are refused, while forms of Enable and Disable, with or without a final d
  // and in either case, are accepted below.
  refuses(dcbx, {
      {"a bad state first", {{"DCBXState", str("On")}, {"LLDPtxSysCap", str("Disabled")}}},
      {"a bad state last", {{"DCBXState", str("Disabled")}, {"LLDPtxSysCap", str("")}}},
      {"a bad state alone", {{"LLDPtxState", str("off")}}},
      {"no such port", {{"DCBXState", str("Disabled")}}, CMPI_RC_ERR_FAILED, unknown},
  });
  // The lower-case "enabled" is refused here, yet "Enable" is accepted below and reads back as
  // "enabled". An empty modify is refused too.
  refuses(throttle, {{"enabled", {{"PFCThrottle", str("enabled")}}}, {"on", {{"PFCThrottle", str("on")}}}, {"nothing", {}}});
  // Each row has one bad value: a non-hex fabric name, CIN VLAN 4095, VLAN 0, two fabric names, or
  // an FC-MAP without 0x. Rows that also carry a valid value show that nothing is applied in part.
  refuses(fip, {
      {"a bad fabric first", {{"PrimaryFabricName", strs("10:00:zz")}, {"CinVlanID", u32(12)}}},
      {"a bad CIN VLAN last", {{"FCMap", str("0x0EFC01")}, {"CinVlanID", u32(4095)}}},
      {"VLAN 0 alone", {{"VlanID", strs("0")}}},
      {"two fabric names", {{"PrimaryFabricName", Datum::arrayOf(CMPI_string, {str("1"), str("2")})}}},
      {"an FC-MAP without 0x", {{"FCMap", str("0EFC01")}}},
  });
  // ChangeableType 3 is refused, and so is type 2 without a Value. A Value alone is accepted
  // below.
  refuses(qos, {{"another ChangeableType", {{"Value", u32(5)}, {"ChangeableType", u16(3)}}},
                {"no Value", {{"ChangeableType", u16(2)}}}});

  // Re-sending the current states writes nothing.
  auto before = writes();
  // The port already shows Enabled, so naming the same states again succeeds without a write.
  ASSERT_EQ(modify(dcbx, {{"DCBXState", str("Enable")}, {"LLDPtxState", str("enabled")}}).rc, CMPI_RC_OK);
  EXPECT_EQ(writes(), before);

  // LLDPtxSysName is sent as "disabled" and reads back as "Disabled".
  ASSERT_EQ(modify(dcbx, {{"DCBXState", str("Disable")}, {"LLDPtxSysName", str("disabled")}}).rc, CMPI_RC_OK);
  ASSERT_EQ(modify(throttle, {{"PFCThrottle", str("Enable")}}).rc, CMPI_RC_OK);
  ASSERT_EQ(modify(fip, {{"CinVlanID", u32(12)}}).rc, CMPI_RC_OK);
  // A request without the CIN VLAN keeps it.
  ASSERT_EQ(modify(fip, {{"FCMap", str("0x0efc01")}, {"VlanID", strs("1002")},
                         {"PrimaryFabricName", strs("10:00:50:EB:1A:33:7C:40")}})
                .rc,
            CMPI_RC_OK);
  // The Value is sent alone, with no ChangeableType.
  ASSERT_EQ(modify(qos, {{"Value", u32(5000000)}}).rc, CMPI_RC_OK);
  // Each reads_back rebuilds and restarts, so the later read-backs run after the earlier restarts.
  // LLDPtxState keeps the Enabled it had, and the lower-case FCMap reads back in upper case.
  reads_back(dcbx, {{"DCBXState", "Disabled"}, {"LLDPtxSysName", "Disabled"}, {"LLDPtxState", "Enabled"}});
  reads_back(throttle, {{"PFCThrottle", "enabled"}});
  reads_back(fip, {{"CinVlanID", "12"}, {"FCMap", "0x0EFC01"}, {"VlanID", "[1002]"},
                   {"PrimaryFabricName", "[10:00:50:EB:1A:33:7C:40]"}});
  reads_back(qos, {{"Value", "5000000"}});
}

}  // namespace
}  // namespace service_test
