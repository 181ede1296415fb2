/*
 * Serves the software installation service's methods. The two install methods first check the
 * request's own fields, then fetch the firmware file before any lock is taken. After that,
 * serve_port_operation runs three phases: a locked check that copies the target port into a
 * Flash_Plan, an unlocked flash on that plan, and a locked install_record that rebuilds the
 * catalogue and writes FWDownloadStatus. Reset, SetPortEnabled, SetSRIOVState and GetHBAFeatures
 * run fully under serve_method's lock. Each one resolves its Target through target_port and turns
 * library failures into 40000 plus the status.
 */
#include "providers/NRVTAVO_SoftwareInstallationService_Provider.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "access/Firmware_Source.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_SrIov.h"
#include "agent/Kept_Status.h"
#include "agent/Status_Refresh.h"
#include "providers/Port_Operation_Method.h"
#include "providers/Service_Method.h"
#include "schema/CIM_LogicalPort.h"
#include "schema/CIM_ManagedElement.h"
#include "schema/NRVTAVO_EthernetPort.h"
#include "schema/NRVTAVO_FCPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_SoftwareInstallationService_Provider;
using Service = NRVTAVO_SoftwareInstallationService;
constexpr const char* kProvider = "NRVTAVO_SoftwareInstallationService_Provider";

// Install and byte-stream answers used below: kNotWritten when a byte stream cannot be stored, and
// kBadRequest for malformed options, names or unreadable files.
constexpr uint32 kNotWritten = 4;
constexpr uint32 kBadRequest = 5;
constexpr uint32 kNoTarget = 4097;
constexpr uint32 kNoFile = 4107;
constexpr uint32 kLibraryBase = 40000;
constexpr uint16 kResetAfterInstall = 2;
// Option that marks a byte stream's file name, with the name held at the same index of
// InstallOptionsValues; InstallFromURI refuses it.
constexpr uint16 kFileNameOption = 32768;
// Every other option value a request may carry; only kResetAfterInstall changes what the install
// does.
constexpr uint16 kInstallOptions[] = {2, 4, 5, 6, 7, 11};

constexpr const char* kUriEntry = "Entering NRVTAVO_SoftwareInstallationService_Provider::InstallFromURI";
constexpr const char* kStreamEntry = "Entering NRVTAVO_SoftwareInstallationService_Provider::InstallFromByteStream";

// Two text sets that differ only in the invalid-instance message; Reset, SetPortEnabled and
// GetHBAFeatures use port_texts.
Method_Texts texts(const char* entry) { return {entry, "Invalid instance of Software Installation Service"}; }
Method_Texts port_texts(const char* entry) { return {entry, "Invalid instance of TAVO SoftwareInstallation Service"}; }

// Example: status 2 gives 40002; the same base also forms kFlash's busy answer.
uint32 library_failure(RM_STATUS status) { return kLibraryBase + status; }

// A physical port of the catalogue a request names, and its library name.
struct Install_Port {
  NRVTAVO_EthernetPort* ethernet = nullptr;
  NRVTAVO_FCPort* fc = nullptr;
  HBA_NAME name{};

  const String& device_id() const { return ethernet ? ethernet->DeviceID.value : fc->DeviceID.value; }
};

// A null optional clears the property rather than leaving the old value.
void set_status(Property<uint32>& property, std::optional<uint32> status) {
  if (status) property.set(*status);
  else property.set_null();
}

// Resolves `target`: 4097 when null (after `null_text`), 32968 when it is no
// logical port or none of the catalogue's physical ports, 4097 when its name
// does not convert.
uint32 target_port(const Service_Lock& lock, const Instance* target, Install_Port& port,
                   const char* null_text = "Target has a null pointer") {
  if (target == nullptr) {
    NRV_LOG(NRV_ERR, "%s", null_text);
    return kNoTarget;
  }
  if (target->meta_class == nullptr || !is_subclass(&CIM_LogicalPort::static_meta_class, target->meta_class)) {
    NRV_LOG(NRV_ERR, "Invalid Port is passed");
    return kInvalidParameter;
  }
  port.ethernet = lock.find<NRVTAVO_EthernetPort>(target);
  // Ethernet is looked up first, and FC only when no Ethernet port matches.
  port.fc = port.ethernet ? nullptr : lock.find<NRVTAVO_FCPort>(target);
  // A virtual function's logical port is no adapter port.
  if (port.ethernet && is_virtual_function(*port.ethernet)) port.ethernet = nullptr;
  // A virtual function's Ethernet match leaves fc null as well, so it is refused with
  // kInvalidParameter instead of being treated as an FC port.
  if (port.ethernet == nullptr && port.fc == nullptr) {
    NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider invalid port passed");
    return kInvalidParameter;
  }
  return port_of_device(port.device_id(), kProvider, port.name) ? kMethodDone : kNoTarget;
}

// The Ethernet port a port action needs; 32968 after `refusal` for an FC port.
uint32 ethernet_port(const Service_Lock& lock, const Instance* target, Install_Port& port, const char* refusal,
                     const char* null_text = "Target has a null pointer") {
  // Target errors come first; a resolved FC port is refused only afterwards.
  if (const uint32 refused = target_port(lock, target, port, null_text)) return refused;
  if (port.ethernet != nullptr) return kMethodDone;
  NRV_LOG(NRV_ERR, "%s", refusal);
  return kInvalidParameter;
}

// What a request's own fields decide, before any catalogue or file is seen.
struct Request_Check {
  uint32 refusal = kMethodDone;
  const char* message = nullptr;  // logged at NRV_ERR when refused
  std::string file_name;          // InstallFromByteStream's
};

Request_Check refuse(uint32 code, const char* message) { return {code, message, {}}; }

// A null option array is valid. Otherwise every element must be in kInstallOptions, or equal 32768
// for a stream. Example: {2, 32768} passes for a stream but is refused with 5 for a URI.
bool options_valid(const Property<Array<uint16>>& options, bool stream) {
  if (options.is_null()) return true;
  return std::all_of(options.value.begin(), options.value.end(), [&](uint16 o) {
    return std::find(std::begin(kInstallOptions), std::end(kInstallOptions), o) != std::end(kInstallOptions) ||
           (stream && o == kFileNameOption);
  });
}

bool has_option(const Property<Array<uint16>>& options, uint16 option) {
  return !options.is_null() && std::find(options.value.begin(), options.value.end(), option) != options.value.end();
}

template <class Call>
void log_options(const Call& c) {
  // Logs 0 as the first member when there are no options.
  const size_t count = c.InstallOptions.is_null() ? 0 : c.InstallOptions.value.size();
  NRV_LOG(NRV_DBG, "size of InstallOptions array = %zu, first member %u", count,
          count ? static_cast<unsigned>(c.InstallOptions.value[0]) : 0u);
}

using Uri_Call = NRVTAVO_SoftwareInstallationService_InstallFromURI_method;
using Stream_Call = NRVTAVO_SoftwareInstallationService_InstallFromByteStream_method;

// An empty or null URI answers 4097 before the options are looked at.
Request_Check uri_request(const Uri_Call& c) {
  if (c.URI.is_null() || c.URI.value.size() == 0) return refuse(kNoTarget, "Null sized URI..returning");
  if (!options_valid(c.InstallOptions, false)) return refuse(kBadRequest, "invalid value of Install options");
  return {};
}

// The file name is only a label: it never becomes a path, and one that
// looks like a path is refused all the same.
Request_Check stream_request(const Stream_Call& c) {
  if (!options_valid(c.InstallOptions, true)) return refuse(kBadRequest, "invalid value of Install options");
  const auto& options = c.InstallOptions.value;
  const auto at = std::find(options.begin(), options.end(), kFileNameOption);
  // The file-name option is mandatory for a byte stream.
  if (c.InstallOptions.is_null() || at == options.end())
    return refuse(kBadRequest, "InstallOptions does not have the value 32768");
  // Example: options {2, 32768} and values {"", "fw.bin"} give position 1 and the name "fw.bin"; a
  // shorter values array or an empty entry there is refused.
  const size_t position = static_cast<size_t>(at - options.begin());
  if (c.InstallOptionsValues.is_null() || c.InstallOptionsValues.value.empty() ||
      position >= c.InstallOptionsValues.value.size() || c.InstallOptionsValues.value[position].size() == 0)
    return refuse(kBadRequest,
            "InstallOptionsValues is empty. Should have the correct firmware file name. Returning Invalid Parameter");
  const std::string name = c.InstallOptionsValues.value[position].str();
  // Any slash or "..", anywhere in the name, refuses it.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return refuse(kBadRequest, "The firmware file name must be a plain file name");
  return {kMethodDone, nullptr, name};
}

// The answer for a firmware file that could not be had (0 when it is there).
uint32 obtained(const Firmware_File& file, bool stream) {
  switch (file.fault) {
    case Firmware_Fault::kNone: return kMethodDone;
    case Firmware_Fault::kMissing:
      NRV_LOG(NRV_ERR, "ERROR: nrvcimDownloadFW: FW file not found");
      return kNoFile;
    case Firmware_Fault::kUnreadable:
      NRV_LOG(NRV_ERR, "ERROR: nrvcimDownloadFW: Can't stat FW file ");
      return kBadRequest;
    case Firmware_Fault::kTooLarge:
      NRV_LOG(NRV_ERR, "ERROR: the firmware image is larger than the limit");
      return stream ? kNotWritten : kNoFile;
    case Firmware_Fault::kNoPrivateFile:
      if (stream) NRV_LOG(NRV_ERR, "Could not open file to copy the firmware from ByteStream");
      return stream ? kNotWritten : kNoFile;
    case Firmware_Fault::kTransferFailed:
      NRV_LOG(NRV_ERR, "ERROR: CURL returned with Error :%d", file.transfer_code);
      return kNoFile;
  }
  // Reached only for a fault value outside the listed cases.
  return kNoFile;
}

// The version read is only logged, and a failure is ignored.
void refresh_flash_version(const HBA_NAME& name) {
  std::string version;
  if (NRV_MethodWrapper::UpdateFirmwareOnFlash(name, version) == RM_STATUS_SUCCESS)
    NRV_LOG(NRV_DBG, "Firmware on flash: %s", version.c_str());
}

// What the catalogue learns from a flash: the method's answer, the port's
// FWDownloadStatus (unchanged when no flash was tried), and whether the
// firmware identities must be rebuilt to show the version on flash.
struct Flash_Outcome {
  uint32 answer = kMethodDone;
  bool flashed = false;                  // the library was asked to flash
  std::optional<uint32> download_status;  // what FWDownloadStatus becomes when flashed
  // Set when the library accepted the image, whether or not a reboot is needed; install_record
  // then rebuilds.
  bool took = false;
};

// The port an install names, as plain values: the catalogue may be rebuilt
// while the flash runs.
struct Flash_Plan {
  std::string device_id;
  HBA_NAME name{};
  bool reset = false;
};

// Imports, verifies and flashes `file` on the port, then (status 0 and
// `reset`) resets it.  Touches no catalogue: the outcome is recorded after.
Flash_Outcome flash(const Flash_Plan& port, const Private_File& file) {
  NRV_LOG(NRV_DBG, "Returned filename is : %s", file.path().c_str());
  const char* id = port.device_id.c_str();
  Flash_Outcome outcome;
  outcome.flashed = true;
  RM_STATUS status = NRV_MethodWrapper::nrvcimDownloadFW(port.name, file.path());
  // Any status other than success or reboot-required ends the flash. Both the answer and
  // FWDownloadStatus get 40000 plus the status.
  if (status != RM_STATUS_SUCCESS && status != RM_STATUS_REBOOT_REQUIRED) {
    NRV_LOG(NRV_ERR, "Error - in the firmware download functionality status=%d", static_cast<int>(status));
    outcome.download_status = library_failure(status);
    outcome.answer = library_failure(status);
    return outcome;
  }
  outcome.took = true;
  refresh_flash_version(port.name);
  // A reboot-required download answers 0 but records 40000 plus that status in FWDownloadStatus,
  // and it skips the reset even if the reset option was asked for.
  if (status == RM_STATUS_REBOOT_REQUIRED) {
    NRV_LOG(NRV_WARN, "CNA Firmware download completed for target %s Please reboot system to activate new firmware.", id);
    outcome.download_status = library_failure(status);
    NRV_LOG(NRV_DBG, "nrvcimDownloadFW: Removing the FW file from CIMOM's repository ");
    return outcome;
  }
  NRV_LOG(NRV_WARN, "CNA Firmware download functionality completed for target %s", id);
  // The reset runs only with kResetAfterInstall in the options.
  if (!port.reset) return outcome;
  status = NRV_MethodWrapper::nrvcimReset(port.name);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider::nrvcimResetHBA failed");
    // A failed reset changes the answer but not download_status, because the download itself
    // succeeded.
    outcome.answer = library_failure(status);
    return outcome;
  }
  NRV_LOG(NRV_WARN, "Fiwmware download functionality complete with Reset on the HBA");
  refresh_flash_version(port.name);
  return outcome;
}

// Flashes the firmware file once it was had: the slow part of an install.
Flash_Outcome install(const Flash_Plan& port, const Firmware_File& file, bool stream) {
  Flash_Outcome outcome;
  outcome.answer = obtained(file, stream);
  // file.file is dereferenced only when obtained reported no fault.
  return outcome.answer == kMethodDone ? flash(port, *file.file) : outcome;
}

// The first step of an install: the service, the target, the options.
template <class Call>
std::optional<uint32> install_check(const Service_Lock& lock, const Instance* self, Call& c, const char* entry,
                                    const Request_Check& request, Flash_Plan& plan) {
  // Service and target are checked before the request's own refusal, so a bad target is reported
  // first. nullopt means proceed.
  if (const uint32 refused = service_check<Service>(lock, self, texts(entry))) return refused;
  Install_Port port;
  if (const uint32 refused = target_port(lock, c.Target, port)) return refused;
  log_options(c);
  if (request.refusal != kMethodDone) {
    NRV_LOG(NRV_ERR, "%s", request.message);
    return request.refusal;
  }
  // The device id is copied as a string, because the catalogue may be rebuilt before
  // install_record.
  plan.device_id = port.device_id().str();
  plan.name = port.name;
  return std::nullopt;
}

// The last step of an install: the port's FWDownloadStatus, and a rebuild
// when the flash took.
uint32 install_record(const Service_Lock& lock, const Flash_Plan& plan, const Flash_Outcome& outcome) {
  // The rebuild runs first, and the port is found again by device id, so the status lands on the
  // rebuilt entry.
  if (outcome.took) lock.rebuild(false);
  if (outcome.flashed) {
    if (auto* e = with_device_id<NRVTAVO_EthernetPort>(lock, plan.device_id))
      set_status(e->FWDownloadStatus, outcome.download_status);
    else if (auto* f = with_device_id<NRVTAVO_FCPort>(lock, plan.device_id))
      set_status(f->FWDownloadStatus, outcome.download_status);
    // Stored under the device id with the status value or null, alongside the catalogue entry.
    remember_port_status(Kept_Status::kFirmwareDownload, plan.device_id, outcome.download_status);
  }
  return outcome.answer;
}

// A flash keeps its port from other flashes, dumps and diagnostic runs.
constexpr Port_Operation kFlash{"firmware flash", kLibraryBase + RM_STATUS_ERROR,
                                "Error: Another operation is running on the port. Please try again"};

}  // namespace

// Binds each CIM method name to its member function for method dispatch.
std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, Service>({{"InstallFromURI", &Provider::InstallFromURI},
                                             {"InstallFromByteStream", &Provider::InstallFromByteStream},
                                             {"Reset", &Provider::Reset},
                                             {"SetPortEnabled", &Provider::SetPortEnabled},
                                             {"SetSRIOVState", &Provider::SetSRIOVState},
                                             {"GetHBAFeatures", &Provider::GetHBAFeatures}});
}

int Provider::InstallFromURI(const Instance* self, Instance* call) {
  auto& c = *static_cast<Uri_Call*>(call);
  const Request_Check request = uri_request(c);
  // Fetched before the catalogue or the port is locked, and outside the
  // provider: the network takes its time.
  Firmware_File file;
  // A refused request skips the download; install_check still reports the refusal after the
  // service and target checks.
  if (request.refusal == kMethodDone) {
    // The download runs while this object lives, outside the provider and before
    // serve_port_operation takes the lock.
    const Wait_Outside_Provider outside;
    file = firmware_from_uri(c.URI.value.str(), Firmware_Limits::configured());
  }
  return serve_port_operation<Flash_Plan>(
      c, kFlash,
      [&](const Service_Lock& lock, Flash_Plan& plan) {
        const auto refused = install_check(lock, self, c, kUriEntry, request, plan);
        if (!refused) NRV_LOG(NRV_DBG, "User passed filename is : %s", c.URI.value.c_str());
        // Set whether or not the check passed; it is read only by a flash that goes ahead.
        plan.reset = has_option(c.InstallOptions, kResetAfterInstall);
        return refused;
      },
      [&](const Flash_Plan& plan) { return install(plan, file, false); },
      install_record);
}

int Provider::InstallFromByteStream(const Instance* self, Instance* call) {
  auto& c = *static_cast<Stream_Call*>(call);
  const Request_Check request = stream_request(c);
  Firmware_File file;
  if (request.refusal == kMethodDone) {
    // A null Image is treated as zero bytes; firmware_from_bytes gets that size.
    const size_t size = c.Image.is_null() ? 0 : c.Image.value.size();
    file = firmware_from_bytes(c.Image.value.data(), size, Firmware_Limits::configured());
  }
  return serve_port_operation<Flash_Plan>(
      c, kFlash,
      [&](const Service_Lock& lock, Flash_Plan& plan) {
        const auto refused = install_check(lock, self, c, kStreamEntry, request, plan);
        if (!refused) NRV_LOG(NRV_DBG, "filename is : %s", request.file_name.c_str());
        return refused;
      },
      [&](const Flash_Plan& plan) { return install(plan, file, true); },
      install_record);
}

// Any resolved port, Ethernet or FC, can be reset; a failure answers 40000 plus the status.
int Provider::Reset(const Instance* self, Instance* call) {
  using Call = NRVTAVO_SoftwareInstallationService_Reset_method;
  return serve_method<Service, Call>(
      self, call, port_texts("Entering NRVTAVO_SoftwareInstallationService_Provider::Reset"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        Install_Port port;
        if (const uint32 refused = target_port(lock, c.Target, port)) return refused;
        const char* id = port.device_id().c_str();
        const RM_STATUS status = NRV_MethodWrapper::nrvcimReset(port.name);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider::nrvcimReset failed for target %s", id);
          return library_failure(status);
        }
        NRV_LOG(NRV_DBG,
                "NRVTAVO_SoftwareInstallationService_Provider::nrvcimReset for target %s is Successful.. Updating the "
                "Provider Data",
                id);
        lock.rebuild(false);  // a reset starts the firmware on flash
        return kMethodDone;
      });
}

// Only non-virtual Ethernet ports; an FC target answers kInvalidParameter.
int Provider::SetPortEnabled(const Instance* self, Instance* call) {
  using Call = NRVTAVO_SoftwareInstallationService_SetPortEnabled_method;
  return serve_method<Service, Call>(
      self, call, port_texts("Entering NRVTAVO_SoftwareInstallationService_Provider::SetPortEnabled"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        Install_Port port;
        if (const uint32 refused =
                ethernet_port(lock, c.Target, port, "Invalid Port is passed, Cannot Enable/Disable port"))
          return refused;
        const char* id = port.device_id().c_str();
        NRV_LOG(NRV_DBG, "NRVTAVO_SoftwareInstallationService_Provider::EthernetPort found. Target: %s", id);
        if (c.PortEnabled.is_null()) {
          NRV_LOG(NRV_ERR, "Invalid input for PortEnabled argument ");
          return kInvalidParameter;
        }
        NRV_LOG(NRV_DBG, "Input PortEnable : %d", c.PortEnabled.value ? 1 : 0);
        HBA_UINT8 config_status = 0;
        const RM_STATUS status = NRV_MethodWrapper::SetPortEnabled(port.name, c.PortEnabled.value ? 1 : 0, config_status);
        // ConfigStatus is returned to the client even when the library call fails.
        c.ConfigStatus.set(config_status);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider::SetPortEnabled failed for target %s", id);
          return library_failure(status);
        }
        NRV_LOG(NRV_DBG, "NRVTAVO_SoftwareInstallationService_Provider::SetPortEnabled for target %s is Successful. ",
                id);
        (void)lock.agent();  // held: the port is refreshed in place
        // A failed refresh is only logged; the method still answers 0 because the port change
        // succeeded.
        if (!refresh_ethernet_port(port.ethernet)) NRV_LOG(NRV_ERR, "Error occurred while retrieving NicPort status...");
        return kMethodDone;
      });
}

// Only non-virtual Ethernet ports. Unlike SetPortEnabled, a null EnableState answers 5, and the
// catalogue is neither refreshed nor rebuilt.
int Provider::SetSRIOVState(const Instance* self, Instance* call) {
  using Call = NRVTAVO_SoftwareInstallationService_SetSRIOVState_method;
  return serve_method<Service, Call>(
      self, call, texts("Entering NRVTAVO_SoftwareInstallationService_Provider::SetSRIOVState"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        Install_Port port;
        if (const uint32 refused = ethernet_port(lock, c.Target, port,
                                                 "Invalid Port is passed, Cannot Enable/Disable SRIOV",
                                                 "Target Port is NULL"))
          return refused;
        if (c.EnableState.is_null()) {
          NRV_LOG(NRV_ERR, "Invalid input for EnableState argument ");
          return kBadRequest;
        }
        NRV_LOG(NRV_DBG, "Input EnableState : %d", c.EnableState.value ? 1 : 0);
        const char* id = port.device_id().c_str();
        const RM_STATUS status =
            NRV_MethodWrapper::SetSRIOVEnabledState(port.name, c.EnableState.value ? RM_SRIOV_ENABLED : RM_SRIOV_DISABLED);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider::SetSRIOVState failed for target %s", id);
          return library_failure(status);
        }
        NRV_LOG(NRV_DBG,
                "NRVTAVO_SoftwareInstallationService_Provider::SetSRIOVState for target %s is Successful. Reboot "
                "Required ",
                id);
        return kMethodDone;
      });
}

// Works for Ethernet and FC ports alike, and copies the library's feature bytes into Features only
// on success.
int Provider::GetHBAFeatures(const Instance* self, Instance* call) {
  using Call = NRVTAVO_SoftwareInstallationService_GetHBAFeatures_method;
  return serve_method<Service, Call>(
      self, call, port_texts("Entering NRVTAVO_SoftwareInstallationService_Provider::GetHBAFeatures"),
      [](const Service_Lock& lock, Call& c) -> uint32 {
        Install_Port port;
        if (const uint32 refused = target_port(lock, c.Target, port)) return refused;
        const char* id = port.device_id().c_str();
        NRV_LOG(NRV_DBG, "NRVTAVO_SoftwareInstallationService_Provider::GetHBAFeatureList %s", id);
        std::vector<uint8_t> features;
        const RM_STATUS status = NRV_MethodWrapper::GetHBAFeatureList(port.name, features);
        if (status != RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_ERR, "NRVTAVO_SoftwareInstallationService_Provider::GetHBAFeatureList failed for target %s", id);
          return library_failure(status);
        }
        c.Features.set(Array<uint8>(features.data(), features.size()));
        return kMethodDone;
      });
}

}  // namespace cimple
