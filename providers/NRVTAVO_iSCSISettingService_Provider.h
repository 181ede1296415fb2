// NRVTAVO_iSCSISettingService: the write side of the iSCSI initiator.  A
// client adds and removes send-target portals and static targets, logs
// sessions in and out, changes the login and CHAP options of portals and
// targets, marks a boot session and pings an address from an iSCSI port
// (named by InitPortMACAddress, 16 hexadecimal digits).  Changes of portals,
// targets and sessions rebuild the catalogue (the SAN part too) once the call
// is over; the set methods and Ping leave it as it is.
//
// Return values: 0 done; 1 failed (the set methods; a bad port or target
// name in setBootTargetSession); 4 an address that is not four-part dotted
// IPv4; 5 a bad or missing argument (Ping and the set methods); 32769 the
// library refused or a read it needs failed; 32968 an invalid port, target
// name, TCP port or authentication option; 33068 the path is not the
// catalogue's service; setBootTargetSession and Ping answer the library's
// status as it is, and Ping 1 for an address the adapter cannot reach.
// Every check runs before the first write: a refused call changes nothing.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_iSCSISettingService.h"

namespace cimple {

class NRVTAVO_iSCSISettingService_Provider : public Catalogue_Provider<NRVTAVO_iSCSISettingService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_iSCSISettingService_Provider>> methods();

  int Ping(const Instance* self, Instance* call);
  int AddTargetPortal(const Instance* self, Instance* call);
  int RemoveTargetPortal(const Instance* self, Instance* call);
  int AddTarget(const Instance* self, Instance* call);
  int RemoveTarget(const Instance* self, Instance* call);
  int TargetLogin(const Instance* self, Instance* call);
  int TargetLogout(const Instance* self, Instance* call);
  int setBootTargetSession(const Instance* self, Instance* call);
  int setTargetLoginProperties(const Instance* self, Instance* call);
  int setTargetProperties(const Instance* self, Instance* call);
  int setTPLoginProperties(const Instance* self, Instance* call);
};

}  // namespace cimple
