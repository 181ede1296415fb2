// The diagnostics operations of the method wrapper: the port and adapter
// values a test checks before it starts, the beacon, starting, polling and
// cancelling a test run.
#include "access/NRV_MethodWrapper.h"
#include "access/NRV_WrapperCall.h"
#include "access/RM_Attributes.h"

namespace cimple {

using wrapper::validated;

namespace {

// An attribute the blob does not carry comes back as an empty optional, not as 0, so a caller can
// tell a missing value from a zero one.
std::optional<HBA_UINT32> blob_value(void* blob, HBA_UINT16 attribute) {
  HBA_UINT32 value = 0;
  if (!wrapper::blobInteger(blob, attribute, value)) return std::nullopt;
  return value;
}

// The attribute blob that `read` fills, the size protocol applied.
template <class Read>
RM_STATUS read_blob(const HBA_NAME& name, HBA_UINT32 size, std::vector<uint8_t>& blob, Read read) {
  // Adapts a three-argument library reader (name, buffer, length) to the two-argument callback
  // that readSized takes; size is the first buffer size handed to readSized.
  return wrapper::readSized(blob, size, [&](void* buffer, HBA_UINT32* length) { return read(name, buffer, length); });
}

}  // namespace

RM_STATUS NRV_MethodWrapper::GetDiagPortState(const HBA_NAME& name, DiagPortState& state) {
  return validated(name, "GetDiagPortState", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    // Port attributes are read with a 4096-byte first buffer; if the read fails, the caller's
    // state is left as it was.
    const RM_STATUS status = read_blob(name, 4096, blob, LRM_GetPortAttributes);
    if (status != RM_STATUS_SUCCESS) return status;
    // Each of the four fields is looked up on its own, so state is replaced even when some
    // attributes are absent, and those fields are then empty.
    state = DiagPortState{blob_value(blob.data(), RM_PA_PORT_STATE), blob_value(blob.data(), RM_PA_PHYSICAL_PORT_STATE),
                          blob_value(blob.data(), RM_PA_PORT_FC_ID),
                          blob_value(blob.data(), RM_PA_NUMBER_OF_DISCOVERED_PORTS)};
    return RM_STATUS_SUCCESS;
  });
}

RM_STATUS NRV_MethodWrapper::GetDiagVersion(const HBA_NAME& name, HBA_UINT32& version) {
  return validated(name, "GetDiagVersion", [&]() -> RM_STATUS {
    std::vector<uint8_t> blob;
    const RM_STATUS status = read_blob(name, RM_HBA_ATTRIBUTES_SIZE, blob, LRM_GetHBAAttributes);
    if (status != RM_STATUS_SUCCESS) return status;
    // Unlike the port state, an absent version attribute turns a successful read into
    // RM_STATUS_ERROR.
    return wrapper::blobInteger(blob.data(), RM_HA_DIAG_VERSION_NUMBER, version) ? RM_STATUS_SUCCESS : RM_STATUS_ERROR;
  });
}

RM_STATUS NRV_MethodWrapper::GetBeaconState(const HBA_NAME& name, HBA_UINT32& state) {
  return validated(name, "GetBeaconState", [&] { return LRM_DiagBeaconState(name, &state); });
}

RM_STATUS NRV_MethodWrapper::SetBeaconState(const HBA_NAME& name, HBA_UINT32 state) {
  return validated(name, "SetBeaconState", [&] { return LRM_DiagBeacon(name, state); });
}

RM_STATUS NRV_MethodWrapper::StartLoopback(const HBA_NAME& name, HBA_UINT32 type, HBA_UINT32 cycles, bool haltOnError,
                                           const std::string& pattern, HBA_UINT32& handle) {
  return validated(name, "StartLoopback", [&] {
    // The handle the library writes here is the one GetDiagResults polls and CancelDiagnostic
    // stops; haltOnError reaches the library as 1 or 0.
    return LRM_DiagLoopBackTestV3(name, type, cycles, haltOnError ? 1 : 0, &handle, 0, pattern.c_str());
  });
}

RM_STATUS NRV_MethodWrapper::StartEcho(const HBA_NAME& name, const HBA_NAME& target, HBA_UINT32 cycles,
                                       bool haltOnError, const std::string& pattern, HBA_UINT32& handle) {
  return validated(name, "StartEcho", [&] {
    // Same handle contract as the loopback run, with the remote port named by target; here the
    // pattern comes before the handle in the argument list.
    return LRM_DiagEchoTestV2(name, target, cycles, haltOnError ? 1 : 0, pattern.c_str(), &handle);
  });
}

RM_STATUS NRV_MethodWrapper::StartTDR(const HBA_NAME& name, HBA_UINT32& handle) {
  return validated(name, "StartTDR", [&] { return LRM_DiagRunTDR(name, &handle); });
}

// The library's status is handed back as is, without going through validated.
RM_STATUS NRV_MethodWrapper::GetDiagResults(const HBA_NAME& name, HBA_UINT32 handle, RM_DIAG_RESULT& result) {
  // No validation per poll: the run's start validated the port.
  return LRM_DiagGetResults(name, handle, &result);
}

RM_STATUS NRV_MethodWrapper::CancelDiagnostic(const HBA_NAME& name, HBA_UINT32 handle) {
  // Cancelling goes through validated, unlike polling for results.
  return validated(name, "CancelDiagnostic", [&] { return LRM_DiagCancelDiagnostic(name, handle); });
}

}  // namespace cimple
