// Port_Operation_Lock: keeps long operations on one adapter port apart (a
// diagnostic run, a firmware flash, a dump), without holding the agent's
// m_DataMutex while they last.  A service takes the port's operation lock
// first, then Service_Lock only for the short catalogue reads and writes
// before and after the slow part; readers of the catalogue never wait for a
// port operation.
//
// Contract:
// - Taken with a bound: the constructor waits at most `bound` for the port
//   to be free; held() tells whether it got it, holder() names the
//   operation that kept it otherwise.  Released when the guard ends.
// - Never taken with m_DataMutex held (the analysis refuses it: the port
//   lock comes first), and one per thread at a time: a thread that holds one
//   port does not wait for another (two such threads could wait for each
//   other forever).
// - Ports are named by the caller's text (the 16-digit port name); entries
//   exist only while a port is held, so the table stays as small as the
//   number of running operations.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "agent/ProviderAgent.h"
#include "framework/Thread_Safety.h"

namespace cimple {

// The ports held by running operations, one table per process.  To the
// analysis it is one lock: "some port's operation lock".
class NRV_CAPABILITY("port operation lock") Port_Operation_Table {
 public:
  // Marks `port` held by `operation` once it is free, waiting until
  // `deadline` at most.  False, with `holder` set, when it stayed held.
  bool acquire(const std::string& port, const std::string& operation, std::chrono::steady_clock::time_point deadline,
               std::string& holder) NRV_ACQUIRE();
  // Frees `port` when `held` (the matching acquire succeeded).
  void release(const std::string& port, bool held) NRV_RELEASE();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<std::string, std::string> busy_;  // port -> the operation holding it
};

inline Port_Operation_Table port_operations NRV_ACQUIRED_BEFORE(ProviderAgent::m_DataMutex);

class NRV_SCOPED_CAPABILITY Port_Operation_Lock {
 public:
  Port_Operation_Lock(std::string port, const char* operation, std::chrono::milliseconds bound)
      NRV_ACQUIRE(port_operations) NRV_EXCLUDES(ProviderAgent::m_DataMutex);
  Port_Operation_Lock(const Port_Operation_Lock&) = delete;
  Port_Operation_Lock& operator=(const Port_Operation_Lock&) = delete;
  ~Port_Operation_Lock() NRV_RELEASE();

  bool held() const { return held_; }
  const std::string& holder() const { return holder_; }

 private:
  std::string port_;
  std::string holder_;
  bool held_ = false;
};

}  // namespace cimple
