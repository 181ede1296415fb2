/*
 * Serves the dump service's seven methods by resolving each call's Target to a catalogue port and
 * its library name through dump_target, then calling the library. The quick calls (listing,
 * deletion, trace level, restore) run whole inside serve_dump's locked callback. The three dumps
 * go through serve_dump_operation: the service, the Target and the method's own inputs are checked
 * under the lock into a Dump_Plan, the library call runs holding only the port, and a record step
 * then turns the status into the answer. A trace-level change or a restore then republishes the
 * dump setting classes.
 */
#include "providers/NRVTAVO_DumpService_Provider.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "access/NRV_Common.h"
#include "access/NRV_Dump.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_SrIov.h"
#include "agent/Kept_Status.h"
#include "providers/Port_Operation_Method.h"
#include "providers/Service_Method.h"
#include "schema/CIM_LogicalPort.h"
#include "schema/NRVTAVO_DownEthernetPort.h"
#include "schema/NRVTAVO_EthernetPort.h"
#include "schema/NRVTAVO_FCPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_DumpService_Provider;

// Returned when the Target is a known port but its DeviceID does not convert to the library's port
// name.
constexpr uint32 kPortNotResolved = 4097;
// Keeps library statuses apart from the method's own codes; kDump's busy-port refusal, built from
// RM_STATUS_ERROR, reaches the client as 40001.
constexpr uint32 library_failure(RM_STATUS status) { return 40000 + status; }
// The longest option text the library's core-dump field takes.
constexpr size_t kMaxCoreDumpOptions = 31;

// The refusal texts handed to serve_method and service_check by every method here; the second one
// is logged for an invalid service instance or Target.
Method_Texts texts() { return {nullptr, "Invalid instance of NRVTAVO_DumpService/Target"}; }

// The port behind a call's Target: a port of the catalogue with that
// DeviceID (with `down`, also a down Ethernet port), resolved to the
// library's name.  Plain values: a dump outlives the lock it was checked
// under.
struct Dump_Target {
  // Filled by deviceIdToHBAName; it stays zeroed unless dump_target returns kMethodDone.
  HBA_NAME port{};
  // Copied out of the Target so later steps, such as core-dump status recording and logging, can
  // still name the port after the catalogue lock used for the check is released.
  std::string device_id;
};

// An adapter port of the catalogue: an FC port, or an Ethernet port that is
// no virtual function (a function's port has no dump of its own).
bool adapter_port(const Service_Lock& lock, const std::string& device_id) {
  // An Ethernet match decides alone: a virtual function's port is refused here, and no FC port
  // with the same DeviceID is looked for.
  const auto* ethernet = with_device_id<NRVTAVO_EthernetPort>(lock, device_id);
  if (ethernet != nullptr) return !is_virtual_function(*ethernet);
  return with_device_id<NRVTAVO_FCPort>(lock, device_id) != nullptr;
}

// 0 with `out` filled; 32968 for a target that is no port of the catalogue,
// 4097 when its name does not convert (logged as "<method>::...failed").
uint32 dump_target(const Service_Lock& lock, const CIM_LogicalPort* target, const std::string& method, bool down,
                   Dump_Target& out) {
  // A null Target gives an empty DeviceID, which counts as unknown, so it ends in
  // kInvalidParameter instead of a dereference.
  out.device_id = target == nullptr ? std::string() : textOf(target->DeviceID);
  const bool known = !out.device_id.empty() && adapter_port(lock, out.device_id);
  bool down_port = false;
  // Down Ethernet ports are tried only for calls that pass down = true (only GenerateCoreDump
  // here), and only after the ordinary port lookup failed.
  if (!known && down && !out.device_id.empty()) {
    NRV_LOG(NRV_DBG, "Checking the Down EthernetPort");
    down_port = with_device_id<NRVTAVO_DownEthernetPort>(lock, out.device_id) != nullptr;
    if (down_port) NRV_LOG(NRV_DBG, "Valid Down EthernetPort");
  }
  if (!known && !down_port) {
    NRV_LOG(NRV_ERR, "Invalid TAVO Target Port");
    return kInvalidParameter;
  }
  // The two log texts name the failing step after the method, e.g. "GetDumpFileNames::Id2HBAName
  // failed".
  if (!deviceIdToHBAName(out.device_id.c_str(), out.port, (method + "::Id2HBAName failed").c_str(),
                         (method + "::str2HBAName failed").c_str()))
    return kPortNotResolved;
  return kMethodDone;
}

// A library call's answer: 0 after `done`, or 40000 + status after `failed`.
uint32 answer(RM_STATUS status, const char* done, const char* failed) {
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "%s", failed);
    return library_failure(status);
  }
  NRV_LOG(NRV_DBG, "%s", done);
  return kMethodDone;
}

std::string lower(std::string text) {
  // Passing each byte through unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A dump file the library names that a client may be shown: a plain name
// (no directory part, never "..") with one of a dump file's endings.
bool listed_dump_file(const std::string& name) {
  // Checked before the endings, so a name such as "../x.dmp" is refused even though its ending
  // matches.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    NRV_LOG(NRV_ERR, "Dump file name refused: it is not a plain file name");
    return false;
  }
  static const char* const kEndings[] = {".fat", "core", ".efd", ".txt", ".dmp", ".cee", ".bin"};
  // Each ending is compared with the last four characters: "fw.dmp" matches ".dmp" and "mycore"
  // matches "core"; a name shorter than four characters never matches.
  return name.size() >= 4 && std::any_of(std::begin(kEndings), std::end(kEndings), [&](const char* e) {
           return name.compare(name.size() - 4, 4, e) == 0;
         });
}

// The dump setting classes published anew after a trace change; 0, or the
// rebuild's result after its failure text.
uint32 republish_settings(const Service_Lock& lock) {
  // Rebuilds the dump setting classes so the catalogue shows what the adapter now holds; a nonzero
  // result goes back to the client unchanged.
  const uint32 rebuilt = feature_rebuild_dump_settings(lock.agent());
  if (rebuilt != 0) NRV_LOG(NRV_ERR, "Failed to create the Enhanced FAT Dump Setting classes for TAVO Card");
  return rebuilt;
}

// Runs `body(lock, call, target)` once the call's Target is a port of the
// catalogue; the refusal's code otherwise.
template <class Call, class Body>
int serve_dump(const Instance* self, Instance* call, const char* method, bool down, Body&& body) {
  // The Target check and body run inside the same Service_Lock callback, so the port that was
  // checked is the one body uses.
  return serve_method<NRVTAVO_DumpService, Call>(self, call, texts(), [&](const Service_Lock& lock, Call& c) -> uint32 {
    Dump_Target t;
    // Any nonzero refusal ends the call before body runs.
    if (const uint32 refused = dump_target(lock, c.Target, method, down, t)) return refused;
    return body(lock, c, t);
  });
}

// What a dump that runs on its port needs beyond its target.
struct Dump_Plan : Dump_Target {
  // Set to 1 only by GenerateExtFATDump's check for a RAM request; the other dumps leave it 0.
  HBA_INT32 snapshot = 0;  // GenerateExtFATDump: 1 RAM, 0 flash
  std::string options;     // GenerateCoreDump: the library's option text
};

// A dump keeps its port from other dumps, flashes and diagnostic runs.
constexpr Port_Operation kDump{"dump", library_failure(RM_STATUS_ERROR),
                               "Error: Another operation is running on the port. Please try again"};

// A dump that takes the adapter's time: the service and target checked as
// serve_dump does, then `check(call, plan)` (0 to go on), then `run(plan)`
// (a library status) holding only the port, then `record(lock, plan, status)`.
template <class Call, class Check, class Run, class Record>
int serve_dump_operation(const Instance* self, Instance* call, const char* method, bool down, Check&& check,
                         Run&& run, Record&& record) {
  // The typed call is captured by the check lambda, which reads its Target and inputs under the
  // lock before the dump runs.
  auto& c = *static_cast<Call*>(call);
  return serve_port_operation<Dump_Plan>(
      c, kDump,
      [&](const Service_Lock& lock, Dump_Plan& plan) -> std::optional<uint32> {
        // The checks chain so the first refusal wins: service, then Target (which fills plan),
        // then the method's own inputs.
        uint32 refused = service_check<NRVTAVO_DumpService>(lock, self, texts());
        if (refused == kMethodDone) refused = dump_target(lock, c.Target, method, down, plan);
        if (refused == kMethodDone) refused = check(c, plan);
        // An empty optional lets serve_port_operation go on to run; a value ends the call with
        // that code.
        if (refused == kMethodDone) return std::nullopt;
        return refused;
      },
      run, record);
}

}  // namespace

// Binds each CIM method name to the member that serves it.
std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_DumpService>(
      {{"GenerateExtFATDump", &Provider::GenerateExtFATDump},
       {"GetDumpFileNames", &Provider::GetDumpFileNames},
       {"DeleteDumpFiles", &Provider::DeleteDumpFiles},
       {"SetAdvancedFATDumpTraceLevel", &Provider::SetAdvancedFATDumpTraceLevel},
       {"RestoreAdvancedFATDumpSetting", &Provider::RestoreAdvancedFATDumpSetting},
       {"GenerateCoreDump", &Provider::GenerateCoreDump},
       {"RetrieveFATDump", &Provider::RetrieveFATDump}});
}

int Provider::GenerateExtFATDump(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_GenerateExtFATDump_method;
  return serve_dump_operation<Call>(
      self, call, "GenerateExtFATDump", false,
      [](const Call& c, Dump_Plan& plan) -> uint32 {
        // SSMode is required; a null mode is refused before the port is taken for the dump.
        if (c.SSMode.is_null()) {
          NRV_LOG(NRV_ERR, "Invalid instance of NRVTAVO_DumpService/Target/SSMode");
          return kInvalidParameter;
        }
        // Matching is by case-insensitive prefix: "RAM" and "ramdump" both select RAM (snapshot
        // 1), "Flash" keeps 0, and anything else is refused.
        const std::string mode = lower(c.SSMode.value.str());
        if (mode.rfind("ram", 0) == 0) {
          NRV_LOG(NRV_DBG, "SSMode : RAM");
          plan.snapshot = 1;
        } else if (mode.rfind("flash", 0) == 0) {
          NRV_LOG(NRV_DBG, "SSMode : FLASH");
        } else {
          NRV_LOG(NRV_ERR, "Invalid Mode passed, supported modes are ram and flash");
          return kInvalidParameter;
        }
        return kMethodDone;
      },
      [](const Dump_Plan& plan) {
        HBA_INT32 snapshot = plan.snapshot;
        // On a port the wrapper reports as a Tarnel CNA, the requested mode is replaced with -1 at
        // run time, so SSMode is checked but not passed on.
        if (NRV_MethodWrapper::IsTarnelCNA(plan.port) == 1) {
          NRV_LOG(NRV_DBG, "Tarnel CNA : Setting iSnapShotMode = -1");
          snapshot = -1;
        }
        return NRV_MethodWrapper::nrvcimDumpDiagnostic(plan.port, snapshot);
      },
      [](const Service_Lock&, const Dump_Plan&, RM_STATUS status) {
        return answer(status, "ExtFATDump file generated successfully", "Failed to generate the ExtFATDump file");
      });
}

int Provider::GetDumpFileNames(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_GetDumpFileNames_method;
  return serve_dump<Call>(self, call, "GetDumpFileNames", false,
                          [](const Service_Lock&, Call& c, const Dump_Target& t) -> uint32 {
    std::vector<std::string> files;
    // The library's whole list is fetched first; filtering follows, so a refused name only drops
    // out of the answer and never fails the call.
    const RM_STATUS status = NRV_MethodWrapper::GetDumpFileNames(t.port, files);
    if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to Get the DumpFileNames");
      return library_failure(status);
    }
    NRV_LOG(NRV_DBG, "GetDumpFileNames Succesful, NumberOfFileEntries : %d", static_cast<int>(files.size()));
    Array<String> listed;
    for (const std::string& name : files) {
      if (!listed_dump_file(name)) continue;
      // The logged index counts kept names, so it differs from the library's position once a name
      // has been dropped.
      NRV_LOG(NRV_DBG, "Filename[%d] = %s", static_cast<int>(listed.size()), name.c_str());
      listed.append(String(name));
    }
    // Set even when no name passed the filter, so a successful call returns an empty array.
    c.DumpFiles.set(listed);
    return kMethodDone;
  });
}

int Provider::DeleteDumpFiles(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_DeleteDumpFiles_method;
  return serve_dump<Call>(self, call, "DeleteDumpFiles", false, [](const Service_Lock&, Call&, const Dump_Target& t) {
    return answer(NRV_MethodWrapper::nrvcimDeleteDumpFiles(t.port), "ExtFATDump files deleted Succesfully",
                  "Failed to delete the dump files");
  });
}

int Provider::SetAdvancedFATDumpTraceLevel(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_SetAdvancedFATDumpTraceLevel_method;
  return serve_dump<Call>(self, call, "SetAdvancedFATDumpTraceLevel", false,
                          [](const Service_Lock& lock, Call& c, const Dump_Target& t) -> uint32 {
    // A null Mode counts as zero modes and is refused just below.
    const size_t modes = c.Mode.is_null() ? 0 : c.Mode.value.size();
    NRV_LOG(NRV_DBG, "TraceLevel size : %zu", c.TraceLevel.is_null() ? size_t{0} : c.TraceLevel.value.size());
    NRV_LOG(NRV_DBG, "Modes value size : %zu", modes);
    if (modes == 0) {
      NRV_LOG(NRV_ERR, "Modes are empty. Different Mode Supported are RAM|NVRAM|UART|TFTP.");
      return kInvalidParameter;
    }
    uint32_t level = 0;
    // The level is checked before the modes, so a bad level is reported even when the modes are
    // also wrong.
    if (c.TraceLevel.is_null() || NRV_Dump::TraceLevelFromName(c.TraceLevel.value.str(), level) != 0) {
      NRV_LOG(NRV_ERR, "Invalid TraceLevel passed, supported TraceLevels are All|EnterFunction|verbose|info|test|show|warning|error|fatal|always");
      return kInvalidParameter;
    }
    uint32_t flags = 0;
    // Every mode must convert to a nonzero flag; the flags are ORed, so naming "ram" twice gives a
    // single flag.
    for (const String& mode : c.Mode.value) {
      const uint32_t flag = NRV_Dump::ModeFlagFromName(mode.str());
      if (flag == 0) {
        NRV_LOG(NRV_ERR, "Invalid Mode, Supported Modes are ram|nvram|uart|tftp");
        return kInvalidParameter;
      }
      flags |= flag;
    }
    // Reached only with at least one valid mode and a valid level.
    const RM_STATUS status = NRV_MethodWrapper::nrvcimSetAdvancedDumpTraceLevel(t.port, level, flags);
    if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to set the trace level for the adapter : %s", t.device_id.c_str());
      return library_failure(status);
    }
    // The adapter has already taken the level; if the rebuild fails, its nonzero code is still
    // returned although the setting was applied.
    const uint32 rebuilt = republish_settings(lock);
    if (rebuilt == 0)
      NRV_LOG(NRV_DBG, "Successfully set the trace level to all the modules of adapter : %s", t.device_id.c_str());
    return rebuilt;
  });
}

int Provider::RestoreAdvancedFATDumpSetting(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_RestoreAdvancedFATDumpSetting_method;
  return serve_dump<Call>(self, call, "RestoreAdvancedFATDumpSetting", false,
                          [](const Service_Lock& lock, Call&, const Dump_Target& t) -> uint32 {
    // A library failure returns 40000 plus the status and skips the republish.
    if (const uint32 refused = answer(NRV_MethodWrapper::nrvcimRestoreDefaultSettings(t.port),
                                      "Restored the ExtFATDump settings Succesfully", "Failed to delete the dump files"))
      return refused;
    return republish_settings(lock);
  });
}

int Provider::GenerateCoreDump(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_GenerateCoreDump_method;
  return serve_dump_operation<Call>(
      self, call, "GenerateCoreDump", true,
      [](const Call& c, Dump_Plan& plan) -> uint32 {
        // Null or empty becomes "live", "down" becomes "dead", and any other text passes
        // unchanged.
        const std::string given = c.Options.is_null() ? std::string() : c.Options.value.str();
        plan.options = given.empty() ? "live" : given == "down" ? "dead" : given;
        // The limit applies to the mapped text the library gets; a 32-character option is refused,
        // never truncated.
        if (plan.options.size() > kMaxCoreDumpOptions) {
          NRV_LOG(NRV_ERR, "GenerateCoreDump: Options longer than %zu characters are not accepted",
                  kMaxCoreDumpOptions);
          return kInvalidParameter;
        }
        NRV_LOG(NRV_DBG, "GenerateCoreDump Inputs: Device Id: %s, Options String: %s ", plan.device_id.c_str(),
                plan.options.c_str());
        return kMethodDone;
      },
      [](const Dump_Plan& plan) { return NRV_MethodWrapper::nrvcimGetCoreDump(plan.port, plan.options); },
      [](const Service_Lock& lock, const Dump_Plan& plan, RM_STATUS status) -> uint32 {
        const char* id = plan.device_id.c_str();
        if (status == RM_STATUS_SUCCESS) {
          NRV_LOG(NRV_DBG, "CNA Generate core dump functionality completed for target %s", id);
          return kMethodDone;
        }
        // The port as the catalogue shows it (an Ethernet port, a down port, or
        // both) now and after every rebuild, the one a reboot status asks for too.
        remember_port_status(Kept_Status::kCoreDump, plan.device_id, library_failure(status));
        if (auto* port = with_device_id<NRVTAVO_EthernetPort>(lock, plan.device_id))
          port->CoreDumpStatus.set(library_failure(status));
        if (auto* down = with_device_id<NRVTAVO_DownEthernetPort>(lock, plan.device_id))
          down->CoreDumpStatus.set(library_failure(status));
        // A reboot-required status counts as success for the client, after its code has been
        // recorded on the ports and the catalogue has been rebuilt.
        if (status == RM_STATUS_REBOOT_REQUIRED) {
          NRV_LOG(NRV_DBG, "Generate core dump completed for target %s Please reboot the system. ", id);
          NRV_LOG(NRV_DBG, "Constructing the maps ");
          lock.rebuild(false);
          return kMethodDone;
        }
        NRV_LOG(NRV_ERR, "Error - in the generating core dump status=%d", static_cast<int>(status));
        return library_failure(status);
      });
}

int Provider::RetrieveFATDump(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DumpService_RetrieveFATDump_method;
  return serve_dump_operation<Call>(
      self, call, "RetrieveFATDump", false,
      [](const Call&, const Dump_Plan& plan) -> uint32 {
        // RetrieveFATDump takes no inputs beyond the Target, so its check only logs.
        NRV_LOG(NRV_DBG, "RetrieveFATDump::Target present: %s", plan.device_id.c_str());
        return kMethodDone;
      },
      [](const Dump_Plan& plan) {
        // The retrieved file name is not used; only the status reaches the client.
        std::string file;
        return NRV_MethodWrapper::nrvcimRetrieveFATDump(plan.port, file);
      },
      [](const Service_Lock&, const Dump_Plan&, RM_STATUS status) {
        return answer(status, "RetrieveFATDump done", "NRVTAVO_SoftwareInstallationService_Provider::RetrieveFATDump failed. ");
      });
}

}  // namespace cimple
