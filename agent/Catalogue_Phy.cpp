/*
 * Builds the 10GBaseT PHY classes for each port controller. create_phy_classes walks
 * m_NRVTAVO_PortController_map and calls phy_of for each controller. phy_of finds the controller's
 * NIC port through build.physical_ports, checks that the adapter offers 10GBaseT and its
 * statistics, and reads the PHY attributes and counters. It then inserts a physical component
 * under the controller, plus its setting data. A refused insert stops the walk, while other
 * nonzero results are kept and the walk goes on; the file also answers the cable-test support
 * query.
 */
#include "agent/Catalogue_Phy.h"

#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Physical_Port.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

constexpr int kPhyBadPort = 32768;
constexpr int kPhyInsertFailed = 32769;
constexpr int kPhyNoPorts = 33068;

using Phy = NRV_MethodWrapper::PhyAttributes;
using Counters = NRV_MethodWrapper::PhyStatistics;

// True only when the feature query succeeds and reports the feature available; a failed query
// counts as not offered.
bool offered(const HBA_NAME& handle, HBA_UINT32 feature) {
  bool available = false;
  return NRV_MethodWrapper::HasFeature(handle, feature, available) == RM_STATUS_SUCCESS && available;
}

// Reads the attribute as an optional integer and hands it to set_known.
template <class T>
void set_integer(Property<T>& property, const Phy& phy, HBA_UINT16 attribute) {
  set_known(property, phy.integer(attribute));
}

NRVTAVO_PHYPhysicalComponent* make_component(const String& controller_id, const Phy& phy, const Counters& counters) {
  auto* c = NRVTAVO_PHYPhysicalComponent::create(true);
  c->Tag.set(phy_component_tag(controller_id));
  c->ElementName.set(c->Tag.value);
  c->CreationClassName.set("NRVTAVO_PHYPhysicalComponent");
  c->Description.set(controller_id);
  set_integer(c->AutoNegotiationStatus, phy, RM_PA_PHY_AUTO_NEG_STATUS);
  set_integer(c->AutoNegotiationEnabled, phy, RM_PA_PHY_AUTO_NEG_ENABLE);
  set_integer(c->LinkPartnerAutoNegotiation, phy, RM_PA_PHY_LINK_PARTNER_AUTO_NEG);
  set_integer(c->Temperature, phy, RM_PA_PHY_TEMP);
  c->TemperatureUnit.set("Celsius");
  set_integer(c->OnlineLengthEstimation, phy, RM_PA_PHY_ONLINE_ESTIMATION);
  Property<String>* snr[] = {&c->PairA_SNR, &c->PairB_SNR, &c->PairC_SNR, &c->PairD_SNR};
  Property<uint32>* mse[] = {&c->PairA_AverageMSE, &c->PairB_AverageMSE, &c->PairC_AverageMSE, &c->PairD_AverageMSE};
  // Pairs A to D use consecutive attribute codes from the pair A code: pair 2 reads
  // RM_PA_PHY_PAIR_A_SNR + 2 and RM_PA_PHY_PAIR_A_AVG_MSE + 2, which fill PairC_SNR and
  // PairC_AverageMSE.
  for (HBA_UINT16 pair = 0; pair < 4; ++pair) {
    // SNR is set only when the raw value is present, and is stored as the text snrText makes of
    // it.
    if (const auto raw = phy.integer(RM_PA_PHY_PAIR_A_SNR + pair))
      snr[pair]->set(String(NRV_MethodWrapper::snrText(static_cast<HBA_INT32>(*raw))));
    set_integer(*mse[pair], phy, RM_PA_PHY_PAIR_A_AVG_MSE + pair);
  }
  set_integer(c->CableNVP, phy, RM_PA_PHY_CABLE_NVP);
  set_integer(c->LinkUPTime, phy, RM_PA_PHY_TIME_SINCE_LINK);
  if (!phy.configId.empty()) c->PHYConfigCRC.set(String(phy.configId));
  if (!phy.firmwareRevision.empty()) c->PHYFirmwareVersion.set(String(phy.firmwareRevision));
  // Counters are set unconditionally; after a failed statistics read they are the zeros of
  // Counters{}.
  c->LPPCFrameErrors.set(counters.counter(RM_PS_PHY_LDPC_ERRS));
  c->PhyCRC8Errors.set(counters.counter(RM_PS_PHY_CRC_ERRS));
  c->MDI_PLLEvents.set(counters.counter(RM_PS_PHY_MDI_PLL_EVENTS));
  c->MDI_LinkUpTime.set(counters.counter(RM_PS_PHY_MDI_LINK_UP_TIME));
  c->EMI10GEvents.set(counters.counter(RM_PS_PHY_EMI_10G_EVENTS));
  c->PHYFrames.set(counters.counter(RM_PS_PHY_FRAMES));
  c->MDI_CRC8Errors.set(counters.counter(RM_PS_PHY_MDI_CRC8_ERRS));
  return c;
}

NRVTAVO_PHYPhysicalComponentData* make_data(const String& controller_id, const Phy& phy) {
  auto* d = NRVTAVO_PHYPhysicalComponentData::create(true);
  d->InstanceID.set(format_text("NRV:TAVO PHY PhysicalComponentData:%s", controller_id.c_str()));
  d->ElementName.set(d->InstanceID.value);
  d->Description.set(controller_id);
  // Without the advertised-rate attribute all three line-rate properties stay unset; with it, each
  // is 1 or 0 from line_rates.
  if (const auto bits = phy.integer(RM_PA_PHY_LINE_RATE_ADVERTISED)) {
    const Line_Rates rates = line_rates(*bits);
    d->LineRateAdvertised_10G.set(rates.rate_10g);
    d->LineRateAdvertised_1G.set(rates.rate_1g);
    d->LineRateAdvertised_100MB.set(rates.rate_100mb);
  }
  set_integer(d->CableNVP, phy, RM_PA_PHY_CABLE_NVP);
  return d;
}

// The PHY classes of one controller: 0, or the failure to remember.
int phy_of(Catalogue_Build& build, const NRVTAVO_PortController& controller) NRV_REQUIRES_DATA_LOCK {
  // The first NIC port on the controller's physical port, as this build indexed it.
  const String* key = identifying(controller, kPortKey);
  // A controller without the port key, or whose key this build did not index, yields end() and so
  // gets no PHY classes.
  const auto found = key ? build.physical_ports.find(key->str()) : build.physical_ports.end();
  // No NIC port on the physical port is not an error; the controller just gets no PHY.
  if (found == build.physical_ports.end() || found->second.ethernet_port == nullptr) return 0;
  const auto* port = static_cast<const NRVTAVO_EthernetPort*>(found->second.ethernet_port);
  NRV_LOG(NRV_DBG, "Valid Functional Port found");
  const std::string name = port->DeviceID.value.c_str();
  HBA_NAME handle{};
  if (!port_handle(name, handle, "CreatePHYClasses::Id2HBAName failed", "CreatePHYClasses::str2HBAName failed"))
    return kPhyBadPort;
  // Either missing feature ends this controller with 0, not with a failure.
  if (!offered(handle, RM_FEATURE_TENGBASET)) {
    NRV_LOG(NRV_DBG, "10GBaseT feature is not supported for Port %s ", name.c_str());
    return 0;
  }
  if (!offered(handle, RM_FEATURE_TENGBASET_STATISTICS)) {
    NRV_LOG(NRV_DBG, "10GBaseT statistics is not supported for Port %s ", name.c_str());
    return 0;
  }
  Phy phy;
  if (NRV_MethodWrapper::GetPHYAttributes(handle, phy) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to get the attributes for port : %s", name.c_str());
    return 0;
  }
  int result = 0;
  Counters counters;
  // A failed statistics read does not stop the build: counters are reset to zero, the classes are
  // still made, and kPhyBadPort is answered unless an insert fails afterwards.
  if (NRV_MethodWrapper::GetPHYStatistics(handle, counters) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to get the statistics for port : %s", name.c_str());
    counters = Counters{};
    result = kPhyBadPort;
  }
  const String& id = controller.DeviceID.value;
  Instance* component = insert_instance(build.agent, make_component(id, phy, counters));
  // kPhyInsertFailed is the one status create_phy_classes treats as fatal.
  if (component == nullptr) return kPhyInsertFailed;
  if (associate<NRVTAVO_PHYComponent>(build, name, &controller, component) == nullptr) return kPhyInsertFailed;
  Instance* data = insert_instance(build.agent, make_data(id, phy));
  if (data == nullptr) return kPhyInsertFailed;
  if (associate<NRVTAVO_PHYPhysicalComponentSettingData>(build, name, component, data) == nullptr)
    return kPhyInsertFailed;
  return result;
}

const bool kRegistered = (set_feature_builder(Feature::kPhy, create_phy_classes), true);

}  // namespace

std::string phy_component_tag(const String& controller_id) {
  return format_text("NRV:TAVO PHY PhysicalComponent:%s", controller_id.c_str());
}

int is_diag_test_supported(const std::string& device_id, int test) {
  NRV_LOG(NRV_DBG, "NRVTAVO_TenGBaseT::ISDiagTestSupported");
  HBA_NAME handle{};
  // The name is converted before the test is checked, so a bad name answers kPhyBadPort whatever
  // `test` is.
  if (!port_handle(device_id, handle, "NRVTAVO_TenGBaseT::Id2HBAName failed", "NRVTAVO_TenGBaseT::str2HBAName failed"))
    return kPhyBadPort;
  if (test != kCableTest) {
    NRV_LOG(NRV_ERR, "NRVTAVO_TenGBaseT:: Unsupported Test: %d", test);
    return kPhyBadPort;
  }
  if (!offered(handle, RM_FEATURE_CABLE_NVP)) {
    NRV_LOG(NRV_ERR, "TDR test feature is not supported for Port %s", device_id.c_str());
    return kPhyBadPort;
  }
  return 0;
}

Line_Rates line_rates(HBA_UINT32 bits) {
  // Each flag is 1 when its bit is set: bits holding only RM_LINE_RATE_1G give {0, 1, 0}.
  return {(bits & RM_LINE_RATE_10G) ? 1u : 0u, (bits & RM_LINE_RATE_1G) ? 1u : 0u,
          (bits & RM_LINE_RATE_100MB) ? 1u : 0u};
}

int create_phy_classes(Catalogue_Build& build, const Function_View*) {
  NRV_LOG(NRV_DBG, "NRVTAVO_TenGBaseT::CreatePHYClasses");
  ProviderAgent& agent = build.agent;
  Instance_Map& controllers = agent.m_NRVTAVO_PortController_map;
  if (controllers.empty() || agent.m_NRVTAVO_EthernetPort_map.empty()) {
    NRV_LOG(NRV_DBG, "Unable to create the TAVO 10G-BaseT feature, No Physical/Logical Port exist");
    return kPhyNoPorts;
  }
  int result = 0;
  for (size_t c = 0; c < controllers.size(); ++c) {
    const int status = phy_of(build, *static_cast<const NRVTAVO_PortController*>(controllers[c]));
    // An insert failure ends the walk at once. Any other nonzero status overwrites result, so the
    // last failing controller's code is answered; for example, statuses 32768 then 0 answer 32768.
    if (status == kPhyInsertFailed) return status;
    if (status != 0) result = status;
  }
  return result;
}

}  // namespace cimple
