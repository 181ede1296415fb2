/*
 * Prepares a scratch CIMPLE_HOME once per process and runs the fixture around it. SetUp resets the
 * provider store, makes a context, and notes how long the trace file already is. The helpers
 * create CMPI inputs that are kept for release. TearDown cleans up each slot's adapter and
 * releases those inputs. traces() answers only the text written after the noted length.
 */
#include "tests/adapter/Adapter_Fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

namespace {
// Outlives every static destructor, so the exit hook may still read it.
char g_home[] = "/tmp/nrv_adapter_trace_XXXXXX";
}  // namespace

const std::string& trace_home() {
  // The static initialiser runs once per process. mkdtemp rewrites the XXXXXX in g_home in place.
  // If it fails, the answer is /tmp, and no config file, environment variable or exit hook is set.
  static const std::string home = [] {
    if (mkdtemp(g_home) == nullptr) return std::string("/tmp");
    std::ofstream(std::string(g_home) + "/.cimplerc") << "# adapter tests\n\nLOG_LEVEL = DBG  \n";
    setenv("CIMPLE_HOME", g_home, 1);
    std::atexit([] { std::filesystem::remove_all(g_home); });
    return std::string(g_home);
  }();
  return home;
}

std::string read_traces() {
  std::ifstream in(trace_home() + "/.cimple/messages");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Adapter_Test::SetUp() {
  trace_home();
  reset_store();
  context_ = on_host::new_context("alice");
  // A missing trace file reads as empty, giving a mark of 0.
  trace_mark_ = read_traces().size();
}

void Adapter_Test::TearDown() {
  for (Provider_Slot slot : {card_slot(), chip_slot(), link_slot(), service_slot()}) {
    // Calls cleanup until the slot has no adapter, at most 100 times, so a cleanup that never
    // clears it cannot hang TearDown.
    for (int guard = 0; slot.record->adapter && guard < 100; ++guard)
      CMPI_Adapter::cleanup(slot.record, context_, 1, "cleanup");
  }
  for (CMPIObjectPath* p : paths_) CMRelease(p);
  for (CMPIArgs* a : args_) CMRelease(a);
  for (CMPIInstance* i : instances_) CMRelease(i);
  CMRelease(context_);
}

void* Adapter_Test::factory(Provider_Slot slot, char kind) {
  void* mi = nullptr;
  // mi stays null if the factory produces no MI of the requested kind ('I', 'M' or 'A').
  cimple_cmpi_adapter(67, slot.record, slot.registration, broker_.get(), context_, slot.registration->provider_name,
                      kind, &mi);
  return mi;
}

CMPIObjectPath* Adapter_Test::path(const char* class_name, const char* ns) {
  paths_.push_back(on_host::new_path(ns, class_name));
  return paths_.back();
}

CMPIObjectPath* Adapter_Test::card_path(const char* tag) {
  CMPIObjectPath* p = path("NRVTAVO_Card");
  on_host::add_string_key(p, "CreationClassName", "NRVTAVO_Card");
  on_host::add_string_key(p, "Tag", tag);
  return p;
}

CMPIObjectPath* Adapter_Test::chip_path(const char* tag) {
  CMPIObjectPath* p = path("NRVTAVO_Chip");
  on_host::add_string_key(p, "CreationClassName", "NRVTAVO_Chip");
  on_host::add_string_key(p, "Tag", tag);
  return p;
}

CMPIObjectPath* Adapter_Test::service_path(const char* name) {
  CMPIObjectPath* p = path("NRVTAVO_ChannelMgmtService");
  on_host::add_string_key(p, "SystemCreationClassName", "CIM_ComputerSystem");
  on_host::add_string_key(p, "SystemName", "host");
  on_host::add_string_key(p, "CreationClassName", "NRVTAVO_ChannelMgmtService");
  on_host::add_string_key(p, "Name", name);
  return p;
}

CMPIArgs* Adapter_Test::args() {
  args_.push_back(on_host::new_args());
  return args_.back();
}

CMPIInstance* Adapter_Test::instance(const CMPIObjectPath* on) {
  instances_.push_back(on_host::new_instance(on));
  return instances_.back();
}

std::string Adapter_Test::traces() const { return read_traces().substr(trace_mark_); }

}  // namespace test
