/*
 * Builds the per-function part of the adapter catalogue in phases. nic_discovery walks every port
 * of each NIC adapter, makes its card, chip and physical port through physical_side, then its
 * Ethernet port, LAN endpoint and PCI device, and returns the made ports so nic_profile_classes
 * can add IP endpoints and run the NIC features afterwards. fcoe_discovery registers the FCoE
 * profiles, builds the services shared by all FCoE ports and the driver identity, then per port
 * the FC port, throttle, driver parameters, OAS settings and PCI device, and last the FC features.
 * iscsi_functions makes only the Ethernet ports and PCI devices of iSCSI functions. Every phase
 * runs with the data lock held.
 */
#include "agent/Catalogue_Discovery.h"

#include <exception>

#include "agent/Catalogue_Cards.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_IP.h"
#include "agent/Catalogue_OAS.h"
#include "agent/Catalogue_PCI.h"
#include "agent/Catalogue_Ports.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/Catalogue_Software.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"

namespace cimple {

namespace {

// Calls f(view) for every port of every adapter of `type`; others are
// skipped with `skipped` (a format taking the adapter name), when given.
template <class F>
void for_each_function(ProviderAgent& agent, uint32_t type, const char* skipped, F&& f) NRV_REQUIRES_DATA_LOCK {
  const auto& adapters = agent.m_pData->getAdapters();
  for (size_t i = 0; i < adapters.size(); ++i) {
    const Adapter& adapter = *adapters[i];
    if (adapter.getAdapterType() != type) {
      // The skip message is a printf-style format whose one %s takes the adapter name; a null
      // format, as nic_discovery passes, skips other adapters silently.
      if (skipped) NRV_LOG(NRV_DBG, skipped, adapter.getAdapterName().c_str());
      continue;
    }
    // Each port is handed over with i, the adapter's position in the data set's adapter list,
    // which the builders log as the adapter number.
    for (const auto& port : adapter.getPorts()) f(Function_View(adapter, *port, i));
  }
}

// The card, chip and physical port of a function; null when one is missing.
Physical_Port_Entry* physical_side(Catalogue_Build& build, const Function_View& fn, bool storage, bool strict)
    NRV_REQUIRES_DATA_LOCK {
  // Cards, chips and physical ports are told apart by the serial number: a
  // function whose serial number could not be read is skipped rather than
  // merged into another card.
  if (fn.a.knownText(RM_HA_SERIAL_NUMBER) == nullptr || fn.serial().empty()) {
    // An unknown serial attribute and an empty serial text both take this path, so the port gets
    // no instances at all.
    NRV_LOG(NRV_ERR, "Serial number of adapter %s unknown, skipping port %s", fn.adapter.getAdapterName().c_str(),
            fn.name().c_str());
    return nullptr;
  }
  // Any step may answer null; the chain stops at the first one, so no physical port is made
  // without its card and chip.
  Card_Entry* card = ensure_card(build, fn);
  if (card == nullptr) return nullptr;
  Chip_Entry* chip = ensure_chip(build, fn, *card);
  if (chip == nullptr) return nullptr;
  return ensure_physical_port(build, fn, *card, *chip, storage, strict);
}

}  // namespace

std::vector<Nic_Function> nic_discovery(Catalogue_Build& build) {
  std::vector<Nic_Function> functions;
  // A missing data set and one without a NIC adapter both answer an empty list, so
  // nic_profile_classes then only makes the IP configuration service and runs the features.
  if (!build.agent.m_pData || !build.agent.m_pData->hasNicAdapter()) {
    NRV_LOG(NRV_DBG, "No NIC card found");
    return functions;
  }
  try {
    for_each_function(build.agent, kNICAdapterType, nullptr, [&](const Function_View& fn) NRV_REQUIRES_DATA_LOCK {
      NRV_LOG(NRV_DBG, "Creating classes for Adapter# %zu # --- NIC port# %u #", fn.index, fn.port.getPortIndex());
      // NIC ports are built with storage and strict both false; FCoE ports pass true for both.
      Physical_Port_Entry* physical = physical_side(build, fn, false, false);
      // A function without a physical side or Ethernet port is left out of the list; one whose LAN
      // endpoint is null is still recorded with it.
      if (physical == nullptr) return;
      Instance* port = create_ethernet_port(build, fn, *physical, false);
      if (port == nullptr) return;
      Instance* lan = create_lan_endpoint(build, fn, port);
      create_pci_device(build, fn, port, PCI_Kind::kNic);
      functions.push_back({fn, port, lan});
    });
  } catch (...) {
    NRV_LOG(NRV_ERR, "Unknown exception in  NIC card discovery");
  }
  return functions;
}

void nic_profile_classes(Catalogue_Build& build, const std::vector<Nic_Function>& functions) {
  NRV_LOG(NRV_DBG, "Creating classes for NIC Profile");
  // A missing IP configuration service is only logged; the IP endpoints and features below still
  // run.
  if (!create_ip_configuration_service(build)) {
    NRV_LOG(NRV_ERR, "Failed to create NRVTAVO_IPConfigurationService instance!!!");
    NRV_LOG(NRV_DBG, "No IP Config found");
  }
  for (const Nic_Function& nic : functions)
    if (!create_ip_endpoint(build, nic.view, nic.ethernet_port, nic.lan_endpoint))
      NRV_LOG(NRV_ERR, "CreateIPInterfaceInstances failed");
  // These run in the order of the feature table's NIC profile group.
  run_feature(build, Feature::kNicSettingService);
  run_feature(build, Feature::kNicDriverLog);
  run_feature(build, Feature::kNicCee);
  run_feature(build, Feature::kDownPorts);
  // feature_dump_service answers 0 only when the dump service map is non-empty afterwards.
  if (feature_dump_service(build.agent) == 0)
    NRV_LOG(NRV_DBG, "Dump service classes created");
  else
    NRV_LOG(NRV_DBG, "Dump service feature is either Not Supported/Failed to Create the feature");
}

bool fcoe_discovery(Catalogue_Build& build) {
  ProviderAgent& agent = build.agent;
  if (!agent.m_pData) {
    NRV_LOG(NRV_CRIT, "Could not locate the data pointer for FCoE - Serious issue");
    return false;
  }
  try {
    // Both profiles are registered even when no FCoE adapter exists, in which case the phase
    // answers true.
    createRegisteredProfile(agent, Profile::kFCoEInitiatorPorts);
    createRegisteredProfile(agent, Profile::kStorageHBA);
    if (!agent.m_pData->hasFcoeAdapter()) {
      NRV_LOG(NRV_DBG, "No FCoE Card found");
      return true;
    }
    NRV_LOG(NRV_DBG, "TAVO FCoE Adapter present");
    // Among the shared services only a failed WWN service answers false; the two calls after it
    // are not checked.
    if (!create_wwn_service(build)) {
      NRV_LOG(NRV_CRIT, "Failed to create WWN Services class");
      return false;
    }
    create_weblaunch_access_point(build);
    create_driver_parameter_service(build);
    // The driver identity is attempted for each function only while build.fcoe_driver stays null.
    for_each_function(agent, kFCoEAdapterType, "Skippping Adapter [%s] since it is not an FCoE Adapter",
                      [&](const Function_View& fn) NRV_REQUIRES_DATA_LOCK {
                        if (build.fcoe_driver == nullptr && !create_driver_identity(build, fn, Driver_Kind::kFcoe))
                          NRV_LOG(NRV_ERR, "CreateDriverIdentity failed");
                      });
    // Makes the global driver parameters read once, before the first port's own parameters.
    bool global_parameters = false;
    for_each_function(agent, kFCoEAdapterType, nullptr, [&](const Function_View& fn) NRV_REQUIRES_DATA_LOCK {
      NRV_LOG(NRV_DBG, "Creating classes for adapter %zu and port %u.", fn.index, fn.port.getPortIndex());
      // FCoE ports pass true for both storage and strict.
      Physical_Port_Entry* physical = physical_side(build, fn, true, true);
      if (physical == nullptr) return;
      Instance* fc = create_fc_port(build, fn, *physical);
      if (fc == nullptr) return;
      // The PFC throttle is the one per-port feature and gets this function's view.
      run_feature(build, Feature::kFcPfcThrottle, &fn);
      if (!global_parameters) {
        feature_driver_parameters(agent, fn.name(), true);
        global_parameters = true;
      }
      feature_driver_parameters(agent, fn.name(), false);
      publishAdapterOASSettings(agent, fn.name());
      create_pci_device(build, fn, fc, PCI_Kind::kFcoe);
    });
    // These run once every FC port exists; the FIP builder walks the FC port map.
    run_feature(build, Feature::kFcFip);
    run_feature(build, Feature::kFcCee);
    run_feature(build, Feature::kFcDriverLog);
    // Non-zero when some FC port was not served; only logged.
    if (feature_port_virtualization(agent) != 0)
      NRV_LOG(NRV_DBG, "Port virtualization classes not created");
  } catch (...) {
    // Any exception answers false, which ends the build.
    NRV_LOG(NRV_CRIT, " Exception in FCoE Card discovery");
    return false;
  }
  return true;
}

void iscsi_functions(Catalogue_Build& build) {
  if (!build.agent.m_pData || !build.agent.m_pData->hasIscsiAdapter()) {
    NRV_LOG(NRV_DBG, "No iSCSI Card found");
    return;
  }
  try {
    for_each_function(build.agent, kiSCSIAdapterType, "Skippping Non iSCSI Adapter [%s]",
                      [&](const Function_View& fn) NRV_REQUIRES_DATA_LOCK {
      NRV_LOG(NRV_DBG, "Creating classes for adapter %zu and port %u.", fn.index, fn.port.getPortIndex());
      Physical_Port_Entry* physical = physical_side(build, fn, false, false);
      if (physical == nullptr) return;
      // The true flag marks the Ethernet port as an iSCSI one; NIC ports pass false.
      Instance* port = create_ethernet_port(build, fn, *physical, true);
      if (port == nullptr) {
        NRV_LOG(NRV_ERR, "iSCSI port creation failed");
        return;
      }
      create_pci_device(build, fn, port, PCI_Kind::kIscsi);
    });
  } catch (...) {
    NRV_LOG(NRV_ERR, "Exception in discovering iSCSI Card");
  }
}

}  // namespace cimple
