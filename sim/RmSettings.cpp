// Settings of the converged functions: FIP and FCF lists of an FCoE function,
// DCB (CEE) state of a physical port, QoS limits, adapter attributes written
// by number, boot and network-boot state, PHY speed and server attributes.
#include <algorithm>
#include <numeric>

#include "access/RM_SettingRecords.h"
#include "sim/AttributeBlob.h"
#include "sim/AttributeSets.h"
#include "sim/RmCommon.h"

namespace nrvsim::rm {
namespace {

// In handle_SetAdapterAttribute, numbers at or above this go to port overrides and lower numbers
// go to HBA overrides.
constexpr HBA_UINT16 kFirstPortAttribute = 768;

// Calls `f` with the site, the reference and the function, but only for FCoE functions. Any other
// kind returns ITEM_NOT_OFFERED without calling `f`.
template <class F>
RM_STATUS on_fcoe_fn(HBA_NAME name, F&& f) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    Function& fn = at(s, r);
    if (fn.kind != Kind::kFcoe) return RM_STATUS_ITEM_NOT_OFFERED;
    return f(s, r, fn);
  });
}

// DCB belongs to the physical port; a card without the DCB feature has none.
template <class F>
RM_STATUS on_dcb(HBA_NAME name, F&& f) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    // The feature list of the card and function must contain RM_FEATURE_DCB.
    const auto list = features_of(card_of(s, r), at(s, r));
    if (std::find(list.begin(), list.end(), RM_FEATURE_DCB) == list.end()) return RM_STATUS_ITEM_NOT_OFFERED;
    // `f` works on the physical port's settings, so a change made through one function is seen by
    // every function on that port.
    return f(card_of(s, r).ports[at(s, r).port].dcb);
  });
}

// Fails on a null pointer or on a size smaller than Record. A larger size is accepted and its
// extra bytes are ignored. memcpy avoids relying on the caller's alignment.
template <class Record>
bool read_record(const void* data, HBA_UINT32 size, Record& out) {
  if (data == nullptr || size < sizeof(Record)) return false;
  std::memcpy(&out, data, sizeof out);
  return true;
}

// Reads one item, and refuses any item id missing from `allowed` with kStatusBadValue before the
// lookup. Each caller's list holds only ids that the switch handles.
RM_STATUS set_item(HBA_NAME name, const void* data, HBA_UINT32 size, std::initializer_list<HBA_UINT32> allowed) {
  RM_CEE_ITEM item{};
  if (!read_record(data, size, item)) return kStatusBadArgument;
  if (std::find(allowed.begin(), allowed.end(), item.item) == allowed.end()) return kStatusBadValue;
  return on_dcb(name, [&](DcbSettings& d) -> RM_STATUS {
    switch (item.item) {
      case RM_CEE_DCBX_STATE: d.dcbx_state = item.value; break;
      case RM_CEE_LLDP_TX_STATE: d.lldp_tx = item.value; break;
      case RM_CEE_LLDP_RX_STATE: d.lldp_rx = item.value; break;
      case RM_CEE_PFC_ENABLED: d.pfc_enabled = item.value; break;
      case RM_CEE_FCOE_PRIORITY:
      case RM_CEE_ISCSI_PRIORITY:
      case RM_CEE_ROCE_PRIORITY:
        // Priorities must be 0 to 7. Example: an FCoE priority of 3 is stored in d.fcoe_priority,
        // while 8 returns kStatusBadValue with nothing stored.
        if (item.value > 7) return kStatusBadValue;
        (item.item == RM_CEE_FCOE_PRIORITY    ? d.fcoe_priority
         : item.item == RM_CEE_ISCSI_PRIORITY ? d.iscsi_priority
                                              : d.roce_priority) = item.value;
        break;
    }
    return RM_STATUS_SUCCESS;
  });
}

// Rejects overlapping groups, but does not require every priority to be covered. Example: group15
// 0x80, groups[0] 0x03 and groups[1] 0x04 build seen as 0x80, 0x83, 0x87 and pass. A groups[1] of
// 0x02 hits 0x83 and is refused.
RM_STATUS set_groups(HBA_NAME name, const void* data, HBA_UINT32 size) {
  RM_PG_PRIORITY_BITMAPS groups{};
  if (!read_record(data, size, groups)) return kStatusBadArgument;
  // Each priority belongs to one group at most.
  uint8_t seen = groups.group15;
  for (uint8_t g : groups.groups) {
    if (seen & g) return kStatusBadValue;
    seen |= g;
  }
  return on_dcb(name, [&](DcbSettings& d) {
    std::copy(std::begin(groups.groups), std::end(groups.groups), d.groups.begin());
    d.group15 = groups.group15;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Gives the zero-based slot of a TLV in tlv_transmit. It is meaningful only after tlv_known, whose
// range includes both ends.
uint32_t tlv_index(HBA_UINT32 tlv) { return tlv - RM_TLV_PORT_DESCRIPTION; }
bool tlv_known(HBA_UINT32 tlv) { return tlv >= RM_TLV_PORT_DESCRIPTION && tlv <= RM_TLV_SYSTEM_CAPABILITIES; }

}  // namespace

RM_STATUS handle_CNA_FCOE_GetFIPParams(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_fcoe_fn(a1, [&](Site&, FunctionRef, Function& fn) {
    RM_FIP_PARAMS rec{};
    std::copy(fn.fip.fc_map.begin(), fn.fip.fc_map.end(), rec.fcMap);
    rec.cinVlanId = fn.fip.cin_vlan;
    return deliver_bytes(&rec, sizeof rec, buffer, size);
  });
}

// A record that is too short is a bad argument. A CIN VLAN above 4094 is a bad value, and 0 is
// accepted.
RM_STATUS handle_CNA_FCOE_SetFIPParams(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  RM_FIP_PARAMS rec{};
  if (!read_record(data, size, rec)) return kStatusBadArgument;
  if (rec.cinVlanId > 4094) return kStatusBadValue;
  return on_fcoe_fn(a1, [&](Site&, FunctionRef, Function& fn) {
    std::copy(std::begin(rec.fcMap), std::end(rec.fcMap), fn.fip.fc_map.begin());
    fn.fip.cin_vlan = rec.cinVlanId;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

RM_STATUS handle_CNA_FCOE_GetFCFConnectList(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_fcoe_fn(a1, [&](Site&, FunctionRef, Function& fn) {
    RM_FCF_CONNECT_LIST rec{};
    rec.fabricName = to_name(fn.fip.connect_fabric);
    rec.switchName = to_name(fn.fip.connect_switch);
    rec.flags = fn.fip.connect_flags;
    rec.vlanId = fn.fip.connect_vlan;
    return deliver_bytes(&rec, sizeof rec, buffer, size);
  });
}

RM_STATUS handle_CNA_FCOE_SetFCFConnectList(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  RM_FCF_CONNECT_LIST rec{};
  if (!read_record(data, size, rec)) return kStatusBadArgument;
  // The VLAN is checked only when RM_FCF_CONNECT_VLAN_VALID is set, and must then be 1 to 4094.
  // Without the flag, any vlanId is stored as it is.
  if ((rec.flags & RM_FCF_CONNECT_VLAN_VALID) && (rec.vlanId == 0 || rec.vlanId > 4094)) return kStatusBadValue;
  return on_fcoe_fn(a1, [&](Site&, FunctionRef, Function& fn) {
    fn.fip.connect_fabric = to_wwn(rec.fabricName);
    fn.fip.connect_switch = to_wwn(rec.switchName);
    fn.fip.connect_flags = rec.flags;
    fn.fip.connect_vlan = rec.vlanId;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// The FCFs of an FCoE function: its fabric's first, then one per further
// fabric it sees, each active while the link is up.  A claimed count stands
// in for the real one, for a library that reports more than it has.
RM_STATUS handle_CNA_FCOE_GetFcfList(HBA_NAME a1, void* buffer) {
  // The caller's buffer is read first: the count in its header is the room for entries.
  if (buffer == nullptr) return kStatusBadArgument;
  return on_fcoe_fn(a1, [&](Site& s, FunctionRef r, Function& fn) -> RM_STATUS {
    RM_FCF_LIST_HEADER header{};
    std::memcpy(&header, buffer, sizeof header);
    const bool up = card_of(s, r).ports[fn.port].link_up;
    std::vector<Wwn> fabrics{fn.fabric};
    fabrics.insert(fabrics.end(), fn.fip.other_fabrics.begin(), fn.fip.other_fabrics.end());
    const HBA_UINT32 room = header.count;
    // A nonzero claimed_fcfs replaces the real count of fabrics.
    const HBA_UINT32 count = fn.fip.claimed_fcfs != 0 ? fn.fip.claimed_fcfs : static_cast<HBA_UINT32>(fabrics.size());
    header.count = count;
    header.activeCount = up ? count : 0;
    // The header is written back before the room check, so a caller with too little room still
    // learns the count. Example: room 1 with two fabrics returns header.count 2, BUFFER_TOO_SMALL
    // and no entries.
    std::memcpy(buffer, &header, sizeof header);
    if (room < count) return RM_STATUS_ERROR_BUFFER_TOO_SMALL;
    // Entries are limited by both the fabric list and the count. Example: a claimed count of 5
    // with two fabrics reports 5 in the header but writes only two entries.
    for (size_t i = 0; i < fabrics.size() && i < count; ++i) {
      RM_FCF_ENTRY e;
      std::memset(&e, 0, sizeof e);
      e.fabricName = to_name(fabrics[i]);
      Wwn sw = fabrics[i];
      sw[0] = 0x20;
      e.switchName = to_name(sw);
      std::copy(fn.fip.fcf_mac.begin(), fn.fip.fcf_mac.end(), e.fcfMac);
      // Each entry's MAC differs from the stored FCF MAC in its last byte, offset by the entry
      // index with 8-bit wraparound.
      e.fcfMac[5] = static_cast<HBA_UINT8>(e.fcfMac[5] + i);
      e.state = up ? 1 : 0;
      // Sets the single bit for fcf_vlan. Example: VLAN 1002 sets byte 125, bit 2, since 1002 =
      // 125 × 8 + 2.
      e.vlanBitmap[fn.fip.fcf_vlan / 8] = static_cast<HBA_UINT8>(1u << (fn.fip.fcf_vlan % 8));
      std::copy(fn.fip.fc_map.begin(), fn.fip.fc_map.end(), e.fcMap);
      e.period = 8000;
      // Priorities count up from 128 in entry order.
      e.priority = static_cast<HBA_UINT16>(128 + i);
      std::memcpy(static_cast<char*>(buffer) + sizeof header + i * sizeof e, &e, sizeof e);
    }
    return RM_STATUS_SUCCESS;
  });
}

// The CEE parameters are an attribute blob of the items RM_SettingRecords.h
// names.  Without a peer to negotiate with, what is configured is in force:
// the active groups, bandwidths and PFC priorities are the configured ones.
RM_STATUS handle_CNA_GetCEE_Params(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_dcb(a1, [&](DcbSettings& d) {
    BlobWriter w;
    w.u32(RM_CEE_DCBX_STATE, d.dcbx_state);
    w.u32(RM_CEE_LLDP_TX_STATE, d.lldp_tx);
    w.u32(RM_CEE_LLDP_RX_STATE, d.lldp_rx);
    w.u32(RM_CEE_PFC_ENABLED, d.pfc_enabled);
    w.u32(RM_CEE_FCOE_PRIORITY, d.fcoe_priority);
    w.u32(RM_CEE_ISCSI_PRIORITY, d.iscsi_priority);
    w.u32(RM_CEE_ROCE_PRIORITY, d.roce_priority);
    // Each known TLV is written under item id RM_CEE_TLV_TRANSMIT plus the TLV number.
    for (uint32_t t = RM_TLV_PORT_DESCRIPTION; t <= RM_TLV_SYSTEM_CAPABILITIES; ++t)
      w.u32(static_cast<uint16_t>(RM_CEE_TLV_TRANSMIT + t), d.tlv_transmit[tlv_index(t)]);
    // The same stored groups and bandwidths are written twice: once under the configured ids and
    // once under the active ids.
    for (uint16_t set : {RM_CEE_PG_CONFIGURED, RM_CEE_PG_ACTIVE}) {
      const uint16_t bandwidth = set == RM_CEE_PG_ACTIVE ? RM_CEE_PG_BANDWIDTH_ACTIVE : RM_CEE_PG_BANDWIDTH_CONFIGURED;
      for (uint16_t g = 0; g < 8; ++g) {
        w.u32(static_cast<uint16_t>(set + g), d.groups[g]);
        w.u32(static_cast<uint16_t>(bandwidth + g), d.bandwidth[g]);
      }
      w.u32(static_cast<uint16_t>(set + RM_CEE_GROUP15_OFFSET), d.group15);
    }
    w.u32(RM_CEE_PFC_CONFIGURED, d.pfc_bitmap);
    w.u32(RM_CEE_PFC_ACTIVE, d.pfc_bitmap);
    w.u32(RM_CEE_DCBX_OPERATING_VERSION, 2);
    w.u32(RM_CEE_DCBX_MAXIMUM_VERSION, 2);
    w.u32(RM_CEE_PG_SUPPORTED, 8);
    return deliver(w.finish(), buffer, size);
  });
}

RM_STATUS handle_CNA_GetPGPriorityBitmaps(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_dcb(a1, [&](DcbSettings& d) {
    RM_PG_PRIORITY_BITMAPS rec{};
    std::copy(d.groups.begin(), d.groups.end(), rec.groups);
    rec.group15 = d.group15;
    return deliver_bytes(&rec, sizeof rec, buffer, size);
  });
}

// Both setters share set_groups and behave identically.
RM_STATUS handle_CNA_SetPGPriorityBitmaps(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  return set_groups(a1, data, size);
}
RM_STATUS handle_CNA_SetPGPriorityBitmapsExt(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  return set_groups(a1, data, size);
}

RM_STATUS handle_CNA_SetPGBandwidth(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  RM_PG_BANDWIDTH bw{};
  if (!read_record(data, size, bw)) return kStatusBadArgument;
  // The percentages must add up to exactly 100. Example: 50, 50 and six zeros pass, while 60, 50
  // and six zeros sum to 110 and are refused.
  if (std::accumulate(std::begin(bw.percent), std::end(bw.percent), 0) != 100) return kStatusBadValue;
  return on_dcb(a1, [&](DcbSettings& d) {
    std::copy(std::begin(bw.percent), std::end(bw.percent), d.bandwidth.begin());
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Either the PFC priority bitmap (4 bytes) or a CEE item (8 bytes).
RM_STATUS handle_CNA_SetPFC(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  // The size picks the form. At least sizeof(RM_CEE_ITEM) bytes is read as an item, and only
  // RM_CEE_PFC_ENABLED is allowed. Anything smaller is read as the bitmap record, and fewer bytes
  // than RM_PFC_SETTING is a bad argument.
  if (size >= sizeof(RM_CEE_ITEM)) return set_item(a1, data, size, {RM_CEE_PFC_ENABLED});
  RM_PFC_SETTING pfc{};
  if (!read_record(data, size, pfc)) return kStatusBadArgument;
  return on_dcb(a1, [&](DcbSettings& d) {
    d.pfc_bitmap = pfc.priorityBitmap;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

RM_STATUS handle_CNA_SetDcbxPortVars(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  return set_item(a1, data, size, {RM_CEE_DCBX_STATE});
}
RM_STATUS handle_CNA_SetLldp(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  return set_item(a1, data, size, {RM_CEE_LLDP_TX_STATE, RM_CEE_LLDP_RX_STATE});
}
RM_STATUS handle_CNA_SetPGSetting(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  return set_item(a1, data, size, {RM_CEE_FCOE_PRIORITY, RM_CEE_ISCSI_PRIORITY, RM_CEE_ROCE_PRIORITY});
}

// The TLV number is validated before the value is read. Any nonzero value is stored as 1, so a
// value of 5 is read back as 1.
RM_STATUS handle_CNA_SetTLV(HBA_NAME a1, HBA_UINT32 tlv, const void* data, HBA_UINT32 size) {
  HBA_UINT32 value = 0;
  if (!tlv_known(tlv)) return kStatusBadValue;
  if (!read_record(data, size, value)) return kStatusBadArgument;
  return on_dcb(a1, [&](DcbSettings& d) {
    d.tlv_transmit[tlv_index(tlv)] = value != 0 ? 1 : 0;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Returns the stored 0 or 1 as a 4-byte value.
RM_STATUS handle_CNA_GetTLV(HBA_NAME a1, HBA_UINT32 tlv, void* buffer, HBA_UINT32* size) {
  if (!tlv_known(tlv)) return kStatusBadValue;
  return on_dcb(a1, [&](DcbSettings& d) {
    const HBA_UINT32 value = d.tlv_transmit[tlv_index(tlv)];
    return deliver_bytes(&value, sizeof value, buffer, size);
  });
}

RM_STATUS handle_GetQoS(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) {
    const QosLimits& q = at(s, r).qos;
    // The record's fourth field is always zero.
    RM_QOS_LIMITS rec{q.max_bytes_per_second, q.max_ios_per_second, q.max_bits_per_second, 0};
    return deliver_bytes(&rec, sizeof rec, buffer, size);
  });
}

RM_STATUS handle_SetQoS(HBA_NAME a1, const void* data, HBA_UINT32 size) {
  RM_QOS_LIMITS rec{};
  if (!read_record(data, size, rec)) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef r) {
    // All three limits are overwritten together.
    at(s, r).qos = QosLimits{rec.maxBytesPerSecond, rec.maxIOsPerSecond, rec.maxBitsPerSecond};
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// The value lands among the site's overrides, so the next attribute blob
// carries it: 4-byte values as integers, anything else as text.
RM_STATUS handle_SetAdapterAttribute(HBA_NAME a1, HBA_UINT32 attribute, const void* data, HBA_UINT32 size) {
  // The attribute number must fit in 16 bits, since the overrides are keyed by uint16_t.
  if (data == nullptr || size == 0 || attribute > UINT16_MAX) return kStatusBadArgument;
  AttrValue value;
  // Exactly four bytes are stored as an integer. Example: 8 bytes are stored as text read by
  // get_text.
  if (size == sizeof(uint32_t)) {
    uint32_t v = 0;
    std::memcpy(&v, data, sizeof v);
    value = v;
  } else {
    value = get_text(static_cast<const char*>(data), size);
  }
  return on_function(a1, [&](Site& s, FunctionRef r) {
    Function& fn = at(s, r);
    // The PHY line-rate attribute goes to the port and never into the overrides. It applies only
    // to 10GBASE-T ports and must be an integer no larger than 0x7.
    if (attribute == RM_PA_PHY_LINE_RATE_ADVERTISED) {
      // The PHY advertises for its physical port, whichever function is told.
      PhysicalPort& port = card_of(s, r).ports[fn.port];
      const uint32_t* rates = std::get_if<uint32_t>(&value);
      if (!port.is_10gbaset) return RM_STATUS(RM_STATUS_ITEM_NOT_OFFERED);
      if (rates == nullptr || *rates > 0x7) return RM_STATUS(kStatusBadValue);
      port.line_rates = *rates;
      return RM_STATUS(RM_STATUS_SUCCESS);
    }
    // Numbers are split at kFirstPortAttribute: 768 and above become port overrides, and lower
    // numbers become HBA overrides.
    auto& overrides = attribute >= kFirstPortAttribute ? fn.port_overrides : fn.hba_overrides;
    overrides[static_cast<uint16_t>(attribute)] = value;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

RM_STATUS handle_SetBootBiosState(HBA_NAME a1, HBA_UINT32 state) {
  // Only 0 and 1 are accepted.
  if (state > 1) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef r) {
    at(s, r).hba_overrides[RM_HA_BOOT_CODE_ENABLED] = state;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// 'E' enables network boot with `method` ("pxe" or "ibft"), 'D' disables it
// and keeps the method.
RM_STATUS handle_SetNetbootParams(HBA_NAME a1, char mode, const char* method) {
  const std::string m = get_text(method, 16);
  // 'D' accepts any method text. For 'E' the match is case-sensitive, so "PXE" is refused.
  if ((mode != 'E' && mode != 'D') || (mode == 'E' && m != "pxe" && m != "ibft")) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef r) {
    Function& fn = at(s, r);
    // Only NIC functions take network-boot settings.
    if (fn.kind != Kind::kNic) return RM_STATUS(RM_STATUS_ITEM_NOT_OFFERED);
    fn.hba_overrides[RM_HA_BOOT_CODE_ENABLED] = uint32_t{mode == 'E' ? 1u : 0u};
    // On 'D' the stored method is left untouched, so a later 'E' replaces it.
    if (mode == 'E') fn.hba_overrides[RM_HA_NETBOOT_METHOD] = uint32_t{m == "pxe" ? RM_NETBOOT_PXE : RM_NETBOOT_IBFT};
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Mode 1 negotiates the fastest speed the port supports; modes 2 and 3 take
// `speed` ("10G", "1G", "100M"), which must be in the port's list for the
// mode.  A length of -1 (none given) leaves the DAC cable length as it was.
RM_STATUS handle_SetPhyPortSpeedSettings(HBA_NAME a1, const char* speed, HBA_UINT32 mode, HBA_UINT32 length) {
  if (mode < 1 || mode > 3) return kStatusBadValue;
  std::string text = get_text(speed, 16);
  // The text is upper-cased first, so "10g" is read as "10G".
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Unknown speed text maps to 0, which modes 2 and 3 refuse.
  const uint32_t mbps = text == "10G" ? 10000 : text == "1G" ? 1000 : text == "100M" ? 100 : 0;
  return on_function(a1, [&](Site& s, FunctionRef r) {
    PhysicalPort& port = card_of(s, r).ports[at(s, r).port];
    if (mode != 1) {
      // Commas are added around the list and the token so that only whole entries match. Example:
      // "1G" does not match inside ",10G,".
      const std::string list = "," + (mode == 3 ? forced_speeds(port) : auto_negotiated_speeds(port)) + ",";
      if (mbps == 0 || list.find("," + text + ",") == std::string::npos) return RM_STATUS(kStatusBadValue);
      port.configured_speed = text;
    }
    port.speed_mode = mode;
    // Mode 1 ignores `speed`, keeps configured_speed and takes the port's maximum. The other modes
    // are capped at that maximum.
    port.speed_mbps = mode == 1 ? port.max_speed_mbps : std::min(mbps, port.max_speed_mbps);
    if (length != 0xFFFFFFFFu) port.dac_cable_length = length;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

RM_STATUS handle_GetServerAttributes(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef) {
    // The record is zero-filled to RM_SERVER_ATTRIBUTES_SIZE bytes, and only the target-OS text at
    // its start is set.
    std::vector<char> rec(RM_SERVER_ATTRIBUTES_SIZE, 0);
    put_text(rec.data(), RM_TARGET_OS_TEXT_SIZE, s.library.target_os);
    return deliver_bytes(rec.data(), rec.size(), buffer, size);
  });
}

}  // namespace nrvsim::rm
