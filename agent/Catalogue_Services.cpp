/*
 * Builds the module's services in the catalogue and hosts each one on the host system.
 * make_service gives every service the keys from host_keys and the same started, enabled and
 * healthy state. Each builder then inserts its service with insert_instance, keeps the map's
 * answer in a field of `build` and ties it to build.host through the association templates. The
 * software installation service also gets a capabilities instance, whose URI schemes
 * UpdateCURLCapabilities may extend before it is inserted. The IP configuration service is reused
 * when its map already holds one, and the WebLaunch access point is made only when the
 * configuration file gives an address.
 */
#include "agent/Catalogue_Services.h"

#include "access/Curl_Library.h"
#include "access/NRV_Common.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// The values every service of the module shares.
template <class S>
S* make_service(const Catalogue_Build& build, const char* name, const char* description, const char* status) {
  // Services differ only in class, CreationClassName, Name, Description and ElementName, and an
  // optional Status. Everything else below is the same fixed state for each of them. A null
  // `status` leaves Status unset, as the software installation and iSCSI setting services pass.
  S* s = S::create(true);
  const Host_Keys host = host_keys(build);
  s->SystemCreationClassName.set(host.creation_class_name);
  s->SystemName.set(host.name);
  s->CreationClassName.set(name);
  s->Name.set(name);
  s->Description.set(description);
  s->ElementName.set(description);
  s->StartMode.set("Automatic");
  s->Started.set(true);
  s->EnabledState.set(2);
  s->RequestedState.set(2);
  s->EnabledDefault.set(2);
  s->OperationalStatus.set({2});
  s->StatusDescriptions.set({"ok"});
  s->HealthState.set(5);
  if (status) s->Status.set(status);
  return s;
}

// One capabilities instance with a fixed InstanceID. Its URI scheme list starts as {3}, and
// UpdateCURLCapabilities may extend it before the instance reaches its map.
NRVTAVO_SoftwareInstallationServiceCapabilities* make_install_capabilities() {
  auto* caps = NRVTAVO_SoftwareInstallationServiceCapabilities::create(true);
  caps->InstanceID.set("NRV:TAVOSoftwareInstallationServiceCapabilities");
  caps->Description.set("Norvane TAVO Software Installation Service Capabilities");
  caps->ElementName.set("Norvane TAVO Software Installation Service Capabilities");
  caps->SupportedURISchemes.set({3});
  caps->SupportedTargetTypes.set({"TAVO"});
  caps->SupportedAsynchronousActions.set({2});
  caps->SupportedSynchronousActions.set({4, 5});
  caps->SupportedExtendedResourceTypes.set({2});
  caps->CanAddToCollection.set(false);
  caps->SupportedInstallOptions.set({2, 4, 5, 6, 7, 11});  // the options InstallFromURI takes
  caps->OtherSupportedExtendedResourceTypeDescriptions.set({"Norvane firmware files"});
  caps->SupportedExtendedResourceTypesMajorVersions.set({0});
  caps->SupportedExtendedResourceTypesMinorVersions.set({0});
  caps->SupportedExtendedResourceTypesRevisionNumbers.set({0});
  caps->SupportedExtendedResourceTypesBuildNumbers.set({0});
  return caps;
}

}  // namespace

// Every service and hosted device made through make_service or make_hosted takes its two system
// keys from here, so all of them name the same host.
Host_Keys host_keys(const Catalogue_Build& build) {
  // A platform host is of a class derived from CIM_ComputerSystem, laid out
  // with CIM_ComputerSystem's features first.
  const auto* host = static_cast<const CIM_ComputerSystem*>(build.host);
  return {host->CreationClassName.value, host->Name.value};
}

void UpdateCURLCapabilities(Instance* capabilities) {
  NRV_LOG(NRV_DBG, "Inside UpdateCURLCapabilities");
  auto* caps = static_cast<NRVTAVO_SoftwareInstallationServiceCapabilities*>(capabilities);
  // A read-only root file system or a missing transfer library returns with no change, which
  // leaves the scheme list as make_install_capabilities set it.
  if (IsReadOnlyFS()) return;
  if (!transfer_library_present()) return;
  // Copies the current list, appends 4, 5, 6 and 8 in that order and sets it back, so {3} becomes
  // {3, 4, 5, 6, 8}.
  Array<uint16> schemes = caps->SupportedURISchemes.value;
  for (uint16 scheme : {4, 5, 6, 8}) schemes.append(scheme);
  caps->SupportedURISchemes.set(schemes);
}

bool StartSoftwareInstallationService(Catalogue_Build& build) {
  NRV_LOG(NRV_DBG, "Starting the SoftwareInstallationService");
  ProviderAgent& agent = build.agent;
  auto* service = insert_instance(
      agent,
      make_service<NRVTAVO_SoftwareInstallationService>(build, "NRVTAVO_SoftwareInstallationService",
                                                        "Norvane TAVO Software Installation Service", nullptr),
      "Insert Failed : m_NRVTAVO_SoftwareInstallationService_map");
  // build.install_service is set only once the map has taken the service. A refused insert ends
  // the build before any capabilities are made.
  if (service == nullptr) return false;
  build.install_service = service;
  auto* caps = make_install_capabilities();
  // Runs before the insert so that the instance the map receives already holds the extra schemes.
  UpdateCURLCapabilities(caps);
  // caps is replaced by the pointer insert_instance answers, so the association below links the
  // map's instance.
  caps = insert_instance(agent, caps, "Insert Failed : m_NRVTAVO_SoftwareInstallationServiceCapabilities_map");
  if (caps == nullptr) return false;
  // The answers of these four associations are not checked. The function answers true once both
  // instances are in their maps.
  associate<NRVTAVO_HostedInstallationService>(build, "Hosted Installation Service", build.host, service);
  associate<NRVTAVO_InstallServiceAffectsSystem>(build, "Install Service Affects System", build.host, service);
  associate<NRVTAVO_InstallServiceConformsToProfile>(build, "Computer System, Update Profile",
                                                     find_profile(agent, Profile::kSoftwareUpdate), service);
  associate<NRVTAVO_ElementCapabilities>(build, "Element Capabilities, Norvane TAVO Firmware Installation Service",
                                         service, caps);
  return true;
}

bool create_wwn_service(Catalogue_Build& build) {
  NRV_LOG(NRV_DBG, "Starting the WWN Management Service");
  auto* service = make_service<NRVTAVO_FCWWNService>(build, "NRVTAVO_FCWWNService",
                                                     "Norvane FCOE FC WWN Management Service", "Ok");
  // Of the services made here, only the WWN service sets TimeOfLastStateChange, and it sets it to
  // a zero interval.
  service->TimeOfLastStateChange.set(Datetime::interval(0));
  build.wwn_service = insert_instance(build.agent, service, "Insert Failed : m_NRVTAVO_FCWWNService_map");
  if (build.wwn_service == nullptr) return false;
  associate<NRVTAVO_HostedFCWWNService>(build, "Hosted Service, Norvane TAVO FC WWN Management Service", build.host,
                                        build.wwn_service);
  // The label ends with the agent's host name; a host named "srv1" gives "...Affects System:
  // srv1".
  associate<NRVTAVO_FCWWNServiceAffectsSystem>(
      build, format_text("TAVO FC WWN Management Service Affects System: %s", build.agent.m_HostName.c_str()),
      build.host, build.wwn_service);
  return true;
}

Instance* create_iscsi_setting_service(Catalogue_Build& build) {
  auto* service = make_service<NRVTAVO_iSCSISettingService>(build, "NRVTAVO_ISCSISettingService",
                                                            "Norvane iSCSI Setting Service", nullptr);
  // Overrides the Name that make_service set from `name`; CreationClassName keeps the class name.
  service->Name.set("NRV:iSCSI Setting Service");
  // The association is made only for an inserted service. Either way, the map's answer (possibly
  // null) is passed back to the caller.
  Instance* inserted = insert_instance(build.agent, service);
  if (inserted != nullptr)
    associate<NRVTAVO_HostediSCSISettingService>(build, "Hosted Service, Norvane iSCSI Setting Service", build.host,
                                                 inserted);
  return inserted;
}

// A service hosted by the host system, for the services that log their
// own creation failures.
template <class S, class Hosted>
static Instance* hosted_service(Catalogue_Build& build, const char* name, const char* description, const char* status)
    NRV_REQUIRES_DATA_LOCK {
  // A refused insert logs the class name and answers null. A refused Hosted association is only
  // logged: the service is still returned, so the caller sees success.
  Instance* service = insert_instance(build.agent, make_service<S>(build, name, description, status));
  if (service == nullptr) {
    NRV_LOG(NRV_ERR, "Failed to create %s", S::static_meta_class.name);
    return nullptr;
  }
  // The association label is "Hosted " followed by the service's description.
  if (associate<Hosted>(build, std::string("Hosted ") + description, build.host, service) == nullptr)
    NRV_LOG(NRV_ERR, "Failed to create %s", Hosted::static_meta_class.name);
  return service;
}

bool create_ip_configuration_service(Catalogue_Build& build) {
  Instance_Map& map = build.agent.m_NRVTAVO_IPConfigurationService_map;
  // A linear scan by Name. The first match is kept in build.ip_service and nothing new is made or
  // associated, so calling this again adds no second service.
  for (size_t i = 0; i < map.size(); ++i) {
    if (static_cast<NRVTAVO_IPConfigurationService*>(map[i])->Name.value == "NRVTAVO_IPConfigurationService") {
      NRV_LOG(NRV_DBG, "Got NRVTAVO_IPConfigurationService in the map");
      build.ip_service = map[i];
      return true;
    }
  }
  build.ip_service = hosted_service<NRVTAVO_IPConfigurationService, NRVTAVO_HostedIPConfigurationService>(
      build, "NRVTAVO_IPConfigurationService", "Norvane IP Configuration Service", "ok");
  return build.ip_service != nullptr;
}

bool create_driver_parameter_service(Catalogue_Build& build) {
  build.driver_parameter_service =
      hosted_service<NRVTAVO_DriverParameterService, NRVTAVO_HostedDriverParameterService>(
          build, "NRVTAVO_DriverParameterService", "Norvane FCoE TAVO Set Driver Parameters Service", "OK");
  return build.driver_parameter_service != nullptr;
}

void create_weblaunch_access_point(Catalogue_Build& build) {
  const std::string address = build.agent.m_ConfigFile.readWebLaunchAddress();
  // An empty address means no access point and no associations at all.
  if (address.empty()) return;
  auto* sap = NRVTAVO_RemoteServiceAccessPoint::create(true);
  const Host_Keys host = host_keys(build);
  sap->SystemCreationClassName.set(host.creation_class_name);
  sap->SystemName.set(host.name);
  sap->CreationClassName.set("NRVTAVO_RemoteServiceAccessPoint");
  sap->Name.set("Portmind");
  sap->ElementName.set("Portmind WebLaunch URL");
  sap->Description.set("NRV FCoE HBA:Portmind Management Interface");
  sap->AccessInfo.set(address);
  sap->InfoFormat.set(200);  // URL
  sap->EnabledState.set(2);
  sap->OperationalStatus.set({2});
  Instance* inserted = insert_instance(build.agent, sap);
  // A refused insert returns quietly; the host and card associations are then skipped.
  if (inserted == nullptr) return;
  associate<NRVTAVO_RemoteHostedAccessPoint>(build, "Remote Hosted Service Access Point", build.host, inserted);
  // One availability association per card in build.cards, each labelled with the fixed prefix
  // followed by that card's serial, which keeps the labels of different cards apart.
  for (const auto& [serial, card] : build.cards)
    associate<NRVTAVO_SAPAvailableForElement>(build, "Portmind WebLaunch URL:" + serial, inserted, card.card);
}

}  // namespace cimple
