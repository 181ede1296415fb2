/*
 * Handles modify of a chip's RetentionCount. The text of the InstanceID after the prefix is the
 * chip tag; NRV_Dump maps it to a port DeviceID, and port_of_device turns that into the library's
 * port name. The count is then written to the adapter and afterwards copied into the catalogue
 * entry. serve_modify supplies the lock, the entry and the request along with which properties it
 * names.
 */
#include "providers/NRVTAVO_ExtFATDumpData_Provider.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "access/NRV_Dump.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Agent_Catalogue.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {
using Dump_Data = NRVTAVO_ExtFATDumpData;
constexpr std::string_view kIdPrefix = "NRV:TAVO ExtFATDumpData:";
}  // namespace

int NRVTAVO_ExtFATDumpData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_ExtFATDumpData_Provider::modify_instance",
                           "NRVTAVO_ExtFATDumpData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ExtFATDumpData_Provider Data"};
  return serve_modify<Dump_Data>(model, instance, texts, [](const Service_Lock& lock, Dump_Data& entry,
                                                       const Modify_Request<Dump_Data>& request) {
    const std::string id = entry.InstanceID.value.str();
    // The whole remainder after the prefix is the tag; an id shorter than the prefix gives an
    // empty tag, which maps to no port.
    const std::string tag = id.substr(std::min(id.size(), kIdPrefix.size()));
    Agent_Catalogue catalogue(lock.agent());
    const std::string device_id = NRV_Dump(catalogue).ChipPortId(tag);
    HBA_NAME port{};
    // An unresolvable chip fails with MODIFY_INSTANCE_FAILED before the request is looked at.
    if (device_id.empty() || !port_of_device(String(device_id), "NRVTAVO_ExtFATDumpData_Provider", port))
      return MODIFY_INSTANCE_FAILED;
    NRV_LOG(NRV_DBG, "Found Functional port for adapter : %s", device_id.c_str());
    const Dump_Data& v = request.values;
    const bool retention = request.given(&Dump_Data::RetentionCount);
    // At least one of the two modifiable properties must be named.
    if (!retention && !request.given(&Dump_Data::DumpDirectory)) {
      NRV_LOG(NRV_ERR, "Error: No Modifiable parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    // Naming DumpDirectory refuses the whole request, even when RetentionCount is also given,
    // before anything is written.
    if (request.given(&Dump_Data::DumpDirectory)) {
      NRV_LOG(NRV_DBG, "Input DumpDirectory %s", v.DumpDirectory.value.c_str());
      NRV_LOG(NRV_ERR, "Setting DumpDirectory is not supported on this platform.");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    NRV_LOG(NRV_DBG, "Input RetentionCount %d", static_cast<int>(v.RetentionCount.value));
    // Reached only when RetentionCount alone is named.
    if (NRV_MethodWrapper::SetRetentionCount(port, v.RetentionCount.value) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to set the Retention count");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "Successfully set the retention count: %d", static_cast<int>(v.RetentionCount.value));
    NRV_LOG(NRV_DBG, "Setting the properties in the instances.");
    // The entry is updated only after the adapter accepted the count, so a library failure leaves
    // it unchanged.
    if (!entry.RetentionCount.is_null() && entry.RetentionCount.value == v.RetentionCount.value) {
      NRV_LOG(NRV_DBG, "No change in properties.");
    } else {
      entry.RetentionCount.set(v.RetentionCount.value);
      NRV_LOG(NRV_DBG, "Updated the ExtFatDumpData map");
    }
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
