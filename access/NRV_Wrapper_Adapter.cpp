// Wrapper operations on adapter-wide data: dead NIC ports, feature lists,
// FCoE driver parameters, optimized-access LUNs and general VPD.
#include <algorithm>

#include "access/NRV_VpdWalk.h"
#include "access/NRV_WrapperCall.h"

namespace cimple {

using wrapper::validated;

// Does not validate an adapter name, because the dead-port list is not tied to one. The table read
// starts with room for 16 entries and retries once if the library asks for more, up to 65536.
// Entries whose port id field is empty are dropped. Since `ports` is cleared first, a failure
// leaves it empty.
RM_STATUS NRV_MethodWrapper::GetDeadNICPorts(std::vector<Dead_Nic_Port>& ports) {
  NRV_LOG(NRV_DBG, "Entering NRV_MethodWrapper::GetDeadNICPorts");
  ports.clear();
  std::vector<RM_DEAD_NIC_PORT> entries;
  // Example: if the library answers "too small" and writes 40 as the needed count, the table is
  // read again with room for 40 entries. A count above 65536 is not retried, and the first failure
  // is returned.
  const RM_STATUS status = wrapper::readTable(entries, 16, RM_ListDeadNicPorts);
  if (status != RM_STATUS_SUCCESS) {
    logStatus(status);
    return status;
  }
  for (const RM_DEAD_NIC_PORT& e : entries) {
    Dead_Nic_Port port{wrapper::fieldText(e.portId, sizeof e.portId),
                       wrapper::fieldText(e.serialNumber, sizeof e.serialNumber),
                       wrapper::fieldText(e.modelNumber, sizeof e.modelNumber)};
    // An empty port id means the field's first byte was NUL. Such a record is not reported.
    if (!port.id.empty()) ports.push_back(std::move(port));
  }
  return status;
}

// Keeps only the port ids. On failure the record overload has left `dead` empty, so `ports` also
// ends empty and the same status is returned.
RM_STATUS NRV_MethodWrapper::GetDeadNICPorts(std::vector<std::string>& ports) {
  std::vector<Dead_Nic_Port> dead;
  const RM_STATUS status = GetDeadNICPorts(dead);
  ports.clear();
  for (Dead_Nic_Port& port : dead) ports.push_back(std::move(port.id));
  return status;
}

// The first read offers 1024 bytes. A "too small" answer with a larger size gets one retry, up to
// 16 MiB. On success `features` holds exactly the bytes the library reported.
RM_STATUS NRV_MethodWrapper::GetHBAFeatureList(const HBA_NAME& name,
                                               std::vector<uint8_t>& features) {
  return validated(name, "GetHBAFeatureList", [&] {
    return wrapper::readSized(features, 1024, [&](void* buffer, HBA_UINT32* size) {
      return LRM_GetHBAFeatureList(name, buffer, size);
    });
  });
}

RM_STATUS NRV_MethodWrapper::SetOASLunState(const HBA_NAME& name, const HBA_NAME& initiator,
                                            const HBA_NAME& target, HBA_UINT64 lun,
                                            HBA_UINT32 state, HBA_UINT32 option) {
  return validated(name, "SetOASLunState",
                   [&] { return LRM_SetOASLunState(name, initiator, target, lun, state, option); });
}

// Same size protocol as the feature list, starting from 4096 bytes. On failure `record` is
// cleared.
RM_STATUS NRV_MethodWrapper::GetOASLunList(const HBA_NAME& name, std::vector<uint8_t>& record) {
  return validated(name, "GetOASLunList", [&] {
    return wrapper::readSized(record, 4096, [&](void* buffer, HBA_UINT32* size) {
      return LRM_GetOASLunList(name, buffer, size);
    });
  });
}

RM_STATUS NRV_MethodWrapper::nrvcimSetDriverParam(const HBA_NAME& name, bool global,
                                                  bool persistent, const std::string& parameter,
                                                  const std::string& value) {
  return validated(name, "nrvcimSetDriverParam", [&] {
    // The two flags reach the library as the integers 1 and 0.
    return LRM_SetDriverParam(name, global ? 1 : 0, persistent ? 1 : 0, parameter.c_str(),
                              value.c_str());
  });
}

namespace {
// Caps how many records a retry allocates, whatever count the library asks for.
constexpr HBA_UINT32 kMostDriverParams = 4096;
}  // namespace

// Reads the records straight into `params`, with the count as an in/out argument. The first call
// offers 52 records. A "too small" answer with a larger count gets one retry, capped at 4096.
// Example: an answer of 60 retries with 60; an answer of 10000 retries with 4096. If that retry
// still fails, `params` is cleared.
RM_STATUS NRV_MethodWrapper::ReadDriverParams(const HBA_NAME& name, bool global,
                                              std::vector<RM_DRIVER_PARAM>& params) {
  const char* call = global ? "RM_GetDriverParamsGlobal" : "RM_GetDriverParams";
  return validated(name, "ReadDriverParams", [&] {
    auto read = [&](HBA_UINT32& count) {
      // Resizing before each call makes the buffer hold exactly `count` records. This must happen
      // before the call, because the library writes the updated count back into `count`.
      params.assign(count, RM_DRIVER_PARAM{});
      return global ? LRM_GetDriverParamsGlobal(name, params.data(), &count)
                    : LRM_GetDriverParams(name, params.data(), &count);
    };
    const char* caller = global ? "nrvcimGetDriverParamsGlobal" : "nrvcimGetDriverParams";
    HBA_UINT32 count = 52;
    RM_STATUS status = read(count);
    NRV_LOG(NRV_DBG, "%s: status=%d", call, static_cast<int>(status));
    if ((status == RM_STATUS_ERROR_BUFFER_TOO_SMALL || status == RM_STATUS_ERROR_MORE_DATA) &&
        count > params.size()) {
      // A count no driver has is a broken answer, not a reason to allocate it.
      count = std::min(count, kMostDriverParams);
      status = read(count);
      if (status != RM_STATUS_SUCCESS)
        NRV_LOG(NRV_ERR, "ERROR: %s: %s call failed (a) (%d)", caller, call, static_cast<int>(status));
    } else if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "ERROR: %s: %s call failed (b) (%d)", caller, call, static_cast<int>(status));
    }
    if (status != RM_STATUS_SUCCESS) {
      params.clear();
      return status;
    }
    // Never believe a count larger than the records handed over.
    if (count < params.size()) params.resize(count);
    NRV_LOG(NRV_DBG, "number of driver parameters %d", static_cast<int>(params.size()));
    return status;
  });
}

RM_STATUS NRV_MethodWrapper::ReadVPD(const HBA_NAME& name,
                                     std::vector<std::pair<std::string, std::string>>& entries) {
  return validated(name, "ReadVPD", [&] {
    // Cleared inside the lambda, so a name that fails validation leaves `entries` as the caller
    // passed it.
    entries.clear();
    std::vector<uint8_t> vpd;
    const RM_STATUS status = wrapper::readSized(
        vpd, RM_VPD_SIZE,
        [&](void* buffer, HBA_UINT32* size) { return LRM_GetVPD(name, buffer, size); });
    if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "ERROR: RM_GetVPD call failed : %d", static_cast<int>(status));
      return status;
    }
    // Each walked entry contributes its keyword and text as one pair, in the order the walk yields
    // them.
    for (const Vpd_Entry& entry : walkVpd(vpd)) entries.emplace_back(entry.keyword, entry.text());
    return status;
  });
}

}  // namespace cimple
