/*
 * Carries out ApplySettingToIPProtocolEndpoint under a single Service_Lock. apply checks that the
 * service, configuration and endpoint are in the catalogue, follows associations from the endpoint
 * to its port, and confirms the configuration is linked to the endpoint. It then follows the
 * configuration to its static settings, turns them into an RM_NETWORK_SETTINGS record and writes
 * that record to the port. On success the staged IP data is forgotten, and the endpoint and its
 * gateway entry take the new values. The method itself only maps apply's result to a return value.
 */
#include "providers/NRVTAVO_IPConfigurationService_Provider.h"

#include <arpa/inet.h>

#include <algorithm>
#include <vector>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_IP.h"
#include "providers/Service_Method.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

using Call = NRVTAVO_IPConfigurationService_ApplySettingToIPProtocolEndpoint_method;
using Static = NRVTAVO_StaticIPAssignmentSettingData;
using Endpoint = NRVTAVO_IPProtocolEndpoint;
constexpr uint32 kApplyFailed = 4;

// The far end (an entry of Far's map) of the first association A whose
// `role` refers to `near`, or null.
template <class A, class Far>
Far* far_end(const Service_Lock& lock, const Instance* near, const char* role, Far* A::*far) {
  // Associations are scanned in the order referring_to returns them. One whose far end is missing
  // from the map is skipped rather than ending the search.
  const Instance_Map& links = lock.map<A>();
  for (size_t at : links.referring_to(near, role))
    if (Far* found = lock.find<Far>(static_cast<const A*>(links[at])->*far)) return found;
  return nullptr;
}

// An address field of the settings record from dotted IPv4 text.
bool put_address(const Property<String>& text, RM_IP_ADDRESS& field) {
  return !text.is_null() && inet_pton(AF_INET, text.value.c_str(), field.address) == 1;
}

// Null becomes 0; otherwise only the low eight bits are kept, so 300 becomes 44.
uint8_t byte_of(const Property<uint32>& value) { return value.is_null() ? 0 : static_cast<uint8_t>(value.value); }

// The settings record of `port` from the static settings; false when an
// address of them does not form one (nothing is written then).
bool settings_record(const HBA_NAME& port, const Static& s, RM_NETWORK_SETTINGS& record) {
  // The record is zeroed first, so an absent gateway stays all zero and no field from an earlier
  // record survives.
  record = RM_NETWORK_SETTINGS{};
  // The header takes the first sizeof record.header bytes of the port's name.
  std::copy(port.wwn, port.wwn + sizeof record.header, record.header);
  // A null gateway is allowed. A gateway that is given must parse, just like the address and the
  // mask.
  const bool gateway = s.GatewayIPv4Address.is_null() || put_address(s.GatewayIPv4Address, record.gateway);
  if (!put_address(s.IPv4Address, record.ipv4Address) || !put_address(s.SubnetMask, record.subnetMask) || !gateway)
    return false;
  record.vlanId = byte_of(s.VLANID);
  record.vlanEnabled = byte_of(s.VLANEnabled);
  record.priority = byte_of(s.Priority);
  return true;
}

// The method's body; false (after its message) fails the call.
bool apply(const Service_Lock& lock, const Instance* self, const Call& c) {
  auto refuse = [](const char* text) {
    NRV_LOG(NRV_ERR, "%s", text);
    return false;
  };
  if (lock.find<NRVTAVO_IPConfigurationService>(self) == nullptr)
    return refuse("Instance not found in m_NRVTAVO_IPConfigurationService_map");
  const Instance* configuration = lock.find<NRVTAVO_IPAssignmentSettingData>(c.Configuration);
  if (configuration == nullptr) return refuse("Configuration not found in m_NRVTAVO_IPAssignmentSettingData_map");
  Endpoint* endpoint = lock.find<Endpoint>(c.Endpoint);
  if (endpoint == nullptr) return refuse("Endpoint not found in m_NRVTAVO_IPProtocolEndpoint_map");
  const auto* port = far_end(lock, endpoint, "Dependent", &NRVTAVO_IPProtocolEndpointSAPImplementation::Antecedent);
  // The endpoint must be linked to the given configuration through this association; the two are
  // compared by keys with key_eq.
  const Instance_Map& settings = lock.map<NRVTAVO_IPProtocolEndpointIPAssignmentSettingData>();
  const std::vector<size_t> links = settings.referring_to(endpoint, "ManagedElement");
  const bool linked = std::any_of(links.begin(), links.end(), [&](size_t at) {
    return key_eq(static_cast<const NRVTAVO_IPProtocolEndpointIPAssignmentSettingData*>(settings[at])->SettingData,
                  configuration);
  });
  // Both conditions are evaluated before either is reported, so one message covers both a missing
  // port and a missing link.
  if (port == nullptr || !linked) return refuse("One or more of the associations do not exist");
  HBA_NAME name{};
  if (port->DeviceID.is_null() || !port_of_device(port->DeviceID.value, "ApplySettingToIPProtocolEndpoint", name))
    return refuse("Failed to get the hbaName of the IP Interface");
  Static* s = far_end(lock, configuration, "GroupComponent", &NRVTAVO_OrderedIPAssignmentSettingData::PartComponent);
  // Returning true here answers 0 without touching the adapter.
  if (s == nullptr) return true;  // nothing static to apply
  RM_NETWORK_SETTINGS record;
  if (!settings_record(name, *s, record)) return refuse("The static IP settings do not form network settings");
  const RM_STATUS status = NRV_MethodWrapper::SetNetworkSettings(name, record);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "RM Call SetNetworkSettings failed with %d", static_cast<int>(status));
    return false;
  }
  // The staged IP data for this InstanceID is dropped, and the catalogue entries updated, only
  // after a successful write. A failed write leaves both as they were.
  forget_staged_ip(lock.agent(), s->InstanceID.value.str());
  endpoint->IPv4Address = s->IPv4Address;
  endpoint->Address = s->IPv4Address;
  endpoint->SubnetMask = s->SubnetMask;
  endpoint->VLANEnabled = s->VLANEnabled;
  endpoint->VLANID = s->VLANID;
  endpoint->Priority = s->Priority;
  endpoint->GatewayAddress = s->GatewayIPv4Address;
  // The gateway entry is the far end of the first access association that names the endpoint as
  // Dependent. Without such an association, only the endpoint changes.
  if (auto* gateway = far_end(lock, endpoint, "Dependent", &NRVTAVO_RemoteAccessAvailableToElement::Antecedent))
    gateway->AccessInfo = s->GatewayIPv4Address;
  return true;
}

}  // namespace

using Provider = NRVTAVO_IPConfigurationService_Provider;

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_IPConfigurationService>(
      {{"ApplySettingToIPProtocolEndpoint", &Provider::ApplySettingToIPProtocolEndpoint}});
}

int Provider::ApplySettingToIPProtocolEndpoint(const Instance* self, Instance* call) {
  auto& c = *static_cast<Call*>(call);
  // The lock is held for the whole of apply, including the library write.
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_IPConfigurationService_Provider::ApplySettingToIPProtocolEndpoint()");
  if (apply(lock, self, c)) {
    c.return_value.set(kMethodDone);
    return INVOKE_METHOD_OK;
  }
  c.return_value.set(kApplyFailed);
  return INVOKE_METHOD_FAILED;
}

}  // namespace cimple
