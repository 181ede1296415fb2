// The login and session-failure statistics of each iSCSI function, published
// per iSCSI IP endpoint from the library's port statistics and tied to the
// SCSI protocol controller of the endpoint's own port.
//
// Contract: m_DataMutex held, inside the iSCSI step of updateAdapterMaps.
// The four statistics maps survive the clearing of the adapter catalogue:
// clear_iscsi_statistics empties them before the step refills them.
#pragma once

#include <string>

#include "agent/Catalogue_Build.h"

namespace cimple {

void clear_iscsi_statistics(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

// The statistics of the port `port_id` for its IP endpoint; an endpoint
// without an address (0.0.0.0) and a port whose statistics cannot be read
// get none (logged).  0, or 32769 when an insert was refused.
int create_iscsi_statistics(Catalogue_Build& build, const std::string& port_id, const Instance* controller,
                            const Instance* ip_endpoint) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
