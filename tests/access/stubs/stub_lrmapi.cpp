// Test stand-in for liblrmapi: a few LRM_ functions, the RM_-only functions
// the module looks up in it, and controls for the initialisation test.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

#include "access/RM_Api.h"
#include "access/RM_SettingRecords.h"

namespace {
// Counts every entry into LRM_InitLib. It is atomic so that stub_init_calls can read it without
// taking the mutex.
std::atomic<int> g_initCalls{0};
// Guards the hold and in-init flags that g_cv waits on, and also guards the g_calls log that
// record appends to.
std::mutex g_mutex;
std::condition_variable g_cv;
// While this is true, LRM_InitLib blocks after announcing itself. Only stub_hold_init changes it.
bool g_holdInit = false;
// True while an LRM_InitLib call sits in its wait, so stub_wait_in_init can return once a caller
// is parked there.
bool g_inInit = false;

// Calls of the wrapper scenarios, in order ("name item value;" each).
std::string g_calls;
// When set, adding a send-target portal reports a clash with an existing portal that has a header
// digest. Removing the portal clears it.
bool g_portalHasDigests = false;
// Appends one entry of the form "call item value;". For example, record("ping", 10, 3260) appends
// "ping 10 3260;". An entry longer than 95 characters is cut short by snprintf.
void record(const char* call, HBA_UINT32 item = 0, HBA_UINT32 value = 0) {
  std::lock_guard<std::mutex> lock(g_mutex);
  char text[96];
  std::snprintf(text, sizeof text, "%s %u %u;", call, item, value);
  g_calls += text;
}

// Count-prefixed answer of `total` entries of `entry` bytes: 7 (count set)
// when `size` bytes cannot hold them.
RM_STATUS table(void* buffer, HBA_UINT32* size, HBA_UINT32 total, size_t entry) {
  // The first four bytes are the count, and the count is written even when the answer is too
  // small, so the buffer must hold at least those bytes. With total 40 and 16-byte entries, 4 +
  // 640 = 644 bytes are needed. A size of 100 answers 7 with the count set to 40. *size itself is
  // never updated.
  HBA_UINT32* count = static_cast<HBA_UINT32*>(buffer);
  if (*size < sizeof(HBA_UINT32) + total * entry) {
    *count = total;
    return 7;
  }
  *count = total;
  auto* bytes = static_cast<unsigned char*>(buffer) + sizeof(HBA_UINT32);
  // Entry i is filled with the byte i + 1, so entries can be told apart. The first entry is all
  // 0x01 and the fortieth is all 0x28.
  for (HBA_UINT32 i = 0; i < total; ++i) std::memset(bytes + i * entry, static_cast<int>(i + 1), entry);
  return 0;
}
}  // namespace

extern "C" {

// Controls: make LRM_InitLib wait until released, and observe it.
void stub_hold_init(int hold) {
  // The notify wakes a held LRM_InitLib so it re-checks the flag. The call leaves once hold is 0.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_holdInit = hold != 0;
  g_cv.notify_all();
}
// Returns once some LRM_InitLib call has set g_inInit. It returns at once if a call is already
// parked.
void stub_wait_in_init() {
  std::unique_lock<std::mutex> lock(g_mutex);
  g_cv.wait(lock, [] { return g_inInit; });
}
int stub_init_calls() { return g_initCalls.load(); }
// The status that every LRM_InitLib call returns, zero unless a test sets this exported variable.
RM_STATUS g_stub_init_result = 0;

// The count rises before the lock is taken. g_inInit is set and announced before the wait, so
// stub_wait_in_init can wake while this call is still held.
RM_STATUS LRM_InitLib(void) {
  g_initCalls.fetch_add(1);
  std::unique_lock<std::mutex> lock(g_mutex);
  g_inInit = true;
  g_cv.notify_all();
  g_cv.wait(lock, [] { return !g_holdInit; });
  g_inInit = false;
  return g_stub_init_result;
}

// For example, when wwn[7] is 5, feature 5 is offered. When wwn[6] is 0xEE the status is 190, but
// the flag is still written.
RM_STATUS LRM_GetHBAFeature(HBA_NAME name, HBA_UINT32 feature, HBA_UINT32* flag) {
  // Feature n is offered when n is named in the port name's last byte, or is 201/403.
  *flag = (feature == name.wwn[7] || feature == 201 || feature == 403) ? 1 : 0;
  return name.wwn[6] == 0xEE ? 190 : 0;
}

HBA_UINT32 RM_GetNumberOfLocalAdapters(void) { return 3; }

// A port whose first byte is 0x20 is local. A first byte of 0xFF answers status 5 after writing
// isLocal as 0.
RM_STATUS RM_IsLocalHBA(HBA_NAME name, HBA_UINT32* isLocal) {
  *isLocal = name.wwn[0] == 0x20 ? 1 : 0;
  return name.wwn[0] == 0xFF ? 5 : 0;
}

// Status 99 gives an empty text with success. Any other status gives "stub status N", cut to fit
// size.
RM_STATUS RM_StatusString(RM_STATUS status, char* text, HBA_UINT32 size) {
  if (status == 99) {
    if (size) text[0] = 0;
    return 0;
  }
  std::snprintf(text, size, "stub status %u", status);
  return 0;
}

RM_STATUS RM_GetVersion(HBA_UINT32 library, char* text, HBA_UINT32 size) {
  std::snprintf(text, size, library == 104 ? "dfc 5.2" : "12.4.270.9");
  return 0;
}

RM_STATUS RM_TiroVersion(char* text, HBA_UINT32 size) {
  std::snprintf(text, size, "3.1");
  return 0;
}

HBA_INT32 NrvGetBoardNumber(HBA_NAME) { return 7; }

// The ARP table is always empty. The count is 0 when the 4-byte header fits; otherwise the answer
// is 7 and nothing is written.
RM_STATUS LRM_Ini_GetARPTable(HBA_NAME, void* table, HBA_UINT32* size) {
  if (*size < sizeof(HBA_UINT32)) return 7;
  static_cast<RM_TABLE_HEADER*>(table)->count = 0;
  return 0;
}

// ---- Wrapper scenarios -------------------------------------------------------
const char* stub_calls() { return g_calls.c_str(); }
// Empties the call log between scenarios.
void stub_clear_calls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
}
void stub_set_portal_digests(int on) { g_portalHasDigests = on != 0; }

// Logs the first address byte and the port.
RM_STATUS LRM_Ping(HBA_NAME, const RM_IP_ADDRESS* address, HBA_UINT8* reachable) {
  record("ping", address->address[0], address->port);
  // 10.x.x.x answers; everything else is silent.
  *reachable = address->address[0] == 10 ? 1 : 0;
  return 0;
}
// A server whose first byte is 192 is refused with 33 after being logged.
RM_STATUS LRM_iSCSI_AddiSNSServer(HBA_NAME, const RM_IP_ADDRESS* address) {
  record("addisns", address->address[0], address->port);
  return address->address[0] == 192 ? 33 : 0;
}
RM_STATUS LRM_iSCSI_SetiSNSState(HBA_NAME, HBA_UINT32 enable) {
  record("isnsstate", enable);
  return 0;
}
// Logs the requested digests. When g_portalHasDigests is set, it writes headerDigest = 1 back into
// the caller's options and answers 116, so the caller sees the existing portal's setting.
RM_STATUS LRM_iSCSI_AddSendTargetPortal(HBA_NAME, const RM_IP_ADDRESS* address, HBA_UINT32,
                                        RM_ISCSI_LOGIN_OPTIONS* options, const RM_ISCSI_AUTH*) {
  record("addportal", options->headerDigest, options->dataDigest);
  if (!g_portalHasDigests) return 0;
  options->headerDigest = 1;  // what the existing portal carries
  (void)address;
  return 116;
}
// The properties are zeroed first, so only headerDigest reflects the stub state.
RM_STATUS LRM_iSCSI_GetSendTargetPortalProperties(HBA_NAME, const RM_IP_ADDRESS*, RM_ISCSI_PORTAL_PROPERTIES* props) {
  record("getportal");
  *props = RM_ISCSI_PORTAL_PROPERTIES{};
  props->loginOptions.headerDigest = g_portalHasDigests ? 1 : 0;
  return 0;
}
// Clearing the flag makes the next add of a portal succeed with 0.
RM_STATUS LRM_iSCSI_RemoveSendTargetPortal(HBA_NAME, const RM_IP_ADDRESS*) {
  record("removeportal");
  g_portalHasDigests = false;
  return 0;
}
RM_STATUS LRM_iSCSI_TargetLogout(HBA_NAME, const char*, const RM_ISCSI_SESSION_ID* session) {
  record("logout", session->sessionId, session->hasTargetAddress);
  return 0;
}

// Answers 7 without writing when the record does not fit. Otherwise the fabric and switch names
// are fixed and vlanId is always 1002. The VLAN-valid flag is set only when the port's wwn[5] is
// 1.
RM_STATUS LRM_CNA_FCOE_GetFCFConnectList(HBA_NAME name, void* record_, HBA_UINT32* size) {
  if (*size < sizeof(RM_FCF_CONNECT_LIST)) return 7;
  auto* list = static_cast<RM_FCF_CONNECT_LIST*>(record_);
  const HBA_NAME fabric{{0x10, 0x00, 0x00, 0x00, 0xC9, 0xAA, 0xBB, 0xCC}};
  const HBA_NAME sw{{0x20, 0x01, 0x00, 0x05, 0x1E, 0x0A, 0x0B, 0x0C}};
  list->fabricName = fabric;
  list->switchName = sw;
  list->flags = name.wwn[5] == 1 ? HBA_UINT32{RM_FCF_CONNECT_VLAN_VALID} : 0u;
  list->vlanId = 1002;
  return 0;
}
RM_STATUS LRM_CNA_FCOE_GetFIPParams(HBA_NAME, void* record_, HBA_UINT32* size) {
  if (*size < sizeof(RM_FIP_PARAMS)) return 7;
  auto* fip = static_cast<RM_FIP_PARAMS*>(record_);
  // A fixed FC-MAP of 0E FC 00, with VLAN 7.
  fip->fcMap[0] = 0x0E;
  fip->fcMap[1] = 0xFC;
  fip->fcMap[2] = 0x00;
  fip->cinVlanId = 7;
  return 0;
}
RM_STATUS LRM_CNA_FCOE_SetFCFConnectList(HBA_NAME, const void* record_, HBA_UINT32) {
  const auto* list = static_cast<const RM_FCF_CONNECT_LIST*>(record_);
  record("setfcf", list->flags, list->vlanId);
  return 0;
}
RM_STATUS LRM_CNA_FCOE_SetFIPParams(HBA_NAME, const void* record_, HBA_UINT32) {
  const auto* fip = static_cast<const RM_FIP_PARAMS*>(record_);
  // Packs the FC-MAP into one logged number. The bytes 0E FC 00 give 0x0EFC00, which is logged as
  // "setfip 982016 7;".
  record("setfip", (fip->fcMap[0] << 16) | (fip->fcMap[1] << 8) | fip->fcMap[2], fip->cinVlanId);
  return 0;
}

// Only checks the size. Nothing is written into the record.
RM_STATUS LRM_CNA_GetCEE_Params(HBA_NAME, void*, HBA_UINT32* size) {
  return *size >= RM_CEE_PARAMS_SIZE ? RM_STATUS{0} : RM_STATUS{7};
}
// Each setter made by this macro logs the item and value of its RM_CEE_ITEM under its own tag.
#define STUB_CEE_SETTER(fn, tag)                                          \
  RM_STATUS fn(HBA_NAME, const void* record_, HBA_UINT32) {               \
    const auto* item = static_cast<const RM_CEE_ITEM*>(record_);          \
    record(tag, item->item, item->value);                                 \
    return 0;                                                             \
  }
STUB_CEE_SETTER(LRM_CNA_SetDcbxPortVars, "dcbx")
STUB_CEE_SETTER(LRM_CNA_SetLldp, "lldp")
STUB_CEE_SETTER(LRM_CNA_SetPGSetting, "pgsetting")
#undef STUB_CEE_SETTER
RM_STATUS LRM_CNA_SetPFC(HBA_NAME, const void* record_, HBA_UINT32 size) {
  // Copies at most the first four bytes. A 2-byte record logs "pfc 2 N", where N holds just those
  // two bytes and the rest is zero.
  HBA_UINT32 first = 0;
  std::memcpy(&first, record_, size < 4 ? size : 4);
  record("pfc", size, first);
  return 0;
}
RM_STATUS LRM_CNA_SetTLV(HBA_NAME, HBA_UINT32 tlv, const void* value, HBA_UINT32) {
  // Logs the TLV id and the first four bytes of the value, read as one number.
  HBA_UINT32 v = 0;
  std::memcpy(&v, value, sizeof v);
  record("tlv", tlv, v);
  return 0;
}

// Six dump files; fewer slots answer 191 with the count needed.  A port
// whose second byte is 0x31 claims 2^31 files.
RM_STATUS LRM_GetDumpFileNames(HBA_NAME name, void* buffer) {
  // The leading count is both the number of slots offered and the answer, and it is logged before
  // being changed. An offer of 4 slots answers 191 with a count of 6. At 6 or more, the names
  // dump0.fat to dump5.fat fill RM_DUMP_FILE_NAME_SIZE slots after the count. A 0x31 port answers
  // 191 with 2147483648 for any smaller offer.
  HBA_UINT32* count = static_cast<HBA_UINT32*>(buffer);
  record("dumpnames", *count);
  const HBA_UINT32 held = name.wwn[1] == 0x31 ? 0x80000000u : 6;
  if (*count < held) {
    *count = held;
    return 191;
  }
  *count = 6;
  char* names = static_cast<char*>(buffer) + sizeof(HBA_UINT32);
  for (int i = 0; i < 6; ++i) std::snprintf(names + i * RM_DUMP_FILE_NAME_SIZE, RM_DUMP_FILE_NAME_SIZE, "dump%d.fat", i);
  return 0;
}

// A route table of 40 entries, built through table.
RM_STATUS LRM_Ini_GetRouteTable(HBA_NAME, void* buffer, HBA_UINT32* size) {
  return table(buffer, size, 40, sizeof(RM_ROUTE_ENTRY));
}
// Global driver parameters: success with a count beyond the records it was
// given room for (every name filled to the last byte, no terminator).
RM_STATUS LRM_GetDriverParamsGlobal(HBA_NAME, void* records, HBA_UINT32* count) {
  // Fills each of the *count records offered: every name byte is 'p', every help byte is 'h', and
  // currentValue is the index. It then reports 1000, so an offer of 3 records comes back with
  // three filled records and a count of 1000.
  auto* params = static_cast<RM_DRIVER_PARAM*>(records);
  for (HBA_UINT32 i = 0; i < *count; ++i) {
    std::memset(params[i].name, 'p', sizeof params[i].name);
    std::memset(params[i].help, 'h', sizeof params[i].help);
    params[i].currentValue = i;
  }
  *count = 1000;
  return 0;
}
// A port's driver parameters: always "too small", asking for more than any
// driver has.
RM_STATUS LRM_GetDriverParams(HBA_NAME, void*, HBA_UINT32* count) {
  *count = 0xFFFFFFFF;
  // Every call answers 7 and writes nothing into the records.
  return 7;
}
// Claims more ports than its buffer carries when asked for more room.
RM_STATUS RM_ListDeadNicPorts(void* buffer, HBA_UINT32* size) {
  // Needs room for the count plus one port, or it answers 7. It then claims 1000 ports while
  // writing a single port id.
  HBA_UINT32* count = static_cast<HBA_UINT32*>(buffer);
  if (*size < sizeof(HBA_UINT32) + sizeof(RM_DEAD_NIC_PORT)) return 7;
  *count = 1000;
  std::snprintf(static_cast<char*>(buffer) + sizeof(HBA_UINT32), sizeof(RM_DEAD_NIC_PORT::portId),
                "02-11-22-33-44-55");
  return 0;
}
// Logs only the length of the options string.
RM_STATUS LRM_GenerateCoreDump(HBA_NAME, const char* options) {
  record("coredump", static_cast<HBA_UINT32>(std::strlen(options)));
  return 0;
}

}  // extern "C"
