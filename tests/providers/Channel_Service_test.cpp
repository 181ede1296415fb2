// Channels (virtual NIC functions) through the real module in the CIMOM
// stand-in over the sample site: what the catalogue publishes per channel and
// per dead port, each channel method's return values with the library writes
// a refusal must not make, and every change read back at once and after a
// restart.
#include <functional>

#include <nlohmann/json.hpp>

#include "access/RM_Attributes.h"
#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

// Channel settings class. Each setting's Adapter property is compared with kSfp or kCopper to pick
// out a card.
constexpr const char* kSetting = "NRVTAVO_ChannelSettingData";
constexpr const char* kSfp = "NV52C4213A07719";     // mode 1; port 0: NIC, iSCSI, FCoE, NIC+RoCE
constexpr const char* kCopper = "NV41T5120A03342";  // mode 2

// Writes the library was asked to make to a card's channels, mode or VEPA state.
unsigned long long channel_writes() {
  // Summed before and after a call, so any rise means the library was asked to change channels,
  // mode or an adapter attribute.
  return sim().calls("LRM_SetChannelMgmtPortInfo") + sim().calls("LRM_SetChannelMgmtCNAInfo") +
         sim().calls("LRM_SetAdapterAttribute");
}

// Builds the uint16 arrays sent as bandwidth and LPVID lists.
Datum u16s(std::vector<uint64_t> values) {
  std::vector<Datum> elements;
  for (uint64_t v : values) elements.push_back(u16(v));
  return Datum::arrayOf(CMPI_uint16, std::move(elements));
}

// Channel types and modes are sent as uint8.
Datum u8(uint64_t v) { return Datum::unsignedInt(CMPI_uint8, v); }

// The paths a method row names: the service and the first channel of a port.
struct Targets {
  // Filled by targets(). sfp0, sfp1 and copper0 are each the first channel of a port, and ethernet
  // is a port rather than a channel, used where a method takes a port.
  PathData service, sfp0, sfp1, copper0, ethernet;
};

// args takes the Targets so that paths are looked up when the row runs. returns is the method's
// return value, not a CMPI rc.
struct Row {
  const char* what;
  const char* method;
  std::function<NamedData(const Targets&)> args;
  int64_t returns;
};

// The two lists are passed exactly as given, so a row can make their lengths differ.
NamedData bandwidths(const PathData& target, std::vector<uint64_t> minimums, std::vector<uint64_t> maximums) {
  return {{"Target", ref(target)}, {"MinBWValues", u16s(std::move(minimums))}, {"MaxBWValues", u16s(std::move(maximums))}};
}
NamedData types(const PathData& target, uint64_t first, uint64_t second) {
  return {{"Target", ref(target)}, {"ChannelType1", u8(first)}, {"ChannelType2", u8(second)}};
}
NamedData lpvids(const PathData& target, std::vector<uint64_t> values) {
  return {{"Target", ref(target)}, {"LPVIDValues", u16s(std::move(values))}};
}

class Channel_Service : public Service_Test {
 protected:
  // A port without channels records a failure but still returns an empty path, so a row using it
  // fails its call instead of stopping the fixture.
  PathData first_channel(const std::string& adapter, int port) {
    const auto channels = channels_of(adapter, port);
    EXPECT_FALSE(channels.empty());
    return channels.empty() ? PathData{} : channels.front().path;
  }
  // Looked up afresh on each call, because type and mode changes replace the channel settings and
  // an older path may no longer name an instance.
  Targets targets() {
    return {only("NRVTAVO_ChannelMgmtService"), first_channel(kSfp, 0), first_channel(kSfp, 1),
            first_channel(kCopper, 0), instance_where("NRVTAVO_EthernetPort", "DeviceID", "0090FA5C2E100000").path};
  }
  // Runs each row against `t` and expects its return value and no write to the adapter.
  void refused_without_writes(const std::vector<Row>& rows) { refused_without_writes(targets(), rows); }
  // Write counts are taken for each row, so the trace names the row that wrote.
  void refused_without_writes(const Targets& t, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.method) + ": " + r.what);
      const auto writes = channel_writes();
      // Every row calls the method on the service, and the row's args choose the channel or port
      // it targets.
      const Result result = call(t.service, r.method, r.args(t));
      EXPECT_EQ(returned(result), r.returns) << result.errorText();
      EXPECT_EQ(channel_writes(), writes);
    }
  }
  // A property of every channel of a port, in channel order, as text.
  std::vector<std::string> shown(const std::string& adapter, int port, const std::string& name) {
    std::vector<std::string> out;
    // Keeps channels_of's order, which is all()'s order with other ports filtered out.
    for (const HostInstance& i : channels_of(adapter, port)) out.push_back(text(i, name));
    return out;
  }
  // Expects `name` of a port's channels to read `expected` now and after a restart.
  void reads_back(const std::string& adapter, int port, const std::string& name, const std::vector<std::string>& expected) {
    EXPECT_EQ(shown(adapter, port, name), expected) << name << " at once";
    // The restart happens between the two reads, so any checks after reads_back see the restarted
    // module.
    restart();
    EXPECT_EQ(shown(adapter, port, name), expected) << name << " after a restart";
  }

  // The channel settings of one port of a card, by adapter text and port number.
  std::vector<HostInstance> channels_of(const std::string& adapter, int port) {
    std::vector<HostInstance> out;
    // Selects by text comparison, so PortNumber must render as the plain decimal port number.
    for (HostInstance& i : all(kSetting))
      if (text(i, "Adapter") == adapter && text(i, "PortNumber") == std::to_string(port)) out.push_back(i);
    return out;
  }
};

TEST_F(Channel_Service, EachChannelOfEachPortIsPublishedWithTheAdaptersValues) {
  struct Port {
    const char* adapter;
    int card, port;
    size_t channels;
  };
  // The SFP card runs mode 1, the copper card mode 2; copper ports 2 and 3 have no channels.
  const Port ports[] = {{"NV52C4213A07719", 0, 0, 4}, {"NV52C4213A07719", 0, 1, 2},
                        {"NV41T5120A03342", 1, 0, 16}, {"NV41T5120A03342", 1, 1, 3},
                        {"NV41T5120A03342", 1, 2, 0}};
  for (const Port& p : ports) {
    SCOPED_TRACE(std::string(p.adapter) + ":" + std::to_string(p.port));
    // The simulator's site JSON for the port is the reference, and published channel i must match
    // site channel i, so their orders must agree.
    const auto site = nlohmann::json::parse(
        sim().at("/cards/" + std::to_string(p.card) + "/ports/" + std::to_string(p.port) + "/channels"));
    const auto published = channels_of(p.adapter, p.port);
    ASSERT_EQ(published.size(), p.channels);
    ASSERT_EQ(site.size(), p.channels);
    for (size_t i = 0; i < p.channels; ++i) {
      const auto& c = site[i];
      const HostInstance& s = published[i];
      // 18 bytes hold six two-digit hex pairs, five dashes and the terminator (12+5+1), and the
      // site's MAC bytes are printed in lower case.
      char mac[18];
      std::snprintf(mac, sizeof mac, "%02x-%02x-%02x-%02x-%02x-%02x", int(c["mac"][0]), int(c["mac"][1]),
                    int(c["mac"][2]), int(c["mac"][3]), int(c["mac"][4]), int(c["mac"][5]));
      EXPECT_EQ(text(s, "MACAddress"), mac);
      // rfind at position 0 checks that the InstanceID starts with the class prefix and the
      // adapter.
      EXPECT_EQ(text(s, "InstanceID").rfind(std::string("NRV:TAVO ChannelSettingData:") + p.adapter + ":", 0), 0u);
      EXPECT_EQ(text(s, "ChannelType"), std::to_string(int(c["type"])));
      EXPECT_EQ(text(s, "MinBandwidth"), std::to_string(int(c["min_bandwidth"])));
      EXPECT_EQ(text(s, "MaxBandwidth"), std::to_string(int(c["max_bandwidth"])));
      EXPECT_EQ(text(s, "LPVId"), std::to_string(int(c["lpvid"])));
      EXPECT_EQ(text(s, "FunctionNumber"), std::to_string(int(c["function"])));
      // The inner LPVID and the channel's own name only in mode 2.
      EXPECT_EQ(text(s, "InnerLPVId"), p.card == 1 ? std::to_string(int(c["inner_lpvid"])) : "");
      EXPECT_EQ(text(s, "VNICName"), p.card == 1 ? std::string(c["name"]) : "TAVO");
      // Card 1, the copper card, runs mode 2 and card 0 runs mode 1, as the comment above the
      // table says.
      EXPECT_EQ(text(s, "ConfiguredMgmtType"), p.card == 1 ? "2" : "1");
      EXPECT_EQ(text(s, "ChannelMgmtVersion"), "3");
    }
  }
  const PathData service = only("NRVTAVO_ChannelMgmtService");
  auto links = [&](const char* association) {
    // Counts the service's reference names filtered by association class alone.
    return host_->referenceNames(service, AssocFilter{std::nullopt, association}).paths.size();
  };
  // 4+2+16+3+0 = 25 channels from the listed ports, which accounts for every channel setting.
  EXPECT_EQ(all(kSetting).size(), 25u);
  EXPECT_EQ(links("NRVTAVO_ChannelMgmtServiceElementSettingData"), 25u);
  EXPECT_EQ(links("NRVTAVO_ChannelMgmtServiceAffectsElement"), 2u);  // the two chips
  EXPECT_EQ(links("NRVTAVO_HostedChannelMgmtService"), 1u);
}

TEST_F(Channel_Service, TheDeadPortCarriesItsCardsSerialAndModel) {
  // Exactly one down port. Its OtherIdentifyingInfo holds the card serial first and the model
  // second.
  const auto down = all("NRVTAVO_DownEthernetPort");
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(text(down[0], "DeviceID"), "0090FA71B4030000");
  const Datum* info = property(down[0], "OtherIdentifyingInfo");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->array()->elements.size(), 2u);
  EXPECT_EQ(info->array()->elements[0].text, "NV41T5120A03342");
  EXPECT_EQ(info->array()->elements[1].text, "TV-4104T");
}

TEST_F(Channel_Service, EveryRefusalOfTheChannelMethodsChangesNothing) {
  // Copies the service path with a different Name key, so the call is addressed to a service that
  // the catalogue does not hold.
  auto other_service = [](const Targets& t) {
    PathData wrong = t.service;
    setNamed(wrong.keys, "Name", str("NRVTAVO_SomethingElse"));
    return wrong;
  };
  // Each row breaks one rule. Minimums of 30+30+40+0 = 100 are valid, so "a share over 100" fails
  // only on the 101, while 20+20+10 = 50 and 30+30+30 = 90 fail on the sum. The fourth SFP channel
  // carries RoCE and may take no share. Rows returning 0 send the values in force and must still
  // make no write.
  const std::vector<Row> rows = {
      {"no target", "SetCMBandwidths", [](const Targets&) { return NamedData{{"MinBWValues", u16s({100})}, {"MaxBWValues", u16s({100})}}; }, 32968},
      {"a port as target", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.ethernet, {30, 30, 40, 0}, {100, 100, 100, 0}); }, 32968},
      {"no values", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {}, {}); }, 32968},
      {"unequal lengths", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 40, 0}, {100, 100, 100}); }, 32968},
      {"fewer values than channels", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {50, 50, 0}, {100, 100, 0}); }, 32968},
      {"a share over 100", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 40, 0}, {100, 101, 100, 0}); }, 32968},
      {"minimum above maximum, sum 100", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 40, 0}, {100, 20, 100, 0}); }, 32968},
      {"a RoCE channel with a share", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 30, 10}, {100, 100, 100, 10}); }, 32968},
      {"minimums summing to 50", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {20, 20, 10, 0}, {100, 100, 100, 0}); }, 32968},
      {"minimums summing to 90", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 30, 0}, {100, 100, 100, 0}); }, 32968},
      {"a mode that forbids it", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.copper0, std::vector<uint64_t>(16, 0), std::vector<uint64_t>(16, 100)); }, 40002},
      {"the values in force", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {30, 30, 40, 0}, {100, 100, 100, 0}); }, 0},
      {"two equal types", "SetCMChannelType", [](const Targets& t) { return types(t.sfp0, 2, 2); }, 32968},
      {"a mode that forbids types", "SetCMChannelType", [](const Targets& t) { return types(t.copper0, 1, 1); }, 40002},
      {"two channels", "SetCMChannelType", [](const Targets& t) { return types(t.sfp1, 1, 1); }, 40032},
      {"the types in force", "SetCMChannelType", [](const Targets& t) { return types(t.sfp0, 2, 4); }, 0},
      {"no LPVIDs", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {}); }, 32968},
      {"LPVID 1", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {1, 0, 0, 20}); }, 32968},
      {"LPVID 4095", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {10, 0, 0, 4095}); }, 32968},
      {"one LPVID on two NIC channels", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {10, 0, 0, 10}); }, 32968},
      {"an LPVID on a storage channel", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {10, 5, 0, 20}); }, 32968},
      {"more LPVIDs than channels", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp1, {10, 11, 12}); }, 32968},
      {"the mode in force", "SetCMMode", [](const Targets& t) { return NamedData{{"Target", ref(t.sfp0)}, {"CMMode", u8(1)}}; }, 0},
      {"VEPA without a state", "SetVEPAState", [](const Targets& t) { return NamedData{{"Target", ref(t.ethernet)}}; }, 32968},
      {"VEPA of a channel", "SetVEPAState", [](const Targets& t) { return NamedData{{"Target", ref(t.sfp0)}, {"EnableState", flag(true)}}; }, 32968},
  };
  // Runs the table against fresh targets. The two SetCMMode calls below are checked for their
  // return value only, not for writes.
  refused_without_writes(rows);
  const Targets t = targets();
  EXPECT_EQ(returned(call(other_service(t), "SetCMMode", {{"Target", ref(t.sfp0)}, {"CMMode", u8(3)}})), 33068);
  // A mode the card does not offer is the library's to refuse (its status 6).
  EXPECT_EQ(returned(call(t.service, "SetCMMode", {{"Target", ref(t.sfp0)}, {"CMMode", u8(7)}})), 40006);
  // After both SetCMMode calls, port 0's channels still show configured mode 1.
  EXPECT_EQ(shown(kSfp, 0, "ConfiguredMgmtType"), (std::vector<std::string>{"1", "1", "1", "1"}));
}

TEST_F(Channel_Service, ACardOrLibraryThatCannotTakeTheChangeRefusesIt) {
  struct Variant {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    Row row;
  };
  // An old library refuses a type change, and a card with universal multichannel off refuses
  // LPVIDs, each without a write.
  const Variant variants[] = {
      {"a library of version 10", [](nlohmann::json& s) { s["library"]["version"] = "10.6.112.4"; },
       {"an old library", "SetCMChannelType", [](const Targets& t) { return types(t.sfp0, 4, 2); }, 40002}},
      {"universal multichannel off", [](nlohmann::json& s) { s["cards"][0]["channel_management"]["umc"] = false; },
       {"no UMC", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {10, 0, 0, 20}); }, 40001}},
  };
  // The catalogue is the sample's; the adapter changes under it.
  const Targets t = targets();
  // The targets were taken before any change, so they are the sample catalogue's paths. site is
  // local to one loop pass, and each variant has its own.
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    const Site_Variant site(v.change);
    ASSERT_TRUE(site.loaded());
    refused_without_writes(t, {v.row});
  }
}

TEST_F(Channel_Service, ACardWithoutChannelManagementRefusesEveryChangeAndPublishesNoChannels) {
  // The catalogue is the sample's; the adapter then answers no channel information.
  const Targets targets_before = targets();
  const Site_Variant site([](nlohmann::json& s) { s["cards"][0]["channel_management"]["enabled"] = false; });
  ASSERT_TRUE(site.loaded());
  refused_without_writes(targets_before, {
      {"a disabled card", "SetCMBandwidths", [](const Targets& t) { return bandwidths(t.sfp0, {100}, {100}); }, 40070},
      {"a disabled card", "SetCMChannelType", [](const Targets& t) { return types(t.sfp0, 4, 2); }, 40070},
      {"a disabled card", "SetCMLPVIDs", [](const Targets& t) { return lpvids(t.sfp0, {10, 0, 0, 20}); }, 40070},
  });
  // Only after the restart does the catalogue drop card 0's channels, and 25 minus its 4+2 leaves
  // 19.
  restart();
  EXPECT_TRUE(channels_of(kSfp, 0).empty());
  EXPECT_TRUE(channels_of(kSfp, 1).empty());
  EXPECT_EQ(all(kSetting).size(), 19u);  // the copper card's, as before
}

TEST_F(Channel_Service, BandwidthsAndLPVIDsReadBackAtOnceAndAfterARestart) {
  Targets t = targets();
  // Minimums 25+25+50+0 = 100, each at most its maximum, and the RoCE channel stays at 0, as the
  // refusals above require.
  ASSERT_EQ(returned(call(t.service, "SetCMBandwidths", bandwidths(t.sfp0, {25, 25, 50, 0}, {100, 80, 100, 0}))), 0);
  reads_back(kSfp, 0, "MinBandwidth", {"25", "25", "50", "0"});
  EXPECT_EQ(shown(kSfp, 0, "MaxBandwidth"), (std::vector<std::string>{"100", "80", "100", "0"}));
  // Targets are taken again because a change may have remade the channel settings.
  t = targets();
  // The NIC channels get 30 and 40 and the storage channels keep 0, so both LPVIDs differ and none
  // lands on a storage channel.
  ASSERT_EQ(returned(call(t.service, "SetCMLPVIDs", lpvids(t.sfp0, {30, 0, 0, 40}))), 0);
  reads_back(kSfp, 0, "LPVId", {"30", "0", "0", "40"});
  // In mode 2 the LPVIDs are the inner ones.
  t = targets();
  // One inner LPVID for each of copper port 0's 16 channels, 300 to 315.
  std::vector<uint64_t> inner(16);
  for (size_t i = 0; i < inner.size(); ++i) inner[i] = 300 + i;
  ASSERT_EQ(returned(call(t.service, "SetCMLPVIDs", lpvids(t.copper0, inner))), 0);
  reads_back(kCopper, 0, "InnerLPVId", std::vector<std::string>{"300", "301", "302", "303", "304", "305", "306", "307", "308",
                                                                 "309", "310", "311", "312", "313", "314", "315"});
}

TEST_F(Channel_Service, TypeAndModeChangesArePublishedAnew) {
  Targets t = targets();
  // The read-back shows the new types on the second and third channels of port 0, while the first
  // and fourth keep 1 and 8.
  ASSERT_EQ(returned(call(t.service, "SetCMChannelType", types(t.sfp0, 4, 2))), 0);
  // The channel settings are replaced at once, not kept from before the change.
  reads_back(kSfp, 0, "ChannelType", {"1", "4", "2", "8"});
  t = targets();
  // Mode 3 is set through a port 1 channel, yet port 0's channels show it too, while their
  // ManagementType still reads 1.
  ASSERT_EQ(returned(call(t.service, "SetCMMode", {{"Target", ref(t.sfp1)}, {"CMMode", u8(3)}})), 0);
  reads_back(kSfp, 1, "ConfiguredMgmtType", {"3", "3"});
  EXPECT_EQ(shown(kSfp, 0, "ConfiguredMgmtType"), (std::vector<std::string>{"3", "3", "3", "3"}));
  EXPECT_EQ(shown(kSfp, 0, "ManagementType"), (std::vector<std::string>{"1", "1", "1", "1"}));
  // The mode change leaves the number of channel settings unchanged.
  EXPECT_EQ(all(kSetting).size(), 25u);
  // The VEPA state the adapter keeps for the port, switched on and off again.
  auto vepa = [] {
    // Searches the simulator's port overrides for card 0, function 0, for the RM_PA_VEPA_STATE
    // entry and returns its u32 value, or -1 when there is no such entry or value.
    for (const auto& entry : nlohmann::json::parse(sim().at("/cards/0/functions/0/port_overrides")))
      if (entry[0] == RM_PA_VEPA_STATE) return entry[1].value("u32", -1);
    return -1;
  };
  // On and then off, so both values must reach the adapter, and the port path is looked up anew
  // each time.
  for (const bool on : {true, false}) {
    t = targets();
    ASSERT_EQ(returned(call(t.service, "SetVEPAState", {{"Target", ref(t.ethernet)}, {"EnableState", flag(on)}})), 0);
    EXPECT_EQ(vepa(), on ? 1 : 0);
  }
}

}  // namespace
}  // namespace service_test
