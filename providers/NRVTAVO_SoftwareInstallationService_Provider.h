// NRVTAVO_SoftwareInstallationService: installs adapter firmware from a URI
// (a local path, a "file:" URI, or one the transfer library fetches) or from
// the bytes of the request, and acts on one adapter port: reset, enable or
// disable, switch SR-IOV, list the adapter's features.  Targets are the
// catalogue's physical Ethernet and FC ports; a virtual function's port is
// refused.
//
// Every image is first copied into a private file (Firmware_Source) before
// the catalogue or the port is locked, and a download gives the provider's
// lock up (Wait_Outside_Provider), so no reader waits for a download; the
// request's own fields are checked first and a refused request fetches
// nothing.  The flash is a port operation (Port_Operation_Method.h): checked
// under the prologue, flashed holding only its port, and then the port's
// FWDownloadStatus is set (kept across rebuilds) and the catalogue rebuilt.
//
// Return values: 0 done (also a download that needs a reboot: 247);
// 4 the byte stream cannot be written; 5 a bad install option, a missing or
// unsafe file name ("/" or ".."), a missing EnableState, or a file that is
// no regular file or cannot be read; 4097 no target, an empty URI, or a port
// name that does not convert; 4107 the file does not exist, the download
// failed or either is larger than the limit; 32968 the target is not a
// physical port of the catalogue (or not an Ethernet port where one is
// needed), or PortEnabled is missing; 33068 the path is not the catalogue's
// service; 40000 + the library's status when a flash, reset or port action
// failed (40001: another flash, dump or diagnostic run holds the port).
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_SoftwareInstallationService.h"

namespace cimple {

class NRVTAVO_SoftwareInstallationService_Provider : public Catalogue_Provider<NRVTAVO_SoftwareInstallationService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_SoftwareInstallationService_Provider>> methods();

  int InstallFromURI(const Instance* self, Instance* call);
  int InstallFromByteStream(const Instance* self, Instance* call);
  int Reset(const Instance* self, Instance* call);
  int SetPortEnabled(const Instance* self, Instance* call);
  int SetSRIOVState(const Instance* self, Instance* call);
  int GetHBAFeatures(const Instance* self, Instance* call);
};

}  // namespace cimple
