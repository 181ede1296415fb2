// What the iSCSI setting service's methods check before anything reaches the
// adapter, written once: the target-name rule, the authentication options
// with the records they fill, and the address and TCP port of a portal.
//
// Contract: pure checks and record filling; nothing here calls the library,
// resolves a host name or logs a secret.
#pragma once

#include <string>

#include "access/RM_Types.h"
#include "framework/Instance.h"
#include "framework/String.h"

namespace cimple {

// Return values of the iSCSI setting service beside Service_Method.h's.
inline constexpr uint32 kIscsiFailed = 1;
inline constexpr uint32 kIscsiBadAddress = 4;  // the address forms no address record
inline constexpr uint32 kIscsiBadArgument = 5;
inline constexpr uint32 kIscsiLibraryFailed = 32769;

// A target name of 11 to 223 characters.
bool target_name_valid(const Property<String>& name);

// The four CHAP texts of a request, in the order the methods take them.
struct Chap_Texts {
  const Property<String>& target_name;
  const Property<String>& target_secret;
  const Property<String>& initiator_name;
  const Property<String>& initiator_secret;
};

// The authentication options of a request: method 0 (absent counts as 0)
// always; 1 with a target CHAP name of 1..255 and a target secret of 12..16
// characters; 2 with both pairs so.  On success `auth` holds exactly the
// method and, for 1 and 2, the strings it uses with their presence bytes.
bool chap_options(const Property<uint32>& type, const Chap_Texts& texts, RM_ISCSI_AUTH& auth);
// The same rule for a method code already read.
bool chap_options(uint32 method, const Chap_Texts& texts, RM_ISCSI_AUTH& auth);

// Copies `text` into a fixed field, cut to leave its terminating NUL.
void put_field(char* field, size_t size, const std::string& text);

// A four-part dotted IPv4 address (each part 0..255); a host name never.
bool ipv4_address(const Property<String>& text);
// A TCP port of 1..65535.
template <class T>
bool tcp_port_valid(const Property<T>& port) {
  return !port.is_null() && port.value >= 1 && port.value <= 65535;
}

// A login option from a boolean argument (absent: off).
inline HBA_UINT8 login_flag(const Property<boolean>& p) { return !p.is_null() && p.value ? 1 : 0; }

}  // namespace cimple
