/*
 * Builds the channel-management part of the catalogue from the library's per-port channel data.
 * For each Ethernet port not named SR-IOV and not already covered, it reads the CNA and channel
 * information, makes one ChannelSettingData per channel, ties each to the host's service and links
 * the service once to the chip behind the port. The service is made only when the first port with
 * channels turns up, and the set of linked chips lasts one run. A rebuild empties the setting and
 * link maps and runs the builder again. A second builder turns each dead NIC port the library
 * lists into a DownEthernetPort.
 */
#include "agent/Catalogue_Channels.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "access/NRV_Catalogue.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Services.h"
#include "agent/Kept_Status.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// The channel builder's failure code, the same value as kCeeFailed; every refused insert or link
// ends the run with it.
constexpr int kInsertFailed = 32769;
// Serves as Name, CreationClassName and the tag of the host link.
constexpr const char* kServiceClass = "NRVTAVO_ChannelMgmtService";
// Passed to identifyingInfo to pick the port's adapter text. That text goes into InstanceID and
// Adapter, is half of the already_filled key, and is the chip tag matched in affect_chip.
constexpr const char* kChipText = "SerialNumber + Sub-AdapterID";

// The service of the host, made and linked to the host when the map has none.
NRVTAVO_ChannelMgmtService* channel_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK {
  Instance_Map& services = build.agent.m_NRVTAVO_ChannelMgmtService_map;
  // When the map already holds a service, the first one is returned unchanged, so a run or a
  // rebuild never makes a second one.
  if (!services.empty()) return static_cast<NRVTAVO_ChannelMgmtService*>(services[0]);
  // Both a card and the host are needed; the null returned here makes the caller stop with
  // kInsertFailed.
  if (build.agent.m_NRVTAVO_Card_map.empty() || build.host == nullptr) {
    NRV_LOG(NRV_DBG, "Unable to create the TAVO Channel management service, No card exists");
    return nullptr;
  }
  auto* service = NRVTAVO_ChannelMgmtService::create(true);
  const Host_Keys host = host_keys(build);
  service->SystemCreationClassName.set(host.creation_class_name);
  service->SystemName.set(host.name);
  service->Name.set(kServiceClass);
  service->CreationClassName.set(kServiceClass);
  service->Description.set("Norvane TAVO Channel management Service");
  service->ElementName.set("Norvane TAVO Channel management Service");
  service->OperationalStatus.set({2});
  service->StatusDescriptions.set({"ok"});
  service->Status.set("ok");
  service->HealthState.set(5);
  auto* inserted = insert_instance(build.agent, service);
  // When only the host link is refused, null is returned but the service stays in the map, and the
  // next call returns it from there.
  if (inserted != nullptr && associate<NRVTAVO_HostedChannelMgmtService>(build, kServiceClass, build.host, inserted) == nullptr)
    return nullptr;
  return inserted;
}

// What every channel of one port shares.
struct Port_Channels {
  // Together with port_number this is the key already_filled compares.
  std::string adapter;  // the port's adapter identification text
  uint16 port_number = 0;
  // Filled by GetChannelMgmtCNAInfo; its states and modes are copied into every channel of the
  // port.
  RM_CM_CNA_INFO info{};
  NRV_MethodWrapper::Channel_Port channels;
};

// Makes an instance that is not yet inserted. For MAC 00 1b 21 aa bb cc, device_id is
// "001B21AABBCC0000", so InstanceID is "NRV:TAVO ChannelSettingData:<adapter>:001B21AABBCC0000"
// and MACAddress is "00-1b-21-aa-bb-cc".
NRVTAVO_ChannelSettingData* channel_setting(const Port_Channels& port, const RM_CM_CHANNEL& channel,
                                            const std::string& device_id) {
  auto* data = NRVTAVO_ChannelSettingData::create(true);
  const RM_CM_CNA_INFO& info = port.info;
  data->InstanceID.set(String("NRV:TAVO ChannelSettingData:" + port.adapter + ":" + device_id));
  data->ElementName.set(String(device_id));
  data->ChangeableType.set(2);
  data->MACAddress.set(String(channel_mac_text(channel.mac)));
  data->Adapter.set(String(port.adapter));
  data->PortNumber.set(port.port_number);
  data->CurrentState.set(info.currentState);
  data->ConfiguredState.set(info.configuredState);
  data->ManagementType.set(info.currentMode);
  data->ConfiguredMgmtType.set(info.configuredMode);
  data->AvailableMgmtTypes.set(info.availableModes);
  data->ChannelMgmtVersion.set(channel.version);
  data->UpdateMask.set(port.channels.mask);
  data->ChannelState.set(channel.state);
  data->ChannelType.set(channel.type);
  data->FunctionNumber.set(channel.function);
  data->LPVId.set(channel.lpvid);
  data->MinBandwidth.set(channel.minBandwidth);
  data->MaxBandwidth.set(channel.maxBandwidth);
  // InnerLPVId is set only when the configured mode is 2 and stays unset in every other mode.
  if (info.configuredMode == 2) data->InnerLPVId.set(channel.innerLpvid);
  const bool named = info.configuredMode == 2 || info.configuredMode == 4;
  // strnlen is bounded by the array size, so a name that fills the whole field with no terminator
  // is still read within it. Modes other than 2 and 4 show the fixed text "TAVO".
  data->VNICName.set(named ? String(channel.name, strnlen(channel.name, sizeof channel.name)) : String("TAVO"));
  return data;
}

// A linear scan of the settings already inserted. A second function on the same physical port
// finds the first one's channels and is skipped before any library call.
bool already_filled(const ProviderAgent& agent, const Port_Channels& port) NRV_REQUIRES_DATA_LOCK {
  return findIn<NRVTAVO_ChannelSettingData>(agent.m_NRVTAVO_ChannelSettingData_map, [&](const auto& c) {
           return textOf(c.Adapter) == port.adapter && c.PortNumber.value == port.port_number;
         }) != nullptr;
}

// The port's channel information; false (after the Part's messages) when it
// has none to publish.
bool read_port_channels(const HBA_NAME& handle, const std::string& device_id, Port_Channels& port) {
  bool enabled = false;
  // Each failure is logged and gives false, so the caller skips just this port.
  RM_STATUS status = NRV_MethodWrapper::GetChannelMgmtCNAInfo(handle, port.info, enabled);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport::Failure in listing channel mgmt CNA Info. Rm Error: [ %d ]",
            static_cast<int>(status));
    return false;
  }
  if (!enabled) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport:: No channel info found");
    return false;
  }
  status = NRV_MethodWrapper::GetChannelMgmtPortInfo(handle, port.channels);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport::Failure in listing channel mgmt port Info. Rm Error: [ %d ]",
            static_cast<int>(status));
    return false;
  }
  // An empty list also has to be caught before front() is read in the log line below.
  if (port.channels.channels.empty()) {
    NRV_LOG(NRV_DBG, "UpdateCMParameters:: Channels for port: %s are not present", device_id.c_str());
    return false;
  }
  NRV_LOG(NRV_DBG, "No of channels: %u, Version: %d", static_cast<unsigned>(port.channels.channels.size()),
          static_cast<int>(port.channels.channels.front().version));
  return true;
}

// Publishes the channels of one port under `service`; false when an insert was refused.
bool publish_channels(Catalogue_Build& build, const Port_Channels& port, Instance* service) NRV_REQUIRES_DATA_LOCK {
  // The first refused insert or link stops the loop, and the channels inserted before it stay in
  // the map.
  for (const RM_CM_CHANNEL& channel : port.channels.channels) {
    const std::string device_id = channel_device_id(channel.mac);
    NRV_LOG(NRV_DBG, "ChannelMAC: %s, DeviceID: %s", channel_mac_text(channel.mac).c_str(), device_id.c_str());
    auto* data = insert_instance(build.agent, channel_setting(port, channel, device_id),
                                 "Insert Failed : m_NRVTAVO_ChannelSettingData_map");
    if (data == nullptr) {
      NRV_LOG(NRV_DBG, "CreateChannelSettingDataClasses failed.");
      return false;
    }
    // The association is tagged with the channel's device id.
    if (associate<NRVTAVO_ChannelMgmtServiceElementSettingData>(build, device_id, service, data) == nullptr)
      return false;
  }
  return true;
}

// The service affects the chip behind a channel port, once per chip; false
// when the link was refused.
bool affect_chip(Catalogue_Build& build, const std::string& tag, Instance* service,
                 std::set<std::string>& linked) NRV_REQUIRES_DATA_LOCK {
  // When the tag is already in the set, insert gives false in second, so a chip shared by several
  // ports is linked only once and counts as success.
  if (!linked.insert(tag).second) return true;
  const Instance* chip = findIn<NRVTAVO_Chip>(build.agent.m_NRVTAVO_Chip_map,
                                              [&](const NRVTAVO_Chip& c) { return textOf(c.Tag) == tag; });
  // A tag with no matching chip is not a failure: nothing is linked and true is returned.
  return chip == nullptr || associate<NRVTAVO_ChannelMgmtServiceAffectsElement>(build, tag, chip, service) != nullptr;
}

// The comma expression registers both builders while this file's statics are initialised, then
// yields true.
const bool kRegistered = (set_feature_builder(Feature::kChannelManagement, create_channel_classes),
                          set_feature_builder(Feature::kDownPorts, create_down_ports), true);

}  // namespace

std::string channel_mac_text(const uint8_t* mac) {
  // 18 bytes hold six pairs of digits, five dashes and the terminator.
  char text[18];
  std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string channel_device_id(const uint8_t* mac) {
  // 17 bytes hold 16 upper-case digits and the terminator; the last two bytes are always printed
  // as 00.
  char text[17];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5],
                0, 0);
  return text;
}

// The Function_View argument is ignored; every Ethernet port in the map is walked on each call.
int create_channel_classes(Catalogue_Build& build, const Function_View*) {
  NRV_LOG(NRV_DBG, "Entered UpdateCMParameters");
  ProviderAgent& agent = build.agent;
  const Instance_Map& ports = agent.m_NRVTAVO_EthernetPort_map;
  Instance* service = nullptr;
  std::set<std::string> linked_chips;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* ethernet = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    const std::string device_id = textOf(ethernet->DeviceID);
    // Any description that contains "SRIOV" is skipped, whatever else the port offers.
    if (textOf(ethernet->Description).find("SRIOV") != std::string::npos) {
      NRV_LOG(NRV_DBG, "SRIOV Ethernet Port, skipping this port from CM check.");
      continue;
    }
    Port_Channels port;
    port.adapter = identifyingInfo(*ethernet, kChipText);
    port.port_number = ethernet->PortNumber.value;
    // Checked before the handle is opened, so a port that is already covered costs no library
    // call.
    if (already_filled(agent, port)) {
      NRV_LOG(NRV_DBG, "Channel details already filled for: %s ", device_id.c_str());
      continue;
    }
    NRV_LOG(NRV_DBG, "EthernetPort WWPN: %s", device_id.c_str());
    HBA_NAME handle{};
    // When the handle cannot be made, both messages are handed to port_handle and the port is
    // skipped.
    if (!port_handle(device_id, handle, "NRVTAVO_NICSupport::UpdateCMParameters::Id2HBAName failed",
                     "NRVTAVO_NICSupport::UpdateCMParameters::str2HBAName failed"))
      continue;
    if (!read_port_channels(handle, device_id, port)) continue;
    // The service is looked up or made only once a port really has channels. When that fails the
    // run ends, and the ports published earlier stay.
    if (service == nullptr && (service = channel_service(build)) == nullptr) {
      NRV_LOG(NRV_DBG, "No instance of Channel management service found.");
      return kInsertFailed;
    }
    // affect_chip runs only after all of the port's channels were published.
    if (!publish_channels(build, port, service) || !affect_chip(build, port.adapter, service, linked_chips))
      return kInsertFailed;
  }
  return 0;
}

int rebuild_channel_classes(ProviderAgent& agent) {
  // Emptying these maps first keeps already_filled from skipping every port; the service and its
  // host link stay and are found again by channel_service.
  agent.m_NRVTAVO_ChannelMgmtServiceElementSettingData_map.clear();
  agent.m_NRVTAVO_ChannelMgmtServiceAffectsElement_map.clear();
  agent.m_NRVTAVO_ChannelSettingData_map.clear();
  Catalogue_Build build(agent);
  // The host comes from the first computer system, which channel_service needs when it has to make
  // a service.
  if (!agent.m_CIM_ComputerSystem_map.empty()) build.host = agent.m_CIM_ComputerSystem_map[0];
  return create_channel_classes(build, nullptr);
}

// Gives 1 on a library failure or when there are no dead ports. Otherwise it gives 0, even when
// single inserts were refused.
int create_down_ports(Catalogue_Build& build, const Function_View*) {
  NRV_LOG(NRV_DBG, "Entered RetrieveDownNICPorts. ");
  std::vector<NRV_MethodWrapper::Dead_Nic_Port> dead;
  const RM_STATUS status = NRV_MethodWrapper::GetDeadNICPorts(dead);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport::Failure in listing dead ethernet ports. Rm Error: [ %d ]",
            static_cast<int>(status));
    return 1;
  }
  if (dead.empty()) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport :: No dead ethernet ports available: %u", 0u);
    return 1;
  }
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSupport :: Number of dead ethernet ports: %u", static_cast<unsigned>(dead.size()));
  const Host_Keys host = host_keys(build);
  for (const NRV_MethodWrapper::Dead_Nic_Port& entry : dead) {
    HBA_NAME name{};
    char plain[kHbaNamePlainSize];
    // The id is parsed into an HBA_NAME and printed back, so DeviceID is the text HBAName2string
    // gives. Ids that do not parse are skipped.
    if (string2HBAName(&name, entry.id.c_str()) != 1) {
      NRV_LOG(NRV_DBG, "Failed to create DownEthernetPort. ");
      continue;
    }
    const std::string device_id = HBAName2string(name, plain);
    auto* port = NRVTAVO_DownEthernetPort::create(true);
    port->DeviceID.set(String(device_id));
    port->SystemCreationClassName.set(host.creation_class_name);
    port->SystemName.set(host.name);
    port->CreationClassName.set("NRVTAVO_DownEthernetPort");
    port->IdentifyingDescriptions.set(Array<String>{"SerialNumber", "ModelNumber"});
    port->OtherIdentifyingInfo.set(Array<String>{String(entry.serial), String(entry.model)});
    // Fills CoreDumpStatus from the status kept under Kept_Status::kCoreDump for this device id.
    show_remembered_status(port->CoreDumpStatus, Kept_Status::kCoreDump, device_id);
    NRV_LOG(NRV_DBG, "Created DownEthernetPort. Buffer: %s", device_id.c_str());
    // A refused insert is only logged, and the loop goes on with the next dead port.
    if (insert_instance(build.agent, port, "Insert Failed : m_NRVTAVO_DownEthernetPort_map") == nullptr)
      NRV_LOG(NRV_DBG, "Failed to create DownEthernetPort. ");
  }
  return 0;
}

}  // namespace cimple
