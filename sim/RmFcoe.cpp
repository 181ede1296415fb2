// FCoE function operations of the management library: driver parameters,
// virtual ports, world-wide name management and the SCSI pass-through to the
// function's FC targets.
#include <algorithm>

#include "access/RM_SettingRecords.h"
#include "sim/RmCommon.h"
#include "sim/RmRecords.h"
#include "sim/ScsiData.h"

namespace nrvsim::rm {
namespace {

// Wraps on_function and hands the handler the Function itself. An unknown name answers
// kStatusNoSuchAdapter, and a function of another kind answers ITEM_NOT_OFFERED.
template <class F>
RM_STATUS on_fcoe(HBA_NAME name, F&& f) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    Function& fn = at(s, r);
    if (fn.kind != Kind::kFcoe) return RM_STATUS_ITEM_NOT_OFFERED;
    return f(s, fn);
  });
}

// *count is in/out: the caller's room goes in, and the number of parameters always comes back.
// With room 0 and 5 parameters, *count becomes 5 and the answer is BUFFER_TOO_SMALL with nothing
// written. A null records pointer is accepted only for an empty list.
RM_STATUS deliver_params(const std::vector<DriverParam>& params, void* records, HBA_UINT32* count) {
  if (count == nullptr) return kStatusBadArgument;
  const HBA_UINT32 room = *count;
  *count = static_cast<HBA_UINT32>(params.size());
  if (room < params.size()) return RM_STATUS_ERROR_BUFFER_TOO_SMALL;
  if (records == nullptr && !params.empty()) return kStatusBadArgument;
  auto* out = static_cast<DriverParamRecord*>(records);
  for (size_t i = 0; i < params.size(); ++i) {
    DriverParamRecord rec;
    // The record is zeroed first so that text bytes past each terminator and any padding reach the
    // caller as zeros.
    std::memset(&rec, 0, sizeof rec);
    put_text(rec.name, sizeof rec.name, params[i].name);
    rec.minValue = params[i].min;
    rec.maxValue = params[i].max;
    rec.defaultValue = params[i].def;
    rec.currentValue = params[i].current;
    put_text(rec.help, sizeof rec.help, params[i].help);
    rec.exportFlag = params[i].exported;
    rec.changeableType = params[i].changeable;
    std::memcpy(out + i, &rec, sizeof rec);
  }
  return RM_STATUS_SUCCESS;
}

// The unit `lun` names on `target` (null when none); *owner is the target
// when the port has it.  Fn is Function or const Function.
template <class Fn>
auto find_unit(Fn& fn, const HBA_NAME& target, HBA_UINT64 lun, const FcTarget** owner)
    -> decltype(&fn.fc_targets.front().luns.front()) {
  // Every target with the wanted port name is searched, and *owner ends as the last such target.
  // When scsi_lun yields no value, no unit matches, but the owner is still reported. A result of
  // null with a non-null owner therefore means the target is known but the LUN is not.
  const Wwn wanted = to_wwn(target);
  const auto scsi = scsi_lun(static_cast<uint64_t>(lun));
  for (auto& t : fn.fc_targets) {
    if (t.wwpn != wanted) continue;
    if (owner) *owner = &t;
    for (auto& u : t.luns)
      if (scsi && u.lun == *scsi) return &u;
  }
  return nullptr;
}

// SCSI pass-through with the library's size-in/out convention.
RM_STATUS answer(const ScsiReply& reply, void* rsp, HBA_UINT32* rsp_size, void* sense, HBA_UINT32* sense_size) {
  // On the way out, *size reports the bytes delivered, the smaller of the data length and the
  // room: 36 bytes of data in room 96 give 36, and in room 8 give 8. A null buffer or size pointer
  // skips the copy.
  auto put = [](const std::vector<uint8_t>& data, void* buf, HBA_UINT32* size) {
    if (buf == nullptr || size == nullptr) return;
    copy_reply(data, buf, *size);
    *size = static_cast<HBA_UINT32>(std::min<size_t>(data.size(), *size));
  };
  // On a check condition the response size is 0, the sense data is delivered, and the status is 9.
  // On success the sense size is 0.
  if (reply.check_condition) {
    if (rsp_size) *rsp_size = 0;
    put(reply.sense, sense, sense_size);
    return kStatusCheckCondition;
  }
  put(reply.data, rsp, rsp_size);
  if (sense_size) *sense_size = 0;
  return RM_STATUS_SUCCESS;
}

// The scan covers every function of every card. The caller's own port and node names are skipped,
// so keeping a current name counts as free. Node names count only on FCoE functions. Virtual port
// names count on all functions, the caller's included.
bool name_in_use(const Site& s, const Function& self, const Wwn& name) {
  for (const auto& card : s.cards)
    for (const auto& fn : card.functions) {
      if (&fn != &self && (fn.id == name || (fn.kind == Kind::kFcoe && fn.wwnn == name))) return true;
      for (const auto& v : fn.vports)
        if (v.wwpn == name) return true;
    }
  return false;
}

}  // namespace

RM_STATUS handle_GetDriverParams(HBA_NAME a1, void* records, HBA_UINT32* count) {
  return on_fcoe(a1, [&](Site&, Function& fn) { return deliver_params(fn.driver_params, records, count); });
}

// The list is library-wide, but the call still needs an FCoE function to address.
RM_STATUS handle_GetDriverParamsGlobal(HBA_NAME a1, void* records, HBA_UINT32* count) {
  return on_fcoe(a1, [&](Site& s, Function&) {
    return deliver_params(s.library.global_driver_params, records, count);
  });
}

// The value is parsed before the lookup, with base 0: "0x40" gives 64, "16" gives 16. Text left
// over, such as "16k", or an empty value answers kStatusBadValue. A nonzero global selects the
// library list, and the persistent flag is ignored. The parameter must be changeable, and min and
// max are inclusive bounds.
RM_STATUS handle_SetDriverParam(HBA_NAME a1, HBA_UINT32 global, HBA_UINT32 /*persistent*/, const char* name,
                                const char* value) {
  const std::string key = get_text(name, 32);
  const std::string text = get_text(value, 64);
  unsigned long long v = 0;
  try {
    size_t used = 0;
    v = std::stoull(text, &used, 0);
    if (used != text.size()) return kStatusBadValue;
  } catch (const std::exception&) {
    return kStatusBadValue;
  }
  return on_fcoe(a1, [&](Site& s, Function& fn) -> RM_STATUS {
    auto& list = global ? s.library.global_driver_params : fn.driver_params;
    auto it = std::find_if(list.begin(), list.end(), [&](const DriverParam& p) { return p.name == key; });
    if (it == list.end()) return kStatusNotFound;
    if (it->changeable == 0 || v < it->min || v > it->max) return kStatusBadValue;
    it->current = static_cast<uint32_t>(v);
    return RM_STATUS_SUCCESS;
  });
}

// The header is just the 32-bit count. With 2 virtual ports and *size 4, the count 2 is written,
// *size becomes 4 plus two entries, and the answer is status 7.
RM_STATUS handle_VPList(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_fcoe(a1, [&](Site&, Function& fn) {
    std::vector<RM_VPORT_ENTRY> list(fn.vports.size());
    for (size_t i = 0; i < list.size(); ++i) {
      list[i] = RM_VPORT_ENTRY{};
      list[i].portName = to_name(fn.vports[i].wwpn);
      list[i].nodeName = to_name(fn.vports[i].wwnn);
      list[i].fcId = fn.vports[i].fc_id;
    }
    return deliver_list(list, sizeof(HBA_UINT32), buffer, size);
  });
}

// The first virtual port with the given port name is answered as one fixed record, under the
// buffer-size protocol.
RM_STATUS handle_VPGetAttributes(HBA_NAME a1, HBA_NAME vport, void* buffer, HBA_UINT32* size) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    for (const auto& v : fn.vports) {
      if (v.wwpn != to_wwn(vport)) continue;
      VPortAttributes rec;
      std::memset(&rec, 0, sizeof rec);
      rec.portName = to_name(v.wwpn);
      rec.nodeName = to_name(v.wwnn);
      rec.fcId = v.fc_id;
      rec.state = v.state;
      put_text(rec.name, sizeof rec.name, v.name);
      put_text(rec.vmName, sizeof rec.vmName, v.vm_name);
      return deliver_bytes(&rec, sizeof rec, buffer, size);
    }
    return kStatusNotFound;
  });
}

// Types: 0 volatile, 1 non-volatile, 2 factory default, 3 current, 4 configured.
RM_STATUS handle_ReadWWN(HBA_NAME a1, HBA_UINT32 type, HBA_NAME* wwpn, HBA_NAME* wwnn, HBA_UINT32* pending) {
  // Null outputs are refused before the lookup. Type 0 yields zero names unless the current names
  // were set as volatile, and types 1 and 4 read the same pair. pending is always 0.
  if (wwpn == nullptr || wwnn == nullptr) return kStatusBadArgument;
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    Wwn p{}, n{};
    switch (type) {
      case 0:
        if (fn.volatile_names) p = fn.id, n = fn.wwnn;
        break;
      case 1:
      case 4: p = fn.nv_id, n = fn.nv_wwnn; break;
      case 2: p = fn.factory_id, n = fn.factory_wwnn; break;
      case 3: p = fn.id, n = fn.wwnn; break;
      default: return kStatusBadValue;
    }
    *wwpn = to_name(p);
    *wwnn = to_name(n);
    if (pending) *pending = 0;
    return RM_STATUS_SUCCESS;
  });
}

// The simulated firmware applies a change at once (no reset, no reboot), so
// the next discovery already sees the new names.
RM_STATUS handle_ChangeWWN(HBA_NAME a1, HBA_UINT32 type, HBA_NAME wwpn, HBA_NAME wwnn, HBA_UINT32* op_status) {
  // Type 0 sets volatile names and leaves the non-volatile pair as it was, so RestoreWWN type 1
  // can return to them. Type 1 also stores the names as non-volatile. All-zero names, or names
  // another port uses, answer kStatusBadValue. A node name equal to the port name is checked only
  // once.
  if (type > 1) return kStatusBadValue;
  const Wwn p = to_wwn(wwpn), n = to_wwn(wwnn);
  if (p == Wwn{} || n == Wwn{}) return kStatusBadValue;
  return on_fcoe(a1, [&](Site& s, Function& fn) -> RM_STATUS {
    if (name_in_use(s, fn, p) || (n != p && name_in_use(s, fn, n))) return kStatusBadValue;
    fn.id = p;
    fn.wwnn = n;
    fn.volatile_names = type == 0;
    if (type == 1) fn.nv_id = p, fn.nv_wwnn = n;
    if (op_status) *op_status = 0;
    return RM_STATUS_SUCCESS;
  });
}

// Types: 0 factory default, 1 non-volatile.
RM_STATUS handle_RestoreWWN(HBA_NAME a1, HBA_UINT32 type, HBA_UINT32* op_status) {
  // Restoring the factory pair also rewrites the non-volatile pair. Only the port name is checked
  // for collisions, and only when it differs from the current one. The names restored are always
  // non-volatile.
  if (type > 1) return kStatusBadValue;
  return on_fcoe(a1, [&](Site& s, Function& fn) -> RM_STATUS {
    const Wwn p = type == 0 ? fn.factory_id : fn.nv_id;
    const Wwn n = type == 0 ? fn.factory_wwnn : fn.nv_wwnn;
    if (p != fn.id && name_in_use(s, fn, p)) return kStatusBadValue;
    fn.id = p;
    fn.wwnn = n;
    if (type == 0) fn.nv_id = p, fn.nv_wwnn = n;
    fn.volatile_names = false;
    if (op_status) *op_status = 0;
    return RM_STATUS_SUCCESS;
  });
}

// Bits: 0x1 volatile names changeable, 0x2 non-volatile names changeable,
// 0x4 activation needs an HBA reset, 0x8 activation needs a reboot.
RM_STATUS handle_GetWWNCapability(HBA_NAME a1, HBA_UINT32* bits) {
  // Both kinds of change are always offered, and the reset and reboot bits are never set.
  if (bits == nullptr) return kStatusBadArgument;
  return on_fcoe(a1, [&](Site&, Function&) -> RM_STATUS {
    *bits = 0x1 | 0x2;
    return RM_STATUS_SUCCESS;
  });
}

// There is one entry for each LUN of each target, so a target without LUNs adds none. The header
// runs up to the entry field, and deliver_list zeroes the bytes after the count.
RM_STATUS handle_GetFcpTargetMapping(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    std::vector<HBA_FCPSCSIENTRY> list;
    for (const auto& t : fn.fc_targets) {
      for (const auto& u : t.luns) {
        HBA_FCPSCSIENTRY e;
        std::memset(&e, 0, sizeof e);
        put_text(e.ScsiId.OSDeviceName, sizeof e.ScsiId.OSDeviceName, u.os_device);
        e.ScsiId.ScsiTargetNumber = t.scsi_target;
        e.ScsiId.ScsiOSLun = u.lun;
        e.FcpId.FcId = t.fc_id;
        e.FcpId.NodeWWN = to_name(t.wwnn);
        e.FcpId.PortWWN = to_name(t.wwpn);
        e.FcpId.FcpLun = static_cast<HBA_UINT64>(fcp_lun(u.lun));
        list.push_back(e);
      }
    }
    return deliver_list(list, offsetof(HBA_FCPTARGETMAPPING, entry), buffer, size);
  });
}

// An unknown target answers kStatusNotFound. A known target without the LUN gets the no-such-LUN
// reply, which goes out through answer like any other.
RM_STATUS handle_ScsiInquiry(HBA_NAME a1, HBA_NAME target, HBA_UINT64 lun, HBA_UINT8 evpd, HBA_UINT32 page,
                             void* rsp, HBA_UINT32* rsp_size, void* sense, HBA_UINT32* sense_size) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    const FcTarget* owner = nullptr;
    const ScsiUnit* u = find_unit(fn, target, lun, &owner);
    if (owner == nullptr) return kStatusNotFound;
    const ScsiReply reply = u ? scsi_inquiry(*u, owner->wwpn, evpd != 0, page) : scsi_no_such_lun();
    return answer(reply, rsp, rsp_size, sense, sense_size);
  });
}

RM_STATUS handle_ScsiReadCapacity(HBA_NAME a1, HBA_NAME target, HBA_UINT64 lun, void* rsp, HBA_UINT32* rsp_size,
                                  void* sense, HBA_UINT32* sense_size) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    const FcTarget* owner = nullptr;
    const ScsiUnit* u = find_unit(fn, target, lun, &owner);
    if (owner == nullptr) return kStatusNotFound;
    const ScsiReply reply = u ? scsi_read_capacity(*u) : scsi_no_such_lun();
    return answer(reply, rsp, rsp_size, sense, sense_size);
  });
}

// Unknown target and unknown LUN both answer kStatusNotFound. State 0 clears the initiator and the
// option; any other value sets them.
RM_STATUS handle_SetOASLunState(HBA_NAME a1, HBA_NAME initiator, HBA_NAME target, HBA_UINT64 lun,
                                HBA_UINT32 state, HBA_UINT32 option) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    ScsiUnit* unit = find_unit(fn, target, lun, nullptr);
    if (unit == nullptr) return kStatusNotFound;
    unit->oas = state != 0;
    unit->oas_initiator = unit->oas ? to_wwn(initiator) : Wwn{};
    unit->oas_option = unit->oas ? option : 0;
    return RM_STATUS_SUCCESS;
  });
}

// Every LUN of the port whose OAS state is on; one the site file marked
// names the port itself as its initiator.
RM_STATUS handle_GetOASLunList(HBA_NAME a1, void* buffer, HBA_UINT32* size) {
  // A LUN whose stored initiator is all zeros reports this port's own name.
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    std::vector<RM_OAS_LUN_ENTRY> list;
    for (const auto& t : fn.fc_targets)
      for (const auto& u : t.luns) {
        if (!u.oas) continue;
        RM_OAS_LUN_ENTRY e;
        std::memset(&e, 0, sizeof e);
        e.initiatorWWPN = to_name(u.oas_initiator == Wwn{} ? fn.id : u.oas_initiator);
        e.targetWWPN = to_name(t.wwpn);
        e.lun = static_cast<HBA_UINT64>(fcp_lun(u.lun));
        e.option = u.oas_option;
        list.push_back(e);
      }
    return deliver_list(list, sizeof(RM_OAS_LUN_LIST_HEADER), buffer, size);
  });
}

// Only the first virtual port with that name is removed.
RM_STATUS handle_VPDelete(HBA_NAME a1, HBA_NAME vport) {
  return on_fcoe(a1, [&](Site&, Function& fn) -> RM_STATUS {
    auto it = std::find_if(fn.vports.begin(), fn.vports.end(), [&](const VPort& v) { return v.wwpn == to_wwn(vport); });
    if (it == fn.vports.end()) return kStatusNotFound;
    fn.vports.erase(it);
    return RM_STATUS_SUCCESS;
  });
}

}  // namespace nrvsim::rm
