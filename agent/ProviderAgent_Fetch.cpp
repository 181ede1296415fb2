// The data fetch: when one is due (BuildCimpleInfo, the cache-timeout check),
// the fetch thread that rebuilds the adapter part and the SAN part of the
// catalogue, and the waits of the reader contract.
#include <chrono>
#include <exception>

#include "agent/ProviderAgent.h"
#include "agent/San_Catalogue.h"
#include "logging/Log.h"

namespace cimple {

namespace {

// How long a waiting reader goes without looking whether a fetch is still
// running: a fetch that could not be started broadcasts nothing.
constexpr std::chrono::milliseconds kFetchRecheck{200};

// Waits until `flag` holds, re-testing it after every wake-up: a wake-up
// alone proves nothing (spurious wakes, broadcasts of an earlier state), and
// a reader that went on would copy maps still being filled.  When no fetch
// is running there is nobody left to set the flag: the caller then goes on
// with the catalogue as it is (nothing is filling it) instead of waiting for
// ever.
// A reader also waits while a rebuild of its part is asked for and a fetch
// will do it (`pending`): a client that changed the adapter must not read the
// catalogue from before its change.  The fetch thread's own waits pass no
// `pending`, since the request may be its own next pass.
// The caller holds `lock` on the flag's ready mutex.
void wait_for(Unique_Lock& lock, std::condition_variable& cond, const std::atomic<bool>& flag,
              const std::atomic<bool>& fetching, const std::atomic<bool>* pending = nullptr,
              const char* waiting = nullptr, const char* woken = nullptr) {
  const auto due = [&] { return !flag || (pending != nullptr && *pending); };
  if (!due()) return;
  if (waiting) NRV_LOG(NRV_DBG, "%s", waiting);
  while (due() && fetching) lock.wait_for(cond, kFetchRecheck);
  if (woken) NRV_LOG(NRV_DBG, "%s", woken);
}

constexpr uint64_t kUsecPerMinute = 60000000ULL;

}  // namespace

// ---- reader side ---------------------------------------------------------------

void ProviderAgent::waitForAdapterData(Unique_Lock& lock, bool trace) {
  wait_for(lock, m_AdapterDataReadyCond, m_bIsAdapterDataReady, m_bIsDataFetchRunning, &m_bBuildAdapterData,
           trace ? "PERF: Waiting for m_AdapterDataReadyMutex" : nullptr,
           trace ? "PERF: Woken up from wait for m_AdapterDataReadyMutex" : nullptr);
}

void ProviderAgent::waitForAdapterMaps(Unique_Lock& lock, bool trace, bool holdingDataReady) {
  // A caller holding the adapter-data ready lock keeps any new rebuild from
  // starting, so it must not wait for one.
  wait_for(lock, m_AdapterMapsReadyCond, m_bIsAdapterMapsReady, m_bIsDataFetchRunning,
           holdingDataReady ? nullptr : &m_bBuildAdapterData,
           trace ? "PERF: Waiting for m_AdapterMapsReadyMutex" : nullptr,
           trace ? "PERF: Woken up from wait for m_AdapterMapsReadyMutex" : nullptr);
}

void ProviderAgent::waitForSANMaps(Unique_Lock& lock) {
  wait_for(lock, m_SANMapsReadyCond, m_bIsSANMapsReady, m_bIsDataFetchRunning, &m_bBuildSANData);
}

void ProviderAgent::requestSANData() {
  Unique_Lock lock(m_SANMapsReadyMutex);
  if (!m_bIsSANMapsReady) m_bBuildSANData = true;
}

// ---- when a fetch is due -------------------------------------------------------

void ProviderAgent::request_rebuild(std::initializer_list<Catalogue> parts) {
  {
    // Asked for at once under the SAN ready lock, where the fetch thread
    // decides whether a SAN request is one its running pass has served.
    Unique_Lock san(m_SANMapsReadyMutex);
    for (const Catalogue part : parts) (part == Catalogue::SAN ? m_bBuildSANData : m_bBuildAdapterData) = true;
  }
  BuildCimpleInfo();
}

Datetime ProviderAgent::loaded_time() {
  Unique_Lock build(m_BuildMutex);
  return m_LoadedTime;
}

void ProviderAgent::set_loaded_time(const Datetime& when) {
  Unique_Lock build(m_BuildMutex);
  m_LoadedTime = when;
}

bool ProviderAgent::isCacheTimedOut() {
  NRV_LOG(NRV_DBG, "Checking if TimeOut...");
  const Datetime now = Datetime::now();
  const int32_t timeout = m_CacheTimeout;
  NRV_LOG(NRV_DBG, "loadedtime = %s; currenttime = %s; cache timeout = %d", m_LoadedTime.ascii(true).c_str(),
          now.ascii(true).c_str(), timeout);
  const uint64_t elapsed = now.usec() - m_LoadedTime.usec();
  if (elapsed >= static_cast<uint64_t>(timeout) * kUsecPerMinute) {
    NRV_LOG(NRV_DBG, "PERF: TimeOut");
    return true;
  }
  NRV_LOG(NRV_DBG, "PERF: Refresh Not yet required");
  return false;
}

int ProviderAgent::BuildCimpleInfo() {
  NRV_LOG(NRV_INFO, " Entering BuildCimpleInfo()");
  if (!m_bIsLoaded)
    NRV_LOG(NRV_DBG, "Norvane Provider dependent library load has failed..do nothing is the only option");

  Unique_Lock build(m_BuildMutex);
  const bool timed_out = isCacheTimedOut();
  if (!timed_out && !m_bBuildAdapterData && !m_bBuildSANData) {
    NRV_LOG(NRV_DBG, "PERF: ---No timeout BuildCimpleInfo END---");
    return 0;
  }
  if (m_bIsDataFetchRunning) {
    NRV_LOG(NRV_DBG, "DataFetch_Handler thread already running-BuildCimpleInfo");
    return 0;
  }
  m_bIsDataFetchRunning = true;
  if (m_DataFetchThread.joinable()) {
    NRV_LOG(NRV_DBG, "PERF: Clearing the previous thread...with join");
    void* result = nullptr;
    Thread::join(m_DataFetchThread, result);
  }
  // A timeout rebuilds the adapter part; a pending SAN request alone does not.
  if (!m_bBuildSANData) m_bBuildAdapterData = true;
  if (!startDataFetch()) {
    // Never fetched on this thread instead: the caller may be a method that
    // holds m_DataMutex, which a fetch may only take after the ready locks.
    // The request stays for the next call; readers stop waiting once they
    // see that no fetch is running.
    m_bIsDataFetchRunning = false;
    return 0;
  }
  NRV_LOG(NRV_DBG, "PERF: ---Created DataFetch_Handler thread -- BuildCimpleInfo END---");
  return 0;
}

// m_BuildMutex held, so the start and the joins of the thread never overlap.
bool ProviderAgent::startDataFetch() {
  if (Thread::create_joinable(m_DataFetchThread, &ProviderAgent::DataFetch_Handler, this) == 0) return true;
  NRV_LOG(NRV_ERR, "Unable to create DataFetch_Handler thread; the catalogue is rebuilt at the next request");
  return false;
}

// ---- the fetch thread ------------------------------------------------------------

void* ProviderAgent::DataFetch_Handler(void* agent) {
  static_cast<ProviderAgent*>(agent)->runDataFetch();
  return nullptr;
}

void ProviderAgent::runDataFetch() {
  NRV_LOG(NRV_DBG, "PERF: DataFetch_Handler Thread BEGIN");
  for (;;) {
    // The SAN part needs adapter data; only this thread ever makes it.
    if (m_bRefreshAdapterData || m_bBuildAdapterData || !m_bIsAdapterDataReady) buildAdapterPart();
    if (m_bRefreshSANData || m_bBuildSANData) buildSANPart();

    // A SAN reader that asked after this pass chose its parts has called
    // BuildCimpleInfo while we ran and been told a fetch is running: serve it
    // with one more pass instead of leaving it waiting.  A request the pass
    // already satisfied is dropped; not one that came with a change of the
    // adapter (a service's), which this pass may have scanned before the change.
    {
      Unique_Lock san(m_SANMapsReadyMutex);
      if (m_bIsSANMapsReady && !m_bBuildAdapterData) m_bBuildSANData = false;
    }
    // A change made while this pass ran (a service asking for a rebuild) is
    // served by one more pass, for the same reason.
    Unique_Lock build(m_BuildMutex);
    if ((m_bBuildSANData || m_bBuildAdapterData) && m_bIsLoaded) continue;
    m_bIsDataFetchRunning = false;
    m_LoadedTime = Datetime::now();
    break;
  }
  NRV_LOG(NRV_DBG, "PERF: DataFetch_Handler Thread END");
}

void ProviderAgent::runStep(void (*step)(ProviderAgent&), const char* name) {
  if (step == nullptr) return;
  try {
    step(*this);
  } catch (const std::exception& e) {
    NRV_LOG(NRV_ERR, "Exception in %s: %s", name, e.what());
  } catch (...) {
    NRV_LOG(NRV_ERR, "Exception in %s", name);
  }
}

void ProviderAgent::buildAdapterPart() {
  NRV_LOG(NRV_DBG, "PERF: Building Adapter Data...");
  {
    Unique_Lock data_ready(m_AdapterDataReadyMutex);
    m_bBuildAdapterData = false;
    m_bIsAdapterDataReady = false;
    {
      Unique_Lock maps_ready(m_AdapterMapsReadyMutex);
      m_bIsAdapterMapsReady = false;
    }
    m_bIsAdapterDataBuilding = true;
    if (m_bIsLoaded) {
      Auto_Mutex data(m_DataMutex);
      runStep(m_Builders.build_adapter_data, "buildAdapterData");
    }
    m_bIsAdapterDataReady = true;
    m_bIsAdapterDataBuilding = false;
    m_AdapterDataReadyCond.notify_all();
  }
  {
    Unique_Lock san_ready(m_SANMapsReadyMutex);
    m_bIsSANMapsReady = false;
  }
  Unique_Lock maps_ready(m_AdapterMapsReadyMutex);
  m_bIsAdapterMapsUpdating = true;
  if (m_bIsLoaded) {
    NRV_LOG(NRV_DBG, "PERF: Updating Adapter Maps...");
    Auto_Mutex data(m_DataMutex);
    runStep(m_Builders.update_adapter_maps, "updateAdapterMaps");
  }
  m_bIsAdapterMapsReady = true;
  m_bIsAdapterMapsUpdating = false;
  m_AdapterMapsReadyCond.notify_all();
}

// The SAN part keeps the flags, conditions and lock order of the adapter
// part, but its slow steps (SCSI commands per logical unit, iSCSI listings,
// building the instances) run with no lock that a reader needs: only the
// publication holds m_SANMapsReadyMutex and m_DataMutex, for a swap of maps.
void ProviderAgent::buildSANPart() {
  {
    Unique_Lock data_ready(m_AdapterDataReadyMutex);
    m_bBuildSANData = false;
    {
      Unique_Lock san_ready(m_SANMapsReadyMutex);
      m_bIsSANMapsReady = false;
    }
    wait_for(data_ready, m_AdapterDataReadyCond, m_bIsAdapterDataReady, m_bIsDataFetchRunning);
  }
  if (m_bIsLoaded) {
    NRV_LOG(NRV_DBG, "PERF: Building SAN Data...");
    runStep(m_Builders.build_san_data, "buildSANData");
  }
  {
    Unique_Lock maps_ready(m_AdapterMapsReadyMutex);
    wait_for(maps_ready, m_AdapterMapsReadyCond, m_bIsAdapterMapsReady, m_bIsDataFetchRunning);
  }
  {
    Unique_Lock san_ready(m_SANMapsReadyMutex);
    m_bIsSANMapsUpdating = true;
  }
  if (m_bIsLoaded) {
    NRV_LOG(NRV_DBG, "PERF: Updating SAN Maps...");
    runStep(m_Builders.update_san_maps, "updateSANMaps");
  }
  {
    Unique_Lock san_ready(m_SANMapsReadyMutex);
    if (m_bIsLoaded) {
      Auto_Mutex data(m_DataMutex);
      runStep(m_Builders.publish_san_maps, "publishSANMaps");
    }
    m_bIsSANMapsReady = true;
    m_bIsSANMapsUpdating = false;
    m_SANMapsReadyCond.notify_all();
  }
  // The previous catalogue, now in the staging maps, is released here,
  // outside every lock.
  m_SANRebuild.reset();
}

}  // namespace cimple
