// Diagnostics, firmware download, reset and dumps.  A started diagnostic runs
// as its port's plan says (sim/SiteModel.h DiagPlan): by default its first
// DiagGetResults reports the finished run.
#include <algorithm>

#include "sim/RmCommon.h"

namespace nrvsim::rm {
namespace {

enum DiagKind : uint32_t { kLoopback = 1, kPciLoopback, kEcho, kPost, kTdr };

// Records a new run under a fresh handle and returns it; nothing runs here, since DiagGetResults
// plays the run out from the port's plan. A TDR needs a 10GBASE-T port and any kind needs an
// enabled port. A cycle count of 0 is stored as 1, so such a run later reports 1 cycle complete
// and 12 ms.
RM_STATUS start(HBA_NAME name, DiagKind kind, uint32_t cycles, HBA_UINT32* handle, bool external = false) {
  if (handle == nullptr) return kStatusBadArgument;
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const PhysicalPort& port = card_of(s, r).ports[at(s, r).port];
    if (kind == kTdr && !port.is_10gbaset) return RM_STATUS_NOT_SUPPORTED;
    if (!port.enabled) return RM_STATUS_ERROR;
    // Post-increment: this run takes the counter's current value and the next start gets the one
    // after it.
    const uint32_t h = s.next_diag_handle++;
    s.diagnostics[h] = DiagRun{to_wwn(name), kind, cycles == 0 ? 1 : cycles, external};
    *handle = h;
    return RM_STATUS_SUCCESS;
  });
}

// Only types 0, 2, 3 and 4 pass, so 1 is refused like 5. Type 0 marks the run external, and an
// external run finishes with result 2 unless the port has a loopback plug.
RM_STATUS loopback(HBA_NAME name, HBA_UINT32 type, HBA_UINT32 cycles, HBA_UINT32* handle) {
  // 0 external, 2 DMA, 3 MAC, 4 PHY
  if (type != 0 && (type < 2 || type > 4)) return kStatusBadValue;
  // This check takes the site lock on its own, before start takes it again. Any non-success,
  // including kStatusNoSuchAdapter for an unknown name, becomes DIAG_NOT_AVAILABLE. Cards with
  // diag_version 3 or lower refuse loopback.
  const bool available = on_function(name, [](Site& s, FunctionRef r) -> RM_STATUS {
    return card_of(s, r).diag_version > 3 ? RM_STATUS_SUCCESS : RM_STATUS_DIAG_NOT_AVAILABLE;
  }) == RM_STATUS_SUCCESS;
  if (!available) return RM_STATUS_DIAG_NOT_AVAILABLE;
  return start(name, kLoopback, cycles, handle, type == 0);
}

// The adapter checks run before start, so a null handle on a non-FCoE function answers
// ITEM_NOT_OFFERED rather than kStatusBadArgument. The target must be one of this function's FC
// targets, matched by port name.
RM_STATUS echo(HBA_NAME name, HBA_NAME target, HBA_UINT32 cycles, HBA_UINT32* handle) {
  const RM_STATUS st = on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const Function& fn = at(s, r);
    if (fn.kind != Kind::kFcoe) return RM_STATUS_ITEM_NOT_OFFERED;
    if (!card_of(s, r).ports[fn.port].link_up) return RM_STATUS_ERROR;
    const bool known = std::any_of(fn.fc_targets.begin(), fn.fc_targets.end(),
                                   [&](const FcTarget& t) { return t.wwpn == to_wwn(target); });
    // The casts give both branches of the conditional one type, since the two statuses come from
    // different enumerations.
    return known ? RM_STATUS(RM_STATUS_SUCCESS) : RM_STATUS(kStatusNotFound);
  });
  return st != RM_STATUS_SUCCESS ? st : start(name, kEcho, cycles, handle);
}

// Computes the path the dump would have; dump_files is not consulted. The buffer must hold the
// path plus its terminator, so a 40-character path needs size 41 or more. Otherwise nothing is
// written and the answer is MORE_DATA.
RM_STATUS fat_dump(HBA_NAME name, char* file, HBA_UINT32 size) {
  if (file == nullptr || size == 0) return kStatusBadArgument;
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const std::string path = s.library.dump_directory + "/" + card_of(s, r).serial + "_" +
                             wwn_plain(at(s, r).id) + "_fat.bin";
    if (path.size() >= size) return RM_STATUS_ERROR_MORE_DATA;
    put_text(file, size, path);
    return RM_STATUS_SUCCESS;
  });
}

// dump_files is one list for the whole site, shared by all functions. A name is numbered by the
// count held plus one, so with two held it ends "_3.dmp". After the push the oldest names are
// dropped from the front until the retention count holds; a retention of 0 leaves the list empty.
RM_STATUS new_dump(HBA_NAME name, const char* what) {
  return on_function(name, [&](Site& s, FunctionRef r) -> RM_STATUS {
    const std::string file = card_of(s, r).serial + "_" + wwn_plain(at(s, r).id) + "_" + what + "_" +
                             std::to_string(s.dump_files.size() + 1) + ".dmp";
    s.dump_files.push_back(file);
    while (s.dump_files.size() > s.library.dump_retention) s.dump_files.erase(s.dump_files.begin());
    return RM_STATUS_SUCCESS;
  });
}

}  // namespace

// The unnamed parameters are accepted and ignored, and all three loopback versions behave the
// same.
RM_STATUS handle_DiagLoopBackTest(HBA_NAME a1, HBA_UINT32 type, HBA_UINT32 cycles, HBA_UINT32, HBA_UINT32* h) {
  return loopback(a1, type, cycles, h);
}
RM_STATUS handle_DiagLoopBackTestV2(HBA_NAME a1, HBA_UINT32 type, HBA_UINT32 cycles, HBA_UINT32, HBA_UINT32* h,
                                    const char*) {
  return loopback(a1, type, cycles, h);
}
RM_STATUS handle_DiagLoopBackTestV3(HBA_NAME a1, HBA_UINT32 type, HBA_UINT32 cycles, HBA_UINT32, HBA_UINT32* h,
                                    HBA_UINT32, const char*) {
  return loopback(a1, type, cycles, h);
}
// Unlike loopback, PCI loopback has no diag_version check and is never external.
RM_STATUS handle_DiagPciLoopBackTest(HBA_NAME a1, HBA_UINT32 cycles, HBA_UINT32, HBA_UINT32* h) {
  return start(a1, kPciLoopback, cycles, h);
}
RM_STATUS handle_DiagPciLoopBackTestV2(HBA_NAME a1, HBA_UINT32 cycles, HBA_UINT32, HBA_UINT32* h, const char*) {
  return start(a1, kPciLoopback, cycles, h);
}
RM_STATUS handle_DiagEchoTest(HBA_NAME a1, HBA_NAME target, HBA_UINT32 cycles, HBA_UINT32, const char*,
                              HBA_UINT32* h) {
  return echo(a1, target, cycles, h);
}
RM_STATUS handle_DiagEchoTestV2(HBA_NAME a1, HBA_NAME target, HBA_UINT32 cycles, HBA_UINT32, const char*,
                                HBA_UINT32* h) {
  return echo(a1, target, cycles, h);
}
// POST and TDR always run one cycle.
RM_STATUS handle_DiagRunPOST(HBA_NAME a1, HBA_UINT32* h) { return start(a1, kPost, 1, h); }
RM_STATUS handle_DiagRunTDR(HBA_NAME a1, HBA_UINT32* h) { return start(a1, kTdr, 1, h); }

// Only the function that started a run may poll it. transmit and receive error counts come from
// the plan in every state. A run stays running while the plan's end is "never" or fewer than
// running_polls polls have passed; each such poll adds one. With running_polls 2 and 5 cycles,
// polls one and two answer DIAG_IN_PROGRESS with 1 and 2 cycles complete, and the third reports
// the finished run.
RM_STATUS handle_DiagGetResults(HBA_NAME a1, HBA_UINT32 handle, RM_DIAG_RESULT* result) {
  if (result == nullptr) return kStatusBadArgument;
  return SimSite::instance().with([&](Site& s) -> RM_STATUS {
    auto it = s.diagnostics.find(handle);
    if (it == s.diagnostics.end() || it->second.function != to_wwn(a1)) return kStatusNotFound;
    // The run's function is looked up again to reach its port. When that fails, the run is left in
    // the table.
    const auto ref = find_function(s, it->second.function);
    if (!ref) return kStatusNotFound;
    const PhysicalPort& port = card_of(s, *ref).ports[at(s, *ref).port];
    const DiagPlan& plan = port.diag;
    DiagRun& run = it->second;
    *result = RM_DIAG_RESULT{};
    result->transmitErrors = plan.transmit_errors;
    result->receiveErrors = plan.receive_errors;
    if (plan.end == "never" || run.polls < plan.running_polls) {
      ++run.polls;
      result->state = RM_DIAG_STATE_RUNNING;
      result->cyclesComplete = std::min(run.polls, run.cycles);
      return RM_STATUS_ERROR_DIAG_IN_PROGRESS;
    }
    // The run is copied because erasing the entry invalidates `run`. Once ended, a run is gone, so
    // a later poll of its handle answers kStatusNotFound.
    const DiagRun ended = run;
    s.diagnostics.erase(it);
    // A cancelled end reports only the state and the error counts; cyclesComplete stays 0.
    if (plan.end == "cancelled") {
      result->state = RM_DIAG_STATE_CANCELLED;
      return RM_STATUS_SUCCESS;
    }
    result->state = RM_DIAG_STATE_FINISHED;
    result->cyclesComplete = ended.cycles;
    // 5 cycles give 10 + 2 × 5 = 20 ms.
    result->timeToExecuteMs = 10 + 2 * ended.cycles;
    // The result text follows the final result: 0 gives "Success", anything else gives "Failure".
    result->result = ended.external && !port.loopback_plug ? 2 : plan.result;
    result->errorCycles = std::min(plan.error_cycles, ended.cycles);
    put_text(result->resultText, sizeof result->resultText, result->result == 0 ? "Success" : "Failure");
    // Only a TDR run reports the four pair lengths and statuses; other kinds leave them zeroed.
    if (ended.kind == kTdr) {
      for (size_t pair = 0; pair < 4; ++pair) {
        result->pairLengthCm[pair] = plan.pair_length_cm[pair];
        result->pairStatus[pair] = plan.pair_status[pair];
      }
    }
    return RM_STATUS_SUCCESS;
  });
}

// A run is removed whatever its state, after which GetResults for the handle answers
// kStatusNotFound.
RM_STATUS handle_DiagCancelDiagnostic(HBA_NAME a1, HBA_UINT32 handle) {
  return SimSite::instance().with([&](Site& s) -> RM_STATUS {
    auto it = s.diagnostics.find(handle);
    if (it == s.diagnostics.end() || it->second.function != to_wwn(a1)) return kStatusNotFound;
    s.diagnostics.erase(it);
    return RM_STATUS_SUCCESS;
  });
}

// The range 1–100 is checked before the adapter is looked up. The value is stored only on
// 10GBASE-T ports.
RM_STATUS handle_DiagSetNVP(HBA_NAME a1, HBA_UINT32 nvp) {
  if (nvp < 1 || nvp > 100) return kStatusBadValue;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    PhysicalPort& port = card_of(s, r).ports[at(s, r).port];
    if (!port.is_10gbaset) return RM_STATUS_ITEM_NOT_OFFERED;
    port.cable_nvp = nvp;
    return RM_STATUS_SUCCESS;
  });
}

// A converged adapter writes the image to flash and runs it from the next
// boot (or reset) on.
RM_STATUS handle_DownloadFirmware(HBA_NAME a1, HBA_UINT32 image, HBA_UINT32) {
  // The image must match the card's model. Only flash changes, and the running firmware stays
  // until ResetHBA; success is answered as REBOOT_REQUIRED.
  const auto found = imported(image);
  if (!found) return kStatusNotFound;
  return on_function(a1, [&](Site& s, FunctionRef r) -> RM_STATUS {
    Card& card = card_of(s, r);
    if (card.model != found->model) return firmware::kImageWrongModel;
    card.firmware.flash = found->version;
    return RM_STATUS_REBOOT_REQUIRED;
  });
}

// A reset starts the firmware on flash.
RM_STATUS handle_ResetHBA(HBA_NAME a1) {
  // The lambda has no declared return type, so the cast fixes it as RM_STATUS. Firmware belongs to
  // the card, so a reset through one function affects all of that card's functions. Empty flash
  // leaves the running firmware as it is.
  return on_function(a1, [](Site& s, FunctionRef r) {
    Firmware& fw = card_of(s, r).firmware;
    if (!fw.flash.empty()) fw.operational = fw.flash;
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// GenerateDump ignores its first argument and takes the adapter from the second.
RM_STATUS handle_GenerateDump(HBA_UINT32, HBA_NAME a2) { return new_dump(a2, "fat"); }
RM_STATUS handle_GenerateEfdDump(HBA_NAME a1, HBA_INT32, HBA_UINT32) { return new_dump(a1, "efd"); }
RM_STATUS handle_GenerateCoreDump(HBA_NAME a1, const char*) { return new_dump(a1, "core"); }

// A 32-bit count (in: room, out: names held) and 256-byte names; 191 when
// the room is too small.
RM_STATUS handle_GetDumpFileNames(HBA_NAME a1, void* buffer) {
  // The first 32 bits are read as the room and then overwritten with the count. With room 2 and 3
  // names held, only the count 3 is written and the answer is MORE_DATA. The caller then supplies
  // room for at least 3 slots after the count. Over-long names are cut to fit a slot. The function
  // is only checked for existence, because the list is site-wide.
  if (buffer == nullptr) return kStatusBadArgument;
  return on_function(a1, [&](Site& s, FunctionRef) -> RM_STATUS {
    HBA_UINT32 room = 0;
    std::memcpy(&room, buffer, sizeof room);
    const HBA_UINT32 count = static_cast<HBA_UINT32>(s.dump_files.size());
    std::memcpy(buffer, &count, sizeof count);
    if (room < count) return RM_STATUS_ERROR_MORE_DATA;
    auto* names = static_cast<char*>(buffer) + sizeof count;
    for (size_t i = 0; i < s.dump_files.size(); ++i)
      put_text(names + i * RM_DUMP_FILE_NAME_SIZE, RM_DUMP_FILE_NAME_SIZE, s.dump_files[i]);
    return RM_STATUS_SUCCESS;
  });
}

// Clears the list for the whole site, not just this function's dumps.
RM_STATUS handle_DeleteDumpFiles(HBA_NAME a1) {
  return on_function(a1, [](Site& s, FunctionRef) {
    s.dump_files.clear();
    return RM_STATUS(RM_STATUS_SUCCESS);
  });
}

// Both versions behave the same.
RM_STATUS handle_RetrieveFATDump(HBA_NAME a1, char* file, HBA_UINT32 size) { return fat_dump(a1, file, size); }
RM_STATUS handle_RetrieveFATDump2(HBA_NAME a1, char* file, HBA_UINT32 size) { return fat_dump(a1, file, size); }

}  // namespace nrvsim::rm
