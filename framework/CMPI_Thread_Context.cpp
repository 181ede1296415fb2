/*
 * Carries the CIMOM up-calls of a thread context over CMPI. Each up-call turns a model instance
 * into a CMPI object path (plus a CMPI instance when one is sent), calls the broker inside a
 * Call_Wait_Window, and converts the answer back using the model's class. An enumeration is not
 * converted all at once: a cursor keeps the broker's enumeration and converts one CMPI instance
 * per next(). A context made for a started thread keeps the broker, the repository and the context
 * the broker prepared, but has no adapter, so allow_unload does nothing there. Every up-call
 * answers null or -1 on a missing argument, a failed conversion or a non-OK broker status.
 */
#include "framework/CMPI_Thread_Context.h"

#include "cmpimacs.h"
#include "framework/CMPI_Adapter.h"
#include "framework/Converter.h"
#include "framework/Trace_File.h"

namespace cimple {

namespace {

// Walks a CIMOM enumeration, converting only its CMPI instances into
// instances of the model's class.
class CMPI_Instance_Cursor : public Instance_Cursor {
 public:
  // name_space_ copies the caller's name space, and env_ points at that copy, so the cursor
  // outlives the caller's string. This works only because name_space_ is declared before env_ and
  // is therefore built first; swapping those two declarations would leave env_ pointing into an
  // unconstructed string.
  CMPI_Instance_Cursor(const CMPI_Env& env, const Meta_Class* mc, CMPI_Ptr<CMPIObjectPath> path,
                       CMPI_Ptr<CMPIEnumeration> enumeration)
      : name_space_(env.name_space),
        env_{env.broker, env.repository, name_space_.c_str()},
        mc_(mc),
        path_(std::move(path)),
        enumeration_(std::move(enumeration)) {}

  // Skips every element that is not a non-null CMPI instance, and every instance that fails to
  // convert. For example, an answer of [path, instance A, unconvertible B, instance C] yields A,
  // then C, then null. A null enumeration ends at once.
  Instance* next() override {
    while (enumeration_ && CMHasNext(enumeration_.get(), nullptr)) {
      CMPIStatus rc{CMPI_RC_OK, nullptr};
      CMPIData data = CMGetNext(enumeration_.get(), &rc);
      // A failed CMGetNext is treated as the end of the walk; it is not reported.
      if (rc.rc != CMPI_RC_OK) break;
      if (data.type != CMPI_instance || data.value.inst == nullptr) continue;
      Instance* instance = nullptr;
      // No object path is passed, so the instance is converted from the CMPI instance alone.
      if (make_cimple_instance(env_, mc_, nullptr, data.value.inst, instance) == CMPI_RC_OK) return instance;
    }
    return nullptr;
  }

 private:
  std::string name_space_;
  CMPI_Env env_;
  const Meta_Class* mc_;
  // Held until the cursor is destroyed, together with the enumeration it was enumerated by.
  CMPI_Ptr<CMPIObjectPath> path_;
  CMPI_Ptr<CMPIEnumeration> enumeration_;
};

}  // namespace

// A null adapter also leaves the repository null.
CMPI_Thread_Context::CMPI_Thread_Context(const CMPIBroker* broker, const CMPIContext* context,
                                         CMPI_Adapter* adapter)
    : broker_(broker), context_(context), adapter_(adapter), repository_(adapter ? adapter->repository() : nullptr) {}

CMPI_Thread_Context::CMPI_Thread_Context(const CMPIBroker* broker, const CMPIContext* context,
                                         const Meta_Repository* repository)
    : broker_(broker), context_(context), adapter_(nullptr), repository_(repository) {}

CMPI_Thread_Context::~CMPI_Thread_Context() = default;

// Repeated calls keep the first window, and a single wait_ends closes it, so these calls do not
// nest.
void CMPI_Thread_Context::wait_begins() {
  if (!wait_) wait_ = std::make_unique<Call_Wait_Window>();
}

void CMPI_Thread_Context::wait_ends() { wait_.reset(); }

Instance* CMPI_Thread_Context::get_instance(const char* name_space, const Instance* model) {
  if (name_space == nullptr || model == nullptr || broker_ == nullptr) return nullptr;
  CMPI_Ptr<CMPIObjectPath> path;
  if (make_cmpi_object_path(broker_, model, name_space, path) != CMPI_RC_OK) return nullptr;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  CMPI_Ptr<CMPIInstance> found;
  {
    // The braces limit the window to the broker call, so the conversion below runs after the
    // window has closed.
    const Call_Wait_Window window;
    found.reset(CBGetInstance(broker_, context_, path.get(), nullptr, &rc));
  }
  if (rc.rc != CMPI_RC_OK || !found) return nullptr;
  Instance* instance = nullptr;
  if (make_cimple_instance(CMPI_Env{broker_, repository_, name_space}, model->meta_class, path.get(), found.get(),
                           instance) != CMPI_RC_OK)
    return nullptr;
  return instance;
}

std::unique_ptr<Instance_Cursor> CMPI_Thread_Context::enum_instances(const char* name_space, const Instance* model) {
  if (name_space == nullptr || model == nullptr || broker_ == nullptr) return nullptr;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  // Only the class name goes into the path; the model's key values do not narrow the enumeration.
  CMPI_Ptr<CMPIObjectPath> path(CMNewObjectPath(broker_, name_space, model->meta_class->name, &rc));
  if (!path || rc.rc != CMPI_RC_OK) return nullptr;
  CMPI_Ptr<CMPIEnumeration> enumeration;
  {
    const Call_Wait_Window window;
    enumeration.reset(CBEnumInstances(broker_, context_, path.get(), nullptr, &rc));
  }
  if (!enumeration || rc.rc != CMPI_RC_OK) return nullptr;
  // The cursor takes ownership of the path and the enumeration, which are released when the cursor
  // is destroyed.
  return std::make_unique<CMPI_Instance_Cursor>(CMPI_Env{broker_, repository_, name_space}, model->meta_class,
                                                std::move(path), std::move(enumeration));
}

int CMPI_Thread_Context::create_instance(const char* name_space, const Instance* instance) {
  if (name_space == nullptr || instance == nullptr || broker_ == nullptr) return -1;
  CMPI_Ptr<CMPIObjectPath> path;
  CMPI_Ptr<CMPIInstance> cmpi_instance;
  if (make_cmpi_object_path(broker_, instance, name_space, path) != CMPI_RC_OK ||
      make_cmpi_instance(broker_, instance, name_space, path.get(), nullptr, cmpi_instance) != CMPI_RC_OK)
    return -1;
  CMPIStatus rc{CMPI_RC_OK, nullptr};
  CMPI_Ptr<CMPIObjectPath> created;
  {
    const Call_Wait_Window window;
    // The returned path is released on return; only the status decides the result.
    created.reset(CBCreateInstance(broker_, context_, path.get(), cmpi_instance.get(), &rc));
  }
  return rc.rc == CMPI_RC_OK ? 0 : -1;
}

int CMPI_Thread_Context::modify_instance(const char* name_space, const Instance* instance) {
  if (name_space == nullptr || instance == nullptr || broker_ == nullptr) return -1;
  CMPI_Ptr<CMPIObjectPath> path;
  CMPI_Ptr<CMPIInstance> cmpi_instance;
  if (make_cmpi_object_path(broker_, instance, name_space, path) != CMPI_RC_OK ||
      make_cmpi_instance(broker_, instance, name_space, path.get(), nullptr, cmpi_instance) != CMPI_RC_OK)
    return -1;
  // This window lasts until the function returns, so it covers the whole modify call.
  const Call_Wait_Window window;
  return CBModifyInstance(broker_, context_, path.get(), cmpi_instance.get(), nullptr).rc == CMPI_RC_OK ? 0 : -1;
}

int CMPI_Thread_Context::delete_instance(const char* name_space, const Instance* instance) {
  if (name_space == nullptr || instance == nullptr || broker_ == nullptr) return -1;
  CMPI_Ptr<CMPIObjectPath> path;
  if (make_cmpi_object_path(broker_, instance, name_space, path) != CMPI_RC_OK) return -1;
  const Call_Wait_Window window;
  return CBDeleteInstance(broker_, context_, path.get()).rc == CMPI_RC_OK ? 0 : -1;
}

bool CMPI_Thread_Context::get_username(std::string& user) {
  // The status starts as failed, so a null context counts as no user name.
  CMPIStatus rc{CMPI_RC_ERR_FAILED, nullptr};
  CMPIData data{};
  if (context_) data = CMGetContextEntry(context_, CMPIPrincipal, &rc);
  const char* chars = nullptr;
  if (rc.rc == CMPI_RC_OK && !(data.state & CMPI_nullValue)) {
    if (data.type == CMPI_string && data.value.string) chars = CMGetCharsPtr(data.value.string, nullptr);
    else if (data.type == CMPI_chars) chars = data.value.chars;
  }
  if (chars == nullptr) {
    // When the entry was read but holds neither kind of string, the logged code is
    // CMPI_RC_ERR_FAILED instead of OK.
    CIMPLE_ERR("username not OK cmpirc=%d", static_cast<int>(rc.rc != CMPI_RC_OK ? rc.rc : CMPI_RC_ERR_FAILED));
    return false;
  }
  user = chars;
  return true;
}

// A started thread has no provider of its own to keep loaded.
void CMPI_Thread_Context::allow_unload(bool flag) {
  if (adapter_) adapter_->set_unload_allowed(flag);
}

// The new thread may outlive the adapter of this call: it gets no adapter.
Thread_Context* CMPI_Thread_Context::new_thread_context() {
  if (broker_ == nullptr) return nullptr;
  // This runs on the starting thread; the caller owns the new context, and the new thread attaches
  // and detaches it around its work.
  CMPIContext* context = CBPrepareAttachThread(broker_, context_);
  if (context == nullptr) return nullptr;
  return new CMPI_Thread_Context(broker_, context, repository_);
}

void CMPI_Thread_Context::thread_attach() { CBAttachThread(broker_, context_); }

void CMPI_Thread_Context::thread_detach() { CBDetachThread(broker_, context_); }

}  // namespace cimple
