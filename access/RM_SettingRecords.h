// Records and numbers of the management library's setting calls (FIP, CEE,
// QoS, channel management, network boot, dump settings) whose layout only the
// method wrapper and whatever stands in for the library need to agree on.
//
// Contract: plain little-endian data, packed as the static_asserts state; a
// library standing in for the real one includes this header to answer these
// calls.  Fields marked "library's" may hold anything.
#pragma once

#include "access/RM_Types.h"

// ---- FCoE initialization protocol ----------------------------------------------
// LRM_CNA_FCOE_GetFCFConnectList / SetFCFConnectList.
enum : HBA_UINT32 { RM_FCF_CONNECT_VLAN_VALID = 0x20 };
struct RM_FCF_CONNECT_LIST {
  HBA_NAME fabricName;  //  0
  HBA_NAME switchName;  //  8
  HBA_UINT32 flags;     // 16 RM_FCF_CONNECT_VLAN_VALID: vlanId holds the VLAN
  HBA_UINT16 vlanId;    // 20
  HBA_UINT8 reserved[2];
};
static_assert(sizeof(RM_FCF_CONNECT_LIST) == 24);

// LRM_CNA_FCOE_GetFIPParams / SetFIPParams.
struct RM_FIP_PARAMS {
  HBA_UINT8 fcMap[3];    // 0
  HBA_UINT8 reserved;    // 3
  HBA_UINT32 cinVlanId;  // 4
  HBA_UINT8 library[8];  // 8 library's
};
static_assert(sizeof(RM_FIP_PARAMS) == 16);

// ---- Converged Ethernet (CEE / DCB) ------------------------------------------------
// One item written by LRM_CNA_SetDcbxPortVars, SetLldp, SetPFC or SetPGSetting.
enum : HBA_UINT32 {
  RM_CEE_DCBX_STATE = 1,
  RM_CEE_LLDP_TX_STATE = 2,
  RM_CEE_LLDP_RX_STATE = 3,
  RM_CEE_PFC_ENABLED = 4,
  RM_CEE_FCOE_PRIORITY = 5,
  RM_CEE_ISCSI_PRIORITY = 6,
  RM_CEE_ROCE_PRIORITY = 7,
};
struct RM_CEE_ITEM {
  HBA_UINT32 item;  // RM_CEE_*
  HBA_UINT32 value;
};
static_assert(sizeof(RM_CEE_ITEM) == 8);

// TLV numbers of LRM_CNA_SetTLV / GetTLV (4-byte value: 1 transmit, 0 not).
enum : HBA_UINT32 {
  RM_TLV_PORT_DESCRIPTION = 4,
  RM_TLV_SYSTEM_NAME = 5,
  RM_TLV_SYSTEM_DESCRIPTION = 6,
  RM_TLV_SYSTEM_CAPABILITIES = 7,
};

// LRM_CNA_GetCEE_Params answers an attribute blob (RM_CEE_PARAMS_SIZE bytes)
// of 32-bit values keyed by the RM_CEE_* item numbers above and these: the
// transmit flag of each TLV at RM_CEE_TLV_TRANSMIT + TLV number; the
// configured and the active (in force, as negotiated) priority bitmap of
// groups 0..7 and of group 15, the group bandwidths in percent and the PFC
// priority bitmap; the DCBX versions and the number of groups supported.
enum : HBA_UINT16 {
  RM_CEE_PG_CONFIGURED = 20,           // 20..27 groups, 28 group 15
  RM_CEE_PG_BANDWIDTH_CONFIGURED = 30,  // 30..37
  RM_CEE_PFC_CONFIGURED = 38,
  RM_CEE_DCBX_OPERATING_VERSION = 40,
  RM_CEE_DCBX_MAXIMUM_VERSION = 41,
  RM_CEE_PG_SUPPORTED = 42,
  RM_CEE_PG_ACTIVE = 50,               // 50..57 groups, 58 group 15
  RM_CEE_PG_BANDWIDTH_ACTIVE = 60,     // 60..67
  RM_CEE_PFC_ACTIVE = 68,
  RM_CEE_TLV_TRANSMIT = 100,
};
inline constexpr HBA_UINT16 RM_CEE_GROUP15_OFFSET = 8;  // group 15 follows groups 0..7

// Priority-group bitmaps: one bitmap of priorities per group 0..7, and group 15.
struct RM_PG_PRIORITY_BITMAPS {
  HBA_UINT8 groups[8];
  HBA_UINT8 group15;
  HBA_UINT8 reserved[3];
};
static_assert(sizeof(RM_PG_PRIORITY_BITMAPS) == 12);

// PFC: bitmap of the priorities with flow control.
struct RM_PFC_SETTING {
  HBA_UINT8 priorityBitmap;
  HBA_UINT8 reserved[3];
};
static_assert(sizeof(RM_PFC_SETTING) == 4);

// Group bandwidths in percent.
struct RM_PG_BANDWIDTH {
  HBA_UINT8 percent[8];
};
static_assert(sizeof(RM_PG_BANDWIDTH) == 8);

// ---- QoS limits (LRM_GetQoS / LRM_SetQoS) ------------------------------------------
struct RM_QOS_LIMITS {
  HBA_UINT32 maxBytesPerSecond;  // iSCSI
  HBA_UINT32 maxIOsPerSecond;    // iSCSI
  HBA_UINT32 maxBitsPerSecond;   // NIC bandwidth
  HBA_UINT32 reserved;
};
static_assert(sizeof(RM_QOS_LIMITS) == 16);

// ---- Adapter attributes the wrapper reads or writes ------------------------------
enum : HBA_UINT16 {
  RM_HA_NETBOOT_METHOD = 592,        // 32-bit: RM_NETBOOT_*
  RM_HA_NETBOOT_BOTH_METHODS = 593,  // 32-bit: 1 when both methods are offered
};
// The network-boot method an adapter reports; any other value: not applicable.
// LRM_SetNetbootParams names the method as text, "pxe" or "ibft".
enum : HBA_UINT32 {
  RM_NETBOOT_PXE = 1,
  RM_NETBOOT_IBFT = 2,
  RM_NETBOOT_NONE = 3,
};
// LRM_SetAdapterAttribute RM_PA_PHY_LINE_RATE_ADVERTISED: bits of the rates.
enum : HBA_UINT32 {
  RM_LINE_RATE_10G = 0x1,
  RM_LINE_RATE_1G = 0x2,
  RM_LINE_RATE_100MB = 0x4,
};

// ---- Firmware download statuses -------------------------------------------------------
enum : RM_STATUS {
  RM_STATUS_MAILBOX_BUSY = 17,
  RM_STATUS_MAILBOX_FAILED = 18,
};

// ---- SR-IOV virtual functions ------------------------------------------------------
// LRM_GetVirtualFunctionList: a 32-bit count (in: room, out: functions), then
// one entry per virtual function of the port; size argument in bytes.
struct RM_VF_ENTRY {
  HBA_UINT32 index;     //  0 the function's index on its port, from 0
  HBA_UINT32 reserved;  //  4
  HBA_NAME address;     //  8 the library's name of the function
};
static_assert(sizeof(RM_VF_ENTRY) == 16);
inline constexpr HBA_UINT32 RM_VF_MAX = 256;  // PCIe SR-IOV: at most 256 functions per port
// LRM_GetVirtualFunctionProperties: one function's properties; an empty
// answer (size 0) when the library knows none.
struct RM_VF_PROPERTIES {
  HBA_UINT32 busNumber;       //  0 PCI bus
  HBA_UINT32 functionNumber;  //  4 PCI function (routing ID within the bus)
  HBA_UINT8 mac[6];           //  8 permanent MAC address
  HBA_UINT16 vlanId;          // 14 0: none
  char serialNumber[32];      // 16 the card's serial number
};
static_assert(sizeof(RM_VF_PROPERTIES) == 48);

// ---- Server attributes (LRM_GetServerAttributes) -------------------------------------
// The record opens with the target operating-system text.
inline constexpr size_t RM_TARGET_OS_TEXT_SIZE = 41;  // 40 characters and the terminator
inline constexpr HBA_UINT32 RM_SERVER_ATTRIBUTES_SIZE = 512;

// ---- FCoE driver parameters (LRM_GetDriverParams / GetDriverParamsGlobal) ----------
// The count argument is a number of these records, in and out.
struct RM_DRIVER_PARAM {
  char name[32];              //   0
  HBA_UINT32 minValue;        //  32
  HBA_UINT32 maxValue;        //  36
  HBA_UINT32 defaultValue;    //  40
  HBA_UINT32 currentValue;    //  44
  HBA_UINT32 reserved0;       //  48
  char help[44];              //  52
  HBA_UINT32 exportFlag;      //  96
  HBA_UINT32 changeableType;  // 100
  HBA_UINT8 reserved1[28];    // 104 library's
};
static_assert(sizeof(RM_DRIVER_PARAM) == 132);
static_assert(offsetof(RM_DRIVER_PARAM, help) == 52);
static_assert(offsetof(RM_DRIVER_PARAM, changeableType) == 100);

// ---- Event-log (extended FAT dump) configuration ---------------------------------------
// LRM_Get_VG_EventLogConfigDataAll answers a header and one record per firmware
// module; the size argument is in bytes and "too small" (7) answers the size
// needed.  Mode i of a module is the flag 1 << i; trace levels are the
// library's numbers 1 (disable) to 11 (always).
enum : HBA_UINT32 {
  RM_EVENT_LOG_MODE_RAM = 0x1,
  RM_EVENT_LOG_MODE_UART = 0x2,
  RM_EVENT_LOG_MODE_NVRAM = 0x4,
  RM_EVENT_LOG_MODE_TFTP = 0x8,
};
inline constexpr size_t RM_EVENT_LOG_MODE_COUNT = 4;  // ram, uart, nvram, tftp

struct RM_EVENT_LOG_MODE_SETTING {
  HBA_UINT32 traceLevel;   // 0 library's numbering
  HBA_UINT32 portMask;     // 4 ports the mode logs for
  HBA_UINT32 pciFuncMask;  // 8 PCI functions the mode logs for
};
static_assert(sizeof(RM_EVENT_LOG_MODE_SETTING) == 12);

struct RM_EVENT_LOG_MODULE {
  char name[32];                                              //  0 NUL-terminated
  HBA_UINT32 modeFlags;                                       // 32 RM_EVENT_LOG_MODE_* the module logs to
  RM_EVENT_LOG_MODE_SETTING modes[RM_EVENT_LOG_MODE_COUNT];  // 36 by mode index; meaningful when its flag is set
};
static_assert(sizeof(RM_EVENT_LOG_MODULE) == 84);
static_assert(offsetof(RM_EVENT_LOG_MODULE, modes) == 36);

struct RM_EVENT_LOG_CONFIG_HEADER {
  HBA_UINT32 count;     // modules that follow
  HBA_UINT32 reserved;  // library's
};
static_assert(sizeof(RM_EVENT_LOG_CONFIG_HEADER) == 8);

// ---- Optimized-access (OAS) LUNs ---------------------------------------------------
// LRM_GetOASLunList: the header, then one entry per LUN of the port whose OAS
// state is on (the size protocol of every list: status 7 answers the bytes
// needed and the count wanted).  `lun` is the 64-bit LUN as SetOASLunState
// takes it, `option` the option it was enabled with.
struct RM_OAS_LUN_ENTRY {
  HBA_NAME initiatorWWPN;  //  0
  HBA_NAME targetWWPN;     //  8
  HBA_UINT64 lun;          // 16
  HBA_UINT32 option;       // 24
  HBA_UINT32 reserved;     // 28
};
static_assert(sizeof(RM_OAS_LUN_ENTRY) == 32);

struct RM_OAS_LUN_LIST_HEADER {
  HBA_UINT32 count;     // entries that follow
  HBA_UINT32 reserved;  // library's
};
static_assert(sizeof(RM_OAS_LUN_LIST_HEADER) == 8);

// ---- Channel management (virtual NIC functions of a port) ----------------------------
// LRM_GetChannelMgmtCNAInfo / SetChannelMgmtCNAInfo: the card's channel
// management.  A reply of no bytes means channel management is disabled.
// Modes are the library's numbers 1 to 5; bit n of availableModes offers
// mode n.  Words first, so that a writer of the configured mode (the first
// word) needs no other field.
enum : HBA_UINT32 {
  RM_CM_CAP_UMC = 0x1,  // the card runs universal multichannel: a port's LPVIDs may be set
};
struct RM_CM_CNA_INFO {
  HBA_UINT32 configuredMode;   //  0 the mode the card takes at its next start
  HBA_UINT32 currentMode;      //  4 the mode in force
  HBA_UINT32 availableModes;   //  8 bit n: mode n may be configured
  HBA_UINT32 currentState;     // 12 library's
  HBA_UINT32 configuredState;  // 16 library's
  HBA_UINT32 capabilities;     // 20 RM_CM_CAP_*
  HBA_UINT8 reserved[8];       // 24 library's
};
static_assert(sizeof(RM_CM_CNA_INFO) == 32);

// LRM_GetChannelMgmtPortInfo / SetChannelMgmtPortInfo: the header, then one
// channel record per channel (at most RM_CM_MAX_CHANNELS).  On reading, the
// mask's bits say what the port lets a caller configure; on writing the
// caller sets it to the one part it changes.
enum : HBA_UINT32 {
  RM_CM_UPDATE_LPVIDS = 4,
  RM_CM_UPDATE_BANDWIDTHS = 8,
  RM_CM_UPDATE_TYPES = 16,
  RM_CM_UPDATE_INNER_LPVIDS = 32,  // the LPVIDs of management mode 2
};
inline constexpr HBA_UINT32 RM_CM_MAX_CHANNELS = 16;
struct RM_CM_PORT_INFO_HEADER {
  HBA_UINT32 mask;   // 0 RM_CM_UPDATE_*
  HBA_UINT32 count;  // 4 channel records that follow
};
static_assert(sizeof(RM_CM_PORT_INFO_HEADER) == 8);

// Channel types the module tells apart; others are the library's.
enum : HBA_UINT32 {
  RM_CM_CHANNEL_NIC = 1,
  RM_CM_CHANNEL_NIC_ROCE = 8,
};
// One channel.  The library fixes type, state, LPVID, the bandwidths (in
// percent of the port) and the mode-2 LPVID at their offsets; the version
// (of the library's channel management, the same in every record of a
// port), the PCI function and the name fill the words between, and the MAC
// the eight bytes before the LPVID.
struct RM_CM_CHANNEL {
  HBA_UINT32 version;       //   0
  HBA_UINT32 type;          //   4 RM_CM_CHANNEL_* or the library's
  HBA_UINT32 function;      //   8 PCI function number
  HBA_UINT32 state;         //  12 library's
  HBA_UINT8 mac[6];         //  16
  HBA_UINT8 reserved0[2];   //  22
  HBA_UINT32 lpvid;         //  24 outer VLAN id
  HBA_UINT32 minBandwidth;  //  28
  HBA_UINT32 maxBandwidth;  //  32
  char name[32];            //  36 NUL-terminated virtual NIC name (modes 2 and 4)
  HBA_UINT32 innerLpvid;    //  68 the LPVID of management mode 2
  HBA_UINT8 reserved1[60];  //  72 library's
};
static_assert(sizeof(RM_CM_CHANNEL) == 132);
static_assert(offsetof(RM_CM_CHANNEL, type) == 4 && offsetof(RM_CM_CHANNEL, state) == 12);
static_assert(offsetof(RM_CM_CHANNEL, lpvid) == 24 && offsetof(RM_CM_CHANNEL, minBandwidth) == 28);
static_assert(offsetof(RM_CM_CHANNEL, maxBandwidth) == 32 && offsetof(RM_CM_CHANNEL, innerLpvid) == 68);
