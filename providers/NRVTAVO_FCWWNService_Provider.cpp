/*
 * Serves the four methods of the FC WWN service. Each method turns the call's Target into a
 * catalogue FC port and then into the library's port name, checks its arguments, and passes the
 * operation to the method wrapper. ChangeWWN and RestoreWWN run through reported, which copies the
 * library's operation status into WWNOperationStatus, and they rebuild the catalogue after
 * success. ReadWWN formats the two names it gets as colon text. GetWWNCapability only returns the
 * capability value. Every method except GetWWNCapability sets WWNOperationStatus to 65535 before
 * any check, so a call refused early still carries that value.
 */
#include "providers/NRVTAVO_FCWWNService_Provider.h"

#include <cstdio>

#include "access/NRV_MethodWrapper.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_FCPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_FCWWNService_Provider;
constexpr const char* kProvider = "NRVTAVO_FCWWNService_Provider";
// This is the value WWNOperationStatus keeps when the library writes no status. It is the largest
// uint16, so it cannot be confused with a smaller reported code.
constexpr uint16 kNoOperationStatus = 65535;

// Pairs the method's own entry text with the invalid-instance text that all four methods share.
Method_Texts texts(const char* entry) { return {entry, "Invalid instance of TAVO WWN Service"}; }

// The port the call's Target names: one of the catalogue's FC ports, by keys,
// resolved to the library's name.  False after the refusal's message.
bool target_port(const Service_Lock& lock, const Instance* target, HBA_NAME& name) {
  // A Target that names no catalogue FC port is refused before any library call. The port's
  // DeviceID is the text that port_of_device resolves to the library name.
  const auto* port = lock.find<NRVTAVO_FCPort>(target);
  if (port == nullptr) {
    NRV_LOG(NRV_ERR, "Invalid NRVTAVO_FCPort");
    return false;
  }
  return port_of_device(port->DeviceID.value, kProvider, name);
}

// A new name: present and non-empty (else 32969 after "<label> has a null
// pointer"), then a port identifier (else 32968).
uint32 new_name(const Property<String>& text, const char* label, HBA_NAME& name) {
  // Null and empty text are refused alike with the missing-value code. Only non-empty text reaches
  // port_identifier, and a failure there gives the invalid-parameter code instead.
  if (text.is_null() || text.value.size() == 0) {
    NRV_LOG(NRV_ERR, "%s has a null pointer", label);
    return kMissingValue;
  }
  return port_identifier(text, name) ? kMethodDone : kInvalidParameter;
}

// Runs one name operation of the library; WWNOperationStatus takes what it
// reports (65535 when it reports nothing).
template <class Call, class Operation>
RM_STATUS reported(Call& c, Operation&& operation) {
  // The status is preset here, so an operation that never writes it leaves 65535. The cast to
  // uint16 keeps the low 16 bits of whatever the library writes.
  HBA_UINT32 status = kNoOperationStatus;
  const RM_STATUS result = operation(status);
  c.WWNOperationStatus.set(static_cast<uint16>(status));
  return result;
}

// "%02x:" eight times, the form ReadWWN answers.
String colon_text(const HBA_NAME& name) {
  // Eight bytes at two hex digits each, plus seven colons, make 23 characters; the terminating NUL
  // fills the 24th byte. For example, bytes 20 00 00 10 9b 01 02 03 give
  // "20:00:00:10:9b:01:02:03".
  char text[24];
  const uint8_t* b = name.wwn;
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5],
                b[6], b[7]);
  return String(text);
}

// The texts of each name type, indexed by Type, for one method.
struct Type_Texts {
  const char* const* names;
  size_t count;
  const char* unknown;  // printf form taking the type
  int level;
};

// The type's log line; false (after the unknown-type text) when the method
// has no such type.
bool announce_type(const Property<uint16>& type, const Type_Texts& t) {
  // A null Type is treated as 65535, which is always at or above count, so it takes the unknown
  // branch and that number is logged. For ReadWWN, Type 3 logs "Reading current WWNs.", while Type
  // 5 is refused.
  const unsigned value = type.is_null() ? 65535u : type.value;
  if (type.is_null() || value >= t.count) {
    NRV_LOG(NRV_ERR, t.unknown, static_cast<int>(value));
    return false;
  }
  NRV_LOG(t.level, "%s", t.names[value]);
  return true;
}

constexpr const char* kChangeNames[] = {"Writing Volatile World Wide Name.",
                                        "Writing Non-Volatile World Wide Name."};
constexpr const char* kRestoreNames[] = {"Restoring Factory Default World Wide Name...",
                                         "Restoring Non-volatile World Wide Name..."};
constexpr const char* kReadNames[] = {"Reading Volatile WWNs.", "Reading Non-Volatile WWNs.",
                                      "Reading Factory Default WWNs.", "Reading current WWNs.",
                                      "Reading configured WWNs."};
// Each count equals the length of its names array. announce_type depends on this to keep
// t.names[value] in bounds.
constexpr Type_Texts kChangeTypes{kChangeNames, 2, "ChangeWWN: Type %d not recognized...", NRV_INFO};
constexpr Type_Texts kRestoreTypes{kRestoreNames, 2, "RestoreWWN: Type %d not recognized...", NRV_INFO};
constexpr Type_Texts kReadTypes{kReadNames, 5, "ReadWWN: Type %d not recognized...", NRV_INFO};

}  // namespace

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_FCWWNService>({{"ChangeWWN", &Provider::ChangeWWN},
                                                          {"RestoreWWN", &Provider::RestoreWWN},
                                                          {"ReadWWN", &Provider::ReadWWN},
                                                          {"GetWWNCapability", &Provider::GetWWNCapability}});
}

int Provider::ChangeWWN(const Instance* self, Instance* call) {
  using Call = NRVTAVO_FCWWNService_ChangeWWN_method;
  // The status is set on the raw call before serve_method runs, so every later refusal in the
  // method still answers 65535.
  static_cast<Call*>(call)->WWNOperationStatus.set(kNoOperationStatus);
  return serve_method<NRVTAVO_FCWWNService, Call>(
      self, call, texts("Entering NRVTAVO_FCWWNService_Provider::ChangeWWN"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        HBA_NAME port{}, wwpn{}, wwnn{};
        if (!target_port(lock, c.Target, port)) return kInvalidParameter;
        // Every argument is checked before the library hears of the change.
        if (const uint32 refused = new_name(c.NewWWPN, "New WWPN", wwpn)) return refused;
        if (const uint32 refused = new_name(c.NewWWNN, "New WWNN", wwnn)) return refused;
        // Type is checked after both names, so a bad name is reported before a bad type.
        if (!announce_type(c.Type, kChangeTypes)) return kInvalidParameter;
        const RM_STATUS status = reported(c, [&](HBA_UINT32& operation) {
          return NRV_MethodWrapper::ChangeWWN(port, c.Type.value, wwpn, wwnn, operation);
        });
        // The library's own status becomes the method's return value, and the catalogue is left as
        // it was.
        if (status != RM_STATUS_SUCCESS) return status;
        NRV_LOG(NRV_WARN, "ChangeWWN operation completed. Please restart the CIMOM to use Norvane CIM provider");
        // The rebuild runs only on success, because the changed name appears in keys throughout
        // the catalogue.
        lock.rebuild(true);
        return kMethodDone;
      });
}

int Provider::RestoreWWN(const Instance* self, Instance* call) {
  using Call = NRVTAVO_FCWWNService_RestoreWWN_method;
  static_cast<Call*>(call)->WWNOperationStatus.set(kNoOperationStatus);
  return serve_method<NRVTAVO_FCWWNService, Call>(
      self, call, texts("Entering NRVTAVO_FCWWNService_Provider::ReadWWN"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        HBA_NAME port{};
        if (!target_port(lock, c.Target, port)) return kInvalidParameter;
        if (!announce_type(c.Type, kRestoreTypes)) return kInvalidParameter;
        const RM_STATUS status = reported(
            c, [&](HBA_UINT32& operation) { return NRV_MethodWrapper::RestoreWWN(port, c.Type.value, operation); });
        if (status != RM_STATUS_SUCCESS) return status;
        // This is the same rebuild as ChangeWWN, since a restore also changes the port's names.
        lock.rebuild(true);
        return kMethodDone;
      });
}

int Provider::ReadWWN(const Instance* self, Instance* call) {
  using Call = NRVTAVO_FCWWNService_ReadWWN_method;
  static_cast<Call*>(call)->WWNOperationStatus.set(kNoOperationStatus);
  return serve_method<NRVTAVO_FCWWNService, Call>(
      self, call, texts("Entering NRVTAVO_FCWWNService_Provider::ReadWWN"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        HBA_NAME port{};
        if (!target_port(lock, c.Target, port)) return kInvalidParameter;
        if (!announce_type(c.Type, kReadTypes)) return kInvalidParameter;
        // Both names start zeroed and are filled by the library. On failure they are never
        // formatted, so WWPN and WWNN stay unset.
        HBA_NAME wwpn{}, wwnn{};
        const RM_STATUS status = reported(c, [&](HBA_UINT32& operation) {
          return NRV_MethodWrapper::ReadWWN(port, c.Type.value, wwpn, wwnn, operation);
        });
        if (status != RM_STATUS_SUCCESS) return status;
        c.WWPN.set(colon_text(wwpn));
        c.WWNN.set(colon_text(wwnn));
        return kMethodDone;
      });
}

int Provider::GetWWNCapability(const Instance* self, Instance* call) {
  using Call = NRVTAVO_FCWWNService_GetWWNCapability_method;
  return serve_method<NRVTAVO_FCWWNService, Call>(
      self, call, texts("Entering NRVTAVO_FCWWNService_Provider::GetWWNCapability"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        HBA_NAME port{};
        if (!target_port(lock, c.Target, port)) return kInvalidParameter;
        // This method has no WWNOperationStatus. A library failure returns its status and leaves
        // WWNCapability unset.
        HBA_UINT32 capability = 0;
        const RM_STATUS status = NRV_MethodWrapper::GetWWNCapability(port, capability);
        if (status != RM_STATUS_SUCCESS) return status;
        c.WWNCapability.set(capability);
        return kMethodDone;
      });
}

}  // namespace cimple
