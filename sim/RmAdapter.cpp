// Management-library operations on a function as a whole: initialisation,
// attribute and statistics blobs, features, PCI registers, port enable,
// beacon, the dump settings and the event-log configuration.
#include <algorithm>

#include "access/RM_SettingRecords.h"
#include "sim/AttributeBlob.h"
#include "sim/AttributeSets.h"
#include "sim/RmCommon.h"
#include "sim/RmRecords.h"

namespace nrvsim::rm {
namespace {

// Shared shape of the four blob handlers: build(card, function) makes the bytes for the function
// `name` addresses, and deliver hands them to the caller's buffer and size. Any callable taking
// (const Card&, const Function&) and returning the bytes fits as the builder.
template <class Build>
RM_STATUS blob_call(HBA_NAME name, void* buffer, HBA_UINT32* size, Build build) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    return deliver(build(card_of(s, r), at(s, r)), buffer, size);
  });
}

}  // namespace

RM_STATUS handle_InitLib() {
  // The status comes from the site model's library settings, so a site can make initialisation
  // fail with whatever status it stores.
  return SimSite::instance().with([](Site& s) { return s.library.init_status; });
}

// No per-session state is kept, so leaving the library always succeeds.
RM_STATUS handle_ExitLib() { return RM_STATUS_SUCCESS; }

RM_STATUS handle_GetHBAAttributes(HBA_NAME a1, void* a2, HBA_UINT32* a3) {
  return blob_call(a1, a2, a3, hba_attribute_blob);
}

RM_STATUS handle_GetPortAttributes(HBA_NAME a1, void* a2, HBA_UINT32* a3) {
  return blob_call(a1, a2, a3, port_attribute_blob);
}

// Port state answers with the same blob as port attributes, so any change to port_attribute_blob
// changes both answers.
RM_STATUS handle_GetPortState(HBA_NAME a1, void* a2, HBA_UINT32* a3) {
  return blob_call(a1, a2, a3, port_attribute_blob);
}

RM_STATUS handle_GetPortStatistics(HBA_NAME a1, void* a2, HBA_UINT32* a3) {
  return blob_call(a1, a2, a3, port_statistics_blob);
}

RM_STATUS handle_GetHBAFeature(HBA_NAME a1, HBA_UINT32 feature, HBA_UINT32* flag) {
  // A null flag pointer is refused before the site is reached.
  if (flag == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    // The flag is 1 exactly when the feature number appears anywhere in the function's list;
    // duplicates make no difference.
    const auto list = features_of(card_of(s, r), at(s, r));
    *flag = std::find(list.begin(), list.end(), feature) != list.end() ? 1 : 0;
    return RM_STATUS_SUCCESS;
  });
}

// One byte per feature number, 1 when offered.
RM_STATUS handle_GetHBAFeatureList(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const auto list = features_of(card_of(s, r), at(s, r));
    // A fixed 512-byte map indexed by feature number, so feature 435 sets bytes[435] = 1. Numbers
    // of 512 or more are dropped silently rather than growing the answer.
    std::vector<uint8_t> bytes(512, 0);
    for (uint32_t f : list)
      if (f < bytes.size()) bytes[f] = 1;
    return deliver_bytes(bytes.data(), bytes.size(), buffer, size);
  });
}

// The adapter's port configuration: a 32-bit count of its physical ports,
// then each port's number and link speed in Mb/s (32 bits each).
RM_STATUS handle_GetAdapterPortConfig(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const Card& card = card_of(s, r);
    // Example: two ports at 10000 and 1000 Mb/s give words {2, 0, 10000, 1, 1000}, which is 20
    // bytes. Port numbers are vector indexes, not a value stored in the port.
    std::vector<uint32_t> words{static_cast<uint32_t>(card.ports.size())};
    for (size_t i = 0; i < card.ports.size(); ++i) {
      words.push_back(static_cast<uint32_t>(i));
      words.push_back(card.ports[i].speed_mbps);
    }
    return deliver_bytes(words.data(), words.size() * sizeof(uint32_t), buffer, size);
  });
}

// The adapter's profiles: a 32-bit count, then per profile a 32-bit number
// and a 32-byte name; the simulated adapter runs one, its model's own.
RM_STATUS handle_ListProfiles(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    // Count 1 and profile number 1 are pre-filled little-endian in the first eight bytes; the
    // remaining 32 bytes get the card's model name.
    uint8_t record[4 + 4 + 32] = {1, 0, 0, 0, 1, 0, 0, 0};
    put_text(reinterpret_cast<char*>(record + 8), 32, card_of(s, r).model);
    return deliver_bytes(record, sizeof record, buffer, size);
  });
}

// SR-IOV counts as enabled only when the port overrides hold RM_PA_SRIOV_STATE as a uint32_t equal
// to RM_SRIOV_ENABLED. A missing entry, or a value of another variant type, means disabled.
bool sriov_enabled(const Function& fn) {
  const auto it = fn.port_overrides.find(RM_PA_SRIOV_STATE);
  const uint32_t* state = it == fn.port_overrides.end() ? nullptr : std::get_if<uint32_t>(&it->second);
  return state != nullptr && *state == RM_SRIOV_ENABLED;
}

// The virtual functions of a NIC function with SR-IOV enabled (none
// otherwise): a 32-bit count, then RM_VF_ENTRY records.
RM_STATUS handle_GetVirtualFunctionList(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const Function& fn = at(s, r);
    std::vector<RM_VF_ENTRY> list;
    // With SR-IOV off the list stays empty, so the answer carries no entries rather than an error
    // status. Each entry's index is its position in fn.virtual_functions.
    if (sriov_enabled(fn))
      for (size_t i = 0; i < fn.virtual_functions.size(); ++i)
        list.push_back(RM_VF_ENTRY{static_cast<HBA_UINT32>(i), 0, to_name(fn.virtual_functions[i].address)});
    return deliver_list(list, sizeof(HBA_UINT32), buffer, size);
  });
}

// One listed function's RM_VF_PROPERTIES; an empty answer for a function
// whose properties the site leaves out.
RM_STATUS handle_GetVirtualFunctionProperties(HBA_NAME a1, HBA_UINT32 index, void* buffer, HBA_UINT32* size) {
  // size is checked up front because the no-properties path writes *size directly instead of going
  // through deliver_bytes.
  if (size == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const Card& card = card_of(s, r);
    const Function& fn = at(s, r);
    // The index is checked against the same list handle_GetVirtualFunctionList builds, so it is
    // valid only while SR-IOV stays enabled.
    if (!sriov_enabled(fn) || index >= fn.virtual_functions.size()) return kStatusNotFound;
    const VirtualFunction& vf = fn.virtual_functions[index];
    if (!vf.has_properties) {
      *size = 0;
      return RM_STATUS_SUCCESS;
    }
    RM_VF_PROPERTIES p{};
    p.busNumber = card.pci_bus;
    // Virtual functions take slots of eight after each physical function. PCI function 0 with
    // index 2 gives 8*(0+1)+2 = 10; function 1 with index 0 gives 16.
    p.functionNumber = 8u * (fn.pci_function + 1u) + index;  // after the physical functions
    std::copy(vf.mac.begin(), vf.mac.end(), p.mac);
    p.vlanId = vf.vlan;
    put_text(p.serialNumber, sizeof p.serialNumber, card.serial);
    return deliver_bytes(&p, sizeof p, buffer, size);
  });
}

RM_STATUS handle_GetDriverType(HBA_NAME a1, HBA_UINT32* type) {
  if (type == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    *type = at(s, r).driver_type;
    return RM_STATUS_SUCCESS;
  });
}

// The function's PCI configuration header (type 0), little-endian.
RM_STATUS handle_DiagReadPCIRegistersV2(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const Card& card = card_of(s, r);
    const Function& fn = at(s, r);
    uint8_t cfg[kPciConfigSize] = {};
    auto put16 = [&](size_t at, uint32_t v) {
      cfg[at] = static_cast<uint8_t>(v);
      cfg[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0x00, card.vendor_id);
    // The device id is offset by kind: a NIC answers the card's id, iSCSI adds 2 and FCoE adds 4.
    // For example, 0x0710 becomes 0x0712 for iSCSI.
    put16(0x02, card.device_id + (fn.kind == Kind::kIscsi ? 2 : fn.kind == Kind::kFcoe ? 4 : 0));
    put16(0x04, 0x0406);  // memory space, bus master, interrupt disable
    put16(0x06, 0x0010);  // capabilities list
    cfg[0x08] = 0x03;     // revision
    // These are standard PCI class codes: serial bus with Fibre Channel subclass for FCoE, mass
    // storage for iSCSI, and network for the rest.
    cfg[0x0B] = fn.kind == Kind::kFcoe ? 0x0C : fn.kind == Kind::kIscsi ? 0x01 : 0x02;  // class
    cfg[0x0A] = fn.kind == Kind::kFcoe ? 0x04 : 0x00;                                   // subclass
    cfg[0x0E] = 0x80;  // multi-function device
    put16(0x2C, card.sub_vendor_id);
    put16(0x2E, card.sub_device_id);
    // The interrupt-line byte takes the low eight bits of the card's bus number.
    cfg[0x3C] = static_cast<uint8_t>(card.pci_bus);
    cfg[0x3D] = 1;  // INTA
    return deliver_bytes(cfg, sizeof cfg, buffer, size);
  });
}

RM_STATUS handle_SetPortEnabled(HBA_NAME a1, HBA_UINT32 enabled, HBA_UINT8* config_status) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    // Any nonzero value enables. The state is stored on the physical port behind the function, so
    // every function with the same port index sees the change.
    card_of(s, r).ports[at(s, r).port].enabled = enabled != 0;
    if (config_status) *config_status = 0;
    return RM_STATUS_SUCCESS;
  });
}

// Beacon states: 1 not available, 2 off, 3 on.
RM_STATUS handle_DiagBeacon(HBA_NAME a1, HBA_UINT32 state) {
  // Only off (2) and on (3) may be set. A port whose stored state is 1 refuses every set with
  // RM_STATUS_NOT_SUPPORTED and keeps 1.
  if (state != 2 && state != 3) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    uint32_t& beacon = card_of(s, r).ports[at(s, r).port].beacon;
    if (beacon == 1) return RM_STATUS_NOT_SUPPORTED;
    beacon = state;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_DiagBeaconState(HBA_NAME a1, HBA_UINT32* state) {
  if (state == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    *state = card_of(s, r).ports[at(s, r).port].beacon;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_GetDumpDirectoryA(HBA_NAME a1, char* text, HBA_UINT32 size) {
  if (text == nullptr || size == 0) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    // The directory must fit together with its terminator. A 10-character path needs size 11 or
    // more; otherwise RM_STATUS_ERROR_MORE_DATA is returned and text is left untouched.
    if (s.library.dump_directory.size() >= size) return RM_STATUS_ERROR_MORE_DATA;
    put_text(text, size, s.library.dump_directory);
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_SetDumpDirectory(HBA_NAME a1, const char* dir) {
  if (dir == nullptr) return kStatusBadArgument;
  const std::string value = get_text(dir, 4096);
  // Only 1 to 255 characters are accepted. The value lives in s.library, so setting it through any
  // function changes it for all of them.
  if (value.empty() || value.size() > 255) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    s.library.dump_directory = value;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_GetDumpRetentionCount(HBA_NAME a1, HBA_UINT32* count) {
  if (count == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    *count = s.library.dump_retention;
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_SetDumpRetentionCount(HBA_NAME a1, HBA_UINT32 count) {
  // Retention must be 1 to 1000; zero and larger counts are refused before the site is reached.
  if (count == 0 || count > 1000) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    s.library.dump_retention = count;
    return RM_STATUS_SUCCESS;
  });
}

// The card's event-log configuration: the header, then one module record each.
RM_STATUS handle_Get_VG_EventLogConfigDataAll(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const std::vector<EventLogModule>& modules = card_of(s, r).event_log;
    // A card without modules refuses the call rather than answering an empty list.
    if (modules.empty()) return RM_STATUS_ITEM_NOT_OFFERED;
    std::vector<RM_EVENT_LOG_MODULE> records(modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
      RM_EVENT_LOG_MODULE& rec = records[i];
      // Zeroing the record leaves disabled modes as all-zero slots whose flag bit stays clear.
      std::memset(&rec, 0, sizeof rec);
      put_text(rec.name, sizeof rec.name, modules[i].name);
      for (size_t m = 0; m < RM_EVENT_LOG_MODE_COUNT; ++m) {
        const EventLogMode& mode = modules[i].modes[m];
        if (!mode.enabled) continue;
        // Bit m marks mode m. For example, modes 0 and 2 enabled give 0b101, which is 5.
        rec.modeFlags |= 1u << m;
        rec.modes[m] = {mode.level, mode.port_mask, mode.pci_func_mask};
      }
    }
    return deliver_list(records, sizeof(RM_EVENT_LOG_CONFIG_HEADER), buffer, size);
  });
}

namespace {

// Runs f(modules) for the card of the function `name` addresses, once the
// card offers an event-log configuration.
template <class F>
RM_STATUS on_event_log(HBA_NAME name, F&& f) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    std::vector<EventLogModule>& modules = card_of(s, r).event_log;
    if (modules.empty()) return RM_STATUS_ITEM_NOT_OFFERED;
    // The set handlers share this not-offered check with the get handler, so they refuse in the
    // same way on cards without modules.
    return f(modules);
  });
}

bool known_level(HBA_UINT32 level) { return level >= 1 && level <= 11; }
// known_modes needs at least one flag bit and none at or above RM_EVENT_LOG_MODE_COUNT.
bool known_modes(HBA_UINT32 flags) { return flags != 0 && flags < (1u << RM_EVENT_LOG_MODE_COUNT); }

}  // namespace

// Every module logs to the modes `flags` names at `level`.
RM_STATUS handle_Set_VG_EventLogTraceLevel(HBA_NAME a1, HBA_UINT32 level, HBA_UINT32 flags) {
  if (!known_level(level) || !known_modes(flags)) return kStatusBadValue;
  return on_event_log(a1, [&](std::vector<EventLogModule>& modules) {
    // Only the named modes change. Unnamed modes keep their enabled state and level, unlike the
    // per-module setter, which disables them.
    for (EventLogModule& module : modules)
      for (size_t m = 0; m < RM_EVENT_LOG_MODE_COUNT; ++m)
        if (flags & (1u << m)) module.modes[m].enabled = true, module.modes[m].level = level;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// One module logs to exactly the modes `flags` names, at `levels` in mode order.
RM_STATUS handle_Set_VG_EventLogConfigDataModule(HBA_NAME a1, const char* module, HBA_UINT32 flags,
                                                 const HBA_UINT32* levels, HBA_UINT32 count) {
  // count must equal the number of set bits in flags, one level per enabled mode. For example,
  // flags 0b101 need count 2, with mode 0's level first and then mode 2's.
  if (module == nullptr || levels == nullptr || !known_modes(flags) ||
      count != static_cast<HBA_UINT32>(__builtin_popcount(flags)))
    return kStatusBadValue;
  // Every level is validated before the card is touched, so a rejected call changes nothing.
  for (HBA_UINT32 i = 0; i < count; ++i)
    if (!known_level(levels[i])) return kStatusBadValue;
  const std::string name = get_text(module, 32);
  return on_event_log(a1, [&](std::vector<EventLogModule>& modules) -> RM_STATUS {
    auto found = std::find_if(modules.begin(), modules.end(), [&](const EventLogModule& m) { return m.name == name; });
    if (found == modules.end()) return kStatusNotFound;
    HBA_UINT32 next = 0;
    for (size_t m = 0; m < RM_EVENT_LOG_MODE_COUNT; ++m) {
      found->modes[m].enabled = (flags & (1u << m)) != 0;
      // next walks levels in ascending mode order and advances only on enabled modes.
      if (found->modes[m].enabled) found->modes[m].level = levels[next++];
    }
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// The card's default: every module logs to RAM at "info" (5) for every port and function.
RM_STATUS handle_Set_VG_DefaultLoggingConfig(HBA_NAME a1) {
  return on_event_log(a1, [](std::vector<EventLogModule>& modules) {
    for (EventLogModule& module : modules) {
      module.modes = {};
      module.modes[0].enabled = true;
    }
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Registrations are kept so that they can be removed; the site never changes
// on its own, so no event is ever delivered.
RM_STATUS handle_RegisterForAdapterPortEvents(HBA_NAME a1, RM_EVENT_CALLBACK callback, void*, void** registration) {
  if (callback == nullptr || registration == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    // Ids come from a per-site counter and are returned cast to a pointer, not an address.
    // UnRegister casts back the same way.
    const uint32_t id = s.next_registration++;
    s.registrations.insert(id);
    *registration = reinterpret_cast<void*>(static_cast<uintptr_t>(id));  // opaque to the caller
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS handle_UnRegisterForAdapterPortEvents(HBA_NAME a1, void* registration) {
  const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(registration));
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    // Unknown or already removed ids get kStatusNotFound, so a second removal of the same id
    // fails.
    return s.registrations.erase(id) ? RM_STATUS(RM_STATUS_SUCCESS) : RM_STATUS(kStatusNotFound);
  });
}

RM_STATUS handle_SetDebugTraces(HBA_UINT32 mask, HBA_UINT32 level) {
  // The level is capped at 11 like event-log levels, but 0 is accepted here, and the mask takes
  // any value. No function name is involved, since the settings are library-wide.
  if (level > 11) return kStatusBadValue;
  return SimSite::instance().with([&](Site& s) {
    s.library.debug_trace_mask = mask;
    s.library.debug_trace_level = level;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

}  // namespace nrvsim::rm
