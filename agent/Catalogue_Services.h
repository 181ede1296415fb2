// The module's services in the catalogue, each hosted by the host system:
// software installation (with its capabilities and the transfer-library
// probe), FC WWN management, IP configuration, FCoE driver parameters and
// iSCSI settings, and the WebLaunch access point of the management application.
//
// Contract: m_DataMutex held; build.host set.  Each answers false (after its
// failure message) when its service could not be made; the service lands in
// its map and in `build`.
#pragma once

#include "agent/Catalogue_Build.h"

namespace cimple {

bool StartSoftwareInstallationService(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
// Appends the URI schemes 4, 5, 6 and 8 to the capabilities when a transfer
// library can be opened (and the root file system is writable); the library is
// probed by the first build of the process, every later build gives its answer.
void UpdateCURLCapabilities(Instance* capabilities);
bool create_wwn_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
// Reuses the host's one IP configuration service when the map holds it.
bool create_ip_configuration_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
bool create_driver_parameter_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
// The iSCSI setting service, hosted by the host system; null after its
// insert-failure message.
Instance* create_iscsi_setting_service(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;
// Publishes the WebLaunch address, when there is one, and offers it to every card.
void create_weblaunch_access_point(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;

// SystemCreationClassName and SystemName of the host system.
struct Host_Keys {
  String creation_class_name;
  String name;
};
Host_Keys host_keys(const Catalogue_Build& build);

// A new logical device or endpoint of class D, with the keys it takes from
// the host system and `creation_class_name`.
template <class D>
D* make_hosted(const Catalogue_Build& build, const char* creation_class_name) {
  D* device = D::create(true);
  const Host_Keys host = host_keys(build);
  device->SystemCreationClassName.set(host.creation_class_name);
  device->SystemName.set(host.name);
  device->CreationClassName.set(creation_class_name);
  return device;
}

}  // namespace cimple
