// The NIC setting service: one NRVTAVO_NICSettingService on the host, and
// for each Ethernet port its network-boot setting data
// (NRVTAVO_NICNetworkBootData, which a client may change) and, when the
// port's QoS limits can be read, its QoS setting data (NRVTAVO_NICQOSData),
// each tied to the port and to the service; the service affects every
// Ethernet port and the NIC driver.
//
// Contract: a Feature_Builder (Catalogue_Features.h), run with m_DataMutex
// held after the NIC ports exist.  Answers 0, or 32769 when an insert was
// refused.  A port whose boot parameters cannot be read keeps its boot data
// with null BootMethod, Value and AvailableMethods.
#pragma once

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"

namespace cimple {

int create_nic_setting_service(Catalogue_Build& build, const Function_View* unused) NRV_REQUIRES_DATA_LOCK;

// BootMethod of an adapter's network-boot method code: "PXE", "iBFT", "None"
// or "Not Applicable".
const char* boot_method_text(HBA_UINT32 code);

}  // namespace cimple
