/*
 * Publishes, for one iSCSI port, login and session-failure statistics read from the adapter
 * library's raw port statistics record. create_iscsi_statistics checks the controller and the IP
 * endpoint's address, reads the record once and builds both instances from it. Each instance is
 * tied to the port's SCSI protocol controller. Each InstanceID carries the endpoint's IPv4
 * address. clear_iscsi_statistics empties the four maps before the iSCSI step refills them.
 */
#include "agent/Catalogue_IscsiStatistics.h"

#include <cstring>
#include <vector>

#include "access/NRV_MethodWrapper.h"
#include "access/RM_IscsiRecords.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Function.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Returned when an insert or association is refused; a skipped port returns 0.
constexpr int kInsertRefused = 32769;

// The library's record, or false after the failure message.
bool port_statistics(const std::string& port_id, RM_ISCSI_PORT_STATISTICS& record) {
  HBA_NAME handle{};
  if (!port_handle(port_id, handle, "NRVTAVO_ISCSISuppFeatures::CreateSessionStatistics::Id2HBAName failed",
                   "NRVTAVO_ISCSISuppFeatures::CreateSessionStatistics::str2HBAName failed"))
    return false;
  std::vector<uint8_t> bytes;
  // A buffer shorter than the record is rejected, so the memcpy below never reads past the
  // returned bytes.
  if (NRV_MethodWrapper::GetIscsiPortStatistics(handle, bytes) != RM_STATUS_SUCCESS || bytes.size() < sizeof record) {
    NRV_LOG(NRV_ERR, "Failed to get the ISCSI Login Statistics data for port %s ", port_id.c_str());
    return false;
  }
  std::memcpy(&record, bytes.data(), sizeof record);
  return true;
}

// Every counter is copied from the one record; the Description is taken from the endpoint's
// Address only when that is set.
NRVTAVO_ISCSILoginStatistics* login_statistics(const RM_ISCSI_PORT_STATISTICS& r, const std::string& address,
                                               const Property<String>& description) {
  auto* s = NRVTAVO_ISCSILoginStatistics::create(true);
  s->InstanceID.set(format_text("NRV: Login Statistics:%s", address.c_str()));
  s->ElementName.set(s->InstanceID.value);
  if (!description.is_null()) s->Description.set(description.value);
  s->StatisticTime.set(Datetime::now());
  s->LoginFailures.set(r.loginFailures);
  // A zero time leaves the property null. Otherwise the seconds are scaled to microseconds, for
  // example 5 becomes 5000000.
  if (r.lastLoginFailureTime != 0)
    s->LastLoginFailureTime.set(Datetime::timestamp(r.lastLoginFailureTime * 1000000ull, 0));
  s->SuccessfulLogins.set(r.successfulLogins);
  s->NegotiationLoginFailures.set(r.negotiationLoginFailures);
  s->AuthenticationLoginFailures.set(r.authenticationLoginFailures);
  s->AuthorizationLoginFailures.set(r.authorizationLoginFailures);
  s->LoginRedirects.set(r.loginRedirects);
  s->OtherLoginFailures.set(r.otherLoginFailures);
  s->NormalLogouts.set(r.normalLogouts);
  s->OtherLogouts.set(r.otherLogouts);
  s->NodeRoles.set(r.nodeRoles);
  s->PortalCount.set(r.portalCount);
  s->NodeCount.set(r.nodeCount);
  s->PortRowStatus.set(r.portRowStatus);
  s->PortalRole.set(r.portalRole);
  s->PortalProtocol.set(r.portalProtocol);
  s->PortalTag.set(r.portalTag);
  s->SessionCount.set(r.sessionCount);
  s->SessionFailureCount.set(r.sessionFailureCount);
  s->SessionDigestErrors.set(r.sessionDigestErrors);
  s->SessionConnectionTimeout.set(r.sessionConnectionTimeout);
  s->SessionFormatErrors.set(r.sessionFormatErrors);
  s->AuthenticationLoginFailureRsps.set(r.authenticationLoginFailureRsps);
  return s;
}

// These four counters repeat values that the login statistics hold under other names.
NRVTAVO_ISCSISessionFailures* session_failures(const RM_ISCSI_PORT_STATISTICS& r, const std::string& address) {
  auto* s = NRVTAVO_ISCSISessionFailures::create(true);
  s->InstanceID.set(format_text("NRV: Session failures:%s", address.c_str()));
  s->ElementName.set(s->InstanceID.value);
  s->StatisticTime.set(Datetime::now());
  s->SessionFailures.set(r.sessionFailureCount);
  s->SessionDigestFailures.set(r.sessionDigestErrors);
  s->SessionConnectionTimeoutFailures.set(r.sessionConnectionTimeout);
  s->SessionFormatErrors.set(r.sessionFormatErrors);
  return s;
}

}  // namespace

void clear_iscsi_statistics(ProviderAgent& agent) {
  agent.m_NRVTAVO_ISCSILoginStatistics_map.clear();
  agent.m_NRVTAVO_ISCSILoginStatisticalData_map.clear();
  agent.m_NRVTAVO_ISCSISessionFailures_map.clear();
  agent.m_NRVTAVO_ISCSISessionFailuresStatisticalData_map.clear();
}

int create_iscsi_statistics(Catalogue_Build& build, const std::string& port_id, const Instance* controller,
                            const Instance* ip_endpoint) {
  NRV_LOG(NRV_DBG, "inside CreateStatistics");
  const auto* endpoint = static_cast<const NRVTAVO_IPProtocolEndpoint*>(ip_endpoint);
  if (controller == nullptr || endpoint == nullptr || endpoint->IPv4Address.is_null()) return 0;
  const std::string address = endpoint->IPv4Address.value.str();
  if (address == "0.0.0.0") return 0;
  RM_ISCSI_PORT_STATISTICS record{};
  if (!port_statistics(port_id, record)) return 0;
  Instance* login = insert_instance(build.agent, login_statistics(record, address, endpoint->Address),
                                    "Insert Failed : m_NRVTAVO_ISCSILoginStatistics_map");
  // When the login statistics fail, the session failures are not attempted.
  if (login == nullptr ||
      associate<NRVTAVO_ISCSILoginStatisticalData>(build, port_id, controller, login) == nullptr)
    return kInsertRefused;
  Instance* failures = insert_instance(build.agent, session_failures(record, address),
                                       "Insert Failed : m_NRVTAVO_ISCSISessionFailures_map");
  if (failures == nullptr ||
      associate<NRVTAVO_ISCSISessionFailuresStatisticalData>(build, port_id, controller, failures) == nullptr)
    return kInsertRefused;
  return 0;
}

}  // namespace cimple
