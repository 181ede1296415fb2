// What the service-provider tests share: the real module in the CIMOM
// stand-in over the sample site, reached as a client reaches it (paths,
// methods, intrinsic writes), and the simulated adapter's control entry
// points (reload, call counters, the site's state) to prove what reached
// the library.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Host.h"
#include "host/PathText.h"

namespace service_test {

using namespace nrv::host;

inline constexpr const char* kNs = "root/norvane";

// The simulated adapter's test entry points (libnrvsim.so, shared with the
// module's libraries).
struct Sim_Control {
  Sim_Control();
  int (*reload)(const char* path) = nullptr;
  unsigned long long (*calls)(const char* function) = nullptr;
  int (*state)(const char* json_pointer, char* out, size_t size) = nullptr;
  // The part of the simulated site `json_pointer` names, as JSON text ("" when none).
  std::string at(const std::string& json_pointer) const;
};
Sim_Control& sim();

// A client's view of the module: one host per test, the site as the test
// environment names it, reset to its file before the test.
class Service_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh host: the agent and its catalogue are built anew from the
  // adapter, as after a restart of the CIMOM.
  void restart();

  // Modifies the instance at `target` with `values`, the property list naming each.
  Result modify(const PathData& target, const NamedData& values);

  // Asks the module for a rebuild of the adapter catalogue, as a client does
  // (NRVTAVO_ProviderConfigSetting "adapterrefresh"); callable from any thread.
  Result force_rebuild();

  // Serves the site file changed by `edit` from now on, in a fresh host; the
  // next test starts from the environment's site again.
  void use_site(const std::function<void(nlohmann::json&)>& edit);

  PathData path(const std::string& text) const;
  // The path of the one instance of `className`.
  PathData only(const std::string& className);
  // The instance whose property `name` equals `value` (fails the test when absent).
  HostInstance instance_where(const std::string& className, const std::string& name, const std::string& value);
  std::vector<HostInstance> all(const std::string& className);

  Result call(const PathData& target, const std::string& method, NamedData args);
  // return_value of a method call that ran (CMPI_RC_OK), or -1.
  static int64_t returned(const Result& r);
  static const Datum* out(const Result& r, const std::string& name);
  static const Datum* property(const HostInstance& i, const std::string& name);
  // A string property's text, an integer's decimal digits; "" when null.
  static std::string text(const HostInstance& i, const std::string& name);

  std::unique_ptr<Host> host_;

 private:
  std::string site_;  // the environment's site file
};

// A variant of the site the test environment names, made by `change` from
// its JSON and served from construction to the end of the test that makes
// it (construct, then restart() for a catalogue built from it; the next test
// starts from the site again).
class Site_Variant {
 public:
  explicit Site_Variant(const std::function<void(nlohmann::json&)>& change);
  ~Site_Variant();
  bool loaded() const { return loaded_; }

 private:
  std::string site_;
  bool loaded_ = false;
};

// What one pass of a reader found wrong: an instance set half built or
// half changed (torn), or a request that failed.
struct Read_Faults {
  int torn = 0;
  int failed = 0;
};

// Clients that read while a test changes the adapter: each runs `read` over
// and over, at least once after the start, until `stop_and_check`, which
// joins them and expects every pass to have answered within a bound, none
// torn and none failed.  `read` must be safe to run on several threads.
class Readers {
 public:
  Readers(int count, std::function<void(Read_Faults&)> read);
  ~Readers();
  void stop_and_check();

 private:
  // A read waits at most for the rebuilds already asked for; far less than this.
  static constexpr auto kBound = std::chrono::seconds(30);
  std::function<void(Read_Faults&)> read_;
  std::atomic<bool> done_{false};
  std::atomic<int> reads_{0}, torn_{0}, failed_{0}, slow_{0};
  std::vector<std::thread> threads_;
};

Datum ref(const PathData& p);
Datum str(const std::string& s);
Datum u16(uint64_t v);
Datum u32(uint64_t v);
Datum flag(bool v);

}  // namespace service_test
