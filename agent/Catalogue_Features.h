// Where updateAdapterMaps hands over to code outside the catalogue frame:
// - the feature-data builders (vital product data, FRU data, transceivers,
//   FCoE driver parameters, port virtualization, the dump service), called
//   through the feature_* functions below;
// - the service features (PHY, NIC setting service, driver logs, CEE, FIP,
//   PFC throttle, down ports, diagnostics, SR-IOV, channel management, the
//   iSCSI catalogue), run by run_feature from the table in
//   Catalogue_Features.cpp.  A feature without a builder there logs its
//   not-supported message and the build goes on.
//
// Contract: everything here runs inside updateAdapterMaps, m_DataMutex held.
// Builders insert what they make into the agent's maps; they must not throw
// past run_feature (it catches and logs).
#pragma once

#include <cstdint>
#include <string>

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"

namespace cimple {

// ---- feature data ----------------------------------------------------------
// The transceiver of the port named `device_id`, read now and held by the
// Transceiver map, or null (no module data for the port, or refused).
Instance* feature_transceiver(ProviderAgent& agent, const std::string& device_id) NRV_REQUIRES_DATA_LOCK;
// Adds the function's general VPD to the VitalProductData map (InstanceID =
// `device_id`); 0 when it did (or the map held it already).
int feature_create_vpd(ProviderAgent& agent, const std::string& device_id) NRV_REQUIRES_DATA_LOCK;
// Merges the card's FRU data into `card` and its FRU instances.  Only a card
// not yet in the card map takes the FRU UUID as its Tag (a key), so a new card
// is handed over before it is inserted; a card already there keeps its Tag.
void feature_update_fru_to_card(ProviderAgent& agent, Instance* card, const std::string& asic_id,
                                const std::string& device_id, size_t index) NRV_REQUIRES_DATA_LOCK;
// Names the firmware identities after their FRU data; 0 (a failed FRU read
// leaves that identity as it was).
int feature_update_fru_to_software(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;
// The FCoE driver parameters (global, or of the port `port_name`) as setting
// data; a failed read is logged by the builder and makes none.
void feature_driver_parameters(ProviderAgent& agent, const std::string& port_name, bool global) NRV_REQUIRES_DATA_LOCK;
// Resource pools and virtual FC ports of every FC port; 0 when every port
// was served.
int feature_port_virtualization(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;
// The dump service and its setting data; 0 when the service exists after.
int feature_dump_service(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;
// The extended FAT dump settings read anew after a change (keys stay); 0, or
// the builder's failure (NRV_Dump::CreateExtFATDumpSettingClasses).
uint32_t feature_rebuild_dump_settings(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

// ---- service features ------------------------------------------------------
// The service features, in the order updateAdapterMaps runs them:
// X(enumerator, text logged when it made its classes, text logged when it made none).
#define NRV_SERVICE_FEATURES(X)                                                                          \
  /* after the NIC card discovery */                                                                    \
  X(kPhy, "10GBaseT feature created",                                                                   \
    "10GBaseT feature is either Not Supported/Failed to Create the feature")                            \
  /* with the NIC profile classes */                                                                     \
  X(kNicSettingService, "NIC Setting Service classes created",                                          \
    "NIC Setting Service feature is either Not Supported/Failed to Create the feature")                 \
  X(kNicDriverLog, "NIC driver log classes created",                                                    \
    "NIC driver log feature is either Not Supported/Failed to Create the feature")                      \
  X(kNicCee, "CEE classes created for NIC port",                                                        \
    "CEE feature for NIC port is either Not Supported/Failed to Create the feature")                    \
  X(kDownPorts, "Down Ethernet port classes created",                                                   \
    "Down Ethernet port feature is either Not Supported/Failed to Create the feature")                  \
  /* in the FCoE discovery: kFcPfcThrottle per FCoE port, the others once all FC ports exist */         \
  X(kFcPfcThrottle, "PFC throttle classes created",                                                     \
    "PFC throttle feature is either Not Supported/Failed to Create the feature")                        \
  X(kFcDriverLog, "FC driver log classes created",                                                      \
    "FC driver log feature is either Not Supported/Failed to Create the feature")                       \
  X(kFcFip, "FIP classes created", "FIP feature is either Not Supported/Failed to Create the feature")   \
  X(kFcCee, "CEE classes created for FCoE port",                                                        \
    "CEE feature for FCoE port is either Not Supported/Failed to Create the feature")                   \
  /* the port features, once every port is made */                                                      \
  X(kDiagnostics, "Diagnostic classes created", "Dignostic Test creation failed")                       \
  X(kSrIov, "SR-IOV classes created", "CreateNICSrIovClasses failed")                                   \
  X(kChannelManagement, "MC parameters updated", "Updating MC parameters failed")                       \
  /* last: protocol controllers, TCP/IP endpoints, the iSCSI driver */                                  \
  X(kIscsiCatalogue, "iSCSI discovery succesful", "iSCSI discovery failed")                                \
  X(kIscsiCee, "CEE classes created for ISCSI port",                                                    \
    "CEE feature for ISCSI port is either Not Supported/Failed to Create the feature")

enum class Feature : uint8_t {
#define NRV_FEATURE_ENUMERATOR(name, made, not_made) name,
  NRV_SERVICE_FEATURES(NRV_FEATURE_ENUMERATOR)
#undef NRV_FEATURE_ENUMERATOR
};

// A feature's builder: 0 when it made its classes; `function` is the port of
// a per-port feature, null otherwise.
using Feature_Builder = int (*)(Catalogue_Build& build, const Function_View* function);

// Installs the builder of a feature (null: none).  Features register at
// module load, before any build runs; the table is not guarded.
void set_feature_builder(Feature feature, Feature_Builder builder);
// The builder installed for `feature`, or null.
Feature_Builder feature_builder(Feature feature);

enum class Feature_Result : uint8_t { kMade, kNotBuilt, kFailed };

// Runs the feature's builder and logs its success text, or its failure text
// when it has no builder (kNotBuilt), answers non-zero or throws (kFailed).
Feature_Result run_feature(Catalogue_Build& build, Feature feature, const Function_View* function = nullptr)
    NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
