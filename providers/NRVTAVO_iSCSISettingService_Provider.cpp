/*
 * Serves the iSCSI setting methods on an initiator port; each member runs its body through serve,
 * which wraps serve_method on the service path and returns whatever the body left in `answer`. A
 * body first converts and checks the request's arguments (port name, target name, CHAP options,
 * portal address and TCP port), refusing with a logged text and a code before the library is
 * called. It then reads the current record from the library where the change builds on one, and
 * finally calls NRV_MethodWrapper. The portal, target and login methods report through changed,
 * which rebuilds the catalogue on success; the Ping, set... and setBootTargetSession bodies never
 * rebuild.
 */
#include "providers/NRVTAVO_iSCSISettingService_Provider.h"

#include <cstring>
#include <string>

#include "access/NRV_MethodWrapper.h"
#include "providers/Iscsi_Request.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_iSCSISettingService_Provider;
using Service = NRVTAVO_iSCSISettingService;

// Upper bound of setTargetProperties' ExtendedTimeOutValue; 3200 itself is accepted.
constexpr uint32 kExtendedTimeOutMax = 3200;

// Refusals texts of one method: the path check's, and each argument check's
// text and answer.
struct Check {
  const char* text;
  uint32 answer;
  // Log level of the refusal text; RemoveTarget, TargetLogout and TargetLogin pass NRV_DBG so that
  // their argument refusals log at debug level.
  int level = NRV_ERR;
};

// Always returns false so it can end a `check || refuse(...)` chain: the chain is false exactly
// when the check failed, and `answer` then holds that check's code.
bool refuse(const Check& check, uint32& answer) {
  NRV_LOG(check.level, "%s", check.text);
  answer = check.answer;
  return false;
}

// A null property reads as the empty string, so callers can test emptiness without a separate null
// check.
std::string text_of(const Property<String>& p) { return p.is_null() ? std::string() : p.value.str(); }

// The port a request names; false after `bad`'s text.
bool request_port(const Property<String>& mac, const Check& bad, HBA_NAME& port, uint32& answer) {
  // port_identifier is tried first; refuse runs, logging and setting `answer`, only when the
  // conversion fails.
  return port_identifier(mac, port) || refuse(bad, answer);
}

// The port and the target name a request names; false after the text of the
// check that failed.
template <class Call>
bool port_and_target(const Call& c, const Check& bad_port, const Check& bad_target, HBA_NAME& port,
                     uint32& answer) {
  // Short-circuits: once the port fails, the target name is neither checked nor logged, so
  // `answer` carries the first failure's code.
  return request_port(c.InitPortMACAddress, bad_port, port, answer) &&
         (target_name_valid(c.TargetName) || refuse(bad_target, answer));
}

// A portal address and TCP port; a short or non-numeric address answers 4,
// a port of 0 the method's invalid-argument answer.
template <class T>
bool request_portal(const Property<String>& address, const Property<T>& tcp, uint32 bad_port, uint32& answer) {
  // The address is checked before the TCP port, so a request with both wrong answers with the
  // address code and never with bad_port.
  if (!ipv4_address(address)) {
    NRV_LOG(NRV_ERR, "Invalid IP address passed: %s", text_of(address).c_str());
    answer = kIscsiBadAddress;
    return false;
  }
  if (!tcp_port_valid(tcp)) {
    NRV_LOG(NRV_ERR, "Invalid TCP port passed");
    answer = bad_port;
    return false;
  }
  return true;
}

// Gathers the four CHAP strings for chap_options in the order target name, target secret,
// initiator name, initiator secret.
template <class Call>
Chap_Texts chap_texts(const Call& c) {
  return {c.TargetCHAPName, c.TargetSecret, c.InitCHAPName, c.InitSecret};
}

// The three login options of a method that takes them as booleans.
template <class Call>
void take_login_options(const Call& c, RM_ISCSI_LOGIN_OPTIONS& options) {
  // Only these three flags are replaced; any other member of the options keeps what was read from
  // the library.
  options.headerDigest = login_flag(c.HeaderDigest);
  options.immediateData = login_flag(c.ImmediateData);
  options.dataDigest = login_flag(c.DataDigest);
}

// The port, target name and CHAP options of a request that carries all three,
// each refused with 32968 after its text.
struct Target_Texts {
  const char* port;
  const char* target;
  const char* auth;
  // Level for the port and target texts only; target_request always logs the authentication
  // refusal at NRV_ERR.
  int level = NRV_ERR;
};

template <class Call>
bool target_request(const Call& c, const Target_Texts& t, HBA_NAME& port, RM_ISCSI_AUTH& auth, uint32& answer) {
  // Checks run in the order port, target name, then CHAP options; chap_options fills `auth` only
  // after the first two have passed.
  return port_and_target(c, {t.port, kInvalidParameter, t.level}, {t.target, kInvalidParameter, t.level}, port,
                         answer) &&
         (chap_options(c.AuthType, chap_texts(c), auth) || refuse({t.auth, kInvalidParameter}, answer));
}

// The initiator's current record, which a new portal, target or login starts
// from; false after "<method>: GetIscsiInitiatorProps failed with %d".
bool initiator_record(const HBA_NAME& port, const char* method, RM_ISCSI_INITIATOR_PROPERTIES& record,
                      uint32& answer) {
  // AddTargetPortal and AddTarget take loginOptions from this record, while TargetLogin only
  // checks its initiator name; any non-success status refuses the request.
  const RM_STATUS status = NRV_MethodWrapper::GetIscsiInitiatorProps(port, record);
  if (status == RM_STATUS_SUCCESS) return true;
  NRV_LOG(NRV_ERR, "%s: GetIscsiInitiatorProps failed with %d", method, static_cast<int>(status));
  answer = kIscsiLibraryFailed;
  return false;
}

// A library change's answer: 0 (the catalogue is rebuilt once the call is
// over), or 32769 after "<failure> %d".
uint32 changed(const Service_Lock& lock, RM_STATUS status, const char* failure) {
  // A bad-address status is passed on as the address code before the success test, so it is
  // neither logged as a library failure nor followed by a rebuild.
  if (status == NRV_MethodWrapper::kBadAddress) return kIscsiBadAddress;
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, failure, static_cast<int>(status));
    return kIscsiLibraryFailed;
  }
  // Only a successful change marks the catalogue for rebuild.
  lock.rebuild(true);
  return kMethodDone;
}

// Runs `body(lock, call, answer)`, which answers false after it set `answer`
// to a refusal, or true with `answer` its outcome.
template <class Call, class Body>
int serve(const Instance* self, Instance* call, const char* invalid_service, int level, Body&& body) {
  // The body's boolean result is not used. On both paths the returned value is `answer`: a refusal
  // code when the body returned false, its outcome when true. Because it starts at kMethodDone, a
  // body that sets nothing reports success.
  return serve_method<Service, Call>(self, call, {nullptr, invalid_service, level},
                                     [&](const Service_Lock& lock, Call& c) -> uint32 {
                                       uint32 answer = kMethodDone;
                                       body(lock, c, answer);
                                       return answer;
                                     });
}

// Shared path-check text for the methods whose refusal text does not name the method.
constexpr const char* kInvalidService = "Invalid instance of NRVTAVO_iSCSISettingService";

}  // namespace

// Pairs each method name, spelled as the table gives it, with the member that serves it, for
// service_methods.
std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, Service>({{"Ping", &Provider::Ping},
                                             {"AddTargetPortal", &Provider::AddTargetPortal},
                                             {"RemoveTargetPortal", &Provider::RemoveTargetPortal},
                                             {"AddTarget", &Provider::AddTarget},
                                             {"RemoveTarget", &Provider::RemoveTarget},
                                             {"TargetLogin", &Provider::TargetLogin},
                                             {"TargetLogout", &Provider::TargetLogout},
                                             {"setBootTargetSession", &Provider::setBootTargetSession},
                                             {"setTargetLoginProperties", &Provider::setTargetLoginProperties},
                                             {"setTargetProperties", &Provider::setTargetProperties},
                                             {"setTPLoginProperties", &Provider::setTPLoginProperties}});
}

int Provider::Ping(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_Ping_method;
  return serve<Call>(self, call, kInvalidService, NRV_DBG, [](const Service_Lock&, Call& c, uint32& answer) {
    HBA_NAME port{};
    // A TCP port above 65535 would be cut to another port: refused as well.
    if (text_of(c.InitPortMACAddress).empty() || text_of(c.IPAddress).empty() || !tcp_port_valid(c.TCPPort))
      return refuse({"Invalid argument passed (InitPortMACAddress|IPAddress|TCPPort)", kIscsiBadArgument}, answer);
    // Emptiness is tested before conversion, so a missing MAC address answers through the first
    // text rather than the conversion text; both answer the bad-argument code.
    if (!port_identifier(c.InitPortMACAddress, port))
      return refuse({"NRVTAVO_iSCSISettingService::str2HBAName failed", kIscsiBadArgument}, answer);
    // Starts false, so a call that does not set it counts as unreachable.
    bool reachable = false;
    const RM_STATUS status = NRV_MethodWrapper::Ping(port, c.IPAddress.value.str(),
                                                     static_cast<HBA_UINT16>(c.TCPPort.value), reachable);
    // Both a failed call and an unreachable address are logged at debug level. Next, a non-zero
    // status becomes the answer itself; status 0 with reachable true gives kMethodDone, and status
    // 0 with reachable false gives kIscsiFailed.
    if (status != RM_STATUS_SUCCESS || !reachable)
      NRV_LOG(NRV_DBG, "IP address %s is unreachable.", c.IPAddress.value.c_str());
    // The library reports an unreachable address with status 0: still a failure.
    answer = status != RM_STATUS_SUCCESS ? status : reachable ? kMethodDone : kIscsiFailed;
    return true;
  });
}

int Provider::AddTargetPortal(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_AddTargetPortal_method;
  return serve<Call>(self, call, "AddTargetPortal: Invalid instance of NRVTAVO_iSCSISettingService", NRV_ERR,
                     [](const Service_Lock& lock, Call& c, uint32& answer) {
                       HBA_NAME port{};
                       RM_ISCSI_AUTH auth{};
                       RM_ISCSI_INITIATOR_PROPERTIES record{};
                       // Checks run in the order MAC address, CHAP options, portal, then the
                       // initiator's record; the library is read only when every argument has
                       // passed.
                       if (!request_port(c.InitPortMACAddress,
                                         {"AddTargetPortal: Invalid MAC address passed.", kInvalidParameter}, port,
                                         answer) ||
                           !(chap_options(c.AuthType, chap_texts(c), auth) ||
                             refuse({"AddTargetPortal: Invalid authentication options passed.", kInvalidParameter},
                                    answer)) ||
                           !request_portal(c.TargetIPAddress, c.TargetTCPPort, kInvalidParameter, answer) ||
                           !initiator_record(port, "AddTargetPortal", record, answer))
                         return false;
                       // The request's three flags override the stored options before these go to
                       // the library with the portal.
                       take_login_options(c, record.loginOptions);
                       answer = changed(lock,
                                        NRV_MethodWrapper::AddTargetPortal(port, c.TargetIPAddress.value.str(),
                                                                           c.TargetTCPPort.value, record.loginOptions,
                                                                           auth),
                                        "AddTargetPortal: AddTargetPortal failed with %d.");
                       return true;
                     });
}

int Provider::RemoveTargetPortal(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_RemoveTargetPortal_method;
  return serve<Call>(self, call, "RemoveTargetPortal: Invalid instance of NRVTAVO_iSCSISettingService", NRV_ERR,
                     [](const Service_Lock& lock, Call& c, uint32& answer) {
                       HBA_NAME port{};
                       // Needs no CHAP options or initiator record: only the port and the portal's
                       // address and TCP port are checked.
                       if (!request_port(c.InitPortMACAddress,
                                         {"RemoveTargetPortal: Invalid MAC Address passed.", kInvalidParameter}, port,
                                         answer) ||
                           !request_portal(c.TargetIPAddress, c.TargetTCPPort, kInvalidParameter, answer))
                         return false;
                       answer = changed(lock,
                                        NRV_MethodWrapper::RemoveTargetPortal(port, c.TargetIPAddress.value.str(),
                                                                              c.TargetTCPPort.value),
                                        "RemoveTargetPortal: RemoveTargetPortal failed with %d.");
                       return true;
                     });
}

int Provider::AddTarget(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_AddTarget_method;
  return serve<Call>(self, call, "AddTarget: Invalid instance of NRVTAVO_iSCSISettingService", NRV_ERR,
                     [](const Service_Lock& lock, Call& c, uint32& answer) {
                       HBA_NAME port{};
                       RM_ISCSI_AUTH auth{};
                       RM_ISCSI_INITIATOR_PROPERTIES record{};
                       // Same order as AddTargetPortal, except that the target name is checked
                       // between the port and the CHAP options.
                       if (!target_request(c,
                                           {"AddTarget: Invalid MAC Address passed.",
                                            "AddTarget: Invalid Target name passed.",
                                            "AddTarget: Invalid authentication options passed."},
                                           port, auth, answer) ||
                           !request_portal(c.TargetIPAddress, c.TargetTCPPort, kInvalidParameter, answer) ||
                           !initiator_record(port, "AddTarget", record, answer))
                         return false;
                       take_login_options(c, record.loginOptions);
                       // Login and Boot pass through login_flag and reach the library as booleans,
                       // any non-zero flag meaning true.
                       answer = changed(
                           lock,
                           NRV_MethodWrapper::AddTarget(port, c.TargetName.value.str(), c.TargetIPAddress.value.str(),
                                                        c.TargetTCPPort.value, login_flag(c.Login) != 0,
                                                        login_flag(c.Boot) != 0, record.loginOptions, auth),
                           "AddTarget: AddTarget failed with %d");
                       return true;
                     });
}

int Provider::RemoveTarget(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_RemoveTarget_method;
  return serve<Call>(self, call, "RemoveTarget: Invalid instance of NRVTAVO_iSCSISettingService", NRV_DBG,
                     [](const Service_Lock& lock, Call& c, uint32& answer) {
                       HBA_NAME port{};
                       // Both refusals are logged at debug level and answer with the
                       // invalid-parameter code.
                       if (!port_and_target(c, {"RemoveTarget: Invalid MAC Address passed.", kInvalidParameter, NRV_DBG},
                                            {"RemoveTarget: Invalid Target name passed.", kInvalidParameter, NRV_DBG},
                                            port, answer))
                         return false;
                       answer = changed(lock, NRV_MethodWrapper::RemoveTarget(port, c.TargetName.value.str()),
                                        "RemoveTarget: RemoveTarget failed with %d");
                       return true;
                     });
}

int Provider::TargetLogin(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_TargetLogin_method;
  return serve<Call>(
      self, call, "TargetLogin: Invalid instance of NRVTAVO_iSCSISettingService", NRV_DBG,
      [](const Service_Lock& lock, Call& c, uint32& answer) {
        HBA_NAME port{};
        RM_ISCSI_AUTH auth{};
        RM_ISCSI_INITIATOR_PROPERTIES record{};
        if (!target_request(c,
                            {"TargetLogin: Invalid MAC Address passed.", "TargetLogin: Invalid Target name passed.",
                             "TargetLogin: Invalid authentication options passed.", NRV_DBG},
                            port, auth, answer) ||
            !request_portal(c.TargetIPAddress, c.TargetTCPPort, kInvalidParameter, answer) ||
            !initiator_record(port, "TargetLogin", record, answer))
          return false;
        // The initiator record is read only for this test: an empty initiator name stops the login
        // with the library-failure code before the target is read.
        if (record.initiatorName[0] == '\0') {
          NRV_LOG(NRV_ERR, "TargetLogin: Invalid (blank) initiator SCSI name.");
          answer = kIscsiLibraryFailed;
          return false;
        }
        RM_ISCSI_LOGIN_OPTIONS options{};
        RM_ISCSI_AUTH current{};
        const std::string target = c.TargetName.value.str();
        // The target's stored login options are the base the request's flags are written onto; the
        // auth read into `current` is not passed on, and the request's own CHAP options are used
        // instead.
        if (const RM_STATUS status = NRV_MethodWrapper::GetTargetLoginAuthProperties(port, target, options, current);
            status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "TargetLogin: GetTargetLoginAuthProperties failed with %d", static_cast<int>(status));
          answer = kIscsiLibraryFailed;
          return false;
        }
        take_login_options(c, options);
        answer = changed(lock,
                         NRV_MethodWrapper::TargetLogin(port, target, c.TargetIPAddress.value.str(),
                                                        c.TargetTCPPort.value, options, auth),
                         "TargetLogin: TargetLogin failed with %d");
        return true;
      });
}

int Provider::TargetLogout(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_TargetLogout_method;
  return serve<Call>(self, call, "TargetLogout: Invalid instance of NRVTAVO_iSCSISettingService", NRV_DBG,
                     [](const Service_Lock& lock, Call& c, uint32& answer) {
                       HBA_NAME port{};
                       if (!port_and_target(c, {"TargetLogout: Invalid MAC Address passed.", kInvalidParameter, NRV_DBG},
                                            {"TargetLogout: Invalid Target name passed.", kInvalidParameter, NRV_DBG},
                                            port, answer))
                         return false;
                       // A null or empty address is passed on as the empty string, and only a
                       // non-empty one must be valid IPv4; a null SessionID reaches the library as
                       // 0.
                       const std::string address = text_of(c.TargetIPAddress);
                       if (!address.empty() && !ipv4_address(c.TargetIPAddress))
                         return refuse({"TargetLogout: Invalid IP address passed.", kIscsiBadAddress}, answer);
                       answer = changed(lock,
                                        NRV_MethodWrapper::TargetLogout(port, c.TargetName.value.str(),
                                                                        c.SessionID.is_null() ? 0 : c.SessionID.value,
                                                                        address),
                                        "TargetLogout: TargetLogout failed with %d");
                       return true;
                     });
}

int Provider::setBootTargetSession(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_setBootTargetSession_method;
  return serve<Call>(self, call, kInvalidService, NRV_ERR, [](const Service_Lock&, Call& c, uint32& answer) {
    HBA_NAME port{};
    // Both argument refusals answer kIscsiFailed, not the invalid-parameter code other methods
    // use.
    if (!port_and_target(c, {" Invalid MAC Address passed.", kIscsiFailed},
                         {"setBootTargetSession.: Invalid Target name passed.", kIscsiFailed}, port, answer))
      return false;
    const std::string address = text_of(c.TargetIPAddress);
    if (!address.empty() && !ipv4_address(c.TargetIPAddress))
      return refuse({"setBootTargetSession: Invalid IP address passed.", kIscsiBadAddress}, answer);
    // The library's status is the answer as it stands, with no mapping and no catalogue rebuild; a
    // null enableBootSession is sent as 0.
    answer = NRV_MethodWrapper::SetBootTargetSession(port, c.TargetName.value.str(),
                                                     c.SessionID.is_null() ? 0 : c.SessionID.value, address,
                                                     c.enableBootSession.is_null() ? 0 : c.enableBootSession.value);
    return true;
  });
}

namespace {

// A digest argument of the set methods counts when present and below 2.
bool digest_given(const Property<uint32>& p) { return !p.is_null() && p.value < 2; }

// True when at least one digest argument counts; otherwise it logs at info level and returns
// false.
template <class Call>
bool any_digest(const Call& c) {
  if (digest_given(c.HeaderDigest) || digest_given(c.ImmediateData) || digest_given(c.DataDigest)) return true;
  NRV_LOG(NRV_INFO, "HeaderDigest or ImmediateData or DataDigest are not set");
  return false;
}

// Only counted arguments are written, so a null or out-of-range one (for example DataDigest = 3)
// leaves the stored flag as read from the library.
template <class Call>
void set_digests(const Call& c, RM_ISCSI_LOGIN_OPTIONS& o) {
  if (digest_given(c.HeaderDigest)) o.headerDigest = static_cast<HBA_UINT8>(c.HeaderDigest.value);
  if (digest_given(c.ImmediateData)) o.immediateData = static_cast<HBA_UINT8>(c.ImmediateData.value);
  if (digest_given(c.DataDigest)) o.dataDigest = static_cast<HBA_UINT8>(c.DataDigest.value);
}

// Puts the request's CHAP options into the current record: the method, and
// each string the request gives (with its presence byte).
void merge_chap(const RM_ISCSI_AUTH& asked, RM_ISCSI_AUTH& current) {
  // The method is always replaced, even when the request gives no CHAP string.
  current.method = asked.method;
  // Copies the whole fixed-size field and only ever sets the presence byte, never clears it, so a
  // string the request leaves out keeps both its stored text and its presence byte.
  auto take = [](const char* from, HBA_UINT8 given, char* to, size_t size, HBA_UINT8& present) {
    if (given == 0) return;
    std::memcpy(to, from, size);
    present = 1;
  };
  take(asked.targetChapName, asked.hasTargetChapName, current.targetChapName, sizeof current.targetChapName,
       current.hasTargetChapName);
  take(asked.targetSecret, asked.hasTargetSecret, current.targetSecret, sizeof current.targetSecret,
       current.hasTargetSecret);
  take(asked.initiatorChapName, asked.hasInitiatorChapName, current.initiatorChapName,
       sizeof current.initiatorChapName, current.hasInitiatorChapName);
  take(asked.initiatorSecret, asked.hasInitiatorSecret, current.initiatorSecret, sizeof current.initiatorSecret,
       current.hasInitiatorSecret);
}

// Same order as chap_texts; these methods name the target secret argument TgtSecret.
template <class Call>
Chap_Texts set_chap_texts(const Call& c) {
  return {c.TargetCHAPName, c.TgtSecret, c.InitCHAPName, c.InitSecret};
}

}  // namespace

int Provider::setTargetLoginProperties(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_setTargetLoginProperties_method;
  return serve<Call>(self, call, kInvalidService, NRV_ERR, [](const Service_Lock&, Call& c, uint32& answer) {
    HBA_NAME port{};
    RM_ISCSI_AUTH asked{};
    // A port refusal answers the bad-argument code, a target refusal kIscsiFailed, and a CHAP
    // refusal the invalid-parameter code.
    if (!port_and_target(c, {"Invalid MAC Address passed.", kIscsiBadArgument},
                         {"setTargetLoginProperties: Invalid Target name passed.", kIscsiFailed}, port, answer) ||
        !(chap_options(c.AuthenticationType, set_chap_texts(c), asked) ||
          refuse({"setTargetLoginProperties.: Invalid authentication options passed.", kInvalidParameter}, answer)))
      return false;
    const std::string target = c.TargetName.value.str();
    RM_ISCSI_LOGIN_OPTIONS options{};
    RM_ISCSI_AUTH auth{};
    // The target's stored options and auth are read first, so arguments the request leaves out
    // keep their stored values.
    if (NRV_MethodWrapper::GetTargetLoginAuthProperties(port, target, options, auth) != RM_STATUS_SUCCESS)
      return refuse({"setTargetLoginProperties: GetTargetLoginAuthProperties failed", kIscsiFailed}, answer);
    any_digest(c);
    // The copies receive the request's values and are then compared byte for byte with the
    // originals read from the library.
    RM_ISCSI_LOGIN_OPTIONS new_options = options;
    RM_ISCSI_AUTH new_auth = auth;
    set_digests(c, new_options);
    merge_chap(asked, new_auth);
    // Written whenever any item differs: digests, CHAP strings or method.
    if (std::memcmp(&new_options, &options, sizeof options) == 0 && std::memcmp(&new_auth, &auth, sizeof auth) == 0)
      return true;
    // A failed write answers kIscsiFailed, and this path never rebuilds the catalogue.
    if (NRV_MethodWrapper::SetTargetLoginAuthProperties(port, target, new_options, new_auth) != RM_STATUS_SUCCESS)
      answer = kIscsiFailed;
    return true;
  });
}

int Provider::setTargetProperties(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_setTargetProperties_method;
  return serve<Call>(self, call, kInvalidService, NRV_ERR, [](const Service_Lock&, Call& c, uint32& answer) {
    HBA_NAME port{};
    if (!port_and_target(c, {"Invalid MAC Address passed.", kIscsiBadArgument},
                         {"setTargetProperties: Invalid Target name passed.", kIscsiFailed}, port, answer))
      return false;
    // A null timeout is sent as 0; for example, 3200 passes and 3201 is refused before the library
    // is called.
    const uint32 timeout = c.ExtendedTimeOutValue.is_null() ? 0 : c.ExtendedTimeOutValue.value;
    if (timeout > kExtendedTimeOutMax)
      return refuse({"setTargetProperties: Supported Value range is 0 to 3200", kIscsiFailed}, answer);
    // A fresh record with only extendedTimeOut set; the target's other properties are not read
    // first.
    RM_ISCSI_TARGET_PROPERTIES record{};
    record.extendedTimeOut = timeout;
    const RM_STATUS status = NRV_MethodWrapper::SetTargetProperties(port, c.TargetName.value.str(), record);
    if (status == RM_STATUS_SUCCESS) return true;
    // A non-zero statusDetail in the record logs the library's status text, and a zero one logs
    // the unsupported-ETO text; either way the answer is kIscsiFailed.
    if (record.statusDetail != 0) NRV_MethodWrapper::logStatus(status);
    else NRV_LOG(NRV_ERR, "The ETO value is not supported by the target operating system.");
    answer = kIscsiFailed;
    return true;
  });
}

int Provider::setTPLoginProperties(const Instance* self, Instance* call) {
  using Call = NRVTAVO_iSCSISettingService_setTPLoginProperties_method;
  return serve<Call>(self, call, kInvalidService, NRV_ERR, [](const Service_Lock&, Call& c, uint32& answer) {
    HBA_NAME port{};
    RM_ISCSI_AUTH asked{};
    if (!request_port(c.InitPortMACAddress, {"Invalid MAC Address passed.", kIscsiBadArgument}, port, answer))
      return false;
    // A null address or port is refused here with kIscsiFailed, so request_portal's address code
    // applies only to a present but invalid address.
    if (c.TargetIPAddress.is_null() || c.Port.is_null())
      return refuse({"Invalid IP Address or port number passed.", kIscsiFailed}, answer);
    if (!request_portal(c.TargetIPAddress, c.Port, kIscsiFailed, answer)) return false;
    // Unlike setTargetLoginProperties, this method needs at least one digest argument below 2; if
    // none is given, the answer is kIscsiFailed.
    if (!any_digest(c)) {
      answer = kIscsiFailed;
      return false;
    }
    if (!chap_options(c.AuthenticationType, set_chap_texts(c), asked))
      return refuse({"setTPtProperties: Invalid authentication options passed.", kInvalidParameter}, answer);
    RM_ISCSI_PORTAL_PROPERTIES portal{};
    // The portal's stored properties are the base: the given digests and CHAP strings are merged
    // in, and the whole record is written back without comparing it to what was read.
    if (NRV_MethodWrapper::GetTargetPortalProperties(port, c.TargetIPAddress.value.str(), c.Port.value, portal) !=
        RM_STATUS_SUCCESS)
      return refuse({"setTPLoginProperties: GetSendTargetPortalProperties failed", kIscsiFailed}, answer);
    set_digests(c, portal.loginOptions);
    merge_chap(asked, portal.auth);
    if (NRV_MethodWrapper::SetTargetPortalProperties(port, portal) != RM_STATUS_SUCCESS) answer = kIscsiFailed;
    return true;
  });
}

}  // namespace cimple
