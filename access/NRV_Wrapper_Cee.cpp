// Wrapper operations of the converged-Ethernet settings: FCoE initialization
// protocol, CEE/DCB parameters, priority groups, PFC, QoS limits and boot.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "access/NRV_WrapperCall.h"

namespace cimple {

using wrapper::validated;

namespace {

// Writes one fixed record through a set function of the NRV_RM_SET shape.
template <class Record, class Fn>
RM_STATUS writeRecord(Fn fn, const HBA_NAME& name, const Record& record) {
  // Passes the record's address with its full `sizeof` as the size.
  return fn(name, &record, static_cast<HBA_UINT32>(sizeof record));
}

// Reads one fixed record through a get function of the NRV_RM_GET shape.
template <class Record, class Fn>
RM_STATUS readRecord(Fn fn, const HBA_NAME& name, Record& record) {
  // The size is in/out. Whatever size the library writes back is not checked.
  HBA_UINT32 size = sizeof record;
  return fn(name, &record, &size);
}

// Accepts "0x" or "0X" followed by at most six hex digits and nothing else. A seventh digit or any
// trailing character is caught by `%c`, making `sscanf` return 2, which is rejected. Example:
// "0x0EFC00" gives the bytes 0x0E, 0xFC, 0x00. "0x1" gives 0x00, 0x00, 0x01.
bool parseFcMap(const std::string& text, HBA_UINT8 (&fcMap)[3]) {
  unsigned value = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "0x%6x%c", &value, &extra) != 1 &&
      std::sscanf(text.c_str(), "0X%6x%c", &value, &extra) != 1)
    return false;
  fcMap[0] = static_cast<HBA_UINT8>(value >> 16);
  fcMap[1] = static_cast<HBA_UINT8>(value >> 8);
  fcMap[2] = static_cast<HBA_UINT8>(value);
  return true;
}

// The upper bound for both the FCF VLAN and the CIN VLAN checks.
constexpr HBA_UINT32 kMaxVlanId = 4094;

// "Any" only clears the valid flag and leaves `vlanId` as it was. Any other text must be plain
// decimal digits with a value from 1 to 4094. Examples: "0", "4095", "+5" and " 5" are rejected;
// the last two fail the digit check even though `sscanf` would read them.
bool parseVlan(const std::string& text, RM_FCF_CONNECT_LIST& list) {
  if (text == "Any") {
    list.flags &= ~RM_FCF_CONNECT_VLAN_VALID;
    return true;
  }
  unsigned value = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%u%c", &value, &extra) != 1 || value == 0 || value > kMaxVlanId ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  list.flags |= RM_FCF_CONNECT_VLAN_VALID;
  list.vlanId = static_cast<HBA_UINT16>(value);
  return true;
}

}  // namespace

// Runs without the name validation other operations use. A feature query answering
// ITEM_NOT_OFFERED is returned as is. Any other status falls through to the `available` check, and
// a false flag yields kNotSupported. If the FIP record read fails, the fabric name, switch name
// and VLAN are already filled in `params`.
RM_STATUS NRV_MethodWrapper::nrvGetFIPParams(const HBA_NAME& name, FIPParams& params) {
  NRV_LOG(NRV_DBG, "Entering NRV_MethodWrapper::nrvGetFIPParams");
  bool available = false;
  RM_STATUS status = HasFeature(name, RM_FEATURE_FCOE, available);
  if (status == RM_STATUS_ITEM_NOT_OFFERED) {
    NRV_LOG(NRV_ERR, "Failed to get the feature, returned with value %d", static_cast<int>(status));
    return status;
  }
  if (!available) {
    NRV_LOG(NRV_WARN, "Not a valid card, Feature is not supported");
    return kNotSupported;
  }
  NRV_LOG(NRV_DBG, "Fetching the FIP data from FCF list");
  RM_FCF_CONNECT_LIST list{};
  status = readRecord(LRM_CNA_FCOE_GetFCFConnectList, name, list);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Error getting DCB FIP Parameters, RM returned with value %d",
            static_cast<int>(status));
    return status;
  }
  // One text buffer serves both name conversions in turn.
  char text[kHbaNameColonSize];
  params.fabricName = HBAName2Id(list.fabricName, text);
  params.switchName = HBAName2Id(list.switchName, text);
  params.vlan = (list.flags & RM_FCF_CONNECT_VLAN_VALID) ? std::to_string(list.vlanId) : "Any";
  RM_FIP_PARAMS fip{};
  status = readRecord(LRM_CNA_FCOE_GetFIPParams, name, fip);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Error getting CIN FIP Parameters, RM returned with value %d",
            static_cast<int>(status));
    return status;
  }
  char fcMap[16];
  // Formats "0x" followed by six uppercase hex digits, a form parseFcMap reads back. Example:
  // bytes 0E FC 00 become "0x0EFC00".
  std::snprintf(fcMap, sizeof fcMap, "0x%02X%02X%02X", fip.fcMap[0], fip.fcMap[1], fip.fcMap[2]);
  params.fcMap = fcMap;
  params.cinVlanId = fip.cinVlanId;
  return RM_STATUS_SUCCESS;
}

namespace {

// Applies the texts of `params` to the two records; false for a malformed one.
bool applyFIPParams(const NRV_MethodWrapper::FIPParams& params, RM_FCF_CONNECT_LIST& list, RM_FIP_PARAMS& fip) {
  // An empty text leaves its field unchanged. The checks run in order and stop at the first
  // malformed one, so earlier fields may already be written into the records by then. The CIN VLAN
  // accepts 0 and anything up to 4094, unlike parseVlan, which refuses 0.
  if ((!params.fabricName.empty() && str2HBAName(&list.fabricName, params.fabricName.c_str()) != 0) ||
      (!params.switchName.empty() && str2HBAName(&list.switchName, params.switchName.c_str()) != 0) ||
      (!params.vlan.empty() && !parseVlan(params.vlan, list)) ||
      (!params.fcMap.empty() && !parseFcMap(params.fcMap, fip.fcMap)))
    return false;
  if (params.cinVlanGiven) {
    if (params.cinVlanId > kMaxVlanId) return false;
    fip.cinVlanId = params.cinVlanId;
  }
  return true;
}

}  // namespace

// Applies the texts to zeroed scratch records. This checks only their form and never touches an
// adapter.
bool NRV_MethodWrapper::validFIPParams(const FIPParams& params) {
  RM_FCF_CONNECT_LIST list{};
  RM_FIP_PARAMS fip{};
  return applyFIPParams(params, list, fip);
}

// A read-modify-write. Both records are read, patched, then written: the FCF connect list first,
// then the FIP parameters. If the second write fails, the first stays applied.
RM_STATUS NRV_MethodWrapper::nrvSetFIPParams(const HBA_NAME& name, const FIPParams& params) {
  return validated(name, "nrvSetFIPParams", [&]() -> RM_STATUS {
    if (!wrapper::offers(name, RM_FEATURE_FCOE, "FIP is not supported on this adapter"))
      return kNotSupported;
    // Start from what the adapter holds, so that parts the caller does not
    // name keep their values.
    RM_FCF_CONNECT_LIST list{};
    RM_STATUS status = readRecord(LRM_CNA_FCOE_GetFCFConnectList, name, list);
    if (status != RM_STATUS_SUCCESS) return status;
    RM_FIP_PARAMS fip{};
    status = readRecord(LRM_CNA_FCOE_GetFIPParams, name, fip);
    if (status != RM_STATUS_SUCCESS) return status;
    if (!applyFIPParams(params, list, fip)) {
      NRV_LOG(NRV_ERR, "nrvSetFIPParams: malformed FIP parameter");
      return kNrvFailure;
    }
    status = writeRecord(LRM_CNA_FCOE_SetFCFConnectList, name, list);
    if (status != RM_STATUS_SUCCESS) return status;
    return writeRecord(LRM_CNA_FCOE_SetFIPParams, name, fip);
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimGetCEEParams(const HBA_NAME& name,
                                                std::vector<uint8_t>& record) {
  return validated(name, "nrvcimGetCEEParams", [&] {
    return wrapper::readSized(record, RM_CEE_PARAMS_SIZE, [&](void* buffer, HBA_UINT32* size) {
      return LRM_CNA_GetCEE_Params(name, buffer, size);
    });
  });
}

// Zero-padding a short answer to the full record size keeps every attribute lookup inside the
// buffer. `params` is reset first, and `word` ignores whether an attribute was found. `byte`
// assigns only when the attribute is found, keeping the low 8 bits; example: 0x1FF is stored as
// 0xFF.
RM_STATUS NRV_MethodWrapper::nrvcimGetCEEParams(const HBA_NAME& name, CEEParams& params) {
  std::vector<uint8_t> record;
  const RM_STATUS status = nrvcimGetCEEParams(name, record);
  if (status != RM_STATUS_SUCCESS) return status;
  // A short answer is read inside a record of the full size.
  record.resize(RM_CEE_PARAMS_SIZE, 0);
  params = CEEParams{};
  auto word = [&](HBA_UINT16 item, HBA_UINT32& out) { wrapper::blobInteger(record.data(), item, out); };
  auto byte = [&](HBA_UINT16 item, HBA_UINT8& out) {
    HBA_UINT32 value = 0;
    if (wrapper::blobInteger(record.data(), item, value)) out = static_cast<HBA_UINT8>(value);
  };
  word(RM_CEE_DCBX_STATE, params.dcbxState);
  word(RM_CEE_LLDP_TX_STATE, params.lldpTxState);
  word(RM_CEE_LLDP_RX_STATE, params.lldpRxState);
  word(RM_CEE_PFC_ENABLED, params.pfcEnabled);
  word(RM_CEE_FCOE_PRIORITY, params.fcoePriority);
  word(RM_CEE_ISCSI_PRIORITY, params.iscsiPriority);
  word(RM_CEE_ROCE_PRIORITY, params.rocePriority);
  // The four TLV transmit flags sit at RM_CEE_TLV_TRANSMIT + RM_TLV_PORT_DESCRIPTION + t for t
  // from 0 to 3. The sum is formed in 32 bits, then narrowed to 16.
  for (HBA_UINT16 t = 0; t < 4; ++t)
    word(static_cast<HBA_UINT16>(HBA_UINT32{RM_CEE_TLV_TRANSMIT} + RM_TLV_PORT_DESCRIPTION + t), params.tlvTransmit[t]);
  word(RM_CEE_DCBX_OPERATING_VERSION, params.operatingVersion);
  word(RM_CEE_DCBX_MAXIMUM_VERSION, params.maximumVersion);
  word(RM_CEE_PG_SUPPORTED, params.groupsSupported);
  // Each group set reads nine consecutive bitmap attributes starting at `bitmaps`, eight
  // consecutive bandwidth attributes starting at `bandwidth`, and one PFC bitmap.
  auto groups = [&](CEEParams::Groups& g, HBA_UINT16 bitmaps, HBA_UINT16 bandwidth, HBA_UINT16 pfc) {
    for (HBA_UINT16 i = 0; i < 9; ++i) byte(static_cast<HBA_UINT16>(bitmaps + i), g.bitmaps[i]);
    for (HBA_UINT16 i = 0; i < 8; ++i) byte(static_cast<HBA_UINT16>(bandwidth + i), g.bandwidth[i]);
    byte(pfc, g.pfcBitmap);
  };
  groups(params.configured, RM_CEE_PG_CONFIGURED, RM_CEE_PG_BANDWIDTH_CONFIGURED, RM_CEE_PFC_CONFIGURED);
  groups(params.active, RM_CEE_PG_ACTIVE, RM_CEE_PG_BANDWIDTH_ACTIVE, RM_CEE_PFC_ACTIVE);
  return RM_STATUS_SUCCESS;
}

RM_STATUS NRV_MethodWrapper::nrvGetFcfList(const HBA_NAME& name, std::vector<RM_FCF_ENTRY>& entries,
                                           HBA_UINT32& activeCount) {
  // Cleared before validation, so every failure, an invalid name included, leaves both outputs
  // empty.
  entries.clear();
  activeCount = 0;
  return validated(name, "nrvGetFcfList", [&]() -> RM_STATUS {
    std::vector<uint8_t> buffer;
    RM_FCF_LIST_HEADER header{};
    auto attempt = [&](HBA_UINT32 room) {
      // One entry more than the room asked for, as the library expects.
      buffer.assign(sizeof header + (static_cast<size_t>(room) + 1) * sizeof(RM_FCF_ENTRY), 0);
      header = RM_FCF_LIST_HEADER{room, 0};
      std::memcpy(buffer.data(), &header, sizeof header);
      const RM_STATUS status = LRM_CNA_FCOE_GetFcfList(name, buffer.data());
      // Read back because the library rewrites the header with the count it has and the active
      // count.
      std::memcpy(&header, buffer.data(), sizeof header);
      return status;
    };
    HBA_UINT32 room = RM_FCF_FIRST_ROOM;
    RM_STATUS status = attempt(room);
    // Only BUFFER_TOO_SMALL is retried here; MORE_DATA is returned as a failure. A count above
    // kFcfLimit is refused without a second call.
    if (status == RM_STATUS_ERROR_BUFFER_TOO_SMALL) {
      if (header.count > kFcfLimit) {
        NRV_LOG(NRV_ERR, "FCF list of %u entries refused: more than %u", static_cast<unsigned>(header.count),
                static_cast<unsigned>(kFcfLimit));
        return kNrvFailure;
      }
      room = header.count;
      status = attempt(room);
    }
    if (status != RM_STATUS_SUCCESS) return status;
    // The smaller of the reported count and the room, so the copy never reaches past the entries
    // that were allocated.
    const HBA_UINT32 count = std::min(header.count, room);
    entries.resize(count);
    if (count > 0) std::memcpy(entries.data(), buffer.data() + sizeof header, count * sizeof(RM_FCF_ENTRY));
    activeCount = header.activeCount;
    return RM_STATUS_SUCCESS;
  });
}

namespace {

// Selects which library set call a CEE key goes through.
enum class CeeWriter { kDcbx, kLldp, kTlv, kPfc, kPgSetting };

struct CeeKey {
  const char* key;
  CeeWriter writer;
  HBA_UINT32 item;  // RM_CEE_* or the TLV number
};

// Keys match exactly and case-sensitively. Each CEE key maps to one writer and its item number.
constexpr CeeKey kCeeKeys[] = {
    {"dcbxstate", CeeWriter::kDcbx, RM_CEE_DCBX_STATE},
    {"txstate", CeeWriter::kLldp, RM_CEE_LLDP_TX_STATE},
    {"rxstate", CeeWriter::kLldp, RM_CEE_LLDP_RX_STATE},
    {"txportdesc", CeeWriter::kTlv, RM_TLV_PORT_DESCRIPTION},
    {"txsysdesc", CeeWriter::kTlv, RM_TLV_SYSTEM_DESCRIPTION},
    {"txsysname", CeeWriter::kTlv, RM_TLV_SYSTEM_NAME},
    {"txsyscap", CeeWriter::kTlv, RM_TLV_SYSTEM_CAPABILITIES},
    {"pfcenabled", CeeWriter::kPfc, RM_CEE_PFC_ENABLED},
    {"fcoepriority", CeeWriter::kPgSetting, RM_CEE_FCOE_PRIORITY},
    {"iscsipriority", CeeWriter::kPgSetting, RM_CEE_ISCSI_PRIORITY},
    {"rocepriority", CeeWriter::kPgSetting, RM_CEE_ROCE_PRIORITY},
};

}  // namespace

// An unknown key is refused before the name is validated, without calling the library. The current
// CEE parameters are read only to require that the port answers. The read buffer is then dropped.
RM_STATUS NRV_MethodWrapper::nrvcimSetCEEParams(const HBA_NAME& name, const std::string& key,
                                                HBA_UINT32 value) {
  const CeeKey* found = nullptr;
  for (const CeeKey& k : kCeeKeys)
    if (key == k.key) found = &k;
  if (found == nullptr) {
    NRV_LOG(NRV_ERR, "nrvcimSetCEEParams: unknown parameter %s", key.c_str());
    return kNrvFailure;
  }
  return validated(name, "nrvcimSetCEEParams", [&] {
    // The port must answer its CEE parameters before any of them is changed.
    std::vector<uint8_t> current;
    RM_STATUS status = wrapper::readSized(current, RM_CEE_PARAMS_SIZE, [&](void* b, HBA_UINT32* s) {
      return LRM_CNA_GetCEE_Params(name, b, s);
    });
    if (status != RM_STATUS_SUCCESS) return status;
    // The non-TLV writers get the item number and value as one record.
    const RM_CEE_ITEM item{found->item, value};
    switch (found->writer) {
      case CeeWriter::kDcbx:
        return writeRecord(LRM_CNA_SetDcbxPortVars, name, item);
      case CeeWriter::kLldp:
        return writeRecord(LRM_CNA_SetLldp, name, item);
      case CeeWriter::kPfc:
        return writeRecord(LRM_CNA_SetPFC, name, item);
      case CeeWriter::kPgSetting:
        return writeRecord(LRM_CNA_SetPGSetting, name, item);
      case CeeWriter::kTlv:
        // TLV writes pass the TLV number and the raw 32-bit value.
        return LRM_CNA_SetTLV(name, found->item, &value, sizeof value);
    }
    return static_cast<RM_STATUS>(RM_STATUS_ERROR);
  });
}

// The priority bitmaps are written first, then the PFC bitmap. If the PFC write fails, the new
// bitmaps stay applied.
RM_STATUS NRV_MethodWrapper::nrvcimSetCeePriority(const HBA_NAME& name,
                                                  const RM_PG_PRIORITY_BITMAPS& groups,
                                                  HBA_UINT8 pfcBitmap) {
  return validated(name, "nrvcimSetCeePriority", [&]() -> RM_STATUS {
    if (!wrapper::offers(name, RM_FEATURE_PRIORITY_GROUPS, "Priority groups are not supported"))
      return kNotSupported;
    std::vector<uint8_t> current;
    RM_STATUS status = wrapper::readSized(current, RM_CEE_PARAMS_SIZE, [&](void* b, HBA_UINT32* s) {
      return LRM_CNA_GetCEE_Params(name, b, s);
    });
    if (status != RM_STATUS_SUCCESS) return status;
    status = writeRecord(LRM_CNA_SetPGPriorityBitmapsExt, name, groups);
    if (status != RM_STATUS_SUCCESS) return status;
    // Sets the PFC bitmap; the record's other members are zeroed.
    const RM_PFC_SETTING pfc{pfcBitmap, {}};
    return writeRecord(LRM_CNA_SetPFC, name, pfc);
  });
}

// The current priority bitmaps are read and discarded before the bandwidth write. A port that
// cannot answer them gets no bandwidth write.
RM_STATUS NRV_MethodWrapper::nrvcimSetPgBW(const HBA_NAME& name, const RM_PG_BANDWIDTH& bandwidth) {
  return validated(name, "nrvcimSetPgBW", [&]() -> RM_STATUS {
    if (!wrapper::offers(name, RM_FEATURE_PRIORITY_GROUPS, "Priority groups are not supported"))
      return kNotSupported;
    RM_PG_PRIORITY_BITMAPS groups{};
    const RM_STATUS status = readRecord(LRM_CNA_GetPGPriorityBitmaps, name, groups);
    if (status != RM_STATUS_SUCCESS) return status;
    return writeRecord(LRM_CNA_SetPGBandwidth, name, bandwidth);
  });
}

RM_STATUS NRV_MethodWrapper::SetPfcThrottle(const HBA_NAME& name, bool enable) {
  return validated(name, "SetPfcThrottle", [&] {
    // Sent as a 32-bit 1 or 0.
    const HBA_UINT32 value = enable ? 1 : 0;
    return LRM_SetAdapterAttribute(name, RM_PA_PFC_THROTTLE, &value, sizeof value);
  });
}

RM_STATUS NRV_MethodWrapper::GetQosInfo(const HBA_NAME& name, RM_QOS_LIMITS& limits) {
  return validated(name, "GetQosInfo", [&] { return readRecord(LRM_GetQoS, name, limits); });
}

RM_STATUS NRV_MethodWrapper::SetQOSParams(const HBA_NAME& name, const RM_QOS_LIMITS& limits) {
  return validated(name, "SetQOSParams", [&] { return writeRecord(LRM_SetQoS, name, limits); });
}

// ---- Boot -------------------------------------------------------------------------------

namespace {

// Shared by the boot readers: reads the adapter attribute blob under the size protocol.
RM_STATUS readHbaAttributes(const HBA_NAME& name, std::vector<uint8_t>& blob) {
  return wrapper::readSized(blob, RM_HBA_ATTRIBUTES_SIZE, [&](void* buffer, HBA_UINT32* size) {
    return LRM_GetHBAAttributes(name, buffer, size);
  });
}

}  // namespace

RM_STATUS NRV_MethodWrapper::nrvcimGetBootBiosState(const HBA_NAME& name, HBA_UINT32& state) {
  return validated(name, "nrvcimGetBootBiosState", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    const RM_STATUS status = readHbaAttributes(name, blob);
    if (status != RM_STATUS_SUCCESS) return status;
    // A blob without the boot-code attribute is answered as ITEM_NOT_OFFERED.
    return wrapper::blobInteger(blob.data(), RM_HA_BOOT_CODE_ENABLED, state)
               ? RM_STATUS_SUCCESS
               : RM_STATUS_ITEM_NOT_OFFERED;
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimSetBootBiosState(const HBA_NAME& name, HBA_UINT32 state) {
  return validated(name, "nrvcimSetBootBiosState",
                   [&] { return LRM_SetBootBiosState(name, state); });
}

// The boot-code state is required. A missing method reads as 0. `bothMethods` is true only when
// its attribute exists and is nonzero.
RM_STATUS NRV_MethodWrapper::GetNICNetworkBootParams(const HBA_NAME& name, HBA_UINT32& method,
                                                     bool& bothMethods, HBA_UINT32& state) {
  return validated(name, "GetNICNetworkBootParams", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    const RM_STATUS status = readHbaAttributes(name, blob);
    if (status != RM_STATUS_SUCCESS) return status;
    if (!wrapper::blobInteger(blob.data(), RM_HA_BOOT_CODE_ENABLED, state))
      return RM_STATUS_ITEM_NOT_OFFERED;
    if (!wrapper::blobInteger(blob.data(), RM_HA_NETBOOT_METHOD, method)) method = 0;
    HBA_UINT32 both = 0;
    bothMethods = wrapper::blobInteger(blob.data(), RM_HA_NETBOOT_BOTH_METHODS, both) && both != 0;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS NRV_MethodWrapper::SetNICNetworkBootParams(const HBA_NAME& name, char flag,
                                                     const std::string& method) {
  // Only 'E' and 'D' pass; the flag is checked before name validation.
  if (flag != 'E' && flag != 'D') {
    NRV_LOG(NRV_ERR, "SetNICNetworkBootParams: invalid flag %c", flag);
    return kNrvFailure;
  }
  return validated(name, "SetNICNetworkBootParams", [&] {
    const RM_STATUS status = LRM_SetNetbootParams(name, flag, method.c_str());
    if (status != RM_STATUS_SUCCESS) return status;
    // Runs only after the netboot parameters are accepted. 'E' sets the boot BIOS state to 1 and
    // 'D' to 0. If this second call fails, the new netboot parameters stay applied.
    return LRM_SetBootBiosState(name, flag == 'E' ? 1 : 0);
  });
}

RM_STATUS NRV_MethodWrapper::SetiSCSIBoot(const HBA_NAME& name, HBA_UINT32 enabled) {
  return validated(name, "SetiSCSIBoot", [&] {
    // `enabled` is passed as given, not reduced to 1 or 0.
    return LRM_SetAdapterAttribute(name, RM_PA_ISCSI_BOOT_ENABLED, &enabled, sizeof enabled);
  });
}

RM_STATUS NRV_MethodWrapper::GetiSCSIBootState(const HBA_NAME& name, HBA_UINT32& state) {
  return validated(name, "GetiSCSIBootState", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    // Reads the port attributes, not the HBA attributes, and looks up the same attribute id that
    // SetiSCSIBoot writes.
    const RM_STATUS status = wrapper::readSized(
        blob, RM_PORT_ATTRIBUTES_SIZE,
        [&](void* buffer, HBA_UINT32* size) { return LRM_GetPortAttributes(name, buffer, size); });
    if (status != RM_STATUS_SUCCESS) return status;
    return wrapper::blobInteger(blob.data(), RM_PA_ISCSI_BOOT_ENABLED, state)
               ? RM_STATUS_SUCCESS
               : RM_STATUS_ITEM_NOT_OFFERED;
  });
}

}  // namespace cimple
