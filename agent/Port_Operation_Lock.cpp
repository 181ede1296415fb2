/*
 * A per-port busy table: acquire waits on one condition variable for the port's entry to vanish or
 * the deadline to pass; release erases the entry and wakes every waiter.
 */
#include "agent/Port_Operation_Lock.h"

namespace cimple {

bool Port_Operation_Table::acquire(const std::string& port, const std::string& operation,
                                   std::chrono::steady_clock::time_point deadline, std::string& holder) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool free = freed_.wait_until(lock, deadline, [&] { return busy_.count(port) == 0; });
  if (!free) {
    // The port is still held here, so operator[] finds the holder's entry rather than inserting
    // one.
    holder = busy_[port];
    return false;
  }
  busy_.emplace(port, operation);
  return true;
}

void Port_Operation_Table::release(const std::string& port, bool held) {
  if (!held) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_.erase(port);
  }
  // Waiters for any port wake, and each rechecks only its own port.
  freed_.notify_all();
}

Port_Operation_Lock::Port_Operation_Lock(std::string port, const char* operation, std::chrono::milliseconds bound)
    : port_(std::move(port)) {
  held_ = port_operations.acquire(port_, operation, std::chrono::steady_clock::now() + bound, holder_);
}

Port_Operation_Lock::~Port_Operation_Lock() { port_operations.release(port_, held_); }

}  // namespace cimple
