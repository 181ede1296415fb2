// The FCoE initialization protocol (FIP) part of the catalogue: one
// NRVTAVO_FIPService for the host and, for each FC port whose FIP parameters
// can be read, its FIP data (which a client may change) and one FCF data
// instance per FCF the port sees, all tied to the service.  Also the PFC
// throttle of an FCoE function: its setting as the port attribute
// "_PFCThrottle" reports it, as NRVTAVO_PFCThrottle under the FC port.
//
// Contract: m_DataMutex held, after the FC ports exist.
// CreateFIPClasses answers 0; 33068 without FC ports; 32768 when a port name
// does not convert or the last FC port's FIP parameters cannot be read;
// 32769 when an insert is refused; 40008 when an instance cannot be made.
// CreateFIPFCFClasses answers 0 (also when the library lists no FCF);
// 32968 without a port or service; 32769 when an insert is refused.  An
// FCF's EntryID is its number in the library's list, from 1, as in its
// InstanceID: the same FCF keeps it across rebuilds.
#pragma once

#include <string>

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"

namespace cimple {

int CreateFIPClasses(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
int CreateFIPFCFClasses(Catalogue_Build& build, const std::string& portName, const Instance* fcPort,
                        const Instance* fipService) NRV_REQUIRES_DATA_LOCK;

// "enabled" or "disabled", as NRVTAVO_PFCThrottle shows a throttle setting.
const char* pfc_throttle_text(bool enabled);

}  // namespace cimple
