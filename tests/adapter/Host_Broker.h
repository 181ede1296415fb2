// The CMPI broker the adapter tests drive the adapter with: the CIMOM stand-in's own broker
// (host/Broker.h) and its encapsulated objects, with a router that answers the adapter's
// up-calls from the test's hooks and records what reached it.
//
// Contract: one Broker at a time (a test fixture's member); the objects the functions below
// make belong to it and are released by the test or, at the latest, with the Broker.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cmpimacs.h"
#include "host/Broker.h"
#include "host/EncObjects.h"

namespace on_host {

// CMPI objects of the broker still live.
int live_objects();

CMPIString* new_string(const char* text);
CMPIObjectPath* new_path(const char* name_space, const char* class_name);
CMPIInstance* new_instance(const CMPIObjectPath* path);
CMPIArgs* new_args();
CMPIArray* new_array(CMPICount size, CMPIType type);
CMPIDateTime* new_datetime(const char* text);
CMPIContext* new_context(const char* principal);  // null principal: no entry

// Text of a string-typed key, property or argument ("" when absent).
std::string text_of(const CMPIData& data);
void add_string_key(const CMPIObjectPath* path, const char* name, const char* value);
void set_string_property(const CMPIInstance* instance, const char* name, const char* value);
std::string class_of(const CMPIObjectPath* path);
std::string name_space_of(const CMPIObjectPath* path);
// The stored property (CMPI_notFound state when the instance lacks it).
CMPIData property_of(const CMPIInstance* instance, const char* name);
CMPIData key_of(const CMPIObjectPath* path, const char* name);
CMPIData arg_of(const CMPIArgs* args, const char* name);
// The instance's path, kept until the broker goes.
const CMPIObjectPath* path_of(const CMPIInstance* instance);

// What the adapter returned through a result, as CMPI objects of the broker.
struct Returned {
  std::vector<CMPIInstance*> instances;
  std::vector<CMPIObjectPath*> paths;
  std::vector<CMPIData> data;
  int done = 0;  // 1 once returnDone was called
};

class Result {
 public:
  Result();
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  const CMPIResult* get() const { return result_; }
  // Made on the first call, from everything returned until then.
  const Returned& returned() const;

 private:
  std::shared_ptr<nrv::host::ResultSink> sink_;
  CMPIResult* result_;
  mutable std::optional<Returned> returned_;
};

class Broker : public nrv::host::Router {
 public:
  Broker();
  ~Broker() override;
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;
  const CMPIBroker* get() const { return broker_.cmpi(); }
  // Threads attached through the broker and not detached yet.
  int attached_threads() const { return broker_.attachedThreads(); }

  // Up-call behaviour; each answers a new object the router releases.  Without a hook
  // getInstance answers not found and enumerateInstances not supported.
  std::function<CMPIInstance*(const CMPIObjectPath* path, CMPIStatus* rc)> get_instance;
  std::function<std::vector<CMPIInstance*>(const CMPIObjectPath* path)> enumerate_instances;

  // What reached the router (guarded by the router's mutex; read them once the calls ended).
  int get_instance_calls = 0;
  std::vector<nrv::host::PropertyList> property_lists;  // as given to getInstance
  std::vector<std::string> created, modified, deleted;  // class names

  nrv::host::Outcome route(const nrv::host::Request& request) override;

 private:
  std::mutex mu_;
  nrv::host::Broker broker_;
};

}  // namespace on_host
