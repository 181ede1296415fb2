/*
 * Connects the catalogue build to feature code outside it. Each feature_* wrapper makes an
 * Agent_Catalogue view of the agent for one call and reduces the builder's status to 0 or 1 where
 * it answers one. The service features live in a table indexed by Feature, generated from
 * NRV_SERVICE_FEATURES with null builders; set_feature_builder fills it at registration and
 * run_feature reads it, logging the row's success or failure text.
 */
#include "agent/Catalogue_Features.h"

#include <exception>

#include "access/NRV_Dump.h"
#include "agent/Agent_Catalogue.h"
#include "data/NRV_DriverParameters.h"
#include "data/NRV_PortVirtualization.h"
#include "data/NRV_Transceiver.h"
#include "data/NRV_VitalProductData.h"
#include "data/NRV_Vpd.h"
#include "schema/Classes.h"

namespace cimple {

// The builders of data/ and access/ see the agent's maps through a catalogue
// view made for the one call; the caller already holds the data lock.
Instance* feature_transceiver(ProviderAgent& agent, const std::string& device_id) {
  Agent_Catalogue catalogue(agent);
  return GetSffData(catalogue, device_id.c_str());
}

int feature_create_vpd(ProviderAgent& agent, const std::string& device_id) {
  Agent_Catalogue catalogue(agent);
  // CreateVPD answering 0 gives 0; any other value gives 1.
  return CreateVPD(catalogue, device_id.c_str()) == 0 ? 0 : 1;
}

void feature_update_fru_to_card(ProviderAgent& agent, Instance* card, const std::string& asic_id,
                                const std::string& device_id, size_t index) {
  if (card == nullptr) return;
  Agent_Catalogue catalogue(agent);
  // The caller may still own the card (not yet inserted): nothing may throw past it.
  try {
    NRV_Vpd(catalogue).UpdateFRUToCard(*static_cast<NRVTAVO_Card*>(card), asic_id, device_id,
                                       static_cast<uint32_t>(index));
  } catch (const std::exception& e) {
    // The exception is logged with the device ID and swallowed, so the caller goes on with the
    // card.
    NRV_LOG(NRV_ERR, "Unable to get the FRU VPD for Card : %s (%s)", device_id.c_str(), e.what());
  }
}

int feature_update_fru_to_software(ProviderAgent& agent) {
  Agent_Catalogue catalogue(agent);
  NRV_Vpd(catalogue).UpdateFRUToSoftwareInstance();
  // Answers 0 whatever the FRU reads did.
  return 0;
}

void feature_driver_parameters(ProviderAgent& agent, const std::string& port_name, bool global) {
  Agent_Catalogue catalogue(agent);
  FCoEGetDriverParam(catalogue, port_name, global);
}

int feature_port_virtualization(ProviderAgent& agent) {
  Agent_Catalogue catalogue(agent);
  return NRV_PortVirtualization(catalogue).CreatePortVirtualizationClasses() == 0 ? 0 : 1;
}

int feature_dump_service(ProviderAgent& agent) {
  Agent_Catalogue catalogue(agent);
  NRV_Dump(catalogue).CreateDumpServiceClasses();
  // Success is judged by the map, not by the builder: a service already in the map also answers 0.
  return agent.m_NRVTAVO_DumpService_map.empty() ? 1 : 0;
}

uint32_t feature_rebuild_dump_settings(ProviderAgent& agent) {
  Agent_Catalogue catalogue(agent);
  NRV_Dump dump(catalogue);
  // The old extended FAT settings are cleared before they are read anew.
  dump.ClearDumpServiceClasses(NRV_Dump::kExtFATSettings);
  return dump.CreateExtFATDumpSettingClasses();
}

namespace {

struct Feature_Row {
  Feature_Builder builder;  // null until the feature registers its builder
  const char* success;
  const char* failure;
};

// Indexed by Feature.
Feature_Row kFeatures[] = {
#define NRV_FEATURE_ROW(name, made, not_made) {nullptr, made, not_made},
    NRV_SERVICE_FEATURES(NRV_FEATURE_ROW)
#undef NRV_FEATURE_ROW
};

}  // namespace

void set_feature_builder(Feature feature, Feature_Builder builder) {
  // Overwrites any earlier builder; null removes it.
  kFeatures[static_cast<size_t>(feature)].builder = builder;
}

Feature_Builder feature_builder(Feature feature) { return kFeatures[static_cast<size_t>(feature)].builder; }

Feature_Result run_feature(Catalogue_Build& build, Feature feature, const Function_View* function) {
  const Feature_Row& row = kFeatures[static_cast<size_t>(feature)];
  // A feature nobody registered logs its failure text at debug level only.
  if (row.builder == nullptr) {
    NRV_LOG(NRV_DBG, "%s", row.failure);
    return Feature_Result::kNotBuilt;
  }
  int status = 1;
  try {
    status = row.builder(build, function);
  } catch (const std::exception& e) {
    NRV_LOG(NRV_ERR, "%s: %s", row.failure, e.what());
    return Feature_Result::kFailed;
  }
  NRV_LOG(NRV_DBG, "%s", status == 0 ? row.success : row.failure);
  // Any non-zero status is kFailed, e.g. kFipNoPort (33068) from the FIP builder.
  return status == 0 ? Feature_Result::kMade : Feature_Result::kFailed;
}

}  // namespace cimple
