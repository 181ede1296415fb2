// The 10GBaseT PHY of every port controller whose port has one: its state,
// signal quality and error counters as an NRVTAVO_PHYPhysicalComponent under
// the controller (NRVTAVO_PHYComponent), and its advertised line rates and
// cable NVP as NRVTAVO_PHYPhysicalComponentData (with
// NRVTAVO_PHYPhysicalComponentSettingData), which a client may change.
//
// Contract: the builder is a Feature_Builder (Catalogue_Features.h), run with
// m_DataMutex held once the NIC ports exist.  Answers 0; 33068 without port
// controllers or Ethernet ports; 32768 when a port name did not convert or
// a port's PHY counters could not be read (its classes are still made, with
// zero counters); 32769 when an insert was refused.  A port whose adapter
// lacks the 10GBaseT feature or its statistics gets no PHY classes.
#pragma once

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"
#include "framework/String.h"

namespace cimple {

int create_phy_classes(Catalogue_Build& build, const Function_View* unused) NRV_REQUIRES_DATA_LOCK;

// The 10GBaseT diagnostic-support check: 0 when the port named `device_id`
// (16 hex digits) offers test `test`; only the cable test (2) is known.
// 32768 otherwise (a name that does not convert, another test, a port
// without the cable-test feature), after its message at NRV_ERR.
inline constexpr int kCableTest = 2;
int is_diag_test_supported(const std::string& device_id, int test);

// The Tag of the PHY component of the port controller `controller_id`.
std::string phy_component_tag(const String& controller_id);

// LineRateAdvertised_10G, _1G and _100MB (1 advertised, 0 not) from the
// library's rate bits.
struct Line_Rates {
  uint32 rate_10g, rate_1g, rate_100mb;
};
Line_Rates line_rates(HBA_UINT32 bits);

}  // namespace cimple
