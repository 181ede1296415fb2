// cimple::Thread_Context: the per-thread stack of contexts through which
// framework code reaches the object manager that called it (up-calls, the
// user name, contexts for threads it starts).  The CMPI adapter pushes one
// for every call; threads started through cimple::Thread inherit one.
//
// Contract: push() does not take ownership; whoever pushes pops and deletes.
// The stack is per thread.  Up-calls fail (null or -1) when there is no
// current context.
#pragma once

#include <memory>
#include <string>

#include "framework/Instance.h"

namespace cimple {

// One enumeration answer of an up-call, converted one element at a time.
// Closing (destroying) it releases everything the object manager handed out.
class Instance_Cursor {
 public:
  virtual ~Instance_Cursor() = default;
  // The next instance (a new reference the caller owns), or null at the end.
  virtual Instance* next() = 0;
};

class Thread_Context {
 public:
  Thread_Context() = default;
  Thread_Context(const Thread_Context&) = delete;
  Thread_Context& operator=(const Thread_Context&) = delete;
  virtual ~Thread_Context() = default;

  static void push(Thread_Context* context);
  // Restores the previous context and answers the popped one (null when the
  // stack is empty).
  static Thread_Context* pop();
  static Thread_Context* top();
  Thread_Context* prev() const { return prev_; }

  // Up-calls; each takes a name space and a model instance.
  virtual Instance* get_instance(const char* name_space, const Instance* model) = 0;
  virtual std::unique_ptr<Instance_Cursor> enum_instances(const char* name_space, const Instance* model) = 0;
  virtual int create_instance(const char* name_space, const Instance* instance) = 0;
  virtual int modify_instance(const char* name_space, const Instance* instance) = 0;
  virtual int delete_instance(const char* name_space, const Instance* instance) = 0;
  virtual bool get_username(std::string& user) = 0;
  // Lets the provider keep its module loaded past the next cleanup.
  virtual void allow_unload(bool flag) = 0;

  // A long wait of the calling thread that touches no state of the provider
  // object (see Wait_Outside_Provider): a context whose object-manager call
  // holds a lock on its provider gives it up in between, so the provider's
  // other calls go on.  By default there is no such lock.
  virtual void wait_begins() {}
  virtual void wait_ends() {}

  // Thread start: made on the starting thread (null: the new thread runs
  // bare), then attached and detached by the new thread around its work.
  virtual Thread_Context* new_thread_context() = 0;
  virtual void thread_attach() = 0;
  virtual void thread_detach() = 0;

 private:
  Thread_Context* prev_ = nullptr;
};

// For its life, this thread's current context waits outside its provider
// (Thread_Context::wait_begins/wait_ends); without a context it does
// nothing.  The holder must touch no state of the provider object, and
// nothing the provider's lock guards, until it is destroyed.
class Wait_Outside_Provider {
 public:
  Wait_Outside_Provider() : context_(Thread_Context::top()) {
    if (context_ != nullptr) context_->wait_begins();
  }
  ~Wait_Outside_Provider() {
    if (context_ != nullptr) context_->wait_ends();
  }
  Wait_Outside_Provider(const Wait_Outside_Provider&) = delete;
  Wait_Outside_Provider& operator=(const Wait_Outside_Provider&) = delete;

 private:
  Thread_Context* context_;
};

}  // namespace cimple
