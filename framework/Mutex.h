// The framework's mutexes and their scope guards, annotated so that Clang's
// thread-safety analysis (framework/Thread_Safety.h) checks every use:
// - Mutex: recursive, because a provider may re-enter the framework (an
//   up-call, an indication) on the same thread, and a service that holds the
//   agent's data lock for a whole call may use helpers that lock it again.
//   It knows its owner, so code the analysis cannot follow (a view handed
//   to a lower layer) checks at run time that it is held (assert_held).
//   Auto_Mutex holds one for a scope.
// - Plain_Mutex: not recursive, for the locks a condition waits on;
//   Unique_Lock holds one for a scope, may release it early and waits on a
//   condition with it.  A wait releases and retakes the mutex, which the
//   analysis does not see: whatever the mutex guards may have changed after a
//   wait, so a waiter re-tests its condition (the analysis cannot check that).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/Thread_Safety.h"

namespace cimple {

class NRV_CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() NRV_ACQUIRE() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() NRV_RELEASE() {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool try_lock() NRV_TRY_ACQUIRE(true) {
    if (!mutex_.try_lock()) return false;
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
  }

  // Whether the calling thread holds the mutex.  Only the owner ever stores
  // its own id, so the answer is exact for the caller.
  bool held() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
  // Aborts unless the calling thread holds the mutex: a caller that breaks a
  // lock contract would otherwise race on what the mutex guards.
  void assert_held() const NRV_ASSERT_CAPABILITY(this) {
    if (!held()) std::terminate();
  }

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // changed only by the owner
};

class NRV_SCOPED_CAPABILITY Auto_Mutex {
 public:
  explicit Auto_Mutex(Mutex& mutex) NRV_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  Auto_Mutex(const Auto_Mutex&) = delete;
  Auto_Mutex& operator=(const Auto_Mutex&) = delete;
  ~Auto_Mutex() NRV_RELEASE() { mutex_.unlock(); }

 private:
  Mutex& mutex_;
};

class NRV_CAPABILITY("mutex") Plain_Mutex {
 public:
  Plain_Mutex() = default;
  Plain_Mutex(const Plain_Mutex&) = delete;
  Plain_Mutex& operator=(const Plain_Mutex&) = delete;

  void lock() NRV_ACQUIRE() { mutex_.lock(); }
  void unlock() NRV_RELEASE() { mutex_.unlock(); }

 private:
  friend class Unique_Lock;
  std::mutex mutex_;
};

class NRV_SCOPED_CAPABILITY Unique_Lock {
 public:
  explicit Unique_Lock(Plain_Mutex& mutex) NRV_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  Unique_Lock(const Unique_Lock&) = delete;
  Unique_Lock& operator=(const Unique_Lock&) = delete;
  ~Unique_Lock() NRV_RELEASE() {}

  // Releases the mutex before the end of the scope.
  void unlock() NRV_RELEASE() { lock_.unlock(); }

  // Waits on `cond` for at most `bound`, the mutex released meanwhile.
  template <class Duration>
  void wait_for(std::condition_variable& cond, Duration bound) {
    cond.wait_for(lock_, bound);
  }
  // Waits on `cond` until `done()` holds (tested with the mutex held).
  template <class Predicate>
  void wait(std::condition_variable& cond, Predicate done) {
    cond.wait(lock_, done);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace cimple
