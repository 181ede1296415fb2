// How the management library's exported names reach their implementations.
// Every paired operation `op` has a signature type Sig_op (from the one
// function table in access/RM_Functions.h) and a handler declaration
// `Sig_op handle_op;`.  Operations listed in NRVSIM_IMPLEMENTED get their
// calls forwarded to handle_op; every other operation answers 190 ("item not
// offered").  A handler defined with a signature other than the table's is a
// different overload, so the declared one stays undefined and the link fails:
// the table and the implementations cannot drift apart silently.
#pragma once

#include <type_traits>

#include "access/RM_Api.h"
#include "sim/SimSite.h"

namespace nrvsim::rm {

#define NRVSIM_SIG_(op, ...)                                \
  using Sig_##op = RM_STATUS(NRV_PP_PARAMS(__VA_ARGS__));   \
  Sig_##op handle_##op;                                     \
  struct Tag_##op {};
NRV_RM_PAIRED_FUNCTIONS(NRVSIM_SIG_)
#undef NRVSIM_SIG_

// The paired operations this library implements (the rest answer 190).
#define NRVSIM_IMPLEMENTED(X)                                                              \
  X(InitLib) X(ExitLib) X(GetHBAAttributes) X(GetPortAttributes) X(GetPortState)           \
  X(GetPortStatistics) X(GetHBAFeature) X(GetHBAFeatureList) X(GetDriverType) X(GetVPD)    \
  X(GetVPDV2) X(GetSffData) X(DiagReadPCIRegistersV2) X(Ini_GetNetworkProperties)          \
  X(Ini_SetNetworkProperties) X(iSCSI_GetInitiatorProperties)                              \
  X(iSCSI_SetInitiatorProperties) X(iSCSI_GetTargets) X(iSCSI_GetSessions)                 \
  X(iSCSI_GetSessionInfo) X(iSCSI_GetLuns) X(iSCSI_GetLunProperties) X(iSCSI_AddTarget)    \
  X(iSCSI_RemoveTarget) X(iSCSI_TargetLogin) X(iSCSI_TargetLogout)                         \
  X(iSCSI_AddSendTargetPortal) X(iSCSI_RemoveSendTargetPortal) X(iSCSI_AddiSNSServer)      \
  X(iSCSI_RemoveiSNSServer) X(iSCSI_GetiSNSServers) X(iSCSI_SetiSNSState)                  \
  X(GetDriverParams) X(GetDriverParamsGlobal) X(SetDriverParam) X(VPList)                  \
  X(VPGetAttributes) X(ReadWWN) X(ChangeWWN) X(RestoreWWN) X(GetWWNCapability)             \
  X(SetPortEnabled) X(DiagBeacon) X(DiagBeaconState) X(GetDumpDirectoryA)                  \
  X(SetDumpDirectory) X(GetDumpRetentionCount) X(SetDumpRetentionCount)                    \
  X(GetFcpTargetMapping) X(ScsiInquiry) X(ScsiReadCapacity) X(SetOASLunState)                \
  X(DiagLoopBackTest) X(DiagLoopBackTestV2) X(DiagLoopBackTestV3) X(DiagPciLoopBackTest)     \
  X(DiagPciLoopBackTestV2) X(DiagEchoTest) X(DiagEchoTestV2) X(DiagRunPOST) X(DiagRunTDR)    \
  X(DiagGetResults) X(DiagCancelDiagnostic) X(DiagSetNVP) X(DownloadFirmware) X(ResetHBA)    \
  X(GenerateDump) X(GenerateEfdDump) X(GenerateCoreDump) X(GetDumpFileNames)                 \
  X(DeleteDumpFiles) X(RetrieveFATDump) X(RetrieveFATDump2) X(iSCSI_AddBootTarget)         \
  X(iSCSI_SetBootSession) X(iSCSI_GetTargetLoginAuthProperties)                              \
  X(iSCSI_SetTargetLoginAuthProperties) X(iSCSI_SetTargetProperties)                         \
  X(iSCSI_GetSendTargetPortalProperties) X(iSCSI_SetSendTargetPortalProperties) X(Ping)      \
  X(CNA_FCOE_GetFIPParams) X(CNA_FCOE_SetFIPParams) X(CNA_FCOE_GetFCFConnectList)            \
  X(CNA_FCOE_SetFCFConnectList) X(CNA_FCOE_GetFcfList) X(CNA_GetCEE_Params)                  \
  X(CNA_GetPGPriorityBitmaps) X(CNA_SetPGPriorityBitmaps) X(CNA_SetPGPriorityBitmapsExt)     \
  X(CNA_SetPGBandwidth) X(CNA_SetPFC) X(CNA_SetDcbxPortVars) X(CNA_SetLldp)                  \
  X(CNA_SetPGSetting) X(CNA_SetTLV) X(CNA_GetTLV) X(GetQoS) X(SetQoS) X(SetAdapterAttribute) \
  X(SetBootBiosState) X(SetNetbootParams) X(SetPhyPortSpeedSettings) X(GetServerAttributes) \
  X(RegisterForAdapterPortEvents) X(UnRegisterForAdapterPortEvents) X(SetDebugTraces)        \
  X(VPDelete) X(Get_VG_EventLogConfigDataAll) X(GetOASLunList) X(iSCSI_GetPortStatistics)    \
  X(GetAdapterPortConfig) X(ListProfiles) X(GetVirtualFunctionList) X(GetVirtualFunctionProperties) \
  X(GetChannelMgmtCNAInfo) X(SetChannelMgmtCNAInfo) X(GetChannelMgmtPortInfo)                \
  X(SetChannelMgmtPortInfo) X(Set_VG_EventLogTraceLevel) X(Set_VG_EventLogConfigDataModule)     \
  X(Set_VG_DefaultLoggingConfig)

// The implemented operations that change the site (see SimSite::change): a
// call that answers 0 is kept for the next call and the next process over the
// same system root.  An operation that changes anything in the site model
// (a setting, a list, a diagnostic handle, a dump name) belongs here, or
// another process's change would overwrite it.
#define NRVSIM_CHANGING(X)                                                                   \
  X(ChangeWWN) X(RestoreWWN) X(SetDriverParam) X(SetOASLunState) X(VPDelete)                 \
  X(SetPortEnabled) X(DiagBeacon) X(SetDumpDirectory) X(SetDumpRetentionCount)               \
  X(RegisterForAdapterPortEvents) X(UnRegisterForAdapterPortEvents) X(SetDebugTraces)        \
  X(Ini_SetNetworkProperties) X(iSCSI_SetInitiatorProperties) X(iSCSI_AddTarget)             \
  X(iSCSI_RemoveTarget) X(iSCSI_TargetLogin) X(iSCSI_TargetLogout)                           \
  X(iSCSI_AddSendTargetPortal) X(iSCSI_RemoveSendTargetPortal) X(iSCSI_AddiSNSServer)        \
  X(iSCSI_RemoveiSNSServer) X(iSCSI_SetiSNSState) X(iSCSI_AddBootTarget)                     \
  X(iSCSI_SetBootSession) X(iSCSI_SetTargetLoginAuthProperties) X(iSCSI_SetTargetProperties) \
  X(iSCSI_SetSendTargetPortalProperties) X(CNA_FCOE_SetFIPParams)                            \
  X(CNA_FCOE_SetFCFConnectList) X(CNA_SetPGPriorityBitmaps) X(CNA_SetPGPriorityBitmapsExt)   \
  X(CNA_SetPGBandwidth) X(CNA_SetPFC) X(CNA_SetDcbxPortVars) X(CNA_SetLldp)                  \
  X(CNA_SetPGSetting) X(CNA_SetTLV) X(SetQoS) X(SetAdapterAttribute) X(SetBootBiosState)     \
  X(SetNetbootParams) X(SetPhyPortSpeedSettings) X(DiagLoopBackTest) X(DiagLoopBackTestV2)   \
  X(DiagLoopBackTestV3) X(DiagPciLoopBackTest) X(DiagPciLoopBackTestV2) X(DiagEchoTest)      \
  X(DiagEchoTestV2) X(DiagRunPOST) X(DiagRunTDR) X(DiagGetResults) X(DiagCancelDiagnostic)   \
  X(DiagSetNVP) X(GenerateDump) X(GenerateEfdDump) X(GenerateCoreDump) X(DeleteDumpFiles)     \
  X(DownloadFirmware) X(ResetHBA) X(SetChannelMgmtCNAInfo) X(SetChannelMgmtPortInfo)        \
  X(Set_VG_EventLogTraceLevel) X(Set_VG_EventLogConfigDataModule) X(Set_VG_DefaultLoggingConfig)

template <class Tag>
struct Changes : std::false_type {};
#define NRVSIM_CHANGES_(op) \
  template <>               \
  struct Changes<Tag_##op> : std::true_type {};
NRVSIM_CHANGING(NRVSIM_CHANGES_)
#undef NRVSIM_CHANGES_

template <class Tag>
struct Dispatch {
  template <class... A>
  static RM_STATUS call(A...) {
    return RM_STATUS_ITEM_NOT_OFFERED;
  }
};

#define NRVSIM_DISPATCH_(op)                    \
  template <>                                   \
  struct Dispatch<Tag_##op> {                   \
    template <class... A>                       \
    static RM_STATUS call(A... a) {             \
      return handle_##op(a...);                 \
    }                                           \
  };
NRVSIM_IMPLEMENTED(NRVSIM_DISPATCH_)
#undef NRVSIM_DISPATCH_

// The function a call is addressed to, for fault rules that name an adapter.
inline std::optional<Wwn> addressee() { return std::nullopt; }
template <class First, class... Rest>
std::optional<Wwn> addressee(const First& first, const Rest&...) {
  if constexpr (std::is_same_v<First, HBA_NAME>) {
    Wwn w{};
    for (size_t i = 0; i < 8; ++i) w[i] = first.wwn[i];
    return w;
  } else {
    return std::nullopt;
  }
}

// Entry of every paired name: faults first, then the implementation (as one
// change of the site when the operation changes it).
template <class Tag, class... A>
RM_STATUS enter(const char* name, A... a) {
  SimSite& sim = SimSite::instance();
  if (auto st = sim.gate(name, RM_STATUS_ERROR, addressee(a...))) return *st;
  if constexpr (Changes<Tag>::value) return sim.change([&](Site&) { return Dispatch<Tag>::call(a...); });
  else return Dispatch<Tag>::call(a...);
}

}  // namespace nrvsim::rm
