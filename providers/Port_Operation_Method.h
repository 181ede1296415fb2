// The shape of a service method whose slow part works on one adapter port (a
// firmware download and flash, a dump, a diagnostic run), written once:
//   1. under a first Service_Lock, `check(lock, plan)` checks the request and
//      copies what the slow part needs into `plan`;
//   2. holding only the port's operation lock, `run(plan)` does the slow
//      part, while the calling object-manager call gives its provider's lock
//      up (Wait_Outside_Provider);
//   3. under a second Service_Lock, `record(lock, plan, outcome)` writes what
//      the run changed into the catalogue and answers the return value.
// Catalogue readers, other services and the provider's other calls never
// wait for the slow part; two slow operations on one port never overlap.
//
// Contract:
// - `check` answers nullopt to go on, or the method's return value when it
//   refuses (nothing has been written then).  `plan` is a value with a
//   `device_id` member (the port's DeviceID, the operation lock's key) and
//   never holds a catalogue pointer: a rebuild may replace every entry
//   between the phases, so `record` finds what it changes anew.
// - `run` touches no catalogue, takes no agent lock and no state of the
//   provider object, and ends within a bound of its own.
// - When another operation keeps the port for longer than
//   kPortOperationWait, the method answers `operation.busy` after
//   `operation.busy_text` and the holder's name, and runs nothing.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "agent/Port_Operation_Lock.h"
#include "agent/Service_Lock.h"
#include "framework/Provider_Proc.h"
#include "framework/Thread_Context.h"
#include "logging/Log.h"

namespace cimple {

// How long a method waits for another operation on its port to end.
inline constexpr std::chrono::milliseconds kPortOperationWait{2000};

struct Port_Operation {
  const char* name;       // the holder's name while it runs ("firmware flash")
  uint32 busy;            // the return value when the port stays held
  const char* busy_text;  // logged at NRV_ERR with the name of the holder
};

template <class Plan, class Call, class Check, class Run, class Record>
int serve_port_operation(Call& call, const Port_Operation& operation, Check&& check, Run&& run, Record&& record) {
  Plan plan;
  {
    const Service_Lock lock;
    if (const std::optional<uint32> refused = check(lock, plan)) {
      call.return_value.set(*refused);
      return INVOKE_METHOD_OK;
    }
  }
  std::optional<decltype(run(std::as_const(plan)))> outcome;
  {
    const Wait_Outside_Provider outside;  // the provider's other calls go on meanwhile
    const Port_Operation_Lock port(plan.device_id, operation.name, kPortOperationWait);
    if (port.held()) outcome.emplace(run(std::as_const(plan)));
    else NRV_LOG(NRV_ERR, "%s (the port is held by a %s)", operation.busy_text, port.holder().c_str());
  }
  if (!outcome) {
    call.return_value.set(operation.busy);
    return INVOKE_METHOD_OK;
  }
  const Service_Lock lock;
  call.return_value.set(static_cast<uint32>(record(lock, std::as_const(plan), *outcome)));
  return INVOKE_METHOD_OK;
}

}  // namespace cimple
