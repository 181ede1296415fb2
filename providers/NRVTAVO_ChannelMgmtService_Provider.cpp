/*
 * Serves the channel-management methods; each runs inside serve_method with a Service_Lock and
 * resolves its target to a library port name. The bandwidth, LPVID and channel-type methods share
 * one path: adapter_allows, port_channels, a test of the port's update mask, validation and
 * write_channels. The catalogue then follows, either in place through update_settings or rebuilt
 * through republish. SetCMMode and SetVEPAState call the library directly without those reads.
 * Refusals add a library status to 40000 or use the fixed codes below.
 */
#include "providers/NRVTAVO_ChannelMgmtService_Provider.h"

#include <map>
#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Channels.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_ChannelSettingData.h"
#include "schema/NRVTAVO_EthernetPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_ChannelMgmtService_Provider;
using Channel_Port = NRV_MethodWrapper::Channel_Port;
constexpr const char* kProvider = "NRVTAVO_ChannelMgmtService_Provider";

constexpr uint32 kPortRefused = 40001;
constexpr uint32 kModeRefused = 40002;
constexpr uint32 kTooFewChannels = 40032;
constexpr uint32 kDisabled = 40070;
// A library status is added to 40000; for example, a status of 5 answers 40005.
constexpr uint32 library_failure(RM_STATUS status) { return 40000 + status; }

// How a method answers a failed library read or write: with the library's
// status, or as a port that does not allow the change.
using Failure = uint32 (*)(RM_STATUS);
// A method picks one of these for a failed read or write: as_library_failure keeps the status in
// the answer, while as_port_refusal drops it and answers 40001.
uint32 as_library_failure(RM_STATUS status) { return library_failure(status); }
uint32 as_port_refusal(RM_STATUS) { return kPortRefused; }

// Passes the method's entry text, null for most methods here, to serve_method together with the
// shared invalid-instance text.
Method_Texts texts(const char* entry) { return {entry, "Invalid instance of Channel Management Service"}; }

// The port behind the call's Target, a channel setting of the catalogue found
// by its keys and named to the library by its ElementName.
struct Channel_Target {
  // This is the catalogue's own instance as lock.find returns it, so the methods read it directly.
  NRVTAVO_ChannelSettingData* setting = nullptr;
  HBA_NAME port{};
  std::string mac;  // the setting's MACAddress, for the log lines
};

// The library port is named by the setting's ElementName; the MAC text is kept only so the later
// log lines can name the channel.
bool target_channel(const Service_Lock& lock, const Instance* target, Channel_Target& out) {
  out.setting = lock.find<NRVTAVO_ChannelSettingData>(target);
  if (out.setting == nullptr || lock.map<NRVTAVO_ChannelSettingData>().empty()) {
    NRV_LOG(NRV_ERR, "Invalid instance of Channel setting Data or Channel Setting Data size is 0.");
    return false;
  }
  out.mac = out.setting->MACAddress.value.str();
  return port_of_device(out.setting->ElementName.value, kProvider, out.port);
}

// What the adapter-information step of a method logs: the two texts of a
// disabled card and, for a method that modes 2 and 4 forbid, its refusal.
struct Adapter_Texts {
  // This text takes the port's MAC text through %s.
  const char* disabled;  // printf form taking the port's MAC text
  const char* enable;
  // SetCMLPVIDs leaves this null, so it passes modes 2 and 4 and can then choose inner LPVIDs.
  const char* fixed_mode = nullptr;  // printf form taking the mode; null: every mode allows it
};

// 0 with `info` read, or the refusal: 40000 + status, 40070 disabled, 40002
// a mode that forbids the change.
uint32 adapter_allows(const Channel_Target& t, const Adapter_Texts& texts, RM_CM_CNA_INFO& info) {
  // The checks run in order (library read, enabled flag, mode), and the first refusal is the
  // answer.
  bool enabled = false;
  const RM_STATUS status = NRV_MethodWrapper::GetChannelMgmtCNAInfo(t.port, info, enabled);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Failure in listing channel mgmt CNA Info. Rm Error: [ %d ]",
            static_cast<int>(status));
    return library_failure(status);
  }
  if (!enabled) {
    NRV_LOG(NRV_ERR, texts.disabled, t.mac.c_str());
    NRV_LOG(NRV_ERR, "%s", texts.enable);
    return kDisabled;
  }
  // For example, configuredMode 4 with a fixed_mode text logs the mode and answers 40002.
  if (texts.fixed_mode != nullptr && (info.configuredMode == 2 || info.configuredMode == 4)) {
    NRV_LOG(NRV_ERR, texts.fixed_mode, static_cast<int>(info.configuredMode));
    return kModeRefused;
  }
  // kMethodDone is the zero answer, so the callers' `if (refused = …)` chains continue only on it.
  return kMethodDone;
}

// 0 with the port's channels read, or the refusal: `failure` (given the
// status) when the read fails, 40001 when the port has no channels.
uint32 port_channels(const Channel_Target& t, Channel_Port& port, Failure failure) {
  // An empty channel list answers 40001 whatever `failure` the caller chose, because only the read
  // itself uses it.
  const RM_STATUS status = NRV_MethodWrapper::GetChannelMgmtPortInfo(t.port, port);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Failure in listing channel mgmt port Info. Rm Error: [ %d ]",
            static_cast<int>(status));
    return failure(status);
  }
  if (port.channels.empty()) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: Channels for port: %s are not present", t.mac.c_str());
    return kPortRefused;
  }
  return kMethodDone;
}

// Writes the port's channels with the one part `mask` names; 0, or `failure`
// (given the status) when the library refuses.
uint32 write_channels(const Channel_Target& t, Channel_Port& port, HBA_UINT32 mask, Failure failure) {
  // The mask tells the library which part of the records to apply; callers change those fields in
  // the records before calling.
  port.mask = mask;
  const RM_STATUS status = NRV_MethodWrapper::SetChannelMgmtPortInfo(t.port, port);
  if (status == RM_STATUS_SUCCESS) return kMethodDone;
  NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Failure in setting channel mgmt port Info. Rm Error: [ %d ]",
          static_cast<int>(status));
  return failure(status);
}

// Each channel's setting, found by its MAC text, takes `fill(setting, record)`.
template <class Fill>
void update_settings(const Service_Lock& lock, const Channel_Port& port, Fill fill) {
  // Each channel's MAC text is compared exactly with every setting's MACAddress string; every
  // matching setting is filled, and a setting formatted differently stays unchanged.
  Instance_Map& settings = lock.map<NRVTAVO_ChannelSettingData>();
  for (const RM_CM_CHANNEL& channel : port.channels) {
    const std::string mac = channel_mac_text(channel.mac);
    NRV_LOG(NRV_DBG, "ChannelMAC: %s", mac.c_str());
    for (size_t i = 0; i < settings.size(); ++i) {
      auto* setting = static_cast<NRVTAVO_ChannelSettingData*>(settings[i]);
      if (setting->MACAddress.value.str() != mac) continue;
      NRV_LOG(NRV_DBG, "Filling the details for channel setting data: %s", mac.c_str());
      fill(*setting, channel);
    }
  }
}

// Publishes every channel anew after a change of mode or types.
bool republish(const Service_Lock& lock) { return rebuild_channel_classes(lock.agent()) == 0; }


// Only plain NIC and NIC+RoCE channels count as NIC for the LPVID rules.
bool nic_type(HBA_UINT32 type) { return type == RM_CM_CHANNEL_NIC || type == RM_CM_CHANNEL_NIC_ROCE; }

// The bandwidth checks of every channel in order (all run, each failure
// logged); false when one failed.  Changed values go into the records.
bool apply_bandwidths(Channel_Port& port, const Array<uint16>& minimums, const Array<uint16>& maximums,
                      bool& changed, uint32& total) {
  // All channels are checked without stopping, and the records take the new values even when a
  // check fails; the caller then answers before writing. Both arrays need at least as many items
  // as there are channels, which the caller ensures. total sums the minimums: minimums 30, 30 and
  // 40 give 100, and a channel with minimum 10 and maximum 5 is invalid.
  bool valid = true;
  for (size_t i = 0; i < port.channels.size(); ++i) {
    RM_CM_CHANNEL& channel = port.channels[i];
    const uint16 minimum = minimums[i], maximum = maximums[i];
    if (channel.type == RM_CM_CHANNEL_NIC_ROCE && (minimum != 0 || maximum != 0)) {
      NRV_LOG(NRV_ERR, "For NIC+RoCE channels, the minimum and maximum bandwidths must be 0.");
      valid = false;
    }
    if (maximum > 100 || minimum > maximum) valid = false;
    changed = changed || channel.minBandwidth != minimum || channel.maxBandwidth != maximum;
    channel.minBandwidth = minimum;
    channel.maxBandwidth = maximum;
    total += minimum;
  }
  return valid;
}

// The LPVID checks of every channel in order; false after the first refusal's message.
bool valid_lpvids(const Channel_Port& port, const Array<uint16>& values) {
  // A non-NIC channel must carry 0. A NIC channel needs a value of 2 to 4094 that no earlier NIC
  // channel holds. For example, NIC channels given 5 and 5 log a duplicate 5 at indexes [ 0 ] and
  // [ 1 ].
  std::map<uint16, size_t> used;  // LPVID -> index of the NIC channel holding it
  for (size_t i = 0; i < port.channels.size(); ++i) {
    const uint16 lpvid = values[i];
    if (!nic_type(port.channels[i].type)) {
      if (lpvid == 0) continue;
      NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::LPVIDs for non NIC Channels should be zero. User has passed %u",
              static_cast<unsigned>(lpvid));
      return false;
    }
    if (lpvid < 2 || lpvid > 4094) {
      NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Invalid LPVID [ %u ]", static_cast<unsigned>(lpvid));
      return false;
    }
    // emplace keeps the first index for a value, so the log names the earlier channel first.
    const auto [at, fresh] = used.emplace(lpvid, i);
    if (!fresh) {
      NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Duplicate LPVID found: %u at indexes: [ %u ] and [ %u ]",
              static_cast<unsigned>(lpvid), static_cast<unsigned>(at->second), static_cast<unsigned>(i));
      return false;
    }
  }
  return true;
}

}  // namespace

// Maps each CIM method name to the member function that serves it.
std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_ChannelMgmtService>({{"SetCMMode", &Provider::SetCMMode},
                                                                {"SetCMChannelType", &Provider::SetCMChannelType},
                                                                {"SetCMBandwidths", &Provider::SetCMBandwidths},
                                                                {"SetCMLPVIDs", &Provider::SetCMLPVIDs},
                                                                {"SetVEPAState", &Provider::SetVEPAState}});
}

int Provider::SetCMBandwidths(const Instance* self, Instance* call) {
  using Call = NRVTAVO_ChannelMgmtService_SetCMBandwidths_method;
  return serve_method<NRVTAVO_ChannelMgmtService, Call>(
      self, call, texts(nullptr), [](const Service_Lock& lock, Call& c) -> uint32 {
        Channel_Target t;
        if (!target_channel(lock, c.Target, t)) return kInvalidParameter;
        // A null minimum array counts as size 0 and is refused; the maximum array must match its
        // size exactly.
        const size_t count = c.MinBWValues.is_null() ? 0 : c.MinBWValues.value.size();
        if (count == 0 || c.MaxBWValues.is_null() || c.MaxBWValues.value.size() != count) {
          NRV_LOG(NRV_ERR, "Invalid Port is passed or Size of bandwidth values improper: MinBW Size: [ %u ], MaxBW Size: [ %u ]",
                  static_cast<unsigned>(count),
                  static_cast<unsigned>(c.MaxBWValues.is_null() ? 0 : c.MaxBWValues.value.size()));
          return kInvalidParameter;
        }
        RM_CM_CNA_INFO info{};
        const Adapter_Texts adapter{"NRVTAVO_ChannelMgmtService_Provider:: Channel Mgmt is disabled %s",
                                    "NRVTAVO_ChannelMgmtService_Provider:: Enable CM and configure BWs and reboot the system. ",
                                    " Cannot set channel bandwidths for the configured channel management mode. %d"};
        if (const uint32 refused = adapter_allows(t, adapter, info)) return refused;
        Channel_Port port;
        if (const uint32 refused = port_channels(t, port, as_library_failure)) return refused;
        // The arrays are indexed by channel, so their size must equal the library's channel count.
        if (port.channels.size() != count) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: Invalid number of arguments. Configurable no of channels: %u, Sizes passed: %u, %u",
                  static_cast<unsigned>(port.channels.size()), static_cast<unsigned>(count), static_cast<unsigned>(count));
          return kInvalidParameter;
        }
        // The library's mask says which updates the port accepts; without the bandwidth bit
        // nothing is validated or written.
        if ((port.mask & RM_CM_UPDATE_BANDWIDTHS) == 0) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Channel Bandwidths cannot be configured for this port.");
          return kPortRefused;
        }
        bool changed = false;
        uint32 total = 0;
        const bool valid = apply_bandwidths(port, c.MinBWValues.value, c.MaxBWValues.value, changed, total);
        // The minimums must total 0 or 100: 25, 25, 25 and 25 pass, while 20 and 20 (40) are
        // refused.
        if (!valid || (total != 0 && total != 100)) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::Invalid BW values. Total Min BW value supplied: [ %u ]",
                  static_cast<unsigned>(total));
          NRV_LOG(NRV_WARN, "NRVTAVO_ChannelMgmtService_Provider::TotalBW should be either 0 or 100");
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::SetCMBandwidths call method failed");
          return kInvalidParameter;
        }
        // An unchanged configuration answers success without writing to the library.
        if (!changed) {
          NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Need not set the bandwidths since same configuration exists. ");
          return kMethodDone;
        }
        // A refused write answers 40001, while a refused read above answered 40000 plus the
        // status.
        if (const uint32 refused = write_channels(t, port, RM_CM_UPDATE_BANDWIDTHS, as_port_refusal)) return refused;
        NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Configured CM Bandwidths succesfully in RM ");
        // The catalogue settings take the written bandwidths and the channel state as the records
        // hold them.
        update_settings(lock, port, [](NRVTAVO_ChannelSettingData& s, const RM_CM_CHANNEL& channel) {
          s.MinBandwidth.set(channel.minBandwidth);
          s.MaxBandwidth.set(channel.maxBandwidth);
          s.ChannelState.set(channel.state);
        });
        return kMethodDone;
      });
}

int Provider::SetCMLPVIDs(const Instance* self, Instance* call) {
  using Call = NRVTAVO_ChannelMgmtService_SetCMLPVIDs_method;
  return serve_method<NRVTAVO_ChannelMgmtService, Call>(
      self, call, texts("Entered SetCMLPVIDs in Channel Mgmt Service"), [](const Service_Lock& lock, Call& c) -> uint32 {
        Channel_Target t;
        if (!target_channel(lock, c.Target, t)) return kInvalidParameter;
        const size_t count = c.LPVIDValues.is_null() ? 0 : c.LPVIDValues.value.size();
        if (count == 0) {
          NRV_LOG(NRV_ERR, " Size of LPVIDs: %u", 0u);
          return kInvalidParameter;
        }
        // Any nonzero status from IsUMCConfigured, a failure included, refuses with 40001.
        if (const RM_STATUS status = NRV_MethodWrapper::IsUMCConfigured(t.port)) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: UMC/SIMode/vNIC1 not supported: %d", static_cast<int>(status));
          return kPortRefused;
        }
        RM_CM_CNA_INFO info{};
        const Adapter_Texts adapter{"NRVTAVO_ChannelMgmtService_Provider:: CM is disabled for %s ",
                                    "NRVTAVO_ChannelMgmtService_Provider:: Enable UMC and reboot the system. "};
        if (const uint32 refused = adapter_allows(t, adapter, info)) return refused;
        Channel_Port port;
        // Here a failed read answers 40001 rather than the library status.
        if (const uint32 refused = port_channels(t, port, as_port_refusal)) return refused;
        if (port.channels.size() != count) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: Invalid number of arguments. Configurable no of channels: %u, Size passed: %u",
                  static_cast<unsigned>(port.channels.size()), static_cast<unsigned>(count));
          return kInvalidParameter;
        }
        // Either LPVID mask bit lets the method go on; the bit actually written is chosen below by
        // mode.
        if ((port.mask & (RM_CM_UPDATE_LPVIDS | RM_CM_UPDATE_INNER_LPVIDS)) == 0) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::UMC channel LPVIDs cannot be configured for this port.");
          return kPortRefused;
        }
        if (!valid_lpvids(port, c.LPVIDValues.value)) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::SetCMLPVIDs call method failed");
          return kInvalidParameter;
        }
        // In mode 2 the values go to innerLpvid with the inner mask; in any other mode they go to
        // lpvid. count equals the channel count by the test above.
        const bool inner = info.configuredMode == 2;
        for (size_t i = 0; i < count; ++i) (inner ? port.channels[i].innerLpvid : port.channels[i].lpvid) = c.LPVIDValues.value[i];
        if (inner) NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Update mask for Outer VLAN Ids");
        const HBA_UINT32 mask = inner ? RM_CM_UPDATE_INNER_LPVIDS : RM_CM_UPDATE_LPVIDS;
        if (const uint32 refused = write_channels(t, port, mask, as_port_refusal)) return refused;
        NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Configured UMC LPVIDs succesfully");
        // The lambda captures `inner`, so only the field that was written is refreshed in the
        // catalogue.
        update_settings(lock, port, [inner](NRVTAVO_ChannelSettingData& s, const RM_CM_CHANNEL& channel) {
          if (inner) s.InnerLPVId.set(channel.innerLpvid);
          else s.LPVId.set(channel.lpvid);
        });
        return kMethodDone;
      });
}

int Provider::SetCMChannelType(const Instance* self, Instance* call) {
  using Call = NRVTAVO_ChannelMgmtService_SetCMChannelType_method;
  return serve_method<NRVTAVO_ChannelMgmtService, Call>(
      self, call, texts(nullptr), [](const Service_Lock& lock, Call& c) -> uint32 {
        Channel_Target t;
        if (!target_channel(lock, c.Target, t)) return kInvalidParameter;
        // A null type becomes -1 and is refused. Equal types are refused unless both are NIC: NIC
        // with NIC passes, while any other type paired with itself fails.
        const int first = c.ChannelType1.is_null() ? -1 : c.ChannelType1.value;
        const int second = c.ChannelType2.is_null() ? -1 : c.ChannelType2.value;
        if (first < 0 || second < 0 || (first == second && first != RM_CM_CHANNEL_NIC)) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider Invalid Parameters passed. ChannelType1: %d, ChannelType2: %d",
                  first, second);
          return kInvalidParameter;
        }
        // The host's support is checked before any adapter or port read.
        if (NRV_MethodWrapper::CanSetChannelTypes() != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::The remote host is running an older version of Omnivale Manager.");
          return kModeRefused;
        }
        RM_CM_CNA_INFO info{};
        const Adapter_Texts adapter{"NRVTAVO_ChannelMgmtService_Provider:: CM is disabled %s",
                                    "NRVTAVO_ChannelMgmtService_Provider:: Enable CM and reboot the system. ",
                                    " Cannot set channel protocols for the configured channel management mode: %d"};
        if (const uint32 refused = adapter_allows(t, adapter, info)) return refused;
        Channel_Port port;
        if (const uint32 refused = port_channels(t, port, as_library_failure)) return refused;
        // The types go into channels 1 and 2, so at least three channels are needed; channel 0 is
        // left as it is.
        if (port.channels.size() < 3) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: Invalid number of arguments. Configurable no of channels: %u ",
                  static_cast<unsigned>(port.channels.size()));
          return kTooFewChannels;
        }
        if ((port.mask & RM_CM_UPDATE_TYPES) == 0) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider:: Channel protocols cannot be changed for this port.");
          return kPortRefused;
        }
        // Types that already match answer success without a write.
        if (port.channels[1].type == static_cast<HBA_UINT32>(first) && port.channels[2].type == static_cast<HBA_UINT32>(second)) {
          NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Specified settings match the exisiting configuration. ");
          return kMethodDone;
        }
        port.channels[1].type = static_cast<HBA_UINT32>(first);
        port.channels[2].type = static_cast<HBA_UINT32>(second);
        if (const uint32 refused = write_channels(t, port, RM_CM_UPDATE_TYPES, as_library_failure)) return refused;
        NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::Configured CM Channeltype succesfully in RM ");
        // The catalogue is rebuilt so that it shows the new channel types.
        republish(lock);
        return kMethodDone;
      });
}

int Provider::SetCMMode(const Instance* self, Instance* call) {
  using Call = NRVTAVO_ChannelMgmtService_SetCMMode_method;
  return serve_method<NRVTAVO_ChannelMgmtService, Call>(
      self, call, texts(nullptr), [](const Service_Lock& lock, Call& c) -> uint32 {
        Channel_Target t;
        if (!target_channel(lock, c.Target, t)) return kInvalidParameter;
        // Unlike the other methods, this one reads no adapter or port information before writing.
        if (c.CMMode.is_null()) return kInvalidParameter;
        NRV_LOG(NRV_DBG, "Input MAC: %s, Channel management mode: %d", t.mac.c_str(), static_cast<int>(c.CMMode.value));
        // A mode equal to the catalogue's ConfiguredMgmtType answers success without calling the
        // library.
        if (!t.setting->ConfiguredMgmtType.is_null() && t.setting->ConfiguredMgmtType.value == c.CMMode.value)
          return kMethodDone;
        const RM_STATUS status = NRV_MethodWrapper::SetCMMode(t.port, c.CMMode.value);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::SetCMMode failed for target %s", t.mac.c_str());
          return library_failure(status);
        }
        // A failed rebuild is only logged; the method still answers success, since the adapter
        // took the mode.
        if (!republish(lock))
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::SetCMMode Succesful. But updation in the maps failed.");
        return kMethodDone;
      });
}

int Provider::SetVEPAState(const Instance* self, Instance* call) {
  using Call = NRVTAVO_ChannelMgmtService_SetVEPAState_method;
  return serve_method<NRVTAVO_ChannelMgmtService, Call>(
      self, call, texts(nullptr), [](const Service_Lock& lock, Call& c) -> uint32 {
        if (c.Target == nullptr) {
          NRV_LOG(NRV_ERR, "Target Port is NULL");
          return kInvalidParameter;
        }
        // The target is an Ethernet port rather than a channel setting, and the library is given
        // the port named by its DeviceID.
        const auto* port = lock.find<NRVTAVO_EthernetPort>(c.Target);
        if (port == nullptr) {
          NRV_LOG(NRV_ERR, "Invalid Port is passed, Cannot Enable/Disable VEPA");
          return kInvalidParameter;
        }
        const std::string device_id = port->DeviceID.value.str();
        NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::EthernetPort found. Target: %s", device_id.c_str());
        if (c.EnableState.is_null()) {
          NRV_LOG(NRV_ERR, "Invalid input for EnableState argument ");
          return kInvalidParameter;
        }
        HBA_NAME name{};
        if (!port_of_device(port->DeviceID.value, kProvider, name)) return kInvalidParameter;
        NRV_LOG(NRV_DBG, "Input EnableState : %d", c.EnableState.value ? 1 : 0);
        // The boolean argument goes to the library as 1 or 0.
        const RM_STATUS status = NRV_MethodWrapper::SetVEPAState(name, c.EnableState.value ? 1 : 0);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_ChannelMgmtService_Provider::SetVEPAState failed for target %s", device_id.c_str());
          return library_failure(status);
        }
        NRV_LOG(NRV_DBG, "NRVTAVO_ChannelMgmtService_Provider::SetVEPAState for target %s is successful. ", device_id.c_str());
        return kMethodDone;
      });
}

}  // namespace cimple
