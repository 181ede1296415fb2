/*
 * Checks iSCSI request arguments and fills the library's authentication record; it keeps no state.
 * The two chap_options overloads apply one rule, and the property form maps an absent type to
 * RM_AUTH_NONE.
 */
#include "providers/Iscsi_Request.h"

#include <arpa/inet.h>

#include <cstring>

namespace cimple {

namespace {

constexpr size_t kMinTargetName = 11, kMaxTargetName = 223;
constexpr size_t kMaxChapName = 255, kMinSecret = 12, kMaxSecret = 16;

// A null property counts as length 0, so a null name or secret fails any minimum of 1 or more.
size_t length(const Property<String>& p) { return p.is_null() ? 0 : p.value.size(); }

bool chap_pair(const Property<String>& name, const Property<String>& secret) {
  const size_t n = length(name), s = length(secret);
  return n >= 1 && n <= kMaxChapName && s >= kMinSecret && s <= kMaxSecret;
}

}  // namespace

bool target_name_valid(const Property<String>& name) {
  const size_t n = length(name);
  return n >= kMinTargetName && n <= kMaxTargetName;
}

// The whole field is zeroed first and at most size-1 bytes are copied, so the last byte stays NUL;
// with size 17, a 20-character text keeps 16 characters. size must be at least 1.
void put_field(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool chap_options(uint32 method, const Chap_Texts& t, RM_ISCSI_AUTH& auth) {
  // Methods are compared by order: any code above mutual CHAP is refused, one-way and above need
  // the target pair, and mutual also needs the initiator pair.
  if (method > RM_AUTH_MUTUAL_CHAP) return false;
  if (method >= RM_AUTH_ONE_WAY_CHAP && !chap_pair(t.target_name, t.target_secret)) return false;
  if (method == RM_AUTH_MUTUAL_CHAP && !chap_pair(t.initiator_name, t.initiator_secret)) return false;
  // auth is reset only after every check passed, so a false answer leaves it untouched.
  auth = RM_ISCSI_AUTH{};
  auth.method = method;
  if (method >= RM_AUTH_ONE_WAY_CHAP) {
    put_field(auth.targetChapName, sizeof auth.targetChapName, t.target_name.value.str());
    put_field(auth.targetSecret, sizeof auth.targetSecret, t.target_secret.value.str());
    auth.hasTargetChapName = auth.hasTargetSecret = 1;
  }
  if (method == RM_AUTH_MUTUAL_CHAP) {
    put_field(auth.initiatorChapName, sizeof auth.initiatorChapName, t.initiator_name.value.str());
    put_field(auth.initiatorSecret, sizeof auth.initiatorSecret, t.initiator_secret.value.str());
    auth.hasInitiatorChapName = auth.hasInitiatorSecret = 1;
  }
  return true;
}

bool chap_options(const Property<uint32>& type, const Chap_Texts& t, RM_ISCSI_AUTH& auth) {
  return chap_options(type.is_null() ? RM_AUTH_NONE : type.value, t, auth);
}

bool ipv4_address(const Property<String>& text) {
  in_addr parsed{};
  // inet_pton with AF_INET answers 1 only for a dotted-quad text, so host names and IPv6 texts
  // fail.
  return !text.is_null() && inet_pton(AF_INET, text.value.c_str(), &parsed) == 1;
}

}  // namespace cimple
