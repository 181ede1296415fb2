/*
 * Builds the CEE classes (DCBX/LLDP data and priority groups) for the port controllers of
 * DCB-capable NIC ports, FCoE ports and iSCSI ports, once the physical catalogue exists.
 * CreateCeeClasses makes the one CEE service on first need and then walks one kind of port. It
 * matches each port to its controller by the "serial:port" key, ignoring case. CreateClasses reads
 * the port's CEE parameters through the method wrapper and publishes one DcbxLldpData and two
 * PGData records (active and configured), each linked to the service and to the controller. The
 * three kinds run either as registered feature builders during the catalogue build or together in
 * rebuild_cee_classes, which clears the CEE maps first.
 */
#include "agent/Catalogue_Cee.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Function.h"
#include "agent/Catalogue_Services.h"
#include "agent/Physical_Port.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

using PG = NRVTAVO_PGData;

// The ten maps of the CEE part, emptied together by a rebuild.
template <class... C>
void clear_maps(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  (agent_map<C>(agent).clear(), ...);
}

std::string lower(const std::string& text) {
  std::string out = text;
  // Each char goes through unsigned char before tolower, because a negative char value is
  // undefined for tolower.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The port controllers by their physical port ("serial:port", case ignored).
std::unordered_map<std::string, NRVTAVO_PortController*> controllers_by_port(ProviderAgent& agent)
    NRV_REQUIRES_DATA_LOCK {
  std::unordered_map<std::string, NRVTAVO_PortController*> out;
  Instance_Map& controllers = agent.m_NRVTAVO_PortController_map;
  for (size_t i = 0; i < controllers.size(); ++i) {
    auto* controller = static_cast<NRVTAVO_PortController*>(controllers[i]);
    // Controllers without a port key are left out. With duplicate keys the first controller in map
    // order wins, because emplace does not overwrite.
    if (const String* key = identifying(*controller, kPortKey)) out.emplace(lower(key->str()), controller);
  }
  return out;
}

// Calls f(view) for the function of the data set named `device_id`; false when there is none.
template <class F>
bool with_function(ProviderAgent& agent, const std::string& device_id, F&& f) NRV_REQUIRES_DATA_LOCK {
  // With no data set, f is never called, so callers keep their defaults (special stays 0, key
  // stays empty).
  if (!agent.m_pData) return false;
  const auto& adapters = agent.m_pData->getAdapters();
  for (size_t i = 0; i < adapters.size(); ++i)
    for (const auto& port : adapters[i]->getPorts())
      if (port->getPortName() == device_id) {
        f(Function_View(*adapters[i], *port, i));
        return true;
      }
  return false;
}

struct Cna_Type {
  bool nic_only = true, iscsi = false, fcoe = false, roce = false;
};

bool cna_type(const HBA_NAME& handle, Cna_Type& type) {
  const RM_STATUS status = NRV_MethodWrapper::GetCNAType(handle, type.nic_only, type.iscsi, type.fcoe, type.roce);
  if (status == RM_STATUS_SUCCESS) return true;
  NRV_LOG(NRV_DBG, "CreateCeeClasses::GetCNAType Failed : status=%d", static_cast<int>(status));
  return false;
}

// Group g's bitmap fills the g-th property that priority_groups() lists. For example, bitmap 0x05
// gives priorities {0, 2} for that group.
void fill_groups(PG& pg, const NRV_MethodWrapper::CEEParams& params, bool active) {
  const auto& set = active ? params.active : params.configured;
  const char* which = active ? "Active" : "Configured";
  const auto groups = priority_groups();
  for (size_t g = 0; g < groups.size(); ++g) {
    if (active) NRV_LOG(NRV_DBG, "Active PriorityBitmap[%zu] = %d", g, set.bitmaps[g]);
    for (uint32 p = 0; p < 8; ++p)
      if (set.bitmaps[g] & (1u << p)) NRV_LOG(NRV_DBG, "%s Found priority %u in the PG %zu", which, p, g);
    (pg.*groups[g]).set(priorities_of(set.bitmaps[g]));
  }
  Array<uint32> bandwidth;
  // Each bandwidth percent is widened to uint32, in the order the parameter set gives them.
  for (uint8_t percent : set.bandwidth) bandwidth.append(percent);
  pg.PriorityBandwidth.set(bandwidth);
  pg.PFCPriority.set(priorities_of(set.pfcBitmap));
  pg.MaxSupportedPG.set(params.groupsSupported);
  pg.FCoEPriority.set(params.fcoePriority);
  pg.iSCSIPriority.set(params.iscsiPriority);
  pg.RoCePriority.set(params.rocePriority);
  // Any nonzero pfcEnabled reads "Yes".
  pg.PFCEnabled.set(params.pfcEnabled != 0 ? "Yes" : "No");
  // The record carries no other state: "NA".
  for (Property<String> PG::*state :
       {&PG::PGEnabled, &PG::PGSyncd, &PG::PGError, &PG::PGWilling, &PG::PGAdvertise, &PG::PFCSyncd, &PG::PFCError,
        &PG::PFCWilling, &PG::PFCAdvertise, &PG::FCoEPriorityEnabled, &PG::FCoEPrioritySyncd, &PG::FCoEPriorityError,
        &PG::FCoEPriorityWilling, &PG::FCoEPriorityAdvertise, &PG::iSCSIPriorityEnabled, &PG::iSCSIPrioritySyncd,
        &PG::iSCSIPriorityError, &PG::iSCSIPriorityWilling, &PG::iSCSIPriorityAdvertise})
    (pg.*state).set("NA");
}

// Inserts `data` with its service and controller associations (IsCurrent 1);
// kCeeFailed after the failing map's message.
template <class Service_Link, class Controller_Link, class D>
int publish(Catalogue_Build& build, D* data, const Instance* service, const Instance* controller,
            const char* data_failure) NRV_REQUIRES_DATA_LOCK {
  // insert_linked answers two nulls unless both links were made, so checking by_controller covers
  // by_service as well. A refused link has already logged its own class's text.
  const auto [by_service, by_controller] =
      insert_linked<Service_Link, Controller_Link>(build, data, service, controller, data_failure);
  if (by_controller == nullptr) return kCeeFailed;
  by_service->IsCurrent.set(1);
  by_controller->IsCurrent.set(1);
  return 0;
}

int make_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK {
  ProviderAgent& agent = build.agent;
  auto* made = make_hosted<NRVTAVO_CEEService>(build, "NRVTAVO_CEEService");
  made->Name.set("NRVTAVO_CEEService");
  Instance* service = insert_instance(agent, made);
  if (service == nullptr) return kCeeFailed;
  // Every controller in the map at this moment is linked. Controllers inserted after the service
  // exists are not linked here, because the service is not made again.
  if (associate<NRVTAVO_HostedCEEService>(build, "CEE Service", build.host, service) == nullptr) return kCeeFailed;
  const Instance_Map& controllers = agent.m_NRVTAVO_PortController_map;
  for (size_t i = 0; i < controllers.size(); ++i)
    if (associate<NRVTAVO_CEEServiceAffectsElement>(build, "CEE Service", controllers[i], service) == nullptr)
      return kCeeFailed;
  const Instance_Map& identities = agent.m_NRVTAVO_SoftwareIdentity_map;
  for (size_t i = 0; i < identities.size(); ++i) {
    const auto* identity = static_cast<const NRVTAVO_SoftwareIdentity*>(identities[i]);
    const auto& kinds = identity->ClassificationDescriptions.value;
    // Only the first identity whose first classification is "CNA Driver" (case ignored) is linked.
    // If there is none, the service still succeeds.
    if (identity->ClassificationDescriptions.null || kinds.empty() || !equal_nocase(kinds[0].c_str(), "CNA Driver"))
      continue;
    if (associate<NRVTAVO_CEEServiceAffectsDriver>(build, "CEE Service", identity, service) == nullptr)
      return kCeeFailed;
    break;
  }
  return 0;
}

// The per-port builder: mode 1 FCoE, 2 iSCSI, 4 a NIC port of a
// multi-protocol adapter, else the portKind passed down.
int CreateClasses(Catalogue_Build& build, const NRVTAVO_PortController& portController,
                  const std::string& portDeviceID, int mode) NRV_REQUIRES_DATA_LOCK {
  NRV_LOG(NRV_DBG, "inside CreateClasses");
  ProviderAgent& agent = build.agent;
  HBA_NAME handle{};
  if (!port_handle(portDeviceID, handle, "CreateClasses::Id2HBAName failed", "CreateClasses::str2HBAName failed"))
    return kCeeFailed;
  Cna_Type type;
  if (!cna_type(handle, type)) return kCeeFailed;
  NRV_MethodWrapper::CEEParams params;
  const RM_STATUS status = NRV_MethodWrapper::nrvcimGetCEEParams(handle, params);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "nrvcimGetCEEParams Failed : status = %d", static_cast<int>(status));
    return kCeeFailed;
  }
  // Index 0 exists, because CreateCeeClasses makes the service before any port walk reaches here.
  Instance* service = agent.m_NRVTAVO_CEEService_map[0];
  const std::string controller_id = portController.DeviceID.value.c_str();
  auto* dcbx = NRVTAVO_DcbxLldpData::create(true);
  // The key is set before the lookup so the map can compare keys. The probe is dropped with unref
  // when it is not going to be inserted.
  dcbx->InstanceID.set("NRVTAVO_DcbxLldpData:" + controller_id);
  // Several functions share the physical port: the first made its classes.
  if (agent.m_NRVTAVO_DcbxLldpData_map.lookup(dcbx) != nullptr && !type.nic_only) {
    NRV_LOG(NRV_DBG, "Concurrent mode and instance is already created");
    unref(dcbx);
    return 0;
  }
  NRV_LOG(NRV_DBG, "CreateClasses for %s, mode %d", portDeviceID.c_str(), mode);
  dcbx->ElementName.set(portDeviceID);
  dcbx->DCBXOperatingVersion.set(params.operatingVersion);
  dcbx->DCBXMaximumVersion.set(params.maximumVersion);
  dcbx->DCBXState.set(cee_state_text(params.dcbxState));
  dcbx->LLDPtxState.set(cee_state_text(params.lldpTxState));
  dcbx->LLDPrxState.set(cee_state_text(params.lldpRxState));
  // tlvTransmit positions 0 to 3 feed PortDesc, SysName, SysDesc and SysCap in that order.
  dcbx->LLDPtxPortDesc.set(cee_state_text(params.tlvTransmit[0]));
  dcbx->LLDPtxSysName.set(cee_state_text(params.tlvTransmit[1]));
  dcbx->LLDPtxSysDesc.set(cee_state_text(params.tlvTransmit[2]));
  dcbx->LLDPtxSysCap.set(cee_state_text(params.tlvTransmit[3]));
  // The text lives in a local string so that its c_str stays valid for the whole publish call.
  const std::string dcbx_failure = "Insert Failed for port " + portDeviceID + ": m_NRVTAVO_DcbxLldpData_map";
  if (publish<NRVTAVO_ElementDcbxLLdpData, NRVTAVO_PortControllerDcbxLLdpData>(build, dcbx, service, &portController,
                                                                             dcbx_failure.c_str()) != 0)
    return kCeeFailed;
  // The active record is made first. A refusal returns before the configured record is attempted,
  // and the InstanceID prefix keeps the two keys apart.
  for (const bool active : {true, false}) {
    auto* pg = PG::create(true);
    pg->InstanceID.set((active ? "Active:NRVTAVO_PGData:" : "Configured:NRVTAVO_PGData:") + controller_id);
    pg->ElementName.set(portDeviceID);
    fill_groups(*pg, params, active);
    const int made = publish<NRVTAVO_ElementPGData, NRVTAVO_PortControllerPGData>(
        build, pg, service, &portController,
        active ? "Insert Failed Current: m_NRVTAVO_PGData_map" : "Insert Failed Pending: m_NRVTAVO_PGData_map");
    if (made != 0) return made;
  }
  return 0;
}

// The NIC ports: the first function of each physical port, when its adapter runs DCB.
int nic_ports(Catalogue_Build& build, int portKind) NRV_REQUIRES_DATA_LOCK {
  ProviderAgent& agent = build.agent;
  const auto controllers = controllers_by_port(agent);
  // Marks each physical port once (key lowercased), so only the first Ethernet port in map order
  // is considered.
  std::unordered_map<std::string, bool> handled;
  int result = 0;
  const Instance_Map& ports = agent.m_NRVTAVO_EthernetPort_map;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    const std::string device_id = port->DeviceID.value.c_str();
    NRV_LOG(NRV_DBG, "EthernetPort WWPN: %s", device_id.c_str());
    const String* key = identifying(*port, kPortKey);
    if (key == nullptr) continue;
    // The key is marked before the checks below, so if that first port is skipped, the physical
    // port's later ports are skipped too.
    if (!handled.emplace(lower(key->str()), true).second) {
      NRV_LOG(NRV_DBG, "DCBX classes already filled for the first port. ");
      continue;
    }
    HBA_NAME handle{};
    Cna_Type type;
    if (!port_handle(device_id, handle, "CreateCeeClasses::Id2HBAName failed", "CreateCeeClasses::str2HBAName failed") ||
        !cna_type(handle, type))
      continue;
    int mode = portKind;
    // A NIC-only adapter needs the DCB feature. Any other adapter is taken only when its
    // function's special-feature word has bit 0x400 set, and is then built as mode 4; with no
    // function found, special stays 0 and the port is skipped.
    if (type.nic_only) {
      bool dcb = false;
      const RM_STATUS status = NRV_MethodWrapper::HasFeature(handle, RM_FEATURE_DCB, dcb);
      if (status != RM_STATUS_SUCCESS || !dcb) {
        NRV_LOG(NRV_DBG, "DCB not supported on this adapter: Return value: %d, Feature: %d", static_cast<int>(status),
                static_cast<int>(dcb));
        continue;
      }
      NRV_LOG(NRV_DBG, "DCB Supported on the card.");
      NRV_LOG(NRV_DBG, "CreateCeeClasses::found NIC only port %s", device_id.c_str());
    } else {
      uint32_t special = 0;
      with_function(agent, device_id, [&](const Function_View& fn) { special = fn.p.integer(RM_PA_SPECIAL_FEATURE); });
      if ((special & 0x400) == 0) {
        NRV_LOG(NRV_DBG, "CreateCeeClasses::Port is not NIC only.isISCSI: %d, isFCoE: %d, isNICOnly: %d, isRoCE: %d",
                type.iscsi, type.fcoe, type.nic_only, type.roce);
        continue;
      }
      mode = 4;
    }
    const auto found = controllers.find(lower(key->str()));
    if (found == controllers.end()) continue;
    NRV_LOG(NRV_DBG, "NRVTAVO_CEE::m_NRVTAVO_PortController_map matched");
    // A failure is remembered, but the walk goes on with the remaining ports.
    if (CreateClasses(build, *found->second, device_id, mode) != 0) result = kCeeFailed;
  }
  return result;
}

// The FCoE ports, each through the controller of its physical port.
int fcoe_ports(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK {
  ProviderAgent& agent = build.agent;
  const auto controllers = controllers_by_port(agent);
  int result = 0;
  const Instance_Map& ports = agent.m_NRVTAVO_FCPort_map;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_FCPort*>(ports[i]);
    const std::string device_id = port->DeviceID.value.c_str();
    std::string key;
    // The key stays empty when no function matches or the serial is empty, and that port is logged
    // and skipped.
    with_function(agent, device_id, [&](const Function_View& fn) {
      if (!fn.serial().empty()) key = lower(fn.port_key());
    });
    const auto found = key.empty() ? controllers.end() : controllers.find(key);
    if (found == controllers.end()) {
      NRV_LOG(NRV_CRIT,
              "VPD Serial number for port = %ld of NRVTAVO_FCPort is not found Hence, PGData for this port will not be "
              "created",
              static_cast<long>(i));
      continue;
    }
    // Every FCoE port is built as mode 1; a failure is remembered and the walk goes on.
    if (CreateClasses(build, *found->second, device_id, 1) != 0) result = kCeeFailed;
  }
  return result;
}

// The iSCSI ports; the first failure ends the walk.
int iscsi_ports(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK {
  const auto controllers = controllers_by_port(build.agent);
  const Instance_Map& ports = build.agent.m_NRVTAVO_EthernetPort_map;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    // Only Ethernet ports whose Name is "iscsi" (case ignored) are built, as mode 2.
    if (port->Name.null || !equal_nocase(port->Name.value.c_str(), "iscsi")) continue;
    const String* key = identifying(*port, kPortKey);
    const auto found = key ? controllers.find(lower(key->str())) : controllers.end();
    if (found == controllers.end()) continue;
    NRV_LOG(NRV_DBG, "NRVTAVO_CEE::m_NRVTAVO_PortController_map matched");
    if (CreateClasses(build, *found->second, port->DeviceID.value.c_str(), 2) != 0) {
      NRV_LOG(NRV_ERR, "NRVTAVO_CEE::CreateClasses failed");
      return kCeeFailed;
    }
  }
  return 0;
}

// The catalogue build's three calls, once all ports of their kind exist.
template <int portKind>
int cee_feature(Catalogue_Build& build, const Function_View*) NRV_REQUIRES_DATA_LOCK {
  return CreateCeeClasses(build, false, portKind);
}

// The comma expression registers all three builders while the static is initialised; the stored
// true is never read.
const bool kRegistered = (set_feature_builder(Feature::kNicCee, cee_feature<kCeeNicPorts>),
                          set_feature_builder(Feature::kFcCee, cee_feature<kCeeFcoePorts>),
                          set_feature_builder(Feature::kIscsiCee, cee_feature<kCeeIscsiPorts>), true);

}  // namespace

// Any nonzero value reads "Enabled".
const char* cee_state_text(uint32_t value) { return value != 0 ? "Enabled" : "Disabled"; }

// Inverse of priorities_of. For example, {0, 3, 9} gives 0x09; 9 is outside 0 to 7 and is ignored.
uint8_t priority_bitmap(const Array<uint32>& priorities) {
  uint8_t bitmap = 0;
  for (uint32 p : priorities)
    if (p < 8) bitmap = static_cast<uint8_t>(bitmap | (1u << p));
  return bitmap;
}

// Lowest priority first; for example, 0x05 gives {0, 2}.
Array<uint32> priorities_of(uint8_t bitmap) {
  Array<uint32> out;
  for (uint32 p = 0; p < 8; ++p)
    if (bitmap & (1u << p)) out.append(p);
  return out;
}

int CreateCeeClasses(Catalogue_Build& build, bool clearFirst, int portKind) {
  ProviderAgent& agent = build.agent;
  // Clearing also empties the service map, so make_service runs again and links the current
  // controllers.
  if (clearFirst) {
    NRV_LOG(NRV_DBG, "Clearing all cee classes before updating");
    clear_maps<NRVTAVO_ElementDcbxLLdpData, NRVTAVO_PortControllerDcbxLLdpData, NRVTAVO_ElementPGData,
               NRVTAVO_PortControllerPGData, NRVTAVO_DcbxLldpData, NRVTAVO_PGData, NRVTAVO_HostedCEEService,
               NRVTAVO_CEEServiceAffectsElement, NRVTAVO_CEEServiceAffectsDriver, NRVTAVO_CEEService>(agent);
  }
  if (agent.m_NRVTAVO_CEEService_map.empty()) {
    const int made = make_service(build);
    if (made != 0) return made;
  }
  // Any kind other than FCoE or iSCSI goes to nic_ports, which uses it as the default mode.
  switch (portKind) {
    case kCeeFcoePorts: return fcoe_ports(build);
    case kCeeIscsiPorts: return iscsi_ports(build);
    default: return nic_ports(build, portKind);
  }
}

int rebuild_cee_classes(ProviderAgent& agent) {
  Catalogue_Build build(agent);
  // With no host, build.host stays null. The HostedCEEService link then logs a missing end, and
  // make_service fails.
  if (!agent.m_CIM_ComputerSystem_map.empty()) build.host = agent.m_CIM_ComputerSystem_map[0];
  int result = 0;
  struct Kind {
    int kind;
    const char* failure;
  };
  static constexpr Kind kKinds[] = {{kCeeNicPorts, "CreateCeeClasses for NIC failed with status = %d"},
                                    {kCeeFcoePorts, "CreateCeeClasses for FCoE failed with status = %d"},
                                    {kCeeIscsiPorts, "CreateCeeClasses for iSCSI failed with status = %d"}};
  for (const Kind& k : kKinds) {
    // Only the NIC pass, the first in kKinds, clears the maps. The FCoE and iSCSI passes add to
    // the maps it rebuilt, and all three run even after a failure.
    const int status = CreateCeeClasses(build, k.kind == kCeeNicPorts, k.kind);
    if (status == 0) continue;
    NRV_LOG(NRV_ERR, k.failure, status);
    // The first nonzero status is the answer; later failures are only logged.
    if (result == 0) result = status;
  }
  return result;
}

}  // namespace cimple
