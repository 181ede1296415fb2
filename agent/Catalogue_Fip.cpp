/*
 * Registers two FCoE service features at load. kFcFip runs CreateFIPClasses, which makes one
 * hosted FIP service and then, for each port in the FC port map, reads its FIP parameters through
 * NRV_MethodWrapper, links port and service, adds the FIP data and calls CreateFIPFCFClasses for
 * the port's FCF list. kFcPfcThrottle, run per FCoE function, finds the function's FC port by
 * DeviceID and adds a throttle setting linked to it. Both need the FC ports inserted first, and
 * each link is inserted right after its target. Failures answer the local codes below; 0 means
 * success.
 */
#include "agent/Catalogue_Fip.h"

#include <vector>

#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Services.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

constexpr int kFipBadPort = 32768;
constexpr int kFipInsertFailed = 32769;
constexpr int kFipNoPort = 33068;
constexpr int kFipMissingArgument = 32968;

// `size` bytes as upper-case hex pairs joined by ":".
std::string pairs(const HBA_UINT8* bytes, size_t size) {
  std::string out;
  // E.g. bytes {0x20, 0x00, 0x0A} give "20:00:0A".
  for (size_t i = 0; i < size; ++i) out += format_text(i == 0 ? "%02X" : ":%02X", bytes[i]);
  return out;
}

// The VLANs of a 4096-bit bitmap, ascending (VLAN n: bit n % 8 of byte n / 8).
Array<uint32> vlans_of(const HBA_UINT8 (&bitmap)[512]) {
  Array<uint32> out;
  // E.g. byte 1 holding 0x05 sets bits 0 and 2, giving VLANs 8 and 10.
  for (uint32 n = 0; n < 4096; ++n)
    if (bitmap[n / 8] & (1u << (n % 8))) out.append(n);
  return out;
}

NRVTAVO_FIPData* make_fip_data(const std::string& device_id, const NRV_MethodWrapper::FIPParams& params) {
  auto* data = NRVTAVO_FIPData::create(true);
  data->InstanceID.set("NRVTAVO_FIPData::" + device_id);
  data->ElementName.set(device_id);
  data->PrimaryFabricName.set({String(params.fabricName)});
  data->PrimarySwitchName.set({String(params.switchName)});
  data->VlanID.set({String(params.vlan)});
  data->FCMap.set(params.fcMap);
  data->CinVlanID.set(params.cinVlanId);
  return data;
}

NRVTAVO_FIPFCFData* make_fcf_data(const std::string& device_id, size_t number, HBA_UINT32 active,
                                  const RM_FCF_ENTRY& entry) {
  auto* fcf = NRVTAVO_FIPFCFData::create(true);
  // The entry number keeps each FCF of a port distinct, e.g. the second entry ends in "::2".
  fcf->InstanceID.set(format_text("NRVTAVO_FIPFCFData::%s::%zu", device_id.c_str(), number));
  fcf->ElementName.set(device_id);
  fcf->EntryID.set(static_cast<uint32>(number));
  fcf->ActiveFCFs.set(active);
  fcf->State.set(entry.state);
  fcf->Priority.set(entry.priority);
  fcf->Period.set(entry.period);
  fcf->PrimaryFabricName.set(pairs(entry.fabricName.wwn, sizeof entry.fabricName.wwn));
  fcf->PrimarySwitchName.set(pairs(entry.switchName.wwn, sizeof entry.switchName.wwn));
  fcf->Mac.set(pairs(entry.fcfMac, sizeof entry.fcfMac));
  // E.g. fcMap {0x0E, 0xFC, 0x00} gives "0x0EFC00".
  fcf->FCMap.set(format_text("0x%02X%02X%02X", entry.fcMap[0], entry.fcMap[1], entry.fcMap[2]));
  fcf->VlanID.set(vlans_of(entry.vlanBitmap));
  return fcf;
}

int create_fip(Catalogue_Build& build, const Function_View*) NRV_REQUIRES_DATA_LOCK { return CreateFIPClasses(build); }

// The PFC throttle of one FCoE function, when its port reports one.
int create_pfc_throttle(Catalogue_Build& build, const Function_View* fn) NRV_REQUIRES_DATA_LOCK {
  // A null function or a port without a throttle attribute answers 1, so run_feature logs the
  // failure text.
  const auto setting = fn ? fn->p.knownInteger(RM_PA_PFC_THROTTLE) : std::nullopt;
  if (!setting) return 1;
  const std::string& id = fn->name();
  const Instance_Map& ports = build.agent.m_NRVTAVO_FCPort_map;
  const Instance* port = nullptr;
  // Linear search by DeviceID that stops at the first match.
  for (size_t i = 0; i < ports.size() && port == nullptr; ++i)
    if (static_cast<const NRVTAVO_FCPort*>(ports[i])->DeviceID.value == id.c_str()) port = ports[i];
  if (port == nullptr) return 1;
  auto* throttle = NRVTAVO_PFCThrottle::create(true);
  throttle->InstanceID.set("NRVTAVO_PFCThrottle::" + id);
  throttle->ElementName.set(id);
  // Any non-zero setting reads as "enabled".
  throttle->PFCThrottle.set(pfc_throttle_text(*setting != 0));
  Instance* inserted = insert_instance(build.agent, throttle);
  if (inserted == nullptr) return kFipInsertFailed;
  auto* link = associate<NRVTAVO_ElementPFCThrottle>(build, id, port, inserted);
  if (link == nullptr) return kFipInsertFailed;
  link->IsCurrent.set(1);
  return 0;
}

// The comma expression runs both registrations during static initialisation of this file, before
// any build.
const bool kRegistered =
    (set_feature_builder(Feature::kFcFip, create_fip), set_feature_builder(Feature::kFcPfcThrottle, create_pfc_throttle),
     true);

}  // namespace

const char* pfc_throttle_text(bool enabled) { return enabled ? "enabled" : "disabled"; }

int CreateFIPClasses(Catalogue_Build& build) {
  NRV_LOG(NRV_DBG, "NRVTAVO_Fip::CreateFIPClasses");
  ProviderAgent& agent = build.agent;
  const Instance_Map& ports = agent.m_NRVTAVO_FCPort_map;
  // With no FC port nothing is made, not even the service.
  if (ports.empty()) {
    NRV_LOG(NRV_ERR, "Unable to create the FIP classes, No fcport exist");
    return kFipNoPort;
  }
  auto* made = make_hosted<NRVTAVO_FIPService>(build, "NRVTAVO_FIPService");
  made->Name.set("NRVTAVO_FIPService");
  Instance* service = insert_instance(agent, made);
  if (service == nullptr) return kFipInsertFailed;
  if (associate<NRVTAVO_HostedFIPService>(build, "FIP Service", build.host, service) == nullptr)
    return kFipInsertFailed;
  int result = 0;
  for (size_t i = 0; i < ports.size(); ++i) {
    const Instance* port = ports[i];
    const std::string id = static_cast<const NRVTAVO_FCPort*>(port)->DeviceID.value.c_str();
    HBA_NAME handle{};
    // A port whose handle cannot be made stops the whole walk with kFipBadPort; what earlier ports
    // made stays.
    if (!port_handle(id, handle, "NRVTAVO_Fip::CreateFIPClasses::Id2HBAName failed",
                     "NRVTAVO_Fip::CreateFIPClasses::str2HBAName failed"))
      return kFipBadPort;
    NRV_MethodWrapper::FIPParams params;
    // A failed parameter read only skips this port; kFipBadPort is kept unless a later port's FCF
    // step overwrites it.
    if (NRV_MethodWrapper::nrvGetFIPParams(handle, params) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to get FIP Params from RMAPI for deviceID %s,skipping the FIP setting class creation",
              id.c_str());
      result = kFipBadPort;
      continue;
    }
    if (associate<NRVTAVO_FIPServiceAffectsElement>(build, id, port, service) == nullptr) return kFipInsertFailed;
    Instance* data = insert_instance(agent, make_fip_data(id, params));
    if (data == nullptr) return kFipInsertFailed;
    auto* link = associate<NRVTAVO_ElementFIPData>(build, id, service, data);
    if (link == nullptr) return kFipInsertFailed;
    link->IsCurrent.set(1);
    // Each port's FCF result replaces result, so the answer comes from the last port that got this
    // far.
    result = CreateFIPFCFClasses(build, id, port, service);
    if (result != 0) NRV_LOG(NRV_DBG, "Failed to create the FIPFCF info classes");
  }
  return result;
}

int CreateFIPFCFClasses(Catalogue_Build& build, const std::string& portName, const Instance* fcPort,
                        const Instance* fipService) {
  NRV_LOG(NRV_DBG, "Entering NRVTAVO_Fip::CreateFIPFCFClasses");
  if (fcPort == nullptr || fipService == nullptr) {
    NRV_LOG(NRV_ERR, "Invalid input argument");
    return kFipMissingArgument;
  }
  HBA_NAME handle{};
  // string2HBAName must answer 1 for the name to be taken.
  if (string2HBAName(&handle, portName.c_str()) != 1) return kFipMissingArgument;
  std::vector<RM_FCF_ENTRY> entries;
  HBA_UINT32 active = 0;
  const RM_STATUS status = NRV_MethodWrapper::nrvGetFcfList(handle, entries, active);
  // A failed FCF list read is not an error: no entries are made and 0 is answered.
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "Unable to get FCF info, returned with statuscode %d", static_cast<int>(status));
    return 0;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries are numbered from 1, in the order the list returned them.
    Instance* fcf = insert_instance(build.agent, make_fcf_data(portName, i + 1, active, entries[i]));
    if (fcf == nullptr) return kFipInsertFailed;
    auto* link = associate<NRVTAVO_ElementFIPFCFData>(build, portName, fipService, fcf);
    if (link == nullptr) return kFipInsertFailed;
    link->IsCurrent.set(1);
  }
  return 0;
}

}  // namespace cimple
