/*
 * Implements the same test helper interface as the fake broker, but over the host's real object
 * layer from host/ObjectRegistry.h. Every factory builds a detached host object through g_broker.
 * g_broker is set only while a Broker exists, so a Broker must be constructed before any factory
 * or Result is used. Result gathers provider output in a shared ResultSink and turns it into CMPI
 * objects on first read. Broker::route serves host requests by recording them and calling the
 * test's callbacks.
 */
#include "tests/adapter/Host_Broker.h"

#include "host/ObjectRegistry.h"

namespace on_host {

using namespace nrv::host;

namespace {

const CMPIBroker* g_broker = nullptr;  // the one Broker alive

// Objects the test makes are released by the test (detached from any request's arena).
constexpr bool kDetached = true;

// Copies the instance's data into an embedded Datum, empty if the handle is not an instance, and
// then releases the handle. This takes ownership of what a callback returned.
Datum instance_datum(CMPIInstance* instance) {
  Datum d = Datum::embedded(instanceOf(instance).value_or(InstanceData{}));
  CMRelease(instance);
  return d;
}

}  // namespace

// Counts only objects registered under the current broker.
int live_objects() { return static_cast<int>(ObjectRegistry::instance().liveCount(g_broker)); }

CMPIString* new_string(const char* text) { return makeString(g_broker, text ? text : "", kDetached); }

CMPIObjectPath* new_path(const char* name_space, const char* class_name) {
  PathData path;
  path.nameSpace = name_space ? name_space : "";
  path.className = class_name ? class_name : "";
  return makeObjectPath(g_broker, std::move(path), kDetached);
}

CMPIInstance* new_instance(const CMPIObjectPath* path) {
  InstanceData instance;
  // Copies the path's data into the instance; a null or foreign path gives an empty PathData.
  instance.path = pathOf(path).value_or(PathData{});
  return makeInstance(g_broker, std::move(instance), kDetached);
}

CMPIArgs* new_args() { return makeArgs(g_broker, {}, kDetached); }

CMPIArray* new_array(CMPICount size, CMPIType type) {
  ArrayData array;
  // CMPI_chars arrays are built with CMPI_string as their element type, and their elements start
  // null.
  array.elementType = type == CMPI_chars ? CMPI_string : type;
  array.elements.assign(size, Datum::null(array.elementType));
  return makeArray(g_broker, std::move(array), kDetached);
}

CMPIDateTime* new_datetime(const char* text) {
  // Text that does not parse gives a default DateTimeValue instead of failing.
  return makeDateTime(g_broker, DateTimeValue::parse(text ? text : "").value_or(DateTimeValue{}), kDetached);
}

CMPIContext* new_context(const char* principal) {
  NamedData entries;
  if (principal) entries.emplace_back(CMPIPrincipal, Datum::string(principal));
  return makeContext(g_broker, std::move(entries), false, kDetached);
}

std::string text_of(const CMPIData& data) {
  if (data.state & (CMPI_nullValue | CMPI_notFound)) return "";
  if (data.type == CMPI_string && data.value.string) return stringOf(data.value.string).value_or("");
  if (data.type == CMPI_chars && data.value.chars) return data.value.chars;
  return "";
}

void add_string_key(const CMPIObjectPath* path, const char* name, const char* value) {
  CMAddKey(path, name, value, CMPI_chars);
}

void set_string_property(const CMPIInstance* instance, const char* name, const char* value) {
  CMSetProperty(instance, name, value, CMPI_chars);
}

std::string class_of(const CMPIObjectPath* path) { return pathOf(path).value_or(PathData{}).className; }
std::string name_space_of(const CMPIObjectPath* path) { return pathOf(path).value_or(PathData{}).nameSpace; }
CMPIData property_of(const CMPIInstance* instance, const char* name) { return CMGetProperty(instance, name, nullptr); }
CMPIData key_of(const CMPIObjectPath* path, const char* name) { return CMGetKey(path, name, nullptr); }
CMPIData arg_of(const CMPIArgs* args, const char* name) { return CMGetArg(args, name, nullptr); }
const CMPIObjectPath* path_of(const CMPIInstance* instance) { return CMGetObjectPath(instance, nullptr); }

Result::Result() : sink_(std::make_shared<ResultSink>()), result_(makeResult(g_broker, sink_)) {}

Result::~Result() {
  if (returned_) {
    for (CMPIInstance* instance : returned_->instances) CMRelease(instance);
    for (CMPIObjectPath* path : returned_->paths) CMRelease(path);
  }
  CMRelease(result_);
}

// Built on the first call and cached after that, so items reaching the sink afterwards are not
// shown. The sink is read under its mutex, done is reduced to 0 or 1, and instances and paths
// become new detached objects that the Result releases.
const Returned& Result::returned() const {
  if (returned_) return *returned_;
  Returned& r = returned_.emplace();
  std::lock_guard<std::mutex> lock(sink_->mu);
  r.done = sink_->done ? 1 : 0;
  for (const Datum& item : sink_->items) {
    if (item.type == CMPI_instance && item.instance())
      r.instances.push_back(makeInstance(g_broker, *item.instance(), kDetached));
    else if (item.type == CMPI_ref && item.path())
      r.paths.push_back(makeObjectPath(g_broker, *item.path(), kDetached));
    else
      r.data.push_back(datumToCmpi(g_broker, item));
  }
  return r;
}

Broker::Broker() : broker_(*this) { g_broker = broker_.cmpi(); }

Broker::~Broker() { g_broker = nullptr; }

// Holds mu_ for the whole call. Failures return before done is set, and only successful operations
// are marked done.
Outcome Broker::route(const Request& request) {
  std::lock_guard<std::mutex> lock(mu_);
  Outcome outcome;
  switch (request.op) {
    case Operation::GetInstance: {
      ++get_instance_calls;
      property_lists.push_back(request.properties);
      if (!get_instance) return Outcome::failure(CMPI_RC_ERR_NOT_FOUND, "");
      CMPIObjectPath* path = makeObjectPath(g_broker, request.path, kDetached);
      CMPIStatus rc{CMPI_RC_OK, nullptr};
      CMPIInstance* found = get_instance(path, &rc);
      CMRelease(path);
      // A null result fails with the callback's own status, or with CMPI_RC_ERR_NOT_FOUND if the
      // callback left it OK.
      if (found == nullptr) return Outcome::failure(rc.rc == CMPI_RC_OK ? CMPI_RC_ERR_NOT_FOUND : rc.rc, "");
      outcome.items.push_back(instance_datum(found));
      break;
    }
    case Operation::EnumerateInstances: {
      if (!enumerate_instances) return Outcome::failure(CMPI_RC_ERR_NOT_SUPPORTED, "");
      CMPIObjectPath* path = makeObjectPath(g_broker, request.path, kDetached);
      for (CMPIInstance* instance : enumerate_instances(path)) outcome.items.push_back(instance_datum(instance));
      CMRelease(path);
      break;
    }
    // Create, modify and delete only record the class name and succeed.
    case Operation::CreateInstance:
      created.push_back(request.path.className);
      break;
    case Operation::ModifyInstance:
      modified.push_back(request.path.className);
      break;
    case Operation::DeleteInstance:
      deleted.push_back(request.path.className);
      break;
    default:
      return Outcome::failure(CMPI_RC_ERR_NOT_SUPPORTED, "");
  }
  outcome.done = true;
  return outcome;
}

}  // namespace on_host
