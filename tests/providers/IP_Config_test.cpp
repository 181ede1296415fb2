// The IP configuration of the iSCSI ports through the real module in the
// CIMOM stand-in over the sample site: static settings staged by a modify and
// written by ApplySettingToIPProtocolEndpoint (read back at once and after a
// rebuild, never lost to a rebuild in between), ARP and route entries created
// and deleted, and every refusal answered before the library is called.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif

#include <filesystem>
#include <string>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kIscsiPort = "0090FA5C2E110000";
// The same port's MAC in dash form; a create repeating an entry with the colon, uppercase form is
// refused as already existing, so both forms name one port.
constexpr const char* kIscsiMac = "00-90-fa-5c-2e-11";
// Prefix of the adapter state paths read through sim().at, whose values come back as JSON text,
// strings with their quotes.
constexpr const char* kState = "/cards/0/functions/2";  // the sample site's first iSCSI function

class IP_Config : public Service_Test {
 protected:
  // The InstanceID is fixed text followed by the port's DeviceID.
  PathData static_ip() {
    return instance_where("NRVTAVO_StaticIPAssignmentSettingData", "InstanceID",
                          std::string("Static IP AssignmentSettingData for Interface:") + kIscsiPort)
        .path;
  }
  // Endpoints are found by their current IPv4 address, so after an apply the same endpoint is
  // looked up by its new one.
  HostInstance endpoint(const std::string& address) {
    return instance_where("NRVTAVO_IPProtocolEndpoint", "IPv4Address", address);
  }
  Result apply(const std::string& address) {
    const PathData configuration = instance_where("NRVTAVO_IPAssignmentSettingData", "InstanceID",
                                                  std::string("IP AssignmentSettingData for Interface:") + kIscsiPort)
                                       .path;
    return call(only("NRVTAVO_IPConfigurationService"), "ApplySettingToIPProtocolEndpoint",
                {{"Configuration", ref(configuration)}, {"Endpoint", ref(endpoint(address).path)}});
  }
  // A rebuild of the catalogue forced through the provider's configuration.
  void rebuild() {
    // NRV_SYSROOT must be set in the environment; its etc directory is created before the modify.
    std::filesystem::create_directories(std::string(std::getenv("NRV_SYSROOT")) + "/etc");
    HostInstance refresh;
    // Setting current to 1 on the adapterrefresh setting forces the rebuild, and only that
    // property is named in the modify.
    refresh.path = path("NRVTAVO_ProviderConfigSetting.InstanceID=\"Norvane TAVO Provider:adapterrefresh\"");
    refresh.properties = refresh.path.keys;
    refresh.properties.emplace_back("current", u32(1));
    // ASSERT_EQ in a void helper returns from rebuild alone; the calling test goes on after
    // recording the failure.
    ASSERT_EQ(host_->modifyInstance(refresh, std::vector<std::string>{"current"}).rc, CMPI_RC_OK);
  }
  Result create(const char* className, const NamedData& values) {
    HostInstance made;
    // The InstanceID key is left empty; the tests check the key in the path the create returns.
    made.path = path(std::string(className) + ".InstanceID=\"\"");
    made.properties = values;
    return host_->createInstance(made);
  }
  static NamedData arp(const char* mac, const char* neighbour, const char* ip) {
    return {{"MACAddress", str(mac)}, {"DesMACAddress", str(neighbour)}, {"DesIPAddress", str(ip)}};
  }
  static NamedData route(const char* mac, const char* destination, const char* mask, const char* gateway) {
    return {{"MACAddress", str(mac)}, {"Destination", str(destination)}, {"SubnetMask", str(mask)}, {"Gateway", str(gateway)}};
  }
};

TEST_F(IP_Config, StaticSettingsReachTheAdapterWhenAppliedEvenAfterARebuild) {
  const auto writes = sim().calls("LRM_Ini_SetNetworkProperties");
  const Result staged = modify(static_ip(), {{"IPv4Address", str("10.20.40.99")}, {"SubnetMask", str("255.255.0.0")},
                                             {"GatewayIPv4Address", str("10.20.40.254")}, {"VLANEnabled", u32(1)},
                                             {"VLANID", u32(12)}, {"Priority", u32(5)}});
  ASSERT_EQ(staged.rc, CMPI_RC_OK) << staged.errorText();
  // The modify only stages: no network write is made and the adapter still holds the site's
  // address.
  EXPECT_EQ(sim().calls("LRM_Ini_SetNetworkProperties"), writes);
  EXPECT_EQ(sim().at(std::string(kState) + "/ip/address"), "\"10.20.40.21\"");
  rebuild();  // between the modify and the apply: the staged values stay
  EXPECT_EQ(text(host_->getInstance(static_ip()).instances.at(0), "IPv4Address"), "10.20.40.99");
  // The endpoint keeps its old address until the apply writes the new one.
  const Result applied = apply("10.20.40.21");
  ASSERT_EQ(returned(applied), 0) << applied.errorText();
  EXPECT_EQ(sim().calls("LRM_Ini_SetNetworkProperties"), writes + 1);
  // Adapter state is JSON: strings quoted, numbers and booleans bare, so VLANEnabled 1 reads as
  // true.
  const std::pair<const char*, const char*> written[] = {
      {"address", "\"10.20.40.99\""}, {"netmask", "\"255.255.0.0\""}, {"gateway", "\"10.20.40.254\""},
      {"vlan", "12"}, {"vlan_enabled", "true"}, {"priority", "5"}};
  for (const auto& [field, value] : written) EXPECT_EQ(sim().at(std::string(kState) + "/ip/" + field), value) << field;
  // Pass 0 reads at once; the rebuild closing it makes pass 1 read from a rebuilt catalogue.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "at once" : "after a rebuild");
    const HostInstance e = endpoint("10.20.40.99");
    EXPECT_EQ(text(e, "SubnetMask"), "255.255.0.0");
    EXPECT_EQ(text(e, "GatewayAddress"), "10.20.40.254");
    EXPECT_EQ(text(e, "VLANID"), "12");
    EXPECT_EQ(text(e, "Priority"), "5");
    rebuild();
  }
}

TEST_F(IP_Config, RefusedStaticSettingsStageNothing) {
  const struct {
    const char* property;
    Datum value;
  } rows[] = {
      {"IPv4Address", str("10.20.40")},        {"IPv4Address", str("iscsi.example.com")},
      {"SubnetMask", str("255.255.255.256")},  {"GatewayIPv4Address", str("gateway")},
      {"VLANID", u32(4095)},                   {"VLANID", u32(300)},  // more than the adapter's byte holds
      {"Priority", u32(8)},                    {"VLANEnabled", u32(2)},
  };
  // Each row pairs a valid Priority of 3 with one bad value; Priority still reads 0 after the
  // loop, so nothing of any refused request was staged.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.property) + " " + r.value.text);
    // A good value first in the same request: nothing of it may stay either.
    EXPECT_EQ(modify(static_ip(), {{"Priority", u32(3)}, {r.property, r.value}}).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  }
  const HostInstance unchanged = host_->getInstance(static_ip()).instances.at(0);
  EXPECT_EQ(text(unchanged, "IPv4Address"), "10.20.40.21");
  EXPECT_EQ(text(unchanged, "Priority"), "0");
  // An InstanceID naming no interface is refused with a general failure, not an invalid parameter.
  PathData stranger = static_ip();
  setNamed(stranger.keys, "InstanceID", str("Static IP AssignmentSettingData for Interface:none"));
  EXPECT_EQ(modify(stranger, {{"Priority", u32(1)}}).rc, CMPI_RC_ERR_FAILED);  // 104
  // Apply refusals fail the call and write nothing.
  const auto writes = sim().calls("LRM_Ini_SetNetworkProperties");
  // A wrong service name and a missing Configuration argument each fail the call, and neither
  // reaches the network write.
  PathData wrong = only("NRVTAVO_IPConfigurationService");
  setNamed(wrong.keys, "Name", str("NRVTAVO_Other"));
  EXPECT_EQ(call(wrong, "ApplySettingToIPProtocolEndpoint", {}).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(call(only("NRVTAVO_IPConfigurationService"), "ApplySettingToIPProtocolEndpoint",
                 {{"Endpoint", ref(endpoint("10.20.40.21").path)}}).rc,
            CMPI_RC_ERR_FAILED);
  EXPECT_EQ(sim().calls("LRM_Ini_SetNetworkProperties"), writes);
}

TEST_F(IP_Config, ArpEntriesAreCreatedOnceAndDeleted) {
  const auto adds = sim().calls("LRM_Ini_AddARPTableEntry");
  // The key joins the prefix, the port's MAC as given and the destination IP.
  const Result made = create("NRVTAVO_ARPEntry", arp(kIscsiMac, "00-a0-98-6b-11-03", "10.20.40.201"));
  ASSERT_EQ(made.rc, CMPI_RC_OK) << made.errorText();
  ASSERT_EQ(made.paths.size(), 1u);
  EXPECT_EQ(made.paths[0].keys.at(0).second.text, std::string("NRV: TAVO iSCSI ARP Entry:") + kIscsiMac + ":10.20.40.201");
  EXPECT_EQ(create("NRVTAVO_ARPEntry", arp("00:90:FA:5C:2E:11", "00-a0-98-6b-11-03", "10.20.40.201")).rc,
            CMPI_RC_ERR_ALREADY_EXISTS);
  // An IPv6 destination is accepted; with the first entry that is two library adds.
  EXPECT_EQ(create("NRVTAVO_ARPEntry", arp(kIscsiMac, "00-a0-98-6b-11-04", "fe80::1")).rc, CMPI_RC_OK);
  EXPECT_EQ(sim().calls("LRM_Ini_AddARPTableEntry"), adds + 2);
  EXPECT_EQ(all("NRVTAVO_CollectedARP").size(), 3u);  // the site's one, and these two
  const struct {
    NamedData values;
    CMPIrc rc;
  } refused[] = {
      {arp("00-90-fa-5c-2e", "00-a0-98-6b-11-03", "10.20.40.202"), CMPI_RC_ERR_INVALID_PARAMETER},
      {arp(kIscsiMac, "00-a0-98-6b-11-zz", "10.20.40.202"), CMPI_RC_ERR_INVALID_PARAMETER},
      {arp(kIscsiMac, "00-a0-98-6b-11-03", "target.example.com"), CMPI_RC_ERR_INVALID_PARAMETER},
      {arp("02-00-00-00-00-01", "00-a0-98-6b-11-03", "10.20.40.202"), CMPI_RC_ERR_INVALID_PARAMETER},
      {arp("00-90-fa-5c-2e-10", "00-a0-98-6b-11-03", "10.20.40.202"), CMPI_RC_ERR_FAILED},  // a NIC port: no table
  };
  // A short MAC, a bad neighbour MAC, a host name and an unknown port's MAC are invalid
  // parameters; a NIC port's MAC fails generally. None reaches the library.
  for (const auto& r : refused) EXPECT_EQ(create("NRVTAVO_ARPEntry", r.values).rc, r.rc);
  EXPECT_EQ(sim().calls("LRM_Ini_AddARPTableEntry"), adds + 2);
  ASSERT_EQ(host_->deleteInstance(made.paths[0]).rc, CMPI_RC_OK);
  const auto deletes = sim().calls("LRM_Ini_DeleteARPTableEntry");
  // A second delete of the same path finds nothing and makes no library delete.
  EXPECT_EQ(host_->deleteInstance(made.paths[0]).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_EQ(sim().calls("LRM_Ini_DeleteARPTableEntry"), deletes);
  EXPECT_EQ(all("NRVTAVO_CollectedARP").size(), 2u);
}

TEST_F(IP_Config, ACreatedRouteIsDeletedAfterARebuild) {
  const Result made = create("NRVTAVO_RouteEntry", route(kIscsiMac, "10.30.0.0", "255.255.0.0", "10.20.40.1"));
  ASSERT_EQ(made.rc, CMPI_RC_OK) << made.errorText();
  // Taken after the first create, so only the refused creates below are measured.
  const auto adds = sim().calls("LRM_Ini_AddRouteTableEntry");
  const struct {
    NamedData values;
    CMPIrc rc;
  } refused[] = {
      {route(kIscsiMac, "10.30.0.0", "255.255.0.0", "10.20.40.1"), CMPI_RC_ERR_ALREADY_EXISTS},
      {route(kIscsiMac, "10.31", "255.255.0.0", "10.20.40.1"), CMPI_RC_ERR_INVALID_PARAMETER},
      {route(kIscsiMac, "10.31.0.0", "mask", "10.20.40.1"), CMPI_RC_ERR_INVALID_PARAMETER},
      {route(kIscsiMac, "10.31.0.0", "255.255.0.0", "router.example.com"), CMPI_RC_ERR_INVALID_PARAMETER},
      {route("00-90-fa-5c-2e", "10.31.0.0", "255.255.0.0", "10.20.40.1"), CMPI_RC_ERR_INVALID_PARAMETER},
  };
  for (const auto& r : refused) EXPECT_EQ(create("NRVTAVO_RouteEntry", r.values).rc, r.rc);
  EXPECT_EQ(sim().calls("LRM_Ini_AddRouteTableEntry"), adds);
  // The delete follows a rebuild, so the path create returned must still name the entry in the
  // rebuilt catalogue.
  rebuild();
  ASSERT_EQ(host_->deleteInstance(made.paths.at(0)).rc, CMPI_RC_OK);
  // The route is gone from the adapter state, and after a restart only the site's own route is
  // listed.
  EXPECT_EQ(sim().at(std::string(kState) + "/routes").find("10.30.0.0"), std::string::npos);
  restart();
  EXPECT_EQ(all("NRVTAVO_RouteEntry").size(), 1u);  // the site's own
}

TEST_F(IP_Config, ArpCyclesLeaveTheCatalogueAndTheHeapFlat) {
  const size_t entries = all("NRVTAVO_ARPEntry").size();
  auto cycle = [&](int times) {
    for (int i = 0; i < times; ++i) {
      const Result made = create("NRVTAVO_ARPEntry", arp(kIscsiMac, "00-a0-98-6b-11-05", "10.20.40.250"));
      ASSERT_EQ(made.rc, CMPI_RC_OK);
      ASSERT_EQ(host_->deleteInstance(made.paths.at(0)).rc, CMPI_RC_OK);
    }
  };
  cycle(100);  // caches and the record ring settle
#if __has_include(<sanitizer/allocator_interface.h>)
  // The heap is measured only under a sanitizer; the 1000 further cycles may add less than 256 KiB
  // (256u << 10 is 262144 bytes).
  const size_t heap = __sanitizer_get_current_allocated_bytes();
#endif
  cycle(1000);
  // Both classes end at the ARPEntry count taken before any cycle, so no created entry is left in
  // either.
  EXPECT_EQ(all("NRVTAVO_ARPEntry").size(), entries);
  EXPECT_EQ(all("NRVTAVO_CollectedARP").size(), entries);
#if __has_include(<sanitizer/allocator_interface.h>)
  EXPECT_LT(__sanitizer_get_current_allocated_bytes(), heap + (256u << 10));
#endif
}

}  // namespace
}  // namespace service_test
