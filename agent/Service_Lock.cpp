#include "agent/Service_Lock.h"

#include "agent/ProviderAgent.h"

namespace cimple {

namespace {

// The two ready waits, each released before the next is taken: a service
// holds no ready lock while it works, only m_DataMutex.
ProviderAgent& ready_agent() {
  ProviderAgent& agent = *ProviderAgent::getInstance();
  agent.BuildCimpleInfo();
  {
    Unique_Lock data_ready(ProviderAgent::m_AdapterDataReadyMutex);
    agent.waitForAdapterData(data_ready, true);
  }
  Unique_Lock maps_ready(ProviderAgent::m_AdapterMapsReadyMutex);
  agent.waitForAdapterMaps(maps_ready, true);
  return agent;
}

}  // namespace

Service_Lock::Service_Lock() : Catalogue_Access(ready_agent()) { ProviderAgent::m_DataMutex.lock(); }

Service_Lock::~Service_Lock() {
  // The agent, reached before the lock goes: the accessor checks it is held.
  ProviderAgent& agent = this->agent();
  ProviderAgent::m_DataMutex.unlock();
  if (!rebuild_) return;
  // Readers wait while these requests stand and a fetch serves them, so none
  // reads the catalogue from before the change; a fetch already running
  // makes one more pass for them.
  if (rebuild_san_)
    agent.request_rebuild({Catalogue::Adapter, Catalogue::SAN});
  else
    agent.request_rebuild({Catalogue::Adapter});
}

void Service_Lock::rebuild(bool san) const {
  rebuild_ = true;
  rebuild_san_ = rebuild_san_ || san;
}

}  // namespace cimple
