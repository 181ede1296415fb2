// NRVTAVO_ChannelMgmtService: partitions adapter ports into channels
// (virtual NIC functions).  Changes a card's channel-management mode, the
// types of a port's second and third channels, every channel's bandwidth
// shares or LPVIDs, and switches VEPA on an Ethernet port.  A channel method's
// Target is a channel setting of the catalogue; its ElementName names the
// port to the library.  Every check of a request runs before the first write:
// a refused request changes nothing on the adapter.
//
// Return values: 0 done (also when nothing had to change); 32968 invalid
// argument or target; 33068 the path is not the catalogue's service; 40001
// the port does not allow the change or the write failed; 40002 the
// management mode forbids it, or the library is too old; 40032 fewer than
// three channels (types); 40070 channel management is disabled; 40000 plus
// the library's status for other library failures.
//
// After a bandwidth or LPVID change the channels' settings take the new
// values at once; after a mode or type change every channel setting is
// published anew from the adapter.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ChannelMgmtService.h"

namespace cimple {

class NRVTAVO_ChannelMgmtService_Provider : public Catalogue_Provider<NRVTAVO_ChannelMgmtService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_ChannelMgmtService_Provider>> methods();

  int SetCMMode(const Instance* self, Instance* call);
  int SetCMChannelType(const Instance* self, Instance* call);
  int SetCMBandwidths(const Instance* self, Instance* call);
  int SetCMLPVIDs(const Instance* self, Instance* call);
  int SetVEPAState(const Instance* self, Instance* call);
};

}  // namespace cimple
