// The copper PHYs, the NIC setting service and the three writable settings
// (port speed, PHY, network boot) through the real module in the CIMOM
// stand-in over the sample site: what the catalogue publishes, each modify's
// return codes with the library calls a refusal must not make, and every
// change read back before and after a restart.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

// These card serials are the middle part of a controller's DeviceID: controller() builds "TAVO
// Port Controller:<card>:<port>", and where() matches PHY descriptions against the same prefix.
constexpr const char* kCopperCard = "NV41T5120A03342";
constexpr const char* kSfpCard = "NV52C4213A07719";
constexpr const char* kController = "NRVTAVO_PortController";
constexpr const char* kPhy = "NRVTAVO_PHYPhysicalComponent";
constexpr const char* kPhyData = "NRVTAVO_PHYPhysicalComponentData";
constexpr const char* kBoot = "NRVTAVO_NICNetworkBootData";

// A property as text: a string as it stands, an integer in decimal, "null".
std::string shown(const HostInstance& i, const std::string& name) {
  const Datum* d = findNamed(i.properties, name);
  // An absent property and a null one both come out as "null", so a test can't tell them apart,
  // and where() with the prefix "null" finds both.
  if (d == nullptr || d->isNull) return "null";
  // Any type other than a string goes through asInteger, so booleans and unsigned values are
  // compared as decimal text such as "1" or "58".
  return d->type == CMPI_string ? d->text : std::to_string(d->asInteger());
}

// With no value, the name still goes into modify's property list but the property itself isn't
// sent; the "nothing given" cases use this.
struct Field {
  const char* name;
  std::optional<Datum> value;
};

class Phy_Settings : public Service_Test {
 protected:
  // The instances of `className` whose `name`, as shown, begins with `prefix`.
  std::vector<HostInstance> where(const std::string& className, const std::string& name, const std::string& prefix) {
    std::vector<HostInstance> out;
    for (HostInstance& i : all(className))
      if (shown(i, name).rfind(prefix, 0) == 0) out.push_back(i);
    return out;
  }
  // Modifies the instance at `target` with `fields` (a field without a value
  // is named in the property list but not sent).
  Result modify(const PathData& target, const std::vector<Field>& fields) {
    HostInstance changed;
    changed.path = target;
    // Starting from the target's keys gives the modified instance its identity; the given fields
    // are appended after them in the order given.
    changed.properties = target.keys;
    std::vector<std::string> names;
    for (const Field& f : fields) {
      names.push_back(f.name);
      if (f.value) changed.properties.emplace_back(f.name, *f.value);
    }
    // The property list keeps every name, including those sent without a value, so the provider
    // sees a property it was asked to change but was given nothing for.
    return host_->modifyInstance(changed, names);
  }
  HostInstance read(const PathData& target) {
    const Result r = host_->getInstance(target);
    EXPECT_TRUE(r.ok() && !r.instances.empty()) << r.errorText();
    // A failed read is already reported above, and it returns an empty instance so that later
    // shown() calls read "null" instead of touching a missing element.
    return r.ok() && !r.instances.empty() ? r.instances.front() : HostInstance{};
  }
  // Reads `target` now and after a restart; both must show `expected`.
  void reads_back(const PathData& target, const std::vector<std::pair<std::string, std::string>>& expected) {
    // The first pass reads the running module. The second restarts first, so a change that lived
    // only in memory fails there, and SCOPED_TRACE labels which pass failed.
    for (const char* when : {"at once", "after a restart"}) {
      SCOPED_TRACE(when);
      if (std::string(when) != "at once") restart();
      const HostInstance i = read(target);
      for (const auto& [name, value] : expected) EXPECT_EQ(shown(i, name), value) << name;
    }
  }
  PathData controller(const char* card, int port) {
    return instance_where(kController, "DeviceID", std::string("TAVO Port Controller:") + card + ":" +
                                                        std::to_string(port)).path;
  }
  // The path is taken by value, so the caller's path keeps its key. Only the one key changes,
  // giving a path of the same class that names no instance.
  PathData unknown(PathData p, const char* key, const char* value) {
    setNamed(p.keys, key, str(value));
    return p;
  }
};

TEST_F(Phy_Settings, EachCopperPortHasItsPhyAndNoOtherPortHasOne) {
  const auto phys = all(kPhy);
  // The sample site has four PHYs, all on the copper card's ports, and none on the SFP card.
  EXPECT_EQ(phys.size(), 4u);
  EXPECT_EQ(where(kPhy, "Description", std::string("TAVO Port Controller:") + kCopperCard).size(), 4u);
  EXPECT_TRUE(where(kPhy, "Description", std::string("TAVO Port Controller:") + kSfpCard).empty());
  EXPECT_EQ(all(kPhyData).size(), 4u);
  for (const HostInstance& phy : phys) {
    SCOPED_TRACE(text(phy, "Tag"));
    std::vector<std::string> links;
    for (const PathData& p : host_->referenceNames(phy.path).paths) links.push_back(p.className);
    // Sorting makes the check independent of the order in which referenceNames returns the paths.
    // Each PHY must have exactly one path of each of the two association classes.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"NRVTAVO_PHYComponent", "NRVTAVO_PHYPhysicalComponentSettingData"}));
  }
}

TEST_F(Phy_Settings, PhyValuesAreTheAdaptersOwn) {
  // The third copper port's PHY reports a plain, a sign-extended and a
  // negative signal-to-noise register and none for pair D; the others the
  // simulator's defaults.
  const auto odd = where(kPhy, "PairD_SNR", "null");
  // The four PHYs fall into the one with no pair D value and the three showing the default 23.4 dB
  // on pair A. q is whichever of the three comes first.
  ASSERT_EQ(odd.size(), 1u);
  const auto usual = where(kPhy, "PairA_SNR", "23.4 dB");
  ASSERT_EQ(usual.size(), 3u);
  struct Row {
    // Rows hold references into odd and usual, which outlive the loop below.
    const HostInstance& phy;
    const char* name;
    const char* value;
  };
  const HostInstance& p = odd.front();
  const HostInstance& q = usual.front();
  const Row rows[] = {
      {p, "PairA_SNR", "20.0 dB"},   {p, "PairB_SNR", "20.0 dB"},       {p, "PairC_SNR", "-20.0 dB"},
      {p, "PairD_SNR", "null"},      {q, "PairB_SNR", "23.4 dB"},       {q, "PairC_SNR", "22.4 dB"},
      {q, "PairD_SNR", "22.0 dB"},   {q, "PairA_AverageMSE", "62"},     {q, "Temperature", "58"},
      {q, "TemperatureUnit", "Celsius"}, {q, "OnlineLengthEstimation", "1"}, {q, "AutoNegotiationStatus", "1"},
      {q, "AutoNegotiationEnabled", "1"}, {q, "LinkPartnerAutoNegotiation", "1"}, {q, "CableNVP", "69"},
      {q, "PHYConfigCRC", "0x0003"}, {q, "PHYFirmwareVersion", "2.4.5"}, {q, "LPPCFrameErrors", "0"},
      {q, "MDI_CRC8Errors", "0"},    {q, "CreationClassName", kPhy},
  };
  for (const Row& r : rows) EXPECT_EQ(shown(r.phy, r.name), r.value) << r.name;
  // The link-down port has been up for no time.
  EXPECT_EQ(where(kPhy, "LinkUPTime", "0").size(), 1u);
  for (const HostInstance& data : all(kPhyData))
    for (const char* name : {"LineRateAdvertised_10G", "LineRateAdvertised_1G", "LineRateAdvertised_100MB"})
      EXPECT_EQ(shown(data, name), "1") << name;
}

TEST_F(Phy_Settings, EveryNicPortHasItsBootDataUnderTheService) {
  const PathData service = only("NRVTAVO_NICSettingService");
  size_t nic = 0;
  for (const HostInstance& port : all("NRVTAVO_EthernetPort"))
    nic += text(port, "ElementName").find(" nic Port ") != std::string::npos;
  EXPECT_EQ(nic, 6u);
  auto links = [&](const char* association) {
    // This counts the paths from the service through the named association class. Each NIC port
    // gets one boot setting link and one affects-port link, while the driver link and the hosting
    // link are single.
    return host_->referenceNames(service, AssocFilter{std::nullopt, association}).paths.size();
  };
  EXPECT_EQ(all(kBoot).size(), nic);
  EXPECT_EQ(links("NRVTAVO_ServiceNICNetworkBootSettingData"), nic);
  EXPECT_EQ(links("NRVTAVO_NICSettingServiceAffectsPort"), nic);
  EXPECT_EQ(links("NRVTAVO_NICSettingServiceAffectsDriver"), 1u);
  EXPECT_EQ(links("NRVTAVO_HostedNICSettingService"), 1u);
  EXPECT_EQ(all("NRVTAVO_NICQOSData").size(), nic);
  const HostInstance ibft = instance_where(kBoot, "InstanceID", "NRV:NICNetworkboot:0090FA71B4030000");
  EXPECT_EQ(shown(ibft, "BootMethod"), "iBFT");
  EXPECT_EQ(shown(ibft, "AvailableMethods"), "PXE,iBFT");
  EXPECT_EQ(shown(instance_where(kBoot, "InstanceID", "NRV:NICNetworkboot:0090FA71B4000000"), "BootMethod"), "PXE");
}

TEST_F(Phy_Settings, WhatTheAdapterCannotReadIsLeftOutAndNothingElse) {
  // The second copper port's PHY counters and QoS limits cannot be read.
  use_site([](nlohmann::json& site) {
    for (const char* function : {"GetPortStatistics", "GetQoS"})
      site["faults"].push_back({{"function", function}, {"status", 5}, {"adapter", "0090FA71B4010000"}});
  });
  const auto phys = all(kPhy);
  const auto boots = all(kBoot);
  const auto qos = all("NRVTAVO_NICQOSData");
  EXPECT_EQ(phys.size(), 4u);
  // The PHY count stays at four, so the PHY whose counters fail is still published, just without
  // the value 7 it reports when unhindered.
  EXPECT_EQ(where(kPhy, "LPPCFrameErrors", "7").size(), 0u);
  EXPECT_EQ(boots.size(), 6u);
  // Boot data stays at six, but the QoS data of the faulted adapter is left out: five of six.
  EXPECT_EQ(qos.size(), 5u);
  for (const HostInstance& q : qos) EXPECT_EQ(text(q, "InstanceID").find("0090FA71B401"), std::string::npos);
  // Unhindered, the port counts its errors.
  use_site([](nlohmann::json&) {});
  EXPECT_EQ(where(kPhy, "LPPCFrameErrors", "7").size(), 1u);
}

TEST_F(Phy_Settings, PortSpeedReturnValues) {
  const PathData copper = controller(kCopperCard, 0);
  const PathData sfp = controller(kSfpCard, 0);
  struct Case {
    const char* what;
    PathData target;
    std::vector<Field> fields;
    CMPIrc rc;
  };
  // Each case must be refused before any adapter call. "A good mode, then a speed the port lacks"
  // checks that a valid first field isn't applied before a later field is rejected.
  const Case cases[] = {
      {"no such controller", unknown(copper, "DeviceID", "TAVO Port Controller:X:9"), {{"PortSpeedMode", u16(1)}},
       CMPI_RC_ERR_FAILED},
      {"nothing given", copper, {{"PortSpeedMode", {}}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"only a cable length", copper, {{"DACCableLength", u32(3)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a mode outside 1-3", copper, {{"PortSpeedMode", u16(4)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"forced without a speed", copper, {{"PortSpeedMode", u16(3)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a good mode, then a speed the port lacks", copper,
       {{"PortSpeedMode", u16(3)}, {"ConfiguredPortSpeed", str("100M")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"forced SFP+ without a cable length", sfp,
       {{"PortSpeedMode", u16(3)}, {"ConfiguredPortSpeed", str("10G")}}, CMPI_RC_ERR_INVALID_PARAMETER},
  };
  const auto before = sim().calls("SetPhyPortSpeedSettings");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = modify(c.target, c.fields);
    EXPECT_EQ(r.rc, c.rc) << r.errorText();
  }
  // An unchanged call count shows that no refusal reached SetPhyPortSpeedSettings, not even
  // partially.
  EXPECT_EQ(sim().calls("SetPhyPortSpeedSettings"), before);

  // The lower-case "1g" is accepted and reads back as "1G". A forced SFP+ speed needs the cable
  // length that the refused case lacked.
  ASSERT_EQ(modify(sfp, {{"PortSpeedMode", u16(3)}, {"ConfiguredPortSpeed", str("1g")}, {"DACCableLength", u32(5)}}).rc,
            CMPI_RC_OK);
  ASSERT_EQ(modify(copper, {{"PortSpeedMode", u16(2)}, {"ConfiguredPortSpeed", str("100M")}}).rc, CMPI_RC_OK);
  // Two accepted modifies give exactly two adapter calls, one each.
  EXPECT_EQ(sim().calls("SetPhyPortSpeedSettings"), before + 2);
  reads_back(sfp, {{"PortSpeedMode", "3"}, {"ConfiguredPortSpeed", "1G"}, {"DACCableLength", "5"},
                   {"InterfaceType", "4"}, {"ForceSupportedSpeeds", "10G,1G"}});
  reads_back(copper, {{"PortSpeedMode", "2"}, {"ConfiguredPortSpeed", "100M"}, {"InterfaceType", "1"}});
  // Automatic mode sends no cable length: the adapter keeps the one it has.
  ASSERT_EQ(modify(sfp, {{"PortSpeedMode", u16(1)}, {"DACCableLength", u32(9)}}).rc, CMPI_RC_OK);
  reads_back(sfp, {{"PortSpeedMode", "1"}, {"DACCableLength", "5"}});
}

TEST_F(Phy_Settings, PhySettingReturnValues) {
  // Any PHY data instance serves, since every one starts advertising all three rates.
  const PathData data = all(kPhyData).front().path;
  struct Case {
    const char* what;
    PathData target;
    std::vector<Field> fields;
    CMPIrc rc;
  };
  // NVP 0 and 101 are refused here and 100 is accepted below, so the bounds tested are 1 to 100
  // inclusive. Rates of 2 and 7 are refused, while 0 is accepted below.
  const Case cases[] = {
      {"no such PHY", unknown(data, "InstanceID", "NRV:TAVO PHY PhysicalComponentData:X"), {{"CableNVP", u32(50)}},
       CMPI_RC_ERR_FAILED},
      {"nothing given", data, {{"CableNVP", {}}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"NVP 0", data, {{"CableNVP", u32(0)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"NVP 101", data, {{"CableNVP", u32(101)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a rate of 2", data, {{"LineRateAdvertised_1G", u32(2)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"a good NVP, then a bad rate", data, {{"CableNVP", u32(50)}, {"LineRateAdvertised_10G", u32(7)}},
       CMPI_RC_ERR_INVALID_PARAMETER},
  };
  const auto nvp_before = sim().calls("DiagSetNVP");
  const auto rate_before = sim().calls("SetAdapterAttribute");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = modify(c.target, c.fields);
    EXPECT_EQ(r.rc, c.rc) << r.errorText();
  }
  EXPECT_EQ(sim().calls("DiagSetNVP"), nvp_before);
  // Neither library function is reached by any refusal, including the case whose valid NVP comes
  // before the bad rate.
  EXPECT_EQ(sim().calls("SetAdapterAttribute"), rate_before);

  // The two rates left unnamed must keep their value 1, as the read-back shows.
  ASSERT_EQ(modify(data, {{"CableNVP", u32(100)}, {"LineRateAdvertised_1G", u32(0)}}).rc, CMPI_RC_OK);
  reads_back(data, {{"CableNVP", "100"},
                    {"LineRateAdvertised_10G", "1"},
                    {"LineRateAdvertised_1G", "0"},
                    {"LineRateAdvertised_100MB", "1"}});
  // The data's Description equals its PHY's Description, which links the two, so the NVP written
  // through the data shows on the PHY as well.
  const std::string owner = text(read(data), "Description");
  EXPECT_EQ(shown(instance_where(kPhy, "Description", owner), "CableNVP"), "100");
}

TEST_F(Phy_Settings, NetworkBootReturnValues) {
  const PathData boot = instance_where(kBoot, "InstanceID", "NRV:NICNetworkboot:0090FA71B4010000").path;
  // This pins the starting state: boot is already on for this port, which matters for the
  // same-state check below.
  ASSERT_EQ(shown(read(boot), "Value"), "1");
  struct Case {
    const char* what;
    PathData target;
    std::vector<Field> fields;
    CMPIrc rc;
  };
  // Value accepts only 0 and 1, and turning boot on requires a method from the port's list. An
  // unknown InstanceID fails outright rather than as a bad parameter.
  const Case cases[] = {
      {"no such port", unknown(boot, "InstanceID", "NRV:NICNetworkboot:0090FA71B4FF0000"), {{"Value", u32(0)}},
       CMPI_RC_ERR_FAILED},
      {"no value", boot, {{"Value", {}}, {"BootMethod", str("PXE")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"value 2", boot, {{"Value", u32(2)}, {"BootMethod", str("PXE")}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"on without a method", boot, {{"Value", u32(1)}}, CMPI_RC_ERR_INVALID_PARAMETER},
      {"on with an unknown method", boot, {{"Value", u32(1)}, {"BootMethod", str("http")}},
       CMPI_RC_ERR_INVALID_PARAMETER},
  };
  const auto before = sim().calls("SetNetbootParams");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = modify(c.target, c.fields);
    EXPECT_EQ(r.rc, c.rc) << r.errorText();
  }
  EXPECT_EQ(sim().calls("SetNetbootParams"), before);

  // Lower-case "ibft" is accepted and stored as "iBFT".
  ASSERT_EQ(modify(boot, {{"Value", u32(1)}, {"BootMethod", str("ibft")}}).rc, CMPI_RC_OK);
  reads_back(boot, {{"Value", "1"}, {"BootMethod", "iBFT"}});
  // The same state again reaches no adapter.
  const auto calls = sim().calls("SetNetbootParams");
  // "IBFT" differs only in case from the stored method, so the request counts as the same state
  // and is answered OK with no adapter call.
  ASSERT_EQ(modify(boot, {{"Value", u32(1)}, {"BootMethod", str("IBFT")}}).rc, CMPI_RC_OK);
  EXPECT_EQ(sim().calls("SetNetbootParams"), calls);
  // Turning boot off needs no method, and the stored method stays "iBFT" both at once and after a
  // restart.
  ASSERT_EQ(modify(boot, {{"Value", u32(0)}}).rc, CMPI_RC_OK);
  reads_back(boot, {{"Value", "0"}, {"BootMethod", "iBFT"}});
}

}  // namespace
}  // namespace service_test
