/*
 * Builds the shared helpers of the agent tests. Before any test runs, a static initializer points
 * the system root at a per-process directory and creates the directories the agent writes to.
 * LogCapture registers itself as a logger sink and stores entries under a mutex, so threads can
 * log while tests read copies. FakeCatalogue supplies the builder functions the agent calls during
 * a fetch: the data builders block at a Gate the test can close, and the map updaters refill chip
 * and disk maps tagged with a rising generation. Collected gathers instances from an enumeration
 * callback, and ProviderSlot creates a provider from its registration for the tests to load.
 */
#include "AgentTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "logging/NRV_SystemPaths.h"
#include "agent/Catalogue_Access.h"
#include "agent/Provider_Config_Settings.h"
#include "logging/CLogger.h"
#include "logging/Log.h"
#include "schema/NRVTAVO_Chip.h"
#include "schema/NRVTAVO_LogicalDisk.h"

namespace nrv_test {

using namespace cimple;

namespace {

// Creates every prefix of the path up to each '/', then the whole path. For "/a/b/c", the search
// starts at index 2 and finds 2, giving "/a"; then it finds 4, giving "/a/b"; then npos, giving
// "/a/b/c" and ending the loop. mkdir failures, such as existing directories, are ignored.
void make_dirs(const std::string& path) {
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = path.find('/', pos + 1);
    ::mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

// Runs before any test: never let a test touch the real /etc.
const bool kSysrootReady = [] {
  // When the variable is unset or empty, a directory named after the process id is used, so
  // concurrent test processes never share a root.
  const char* root = std::getenv(kSysrootVariable);
  if (root == nullptr || *root == '\0') {
    const std::string made = "/tmp/nrv_agent_test_root_" + std::to_string(::getpid());
    ::setenv(kSysrootVariable, made.c_str(), 1);
  }
  // Each fixed directory is created under the root through system_path, the same mapping
  // sysroot_path uses.
  for (const char* dir : {"/etc", "/var/log", "/opt/kelvar/platform/log"}) make_dirs(system_path(dir));
  return true;
}();

}  // namespace

// Safe to build a string from the variable because kSysrootReady's initializer has always set it
// by the time any test runs.
std::string sysroot() { return std::getenv(kSysrootVariable); }
std::string sysroot_path(const char* fixed_path) { return system_path(fixed_path); }

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void remove_file(const std::string& path) { std::remove(path.c_str()); }

// ---- LogCapture ------------------------------------------------------------------

LogCapture::~LogCapture() { CLogger::instance().unregisterSink(this); }

// Registers the sink and enables the logger; after an agent's destruction empties the sink list,
// call this again.
void LogCapture::arm() {
  CLogger::instance().registerSink(this);
  // The syslog-only path of a disabled logger would bypass this sink.
  CLogger::instance().enable();
}

// Null file or message pointers are stored as empty strings; the mutex is needed because fetch
// threads log while the test reads.
void LogCapture::log(int level, const char* file, unsigned, const char* message) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.push_back({level, file ? file : "", message ? message : ""});
}

// Returns a copy, so callers can iterate without holding the lock while logging continues.
std::vector<LogCapture::Entry> LogCapture::entries() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries;
}

// A negative level matches entries of any level.
int LogCapture::count(const std::string& message, int level) const {
  int n = 0;
  for (const Entry& e : entries())
    if (e.message == message && (level < 0 || e.level == level)) ++n;
  return n;
}

// Searches from index `from` for an exact match; passing the previous hit plus one lets a caller
// check that messages came in order.
long LogCapture::find(const std::string& message, long from) const {
  const std::vector<Entry> all = entries();
  for (size_t i = static_cast<size_t>(from); i < all.size(); ++i)
    if (all[i].message == message) return static_cast<long>(i);
  return -1;
}

void LogCapture::reset() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.clear();
}

// ---- Gate ------------------------------------------------------------------------

void Gate::close() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Open = false;
}

void Gate::open() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Open = true;
  m_Cond.notify_all();
}

// Also wakes any thread blocked in pass, so no builder stays held across tests.
void Gate::reset() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Open = true;
  m_Arrived = 0;
  m_Cond.notify_all();
}

// Counts the arrival and wakes await_arrivals before blocking until the gate is open; on an open
// gate it returns at once but still counts.
void Gate::pass() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  ++m_Arrived;
  m_Cond.notify_all();
  m_Cond.wait(lock, [this] { return m_Open; });
}

// The count is cumulative since the last reset, so n counts every arrival, not only the new ones.
void Gate::await_arrivals(int n) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Cond.wait(lock, [&] { return m_Arrived >= n; });
}

// ---- the fake catalogue ------------------------------------------------------------

namespace {

// Generation 3 gives "gen-3".
String generation_tag(int generation) { return String("gen-" + std::to_string(generation)); }

// The count is read on each pass. An instance the map refuses (insert < 0) is destroyed here, and
// the yield between inserts lets a concurrent reader catch a half-filled map.
void fill_chips(const Catalogue_Access& catalogue, int generation) {
  for (int i = 0; i < FakeCatalogue::get().chips; ++i) {
    NRVTAVO_Chip* chip = NRVTAVO_Chip::create();
    chip->CreationClassName.set("NRVTAVO_Chip");
    chip->Tag.set(String("chip-" + std::to_string(i)));
    chip->ElementName.set(generation_tag(generation));
    if (catalogue.map<NRVTAVO_Chip>().insert(chip) < 0) destroy(chip);
    std::this_thread::yield();
  }
}

void fill_disks(const Catalogue_Access& catalogue, int generation) {
  for (int i = 0; i < FakeCatalogue::get().disks; ++i) {
    NRVTAVO_LogicalDisk* disk = NRVTAVO_LogicalDisk::create();
    disk->SystemCreationClassName.set("CIM_ComputerSystem");
    disk->SystemName.set("host");
    disk->CreationClassName.set("NRVTAVO_LogicalDisk");
    disk->DeviceID.set(String("disk-" + std::to_string(i)));
    disk->ElementName.set(generation_tag(generation));
    if (catalogue.map<NRVTAVO_LogicalDisk>().insert(disk) < 0) destroy(disk);
    std::this_thread::yield();
  }
}

// Waits at the gate before counting, so while the gate is closed a fetch is held inside this step
// and adapterDataBuilds stays unchanged.
void fake_build_adapter_data(ProviderAgent&) {
  FakeCatalogue& fake = FakeCatalogue::get();
  fake.adapterDataGate.pass();
  ++fake.adapterDataBuilds;
  NRV_LOG(NRV_DBG, "fake: adapter data built");
}

// Clears the adapter maps, then fills them with the next generation; the prefix increment makes
// the first update generation 1.
void fake_update_adapter_maps(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  FakeCatalogue& fake = FakeCatalogue::get();
  agent.clearAdapterMaps();
  fill_chips(Catalogue_Access(agent), ++fake.generation);
  insertProviderConfigSettings(agent);
  ++fake.adapterMapUpdates;
}

void fake_build_san_data(ProviderAgent&) {
  FakeCatalogue& fake = FakeCatalogue::get();
  fake.sanDataGate.pass();
  ++fake.sanDataBuilds;
}

void fake_update_san_maps(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  FakeCatalogue& fake = FakeCatalogue::get();
  agent.clearSANMaps();
  fill_disks(Catalogue_Access(agent), ++fake.generation);
  ++fake.sanMapUpdates;
}

void fake_release_jobs(ProviderAgent&) {}

}  // namespace

// A function-local static shared by every test, so its counters persist until reset() is called.
FakeCatalogue& FakeCatalogue::get() {
  static FakeCatalogue fake;
  return fake;
}

void FakeCatalogue::reset() {
  adapterDataBuilds = adapterMapUpdates = sanDataBuilds = sanMapUpdates = generation = 0;
  chips = 6;
  disks = 4;
  adapterDataGate.reset();
  sanDataGate.reset();
}

Catalogue_Builders FakeCatalogue::builders() {
  // The fake SAN maps are filled where the real ones are published.
  return {fake_build_adapter_data, fake_update_adapter_maps, fake_build_san_data, nullptr, fake_update_san_maps,
          fake_release_jobs};
}

// Reads the flag under m_BuildMutex and releases the lock before yielding, so the fetch thread can
// clear the flag. It polls with no time limit.
void wait_fetch_idle(ProviderAgent& agent) {
  for (;;) {
    {
      Unique_Lock lock(ProviderAgent::m_BuildMutex);
      if (!agent.m_bIsDataFetchRunning) return;
    }
    std::this_thread::yield();
  }
}

// ---- enumeration results and provider slots ----------------------------------------------

Collected::~Collected() {
  for (Instance* i : instances) unref(i);
}

// A null instance marks the end of the enumeration, and its status becomes the closing status.
// Delivered instances are owned and unref'd in the destructor. Returning true keeps the
// enumeration going.
bool Collected::handler(Instance* instance, int status, void* data) {
  auto* c = static_cast<Collected*>(data);
  if (instance == nullptr)
    c->closing = status;
  else
    c->instances.push_back(instance);
  return true;
}

// Looks up ElementName's offset through the first instance's meta class and compares each
// instance's value there, so all instances must share that class. Six chips from one update all
// read "gen-2", for example.
bool one_generation(const Collected& c, size_t expected) {
  if (c.instances.size() != expected) return false;
  if (expected == 0) return true;
  const Meta_Property* mp = find_property(c.instances[0]->meta_class, "ElementName");
  const auto first = static_cast<const Property<String>*>(slot(c.instances[0], mp->offset))->value;
  for (const Instance* i : c.instances)
    if (!(static_cast<const Property<String>*>(slot(i, mp->offset))->value == first)) return false;
  return true;
}

// m_Registration is declared before m_Handle, so it is initialized first and the handle receives
// its address. The provider is created here and destroyed in the destructor; loading is left to
// the test.
ProviderSlot::ProviderSlot(const char* provider_name, Provider_Proc proc, const Meta_Class* meta_class)
    : m_Registration{kModuleName, provider_name, proc, meta_class, nullptr}, m_Handle(&m_Registration) {
  m_Handle.create_provider();
}

ProviderSlot::~ProviderSlot() { m_Handle.destroy_provider(); }

}  // namespace nrv_test
