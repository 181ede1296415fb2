// Wrapper operations on adapter ports: channel management, personality and
// profiles, physical-port settings, world-wide names, virtual ports and
// functions, feature lists, driver parameters, OAS LUNs and VPD.
#include <algorithm>
#include <cstdio>

#include "access/NRV_WrapperCall.h"

namespace cimple {

using wrapper::validated;

namespace {

// Raw record reads and writes of the NRV_RM_GET / NRV_RM_SET shapes.
template <class Fn>
RM_STATUS readRaw(Fn fn, const HBA_NAME& name, std::vector<uint8_t>& record,
                  HBA_UINT32 size = 4096) {
  // Every raw record read goes through wrapper::readSized, with a lambda that binds the adapter
  // name, so any library call shaped (name, buffer, length) fits; `size` is the size readSized
  // starts from, 4096 unless a caller names the record's own size.
  return wrapper::readSized(
      record, size, [&](void* buffer, HBA_UINT32* length) { return fn(name, buffer, length); });
}

template <class Fn>
RM_STATUS writeRaw(Fn fn, const HBA_NAME& name, const std::vector<uint8_t>& record) {
  // The record goes out as it stands, with its byte count narrowed to HBA_UINT32.
  return fn(name, record.data(), static_cast<HBA_UINT32>(record.size()));
}

// Writes one 32-bit adapter attribute once the adapter offers `feature`.
RM_STATUS setFeatureAttribute(const HBA_NAME& name, HBA_UINT32 feature, const char* absentText,
                              HBA_UINT32 attribute, HBA_UINT32 value) {
  // The feature check comes first, so an adapter without `feature` answers
  // RM_STATUS_ITEM_NOT_OFFERED and the attribute write is never tried.
  if (!wrapper::offers(name, feature, absentText)) return RM_STATUS_ITEM_NOT_OFFERED;
  // The value is passed by address with its 4-byte size.
  return LRM_SetAdapterAttribute(name, attribute, &value, sizeof value);
}

// The card's channel-management record as the library answers it, once the
// card offers channel management (else kNotSupported).
RM_STATUS readChannelRecord(const HBA_NAME& name, std::vector<uint8_t>& record) {
  // Unlike setFeatureAttribute, a missing feature answers kNotSupported here; SetCMMode and
  // IsUMCConfigured pass that status on unchanged.
  if (!wrapper::offers(name, RM_FEATURE_CHANNEL_MANAGEMENT, "Channel management is not supported on this adapter"))
    return NRV_MethodWrapper::kNotSupported;
  return readRaw(LRM_GetChannelMgmtCNAInfo, name, record, sizeof(RM_CM_CNA_INFO));
}

}  // namespace

// ---- Channel management, personality, profiles -------------------------------------------

RM_STATUS NRV_MethodWrapper::GetChannelMgmtCNAInfo(const HBA_NAME& name, RM_CM_CNA_INFO& info,
                                                   bool& enabled) {
  return validated(name, "GetChannelMgmtCNAInfo", [&] {
    // Cleared first, so a failed or empty read leaves zeros rather than the caller's earlier
    // values.
    info = RM_CM_CNA_INFO{};
    std::vector<uint8_t> record;
    const RM_STATUS status = readRaw(LRM_GetChannelMgmtCNAInfo, name, record, sizeof info);
    // Unlike SetCMMode, this makes no feature check. A successful reply of no bytes means channel
    // management is disabled, so `enabled` is false and the status is still success.
    enabled = status == RM_STATUS_SUCCESS && !record.empty();
    // A shorter record leaves the fields it does not reach zero.
    if (enabled) std::memcpy(&info, record.data(), std::min(record.size(), sizeof info));
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::GetChannelMgmtPortInfo(const HBA_NAME& name, Channel_Port& port) {
  return validated(name, "GetChannelMgmtPortInfo", [&] {
    port = Channel_Port{};
    std::vector<uint8_t> record;
    // The largest reply a port can give: 8 header bytes plus 16 channels of 132 bytes, 2120 bytes
    // in all.
    constexpr HBA_UINT32 kFull =
        sizeof(RM_CM_PORT_INFO_HEADER) + RM_CM_MAX_CHANNELS * sizeof(RM_CM_CHANNEL);
    const RM_STATUS status = readRaw(LRM_GetChannelMgmtPortInfo, name, record, kFull);
    // A reply too short for the header returns its status with `port` left empty, so a success can
    // carry no channels.
    if (status != RM_STATUS_SUCCESS || record.size() < sizeof(RM_CM_PORT_INFO_HEADER)) return status;
    RM_CM_PORT_INFO_HEADER header{};
    std::memcpy(&header, record.data(), sizeof header);
    // Only whole channel records count. For example, 8 + 300 bytes give 300 / 132 = 2 channels,
    // and the trailing 36 bytes are dropped.
    const size_t room = (record.size() - sizeof header) / sizeof(RM_CM_CHANNEL);
    port.mask = header.mask;
    // The header's count is believed only up to what the bytes hold and the channel maximum: a
    // count of 5 with room for 2 yields 2 channels.
    port.channels.resize(std::min<size_t>({header.count, room, RM_CM_MAX_CHANNELS}));
    if (!port.channels.empty())
      std::memcpy(port.channels.data(), record.data() + sizeof header,
                  port.channels.size() * sizeof(RM_CM_CHANNEL));
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::SetChannelMgmtPortInfo(const HBA_NAME& name, const Channel_Port& port) {
  return validated(name, "SetChannelMgmtPortInfo", [&] {
    // The count is taken from the vector. The mask is whatever the caller set, which the record
    // contract says is the one part being changed.
    const RM_CM_PORT_INFO_HEADER header{port.mask, static_cast<HBA_UINT32>(port.channels.size())};
    // The record is 8 bytes plus 132 per channel; for example, 3 channels give 404 bytes.
    std::vector<uint8_t> record(sizeof header + port.channels.size() * sizeof(RM_CM_CHANNEL));
    std::memcpy(record.data(), &header, sizeof header);
    if (!port.channels.empty())
      std::memcpy(record.data() + sizeof header, port.channels.data(),
                  port.channels.size() * sizeof(RM_CM_CHANNEL));
    return writeRaw(LRM_SetChannelMgmtPortInfo, name, record);
  });
}

RM_STATUS NRV_MethodWrapper::SetCMMode(const HBA_NAME& name, HBA_UINT32 mode) {
  // This is a read-modify-write of the card record, so every field but the mode goes back exactly
  // as the library answered it.
  return validated(name, "SetCMMode", [&]() -> RM_STATUS {
    std::vector<uint8_t> record;
    const RM_STATUS status = readChannelRecord(name, record);
    if (status != RM_STATUS_SUCCESS) return status;
    // The configured mode is the record's first word.
    if (record.size() < sizeof mode) record.resize(sizeof mode);
    std::memcpy(record.data(), &mode, sizeof mode);
    return writeRaw(LRM_SetChannelMgmtCNAInfo, name, record);
  });
}

RM_STATUS NRV_MethodWrapper::IsUMCConfigured(const HBA_NAME& name) {
  // Answers a status rather than a bool: success means the card runs universal multichannel,
  // kNotSupported means it does not or lacks channel management.
  return validated(name, "IsUMCConfigured", [&]() -> RM_STATUS {
    std::vector<uint8_t> record;
    const RM_STATUS status = readChannelRecord(name, record);
    if (status != RM_STATUS_SUCCESS) return status;
    RM_CM_CNA_INFO info{};
    // The copy is partial for short replies, so a reply that stops before `capabilities` (byte 20)
    // leaves it zero and answers kNotSupported.
    std::memcpy(&info, record.data(), std::min(record.size(), sizeof info));
    // An empty reply counts as success. For example, capabilities 0x1 gives success, and 0x0 gives
    // kNotSupported.
    return record.empty() || (info.capabilities & RM_CM_CAP_UMC) ? RM_STATUS(RM_STATUS_SUCCESS)
                                                                  : kNotSupported;
  });
}

RM_STATUS NRV_MethodWrapper::CanSetChannelTypes() {
  // There is no adapter name here, so this is not run through validated and logs its own entry.
  NRV_LOG(NRV_DBG, "Entering NRV_MethodWrapper::CanSetChannelTypes");
  std::string version;
  // The library version text is asked for with argument 102.
  const RM_STATUS status = GetLibraryVersion(102, version);
  if (status != RM_STATUS_SUCCESS) return status;
  uint16_t major = 0;
  // Only the major number is parsed. Because major starts at 0, a text that leaves it unset
  // answers kNotSupported; "11.2" passes, and "10.4" does not.
  parseDottedVersion(version.c_str(), &major, nullptr, nullptr, nullptr);
  // Channel types came with version 11 of the management library.
  return major >= 11 ? RM_STATUS(RM_STATUS_SUCCESS) : kNotSupported;
}

RM_STATUS NRV_MethodWrapper::GetAdapterPersonalities(const HBA_NAME& name,
                                                     std::vector<uint8_t>& record) {
  // The personality record is returned as raw bytes for the caller to interpret, with no feature
  // check.
  return validated(name, "GetAdapterPersonalities",
                   [&] { return readRaw(LRM_GetAdapterPersonalityInfo, name, record); });
}

RM_STATUS NRV_MethodWrapper::ChangeAdapterPersonality(const HBA_NAME& name,
                                                      const std::vector<uint8_t>& record) {
  // The caller's record is written unchanged; this wrapper checks neither its size nor its
  // content.
  return validated(name, "ChangeAdapterPersonality",
                   [&] { return writeRaw(LRM_ChangeAdapterPersonality, name, record); });
}

RM_STATUS NRV_MethodWrapper::GetAdpaterPortConfig(const HBA_NAME& name,
                                                  std::vector<uint8_t>& record) {
  // Reads without a feature check, whereas SetAdpaterPortConfig below requires
  // RM_FEATURE_ADAPTER_PORT_CONFIG.
  return validated(name, "GetAdpaterPortConfig",
                   [&] { return readRaw(LRM_GetAdapterPortConfig, name, record); });
}

RM_STATUS NRV_MethodWrapper::SetAdpaterPortConfig(const HBA_NAME& name,
                                                  const std::vector<uint8_t>& record) {
  return validated(name, "SetAdpaterPortConfig", [&]() -> RM_STATUS {
    // A missing feature answers RM_STATUS_ITEM_NOT_OFFERED, not the kNotSupported of the
    // channel-management paths.
    if (!wrapper::offers(name, RM_FEATURE_ADAPTER_PORT_CONFIG,
                         "Port configuration is not supported"))
      return RM_STATUS_ITEM_NOT_OFFERED;
    return writeRaw(LRM_SetAdapterPortConfig, name, record);
  });
}

RM_STATUS NRV_MethodWrapper::ListProfiles(const HBA_NAME& name, std::vector<uint8_t>& record) {
  return validated(name, "ListProfiles", [&]() -> RM_STATUS {
    // The listing is gated on RM_FEATURE_PROFILES, although SetSRIOVEnabledState calls
    // LRM_ListProfiles without this gate.
    if (!wrapper::offers(name, RM_FEATURE_PROFILES, "Profiles are not supported"))
      return RM_STATUS_ITEM_NOT_OFFERED;
    return readRaw(LRM_ListProfiles, name, record);
  });
}

RM_STATUS NRV_MethodWrapper::FactoryDefaults(const HBA_NAME& name) {
  return validated(name, "FactoryDefaults", [&]() -> RM_STATUS {
    if (!wrapper::offers(name, RM_FEATURE_FACTORY_DEFAULTS, "Factory defaults are not supported"))
      return RM_STATUS_ITEM_NOT_OFFERED;
    // The defaults call is reached only when the adapter offers factory defaults.
    return LRM_SetAdapterPortConfigDefaults(name);
  });
}

RM_STATUS NRV_MethodWrapper::SetSRIOVEnabledState(const HBA_NAME& name, HBA_UINT32 state) {
  return validated(name, "SetSRIOVEnabledState", [&]() -> RM_STATUS {
    // The port configuration and the profile list must answer before the
    // state is changed: an adapter without them cannot take the change.
    std::vector<uint8_t> config, profiles;
    // Both records are discarded; only their statuses matter. A failing read answers its own
    // status even when SR-IOV is not offered.
    RM_STATUS status = readRaw(LRM_GetAdapterPortConfig, name, config);
    if (status != RM_STATUS_SUCCESS) return status;
    status = readRaw(LRM_ListProfiles, name, profiles);
    if (status != RM_STATUS_SUCCESS) return status;
    // The feature check comes only after both reads, so RM_STATUS_ITEM_NOT_OFFERED is possible
    // only once those reads succeed.
    return setFeatureAttribute(name, RM_FEATURE_SRIOV, "SR-IOV is not supported", RM_PA_SRIOV_STATE,
                               state);
  });
}

RM_STATUS NRV_MethodWrapper::SetVEPAState(const HBA_NAME& name, HBA_UINT32 state) {
  // This is a single attribute write, gated on RM_FEATURE_VEPA.
  return validated(name, "SetVEPAState", [&] {
    return setFeatureAttribute(name, RM_FEATURE_VEPA, "VEPA is not supported", RM_PA_VEPA_STATE,
                               state);
  });
}

// ---- Physical port --------------------------------------------------------------------------

RM_STATUS NRV_MethodWrapper::SetPortEnabled(const HBA_NAME& name, HBA_UINT32 enabled,
                                            HBA_UINT8& configStatus) {
  // The library fills `configStatus`; the wrapper neither reads nor interprets it.
  return validated(name, "SetPortEnabled",
                   [&] { return LRM_SetPortEnabled(name, enabled, &configStatus); });
}

RM_STATUS NRV_MethodWrapper::SetCableNVP(const HBA_NAME& name, HBA_UINT32 nvp) {
  // The NVP value reaches the library's diagnostic call unchanged.
  return validated(name, "SetCableNVP", [&] { return LRM_DiagSetNVP(name, nvp); });
}

RM_STATUS NRV_MethodWrapper::SetPhyPortSpeed(const HBA_NAME& name, const std::string& speed,
                                             HBA_UINT32 mode, HBA_UINT32 cableLength) {
  return validated(name, "SetPhyPortSpeed", [&] {
    // speed.c_str() stays valid through the call because `speed` outlives the lambda.
    return LRM_SetPhyPortSpeedSettings(name, speed.c_str(), mode, cableLength);
  });
}

RM_STATUS NRV_MethodWrapper::GetPhyPortSpeedAttributesValues(const HBA_NAME& name,
                                                             PhyPortSpeed& values) {
  return validated(name, "GetPhyPortSpeedAttributesValues", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    // The whole port-attribute blob is read at RM_PORT_ATTRIBUTES_SIZE, and the PHY values are
    // then picked out of it by attribute number.
    const RM_STATUS status = readRaw(LRM_GetPortAttributes, name, blob, RM_PORT_ATTRIBUTES_SIZE);
    if (status != RM_STATUS_SUCCESS) return status;
    void* b = blob.data();
    // `values` is reset only after a successful read, so on failure the caller's object keeps what
    // it held.
    values = PhyPortSpeed{};
    // Every value is optional: a port answers those its PHY has.
    wrapper::blobInteger(b, RM_PA_PHY_INTERFACE_TYPE, values.interfaceType);
    wrapper::blobText(b, RM_PA_PHY_AUTONEG_SUPPORTED_SPEEDS, values.autoNegSupportedSpeeds);
    wrapper::blobText(b, RM_PA_PHY_FORCE_SUPPORTED_SPEEDS, values.forceSupportedSpeeds);
    wrapper::blobText(b, RM_PA_PHY_CONFIGURED_PORT_SPEED, values.configuredPortSpeed);
    wrapper::blobInteger(b, RM_PA_PHY_PORT_SPEED_MODE, values.portSpeedMode);
    wrapper::blobInteger(b, RM_PA_PHY_DAC_CABLE_LENGTH, values.dacCableLength);
    // Success is returned however many of the six values the blob held; missing ones stay default.
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS NRV_MethodWrapper::SetLineRateAdvertised(const HBA_NAME& name, bool rate10G, bool rate1G,
                                                   bool rate100MB) {
  return validated(name, "SetLineRateAdvertised", [&] {
    // Each true flag adds its bit; for example, 10G and 100MB give 0x1 | 0x4 = 0x5.
    const HBA_UINT32 rates = (rate10G ? RM_LINE_RATE_10G : 0u) | (rate1G ? RM_LINE_RATE_1G : 0u) |
                             (rate100MB ? RM_LINE_RATE_100MB : 0u);
    return setFeatureAttribute(name, RM_FEATURE_LINE_RATE_ADVERTISEMENT,
                               "Line-rate advertisement is not supported",
                               RM_PA_PHY_LINE_RATE_ADVERTISED, rates);
  });
}

std::optional<HBA_UINT32> NRV_MethodWrapper::PhyAttributes::integer(HBA_UINT16 attribute) const {
  // This is a linear search that returns the first match. GetPHYAttributes stores each number at
  // most once, so the first match is the only one.
  for (const auto& [number, value] : integers)
    if (number == attribute) return value;
  return std::nullopt;
}

RM_STATUS NRV_MethodWrapper::GetPHYAttributes(const HBA_NAME& name, PhyAttributes& values) {
  return validated(name, "GetPHYAttributes", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    const RM_STATUS status = readRaw(LRM_GetPortAttributes, name, blob, RM_PORT_ATTRIBUTES_SIZE);
    if (status != RM_STATUS_SUCCESS) return status;
    void* b = blob.data();
    values = PhyAttributes{};
    // Every attribute number from RM_PA_PHY_TEMP to RM_PA_PHY_LINK_PARTNER_AUTO_NEG is tried in
    // turn. Numbers the blob lacks are skipped, so `integers` lists only those present, in
    // ascending order.
    for (HBA_UINT16 n = RM_PA_PHY_TEMP; n <= RM_PA_PHY_LINK_PARTNER_AUTO_NEG; ++n) {
      HBA_UINT32 value = 0;
      // The config ID and firmware revision are texts, so they are left out of `integers` and read
      // as text below.
      if (n != RM_PA_PHY_CONFIG_ID && n != RM_PA_PHY_FIRMWARE_REV && wrapper::blobInteger(b, n, value))
        values.integers.emplace_back(n, value);
    }
    wrapper::blobText(b, RM_PA_PHY_CONFIG_ID, values.configId);
    wrapper::blobText(b, RM_PA_PHY_FIRMWARE_REV, values.firmwareRevision);
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS NRV_MethodWrapper::GetPHYStatistics(const HBA_NAME& name, PhyStatistics& values) {
  return validated(name, "GetPHYStatistics", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    const RM_STATUS status = readRaw(LRM_GetPortStatistics, name, blob, RM_PORT_STATISTICS_SIZE);
    if (status != RM_STATUS_SUCCESS) return status;
    values = PhyStatistics{};
    // Counter slot n - RM_PS_PHY_LDPC_ERRS holds statistic n, so the first statistic lands at
    // index 0.
    for (HBA_UINT16 n = RM_PS_PHY_LDPC_ERRS; n <= RM_PS_PHY_MDI_CRC8_ERRS; ++n) {
      HBA_UINT16 length = 0;
      HBA_UINT32 found = 0;
      const void* p = RM_GetAttributeValue(blob.data(), n, &length, &found);
      // A counter is copied only when the lookup finds it and it has at least 8 bytes; others stay
      // zero from the reset.
      if (p != nullptr && found == RM_STATUS_SUCCESS && length >= sizeof(uint64_t))
        std::memcpy(&values.counters[n - RM_PS_PHY_LDPC_ERRS], p, sizeof(uint64_t));
    }
    return RM_STATUS_SUCCESS;
  });
}

std::string NRV_MethodWrapper::snrText(HBA_INT32 raw) {
  // Only the low 16 bits of `raw` are used.
  const HBA_UINT32 reg = static_cast<HBA_UINT32>(raw) & 0xFFFFu;
  char text[32];
  // Bit 15 set: the low 15 bits are tenths of a positive value, so 0x8019 gives "2.5 dB". Bit 15
  // clear: the value is flipped and incremented as a negative, so 0x7FE6 gives (0x19 + 1) / 10 =
  // "-2.6 dB".
  if ((reg & 0x8000u) != 0) std::snprintf(text, sizeof text, "%.1f dB", (reg ^ 0x8000u) / 10.0);
  else std::snprintf(text, sizeof text, "-%.1f dB", ((reg ^ 0x7FFFu) + 1) / 10.0);
  return text;
}

// ---- World-wide names -------------------------------------------------------------------------

namespace {

// What each capability bit allows, as the library lays them out.
struct Capability_Bit {
  HBA_UINT32 bit;
  const char* text;
};
constexpr Capability_Bit kCapabilityBits[] = {{0x1, "Can change Volatile WWNs"},
                                              {0x2, "Can change Non-Volatile WWNs"},
                                              {0x4, "Activation requirement: Reset HBA"},
                                              {0x8, "Activation requirement: Reboot"}};

void describeCapability(HBA_UINT32 capability) {
  // Each set bit logs its own line. Separately, when neither bit 0x1 nor 0x2 is set, read-only
  // mode is logged: 0x6 logs two lines, while 0x4 logs the reset line and then read-only.
  for (const Capability_Bit& b : kCapabilityBits)
    if (capability & b.bit) NRV_LOG(NRV_INFO, "%s", b.text);
  if ((capability & 0x3) == 0)
    NRV_LOG(NRV_INFO, "Read Only mode: World Wide Name Management is not supported in this mode");
}

}  // namespace

RM_STATUS NRV_MethodWrapper::GetWWNCapability(const HBA_NAME& name, HBA_UINT32& capability) {
  return validated(name, "GetWWNCapability", [&] {
    // The bits are described only on success; on failure `capability` holds whatever the library
    // left.
    const RM_STATUS status = LRM_GetWWNCapability(name, &capability);
    if (status == RM_STATUS_SUCCESS) describeCapability(capability);
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::ReadWWN(const HBA_NAME& name, HBA_UINT32 type, HBA_NAME& wwpn,
                                     HBA_NAME& wwnn, HBA_UINT32& operationStatus) {
  return validated(name, "ReadWWN", [&] {
    const RM_STATUS status = LRM_ReadWWN(name, type, &wwpn, &wwnn, &operationStatus);
    const HBA_NAME none{};
    // The note is logged only when the call succeeds and both returned names are byte-equal to a
    // value-initialized HBA_NAME.
    if (status == RM_STATUS_SUCCESS && std::memcmp(&wwpn, &none, sizeof none) == 0 &&
        std::memcmp(&wwnn, &none, sizeof none) == 0)
      NRV_LOG(NRV_INFO, "Volatile WWNs DO NOT EXIST on this adapter");
    return status;
  });
}

namespace {

// Names are compared byte for byte over the whole HBA_NAME.
bool sameName(const HBA_NAME& a, const HBA_NAME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether a local adapter or one of its virtual ports already carries `wwn`.
bool nameInUse(const HBA_NAME& wwn, const HBA_NAME& self) {
  // Every local adapter is examined: first its own port and node names, then each of its virtual
  // ports.
  const HBA_UINT32 adapters = RM_GetNumberOfLocalAdapters();
  for (HBA_UINT32 i = 0; i < adapters; ++i) {
    RM_ADAPTER_INSTANCE pair{0, i};
    RM_LOCAL_HBA_INFO_V4 info{};  // the un-versioned record is its prefix
    // An adapter whose information cannot be read is skipped rather than failing the check.
    if (RM_GetLocalHBAInfo(&pair, reinterpret_cast<RM_LOCAL_HBA_INFO*>(&info)) != RM_STATUS_SUCCESS)
      continue;
    // The adapter whose WWPN equals `self` is not compared with its own names, so keeping a port's
    // current names is no duplicate; its virtual ports are still checked.
    if (!sameName(info.wwpn, self) && (sameName(info.wwpn, wwn) || sameName(info.wwnn, wwn)))
      return true;
    std::vector<RM_VPORT_ENTRY> vports;
    // The virtual-port table is read with a starting room of 64 entries; an adapter whose list
    // fails is skipped.
    if (wrapper::readTable(vports, 64, [&](void* b, HBA_UINT32* s) {
          return LRM_VPList(info.wwpn, b, s);
        }) != RM_STATUS_SUCCESS)
      continue;
    for (const RM_VPORT_ENTRY& v : vports)
      if (sameName(v.portName, wwn) || sameName(v.nodeName, wwn)) return true;
  }
  return false;
}

}  // namespace

RM_STATUS NRV_MethodWrapper::ChangeWWN(const HBA_NAME& name, HBA_UINT32 type, const HBA_NAME& wwpn,
                                       const HBA_NAME& wwnn, HBA_UINT32& operationStatus) {
  // The checks run in order: WWPN format, WWNN format, WWPN uniqueness, then WWNN uniqueness. Any
  // failure answers kNrvFailure before LRM_ChangeWWN runs, leaving operationStatus untouched.
  return validated(name, "ChangeWWN", [&]() -> RM_STATUS {
    if (RM_ValidateWwn(wwpn) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "The supplied 'New WWPN' is not valid");
      return kNrvFailure;
    }
    if (RM_ValidateWwn(wwnn) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "The supplied 'New WWNN' is not valid");
      return kNrvFailure;
    }
    // Each new name is checked against both port and node names everywhere, so a new WWPN equal to
    // another adapter's WWNN is refused.
    if (nameInUse(wwpn, name)) {
      NRV_LOG(NRV_ERR, "ChangeWWN: Duplication of vport WWPN detected.");
      return kNrvFailure;
    }
    if (nameInUse(wwnn, name)) {
      NRV_LOG(NRV_ERR, "ChangeWWN: Duplication of vport WWNN detected.");
      return kNrvFailure;
    }
    return LRM_ChangeWWN(name, type, wwpn, wwnn, &operationStatus);
  });
}

RM_STATUS NRV_MethodWrapper::RestoreWWN(const HBA_NAME& name, HBA_UINT32 type,
                                        HBA_UINT32& operationStatus) {
  // Restoring runs no format or uniqueness checks and goes straight to the library.
  return validated(name, "RestoreWWN",
                   [&] { return LRM_RestoreWWN(name, type, &operationStatus); });
}

// ---- Virtual ports and functions
// -----------------------------------------------------------------

RM_STATUS NRV_MethodWrapper::ListVPorts(const HBA_NAME& name, std::vector<RM_VPORT_ENTRY>& vports) {
  return validated(name, "ListVPorts", [&] {
    // The virtual-port table is read with a starting room of 64 entries.
    return wrapper::readTable(vports, 64,
                              [&](void* b, HBA_UINT32* s) { return LRM_VPList(name, b, s); });
  });
}

RM_STATUS NRV_MethodWrapper::ListVPortAttributes(const HBA_NAME& name, const HBA_NAME& vport,
                                                 std::vector<uint8_t>& record) {
  return validated(name, "ListVPortAttributes", [&] {
    // A virtual port's attributes, targets and VM record come back as raw bytes, each read with a
    // starting size of 4096.
    return wrapper::readSized(record, 4096, [&](void* b, HBA_UINT32* s) {
      return LRM_VPGetAttributes(name, vport, b, s);
    });
  });
}

RM_STATUS NRV_MethodWrapper::ListVPortTargets(const HBA_NAME& name, const HBA_NAME& vport,
                                              std::vector<uint8_t>& record) {
  return validated(name, "ListVPortTargets", [&] {
    return wrapper::readSized(
        record, 4096, [&](void* b, HBA_UINT32* s) { return LRM_VPListTargets(name, vport, b, s); });
  });
}

RM_STATUS NRV_MethodWrapper::ListVMfromVPort(const HBA_NAME& name, const HBA_NAME& vport,
                                             std::vector<uint8_t>& record) {
  return validated(name, "ListVMfromVPort", [&] {
    return wrapper::readSized(record, 4096, [&](void* b, HBA_UINT32* s) {
      return LRM_GetVMFromVPort(name, vport, b, s);
    });
  });
}

RM_STATUS NRV_MethodWrapper::GetVMInfo(const HBA_NAME& name, std::vector<uint8_t>& record) {
  // The VM record is read with readRaw's default starting size of 4096 bytes.
  return validated(name, "GetVMInfo", [&] { return readRaw(LRM_GetVMInfo, name, record); });
}

RM_STATUS NRV_MethodWrapper::GetVirtualFuncList(const HBA_NAME& name, std::vector<RM_VF_ENTRY>& functions) {
  return validated(name, "GetVirtualFuncList", [&] {
    const RM_STATUS status = wrapper::readTable(functions, RM_VF_MAX, [&](void* b, HBA_UINT32* s) {
      return LRM_GetVirtualFunctionList(name, b, s);
    });
    // The list is cut to RM_VF_MAX (256) entries while the read's status is kept unchanged.
    if (functions.size() > RM_VF_MAX) functions.resize(RM_VF_MAX);
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::GetVirtualFuncPropertyList(const HBA_NAME& name, HBA_UINT32 function,
                                                        std::optional<RM_VF_PROPERTIES>& properties) {
  // Cleared before validated runs, so `properties` stays empty on every path that does not reach
  // the emplace below.
  properties.reset();
  return validated(name, "GetVirtualFuncPropertyList", [&] {
    std::vector<uint8_t> record;
    const RM_STATUS status = wrapper::readSized(record, sizeof(RM_VF_PROPERTIES), [&](void* b, HBA_UINT32* s) {
      return LRM_GetVirtualFunctionProperties(name, function, b, s);
    });
    // An empty answer (the library knows none) or a short one leaves `properties` empty while
    // still returning the read's status.
    if (status == RM_STATUS_SUCCESS && record.size() >= sizeof(RM_VF_PROPERTIES)) {
      properties.emplace();
      std::memcpy(&*properties, record.data(), sizeof(RM_VF_PROPERTIES));
    }
    return status;
  });
}

}  // namespace cimple
