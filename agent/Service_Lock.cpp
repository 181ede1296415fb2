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

Service_Lock::Service_Lock() : agent_(ready_agent()) { ProviderAgent::m_DataMutex.lock(); }

Service_Lock::~Service_Lock() {
  ProviderAgent::m_DataMutex.unlock();
  if (!rebuild_) return;
  // Readers wait while these requests stand and a fetch serves them, so none
  // reads the catalogue from before the change; a fetch already running
  // makes one more pass for them.
  {
    // Both asked for at once under the SAN ready lock, where the fetch thread
    // decides whether a SAN request is one its running pass has served.
    Unique_Lock san(ProviderAgent::m_SANMapsReadyMutex);
    agent_.m_bBuildAdapterData = true;
    if (rebuild_san_) agent_.m_bBuildSANData = true;
  }
  agent_.BuildCimpleInfo();
}

void Service_Lock::rebuild(bool san) const {
  rebuild_ = true;
  rebuild_san_ = rebuild_san_ || san;
}

}  // namespace cimple
