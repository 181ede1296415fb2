/*
 * Connects the service tests to the simulated adapter and to the host. Sim_Control resolves the
 * simulator's reload, call-count and state entry points from its shared library once, and sim()
 * shares them. Before each test, Service_Test reloads the environment's site into the simulator
 * and builds a fresh Host over the module. Site edits (use_site, Site_Variant) write a changed
 * JSON copy under NRV_SYSROOT, point NRV_SITE at it and reload the simulator; TearDown and the
 * Site_Variant destructor point NRV_SITE back. Readers runs a read callback on several threads,
 * counting its faults in atomics until stop_and_check joins them.
 */
#include "tests/providers/Service_Test_Support.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace service_test {

Sim_Control::Sim_Control() {
  // RTLD_NOW resolves every symbol at load. If the library does not open, all three pointers stay
  // null, and SetUp turns that into a test failure through its check of reload.
  void* lib = dlopen(NRV_SIM_CORE, RTLD_NOW);
  if (lib == nullptr) return;
  reload = reinterpret_cast<int (*)(const char*)>(dlsym(lib, "nrvsim_reload"));
  calls = reinterpret_cast<unsigned long long (*)(const char*)>(dlsym(lib, "nrvsim_call_count"));
  state = reinterpret_cast<int (*)(const char*, char*, size_t)>(dlsym(lib, "nrvsim_state"));
}

std::string Sim_Control::at(const std::string& json_pointer) const {
  // Two calls: the first, with a null buffer, asks for the length, and a negative length gives "".
  // The second fills a buffer one byte longer for the terminator, which resize then drops; a
  // length of 10 allocates 11 bytes and returns 10 characters.
  const int size = state(json_pointer.c_str(), nullptr, 0);
  if (size < 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  state(json_pointer.c_str(), text.data(), text.size());
  text.resize(static_cast<size_t>(size));
  return text;
}

Sim_Control& sim() {
  // A function-local static, so the library is opened and its symbols resolved once, on first use,
  // and every test in the process shares them.
  static Sim_Control control;
  return control;
}

// Keeps the environment's site file so the destructor can restore NRV_SITE. The variant always
// goes to variant-site.json under NRV_SYSROOT, replacing any earlier one, and whether the
// simulator accepted it is left to the test through loaded().
Site_Variant::Site_Variant(const std::function<void(nlohmann::json&)>& change) : site_(std::getenv("NRV_SITE")) {
  nlohmann::json site = nlohmann::json::parse(std::ifstream(site_));
  change(site);
  const std::string path = std::string(std::getenv("NRV_SYSROOT")) + "/variant-site.json";
  std::ofstream(path) << site.dump();
  setenv("NRV_SITE", path.c_str(), 1);
  loaded_ = sim().reload(path.c_str()) == 1;
}

// Restores only the environment variable; the simulator keeps serving the variant until the next
// SetUp reloads the site.
Site_Variant::~Site_Variant() { setenv("NRV_SITE", site_.c_str(), 1); }

void Service_Test::SetUp() {
  // Read before any edit, so site_ names the environment's own file, which TearDown restores and
  // use_site edits from.
  site_ = std::getenv("NRV_SITE");
  ASSERT_NE(sim().reload, nullptr);
  ASSERT_EQ(sim().reload(site_.c_str()), 1);
  restart();
}

void Service_Test::TearDown() {
  // The host is shut down and destroyed first, so the firmware check below sees the directory
  // after the module has stopped.
  if (host_) host_->shutdown();
  host_.reset();
  // Every firmware file the module wrote went with the request that brought it.
  const std::filesystem::path firmware = std::string(std::getenv("NRV_SYSROOT")) + "/var/lib/norvane_tavo_provider/firmware";
  EXPECT_TRUE(!std::filesystem::exists(firmware) || std::filesystem::is_empty(firmware)) << "a firmware file was left";
  setenv("NRV_SITE", site_.c_str(), 1);
}

// Like Site_Variant, but it asserts the reload and restarts at once. It parses site_, so each edit
// starts from the environment's file and never from an earlier edit.
void Service_Test::use_site(const std::function<void(nlohmann::json&)>& edit) {
  nlohmann::json site = nlohmann::json::parse(std::ifstream(site_));
  edit(site);
  const std::string file = std::string(std::getenv("NRV_SYSROOT")) + "/edited-site.json";
  std::ofstream(file) << site.dump();
  setenv("NRV_SITE", file.c_str(), 1);
  ASSERT_EQ(sim().reload(file.c_str()), 1);
  restart();
}

// The old host is shut down and released before the new one is made, so two hosts never run over
// the module at once; a catalogue error fails the test with its text.
void Service_Test::restart() {
  if (host_) host_->shutdown();
  host_.reset();
  host_ = std::make_unique<Host>(std::getenv("NRV_MODULE"));
  ASSERT_TRUE(host_->catalogError().empty()) << host_->catalogError();
}

// The instance carries the path's keys followed by each new value, while the property list names
// only the new values, so no key is asked to change.
Result Service_Test::modify(const PathData& target, const NamedData& values) {
  HostInstance changed;
  changed.path = target;
  changed.properties = target.keys;
  std::vector<std::string> names;
  for (const auto& [name, value] : values) {
    names.push_back(name);
    changed.properties.emplace_back(name, value);
  }
  return host_->modifyInstance(changed, names);
}

Result Service_Test::force_rebuild() {
  // The configuration file a forced rebuild is saved in.
  std::filesystem::create_directories(std::string(std::getenv("NRV_SYSROOT")) + "/etc");
  HostInstance refresh;
  refresh.path = path("NRVTAVO_ProviderConfigSetting.InstanceID=\"Norvane TAVO Provider:adapterrefresh\"");
  refresh.properties = refresh.path.keys;
  // Writing current = 1 to the adapterrefresh setting is what asks for the rebuild; only current
  // is named in the property list.
  refresh.properties.emplace_back("current", u32(1));
  return host_->modifyInstance(refresh, std::vector<std::string>{"current"});
}

// A text that does not parse records a failure and yields an empty PathData, so the test can go
// on.
PathData Service_Test::path(const std::string& text) const {
  auto parsed = parsePath(text, kNs, host_->keySchema());
  EXPECT_TRUE(std::holds_alternative<PathData>(parsed)) << text;
  return std::holds_alternative<PathData>(parsed) ? std::get<PathData>(parsed) : PathData{};
}

// Records a failure unless exactly one name comes back; with several it still returns the first,
// and with none it returns an empty path.
PathData Service_Test::only(const std::string& className) {
  Result r = host_->enumerateInstanceNames(kNs, className);
  EXPECT_TRUE(r.ok()) << r.errorText();
  EXPECT_EQ(r.paths.size(), 1u) << className;
  return r.paths.empty() ? PathData{} : r.paths.front();
}

std::vector<HostInstance> Service_Test::all(const std::string& className) {
  Result r = host_->enumerateInstances(kNs, className);
  EXPECT_TRUE(r.ok()) << r.errorText();
  return r.instances;
}

// Compares through text(), so an integer property matches its decimal digits. The first match
// wins; no match fails the test and returns an empty instance.
HostInstance Service_Test::instance_where(const std::string& className, const std::string& name,
                                         const std::string& value) {
  for (HostInstance& i : all(className))
    if (text(i, name) == value) return i;
  ADD_FAILURE() << "no " << className << " with " << name << " = " << value;
  return {};
}

Result Service_Test::call(const PathData& target, const std::string& method, NamedData args) {
  return host_->invokeMethod(target, method, std::move(args));
}

// -1 stands both for a failed request and for a call without a return value.
int64_t Service_Test::returned(const Result& r) {
  if (!r.ok() || r.returnValue.isNull) return -1;
  return r.returnValue.asInteger();
}

const Datum* Service_Test::out(const Result& r, const std::string& name) { return findNamed(r.outArgs, name); }

const Datum* Service_Test::property(const HostInstance& i, const std::string& name) {
  return findNamed(i.properties, name);
}

std::string Service_Test::text(const HostInstance& i, const std::string& name) {
  const Datum* d = property(i, name);
  if (d == nullptr || d->isNull) return {};
  // Only scalar integers become digits; an integer array, like every other type, yields the
  // Datum's text field.
  const bool number = (d->type & CMPI_ARRAY) == 0 && ((d->type & CMPI_INTEGER) != 0);
  return number ? std::to_string(d->asInteger()) : d->text;
}

Datum ref(const PathData& p) { return Datum::reference(p); }
Datum str(const std::string& s) { return Datum::string(s); }
Datum u16(uint64_t v) { return Datum::unsignedInt(CMPI_uint16, v); }
Datum u32(uint64_t v) { return Datum::unsignedInt(CMPI_uint32, v); }
Datum flag(bool v) { return Datum::boolean(v); }

// Each thread runs read_ at least once, even if done_ is already set, and then until done_; a pass
// longer than kBound counts as slow. The lambda captures this, so the threads must be joined
// before the object goes, as both stop_and_check and the destructor do.
Readers::Readers(int count, std::function<void(Read_Faults&)> read) : read_(std::move(read)) {
  for (int i = 0; i < count; ++i)
    threads_.emplace_back([this] {
      for (bool first = true; first || !done_; first = false) {
        const auto start = std::chrono::steady_clock::now();
        Read_Faults faults;
        read_(faults);
        torn_ += faults.torn;
        failed_ += faults.failed;
        if (std::chrono::steady_clock::now() - start > kBound) ++slow_;
        ++reads_;
      }
    });
}

// Joins only the threads stop_and_check has not already joined, so a test that fails before
// calling it still ends with every thread joined.
Readers::~Readers() {
  done_ = true;
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

// Joins without the joinable check, so this is called at most once. The reads_ bound of count
// follows from each thread's guaranteed first pass.
void Readers::stop_and_check() {
  const int count = static_cast<int>(threads_.size());
  done_ = true;
  for (std::thread& t : threads_) t.join();
  EXPECT_GE(reads_.load(), count);
  EXPECT_EQ(slow_.load(), 0);
  EXPECT_EQ(torn_.load(), 0);
  EXPECT_EQ(failed_.load(), 0);
}

}  // namespace service_test
