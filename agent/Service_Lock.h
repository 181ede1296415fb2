// Service_Lock: the prologue every service method and intrinsic write runs,
// and the one way a service reaches the catalogue.  Constructing it asks the
// agent for a data fetch when one is due (BuildCimpleInfo), waits for the
// adapter data and then the adapter maps to be ready (each wait logged as
// "PERF: Waiting for ..." / "PERF: Woken up from wait for ..."), and then
// holds m_DataMutex until it is destroyed, so a service's checks, library
// calls and catalogue edits see one catalogue that no rebuild changes
// underneath them.
//
// Contract: the agent must be loaded (a provider's load() succeeded).  The
// ready waits end when the running fetch ends; no ready lock is held once
// the constructor returns.  A service that must wait for something slow (a
// download, a diagnostic poll) does it before it constructs a Service_Lock,
// or after the lock is gone, never while holding it.  Instances reached
// through the lock belong to the catalogue: change them in place, never keep
// them past the lock's life.
//
// To Clang's thread-safety analysis a Service_Lock is a guard of
// ProviderAgent::m_DataMutex: a method body that constructs one may call
// whatever needs that lock.  A helper handed the lock reaches the agent
// through agent(), map() or find(), which check at run time that the lock
// is held and tell the analysis so.
#pragma once

#include "agent/Catalogue_Access.h"

namespace cimple {

class NRV_SCOPED_CAPABILITY Service_Lock : public Catalogue_Access {
 public:
  Service_Lock() NRV_ACQUIRE(ProviderAgent::m_DataMutex);
  Service_Lock(const Service_Lock&) = delete;
  Service_Lock& operator=(const Service_Lock&) = delete;
  // Releases m_DataMutex, then starts the rebuild asked for with rebuild().
  ~Service_Lock() NRV_RELEASE();

  // Asks for a rebuild of the adapter part (and, with `san`, the SAN part)
  // of the catalogue once this lock is released.  From then on no reader sees
  // the catalogue as it was: readers wait while a rebuild is asked for and a
  // fetch is there to make it.
  void rebuild(bool san) const;

 private:
  mutable bool rebuild_ = false;
  mutable bool rebuild_san_ = false;
};

}  // namespace cimple
