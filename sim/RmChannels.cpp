// Channel management: the card's management mode and each physical port's
// channels (virtual NIC functions), in the records of
// access/RM_SettingRecords.h.  A card without feature 435 answers "not
// offered"; a card whose channel management is off answers an empty record
// and ports without channels.  A write changes only the part its update mask
// names, as the card would, and is refused when the port does not offer that
// part or the configured mode forbids it (modes 2 and 4 fix types and
// bandwidths).
#include <algorithm>

#include "access/RM_SettingRecords.h"
#include "sim/RmCommon.h"

namespace nrvsim::rm {
namespace {

bool offers_channels(const Card& card) {
  return std::find(card.features.begin(), card.features.end(), RM_FEATURE_CHANNEL_MANAGEMENT) !=
         card.features.end();
}

bool fixed_mode(uint32_t mode) { return mode == 2 || mode == 4; }

// Runs f(card, port) for the function `name` addresses, once the card offers
// channel management.
template <class F>
RM_STATUS on_channels(HBA_NAME name, F&& f) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    Card& card = card_of(s, r);
    if (!offers_channels(card)) return RM_STATUS_ITEM_NOT_OFFERED;
    return f(card, card.ports[at(s, r).port]);
  });
}

RM_CM_CHANNEL channel_record(const ChannelManagement& cm, const Channel& c) {
  RM_CM_CHANNEL rec{};
  rec.version = cm.version;
  rec.type = c.type;
  rec.function = c.function;
  rec.state = c.state;
  std::copy(c.mac.begin(), c.mac.end(), rec.mac);
  rec.lpvid = c.lpvid;
  rec.minBandwidth = c.min_bandwidth;
  rec.maxBandwidth = c.max_bandwidth;
  put_text(rec.name, sizeof rec.name, c.name);
  rec.innerLpvid = c.inner_lpvid;
  return rec;
}

// Applies the part `mask` names of `rec` to `c`; false when a value is one
// the card cannot take.
bool apply(uint32_t mask, const RM_CM_CHANNEL& rec, Channel& c) {
  switch (mask) {
    case RM_CM_UPDATE_TYPES: c.type = rec.type; return rec.type != 0;
    case RM_CM_UPDATE_BANDWIDTHS:
      c.min_bandwidth = rec.minBandwidth;
      c.max_bandwidth = rec.maxBandwidth;
      return rec.maxBandwidth <= 100 && rec.minBandwidth <= rec.maxBandwidth;
    case RM_CM_UPDATE_LPVIDS: c.lpvid = rec.lpvid; return rec.lpvid < 4095;
    case RM_CM_UPDATE_INNER_LPVIDS: c.inner_lpvid = rec.innerLpvid; return rec.innerLpvid < 4095;
    default: return false;
  }
}

}  // namespace

RM_STATUS handle_GetChannelMgmtCNAInfo(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_channels(a1, [&](Card& card, PhysicalPort&) {
    const ChannelManagement& cm = card.channel_management;
    RM_CM_CNA_INFO info{};
    if (!cm.enabled) return deliver_bytes(&info, 0, buffer, size);
    info.configuredMode = cm.configured_mode;
    info.currentMode = cm.current_mode;
    info.availableModes = cm.available_modes;
    info.currentState = cm.current_state;
    info.configuredState = cm.configured_state;
    info.capabilities = cm.umc ? HBA_UINT32{RM_CM_CAP_UMC} : 0u;
    return deliver_bytes(&info, sizeof info, buffer, size);
  });
}

// Takes the configured mode (the record's first word); the mode in force
// changes when the card next starts.
RM_STATUS handle_SetChannelMgmtCNAInfo(HBA_NAME a1, const void* record, HBA_UINT32 size) {
  if (record == nullptr || size < sizeof(HBA_UINT32)) return kStatusBadArgument;
  HBA_UINT32 mode = 0;
  std::memcpy(&mode, record, sizeof mode);
  return on_channels(a1, [&](Card& card, PhysicalPort&) -> RM_STATUS {
    ChannelManagement& cm = card.channel_management;
    if (!cm.enabled) return RM_STATUS_ERROR;
    if (mode > 31 || (cm.available_modes & (1u << mode)) == 0) return kStatusBadValue;
    cm.configured_mode = mode;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_GetChannelMgmtPortInfo(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_channels(a1, [&](Card& card, PhysicalPort& port) {
    std::vector<RM_CM_CHANNEL> records;
    if (card.channel_management.enabled)
      for (const Channel& c : port.channels) records.push_back(channel_record(card.channel_management, c));
    const RM_STATUS st = deliver_list(records, sizeof(RM_CM_PORT_INFO_HEADER), buffer, size);
    // The header opens with the mask, not with the count deliver_list puts first.
    const RM_CM_PORT_INFO_HEADER header{port.channel_mask, static_cast<HBA_UINT32>(records.size())};
    if (st == RM_STATUS_SUCCESS) std::memcpy(buffer, &header, sizeof header);
    return st;
  });
}

RM_STATUS handle_SetChannelMgmtPortInfo(HBA_NAME a1, const void* record, HBA_UINT32 size) {
  if (record == nullptr || size < sizeof(RM_CM_PORT_INFO_HEADER)) return kStatusBadArgument;
  RM_CM_PORT_INFO_HEADER header{};
  std::memcpy(&header, record, sizeof header);
  if (header.count > RM_CM_MAX_CHANNELS || size < sizeof header + header.count * sizeof(RM_CM_CHANNEL))
    return kStatusBadArgument;
  std::vector<RM_CM_CHANNEL> records(header.count);
  if (header.count != 0)
    std::memcpy(records.data(), static_cast<const uint8_t*>(record) + sizeof header,
                header.count * sizeof(RM_CM_CHANNEL));
  return on_channels(a1, [&](Card& card, PhysicalPort& port) -> RM_STATUS {
    const ChannelManagement& cm = card.channel_management;
    if (!cm.enabled || port.channels.empty() || records.size() != port.channels.size()) return RM_STATUS_ERROR;
    if ((port.channel_mask & header.mask) == 0) return RM_STATUS_ITEM_NOT_OFFERED;
    const bool fixed_part = header.mask == RM_CM_UPDATE_TYPES || header.mask == RM_CM_UPDATE_BANDWIDTHS;
    if (fixed_part && fixed_mode(cm.configured_mode)) return RM_STATUS_ERROR;
    std::vector<Channel> changed = port.channels;
    for (size_t i = 0; i < changed.size(); ++i)
      if (!apply(header.mask, records[i], changed[i])) return kStatusBadValue;
    port.channels = std::move(changed);
    return RM_STATUS_SUCCESS;
  });
}

}  // namespace nrvsim::rm
