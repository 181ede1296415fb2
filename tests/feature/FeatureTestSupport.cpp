/*
 * Sets up feature tests against a real provider agent fed by the simulator. SetUp loads the sample
 * site, replaces the agent's builders so the adapter-map step seeds a small catalogue (host,
 * cards, chips, firmware, port controllers, FC or Ethernet ports) and the SAN steps do nothing,
 * then waits until the adapter maps are ready. runFeatures clears the feature classes and reruns
 * their builders on that catalogue, and snapshot records each class's model paths for comparison.
 * The Function records drawn from the Data adapters keep the seeding and the builders in step by
 * index. TearDown drops every agent reference and restores the default builders, so the next SetUp
 * starts with no agent.
 */
#include "FeatureTestSupport.h"

#include <unistd.h>

#include <cctype>
#include <fstream>

#include "access/NRV_Dump.h"
#include "agent/Catalogue_Access.h"
#include "data/NRV_DriverParameters.h"
#include "data/NRV_PortVirtualization.h"
#include "data/NRV_Transceiver.h"
#include "data/NRV_VitalProductData.h"
#include "data/NRV_Vpd.h"
#include "schema/Classes.h"
#include "sim/SimSite.h"

namespace feature_test {

using namespace cimple;

namespace {

// Gives an empty string when NRV_SITE is unset; sampleSite then opens an empty path and nlohmann
// parsing of the empty input throws.
std::string sitePath() {
  const char* site = std::getenv("NRV_SITE");
  return site ? site : "";
}

template <class C>
C* make() {
  return makeInstance<C>();
}

// Appends each pair to both arrays at once, so they stay parallel: entry k of descriptions names
// entry k of info.
void identify(Property<Array<String>>& descriptions, Property<Array<String>>& info,
              std::initializer_list<std::pair<const char*, std::string>> pairs) {
  Array<String> d, i;
  for (const auto& [description, value] : pairs) {
    d.append(description);
    i.append(String(value));
  }
  descriptions.set(d);
  info.set(i);
}

// Every port is keyed by the host system's creation class and name, and uses the function's
// identifier text as both DeviceID and Name.
template <class Port>
Port* port(const CIM_ComputerSystem& host, const Function& f, const char* creationClass) {
  auto* p = make<Port>();
  p->SystemCreationClassName.set(host.CreationClassName.value);
  p->SystemName.set(host.Name.value);
  p->CreationClassName.set(creationClass);
  p->DeviceID.set(String(f.id));
  p->Name.set(String(f.id));
  return p;
}

// The instances the catalogue frame makes before the feature builders run.
void seedCatalogue(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  // Runs in place of the adapter-map update, with the data lock already held as the annotation
  // requires; the maps are cleared before anything is inserted.
  agent.clearAdapterMaps();
  Agent_Catalogue catalogue(agent);
  auto* host = make<CIM_ComputerSystem>();
  host->CreationClassName.set("CIM_ComputerSystem");
  host->Name.set(kHostName);
  catalogue.insert(host);
  const Data& data = *Catalogue_Access(agent).data();
  // functionsOf yields one entry per adapter in getAdapters order, so functions[i] and
  // getAdapters()[i] describe the same adapter.
  const std::vector<Function> functions = functionsOf(data);
  for (size_t i = 0; i < functions.size(); ++i) {
    const Function& f = functions[i];
    const Adapter& adapter = *data.getAdapters()[i];
    // Functions on one card share a serial: card, chip and firmware are made only for the first
    // function with that serial, so two functions with serial S give one card.
    if (!findIn<NRVTAVO_Card>(catalogue.of<NRVTAVO_Card>(),
                              [&](const NRVTAVO_Card& c) { return textOf(c.NRVSerialNumber) == f.serial; })) {
      auto* card = make<NRVTAVO_Card>();
      card->Tag.set(String(f.serial));
      card->CreationClassName.set("NRVTAVO_Card");
      card->NRVSerialNumber.set(String(f.serial));
      catalogue.insert(card);
      auto* chip = make<NRVTAVO_Chip>();
      chip->Tag.set(String(f.chipTag));
      chip->CreationClassName.set("NRVTAVO_Chip");
      catalogue.insert(chip);
      auto* firmware = make<NRVTAVO_SoftwareIdentity>();
      firmware->InstanceID.set(String("NRV CNA Firmware:" + f.chipTag));
      firmware->Classifications.set(Array<uint16>{10});
      catalogue.insert(firmware);
    }
    // One controller per card and physical port; a second function on the same serial and port
    // reuses it and adds only its own port.
    const std::string controllerId = "TAVO Port Controller:" + f.serial + ":" + std::to_string(f.physicalPort);
    auto* controller = findIn<NRVTAVO_PortController>(
        catalogue.of<NRVTAVO_PortController>(), [&](const auto& pc) { return textOf(pc.DeviceID) == controllerId; });
    if (controller == nullptr) {
      controller = port<NRVTAVO_PortController>(*host, f, "NRVTAVO_PortController");
      controller->DeviceID.set(String(controllerId));
      catalogue.insert(controller);
      // Links the controller to the firmware instance whose InstanceID carries this function's
      // chip tag.
      const Instance* firmware = byInstanceID<NRVTAVO_SoftwareIdentity>(catalogue, "NRV CNA Firmware:" + f.chipTag);
      catalogue.insert(makeAssociation<NRVTAVO_ElementSoftwareIdentity>(firmware, controller));
    }
    // FCoE functions get an FC port that carries an adapter attribute as its IEEE address; other
    // functions get an Ethernet port whose permanent address is read from the first port, left
    // unset when the adapter has no ports.
    if (f.type == kFCoEAdapterType) {
      auto* fc = port<NRVTAVO_FCPort>(*host, f, "NRVTAVO_FCPort");
      identify(fc->IdentifyingDescriptions, fc->OtherIdentifyingInfo,
               {{"SerialNumber + Sub-AdapterID", f.chipTag},
                {"NORVANE:IEEE_ADDRESS", adapter.getAttributes()->text(531)}});
      catalogue.insert(fc);
      catalogue.insert(makeAssociation<NRVTAVO_FCControlledBy>(controller, fc));
    } else {
      auto* eth = port<NRVTAVO_EthernetPort>(*host, f, "NRVTAVO_EthernetPort");
      if (!adapter.getPorts().empty())
        eth->PermanentAddress.set(String(adapter.getPort(0)->getAttributes()->text(804)));
      identify(eth->IdentifyingDescriptions, eth->OtherIdentifyingInfo, {{"SerialNumber + Sub-AdapterID", f.chipTag}});
      catalogue.insert(eth);
      catalogue.insert(makeAssociation<NRVTAVO_ControlledBy>(controller, eth));
    }
  }
}

// Stands in for the SAN builders, so no SAN data is built, mapped or published.
void nothing(ProviderAgent&) {}

}  // namespace

// The classes the feature builders fill.
#define FEATURE_CLASSES(X)                                                                                     \
  X(NRVTAVO_Card) X(NRVTAVO_FRUVitalProductData) X(NRVTAVO_FRUElementVPD) X(NRVTAVO_VitalProductData)           \
  X(NRVTAVO_ResourcePool) X(NRVTAVO_HostedResourcePool) X(NRVTAVO_VirtualFCPort)                               \
  X(NRVTAVO_VPortHostedDependency) X(NRVTAVO_ElementAllocatedFromPool) X(NRVTAVO_Transceiver)                  \
  X(NRVTAVO_DriverParameterSettingData) X(NRVTAVO_DumpService) X(NRVTAVO_HostedDumpService)                    \
  X(NRVTAVO_DumpServiceAffectsElement) X(NRVTAVO_ExtFATDumpData) X(NRVTAVO_ElementExtFATDumpData)              \
  X(NRVTAVO_ExtFATDumpAdvancedData) X(NRVTAVO_ElementExtFATDumpAdvancedData)

// Holds the data mutex for the whole run; clearing every feature class first makes each call
// rebuild them rather than add to the previous run's instances.
void runFeatures(ProviderAgent& agent) {
  Auto_Mutex lock(ProviderAgent::m_DataMutex);
  Agent_Catalogue catalogue(agent);
#define FEATURE_CLEAR(C) catalogue.of<C>().clear();
  FEATURE_CLASSES(FEATURE_CLEAR)
#undef FEATURE_CLEAR
  const std::vector<Function> functions = functionsOf(*Catalogue_Access(agent).data());
  NRV_Vpd vpd(catalogue);
  for (uint32_t i = 0; i < functions.size(); ++i) {
    const Function& f = functions[i];
    auto* card = findIn<NRVTAVO_Card>(catalogue.of<NRVTAVO_Card>(),
                                      [&](const NRVTAVO_Card& c) { return textOf(c.NRVSerialNumber) == f.serial; });
    // A card that seeding made is updated in place; otherwise a new card is filled before it is
    // inserted.
    if (card != nullptr) {
      vpd.UpdateFRUToCard(*card, f.id, f.id, i);
      continue;
    }
    card = make<NRVTAVO_Card>();
    card->Tag.set(String(f.serial));
    card->CreationClassName.set("NRVTAVO_Card");
    card->NRVSerialNumber.set(String(f.serial));
    vpd.UpdateFRUToCard(*card, f.id, f.id, i);
    catalogue.insert(card);
  }
  for (const Function& f : functions) CreateVPD(catalogue, f.id.c_str());
  vpd.UpdateFRUToSoftwareInstance();
  NRV_PortVirtualization(catalogue).CreatePortVirtualizationClasses();
  for (const Function& f : functions) GetSffData(catalogue, f.id.c_str());
  // The first FCoE function also produces the global parameters (true), then every FCoE function
  // produces its own: two FCoE functions give three calls.
  bool global = true;
  for (const Function& f : functions)
    if (f.type == kFCoEAdapterType) {
      if (global) FCoEGetDriverParam(catalogue, f.id, true);
      global = false;
      FCoEGetDriverParam(catalogue, f.id, false);
    }
  NRV_Dump(catalogue).CreateDumpServiceClasses();
}

Snapshot snapshot(ProviderAgent& agent) {
  Auto_Mutex lock(ProviderAgent::m_DataMutex);
  Agent_Catalogue catalogue(agent);
  Snapshot out;
  // Maps each feature class name to a set of model paths; instances with no model path are left
  // out, and the set makes the comparison independent of insertion order.
  auto keys = [&](const char* name, const Instance_Map& map) {
    std::set<std::string>& set = out[name];
    for (size_t i = 0; i < map.size(); ++i) {
      std::string path;
      if (instance_to_model_path(map[i], path)) set.insert(path);
    }
  };
#define FEATURE_KEYS(C) keys(#C, catalogue.of<C>());
  FEATURE_CLASSES(FEATURE_KEYS)
#undef FEATURE_KEYS
  return out;
}

std::vector<Function> functionsOf(const Data& data) {
  std::vector<Function> out;
  for (const auto& adapter : data.getAdapters()) {
    Function f;
    f.type = adapter->getAdapterType();
    f.id = adapter->getIdentifierText();
    f.serial = adapter->getAttributes()->text(515);
    const std::string sub = adapter->getAttributes()->text(586);
    // Serial alone when the sub-adapter text is empty, otherwise joined with a colon: serial "S1"
    // and sub "2" give "S1:2".
    f.chipTag = sub.empty() ? f.serial : f.serial + ":" + sub;
    f.physicalPort = adapter->getAttributes()->integer(559);
    out.push_back(f);
  }
  return out;
}

nlohmann::json sampleSite() {
  std::ifstream in(sitePath());
  return nlohmann::json::parse(in);
}

void loadSite(const nlohmann::json& site) {
  // The process id in the name keeps concurrent test processes apart; the file is removed once
  // reload has returned.
  const std::string path = nrv_test::sysroot() + "/feature_site_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << site.dump(1);
  ASSERT_TRUE(nrvsim::SimSite::instance().reload(path)) << nrvsim::SimSite::instance().error();
  std::remove(path.c_str());
}

// A site without faults gains the array on the first call, since nlohmann's push_back turns a null
// value into an array.
void addFault(nlohmann::json& site, const nlohmann::json& rule) { site["faults"].push_back(rule); }

// Keeps only hex digits, upper-cased, so "10:00:00:90:fa:5c:2e:12" becomes "10000090FA5C2E12".
std::string plainHex(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void FeatureTest::SetUp() {
  // No agent may exist yet: the builders below must be installed before acquireLoaded creates it.
  ASSERT_EQ(ProviderAgent::peekInstance(), nullptr);
  loadSite(sampleSite());
  // The real adapter data set; the seeded catalogue; no SAN.
  Catalogue_Builders builders = ProviderAgent::defaultBuilders();
  builders.update_adapter_maps = seedCatalogue;
  builders.build_san_data = builders.update_san_maps = builders.publish_san_maps = nothing;
  ProviderAgent::useBuilders(builders);
  ASSERT_TRUE(ProviderAgent::acquireLoaded());
  m_Agent = ProviderAgent::peekInstance();
  // Builds, waits for the adapter maps and for fetching to go idle, and only then reads the
  // functions under the data lock; capture is armed and reset last so setup messages are not
  // counted.
  m_Agent->BuildCimpleInfo();
  {
    Unique_Lock ready(ProviderAgent::m_AdapterMapsReadyMutex);
    m_Agent->waitForAdapterMaps(ready);
  }
  nrv_test::wait_fetch_idle(*m_Agent);
  m_Catalogue = std::make_unique<Agent_Catalogue>(*m_Agent);
  cimple::Auto_Mutex lock(data());
  m_Functions = functionsOf(*Catalogue_Access(*m_Agent).data());
  ASSERT_FALSE(m_Functions.empty());
  capture.arm();
  capture.reset();
}

void FeatureTest::TearDown() {
  m_Catalogue.reset();
  while (ProviderAgent::refCount() > 0) ProviderAgent::releaseRef();
  ProviderAgent::useBuilders(ProviderAgent::defaultBuilders());
}

// n counts from zero among functions of the given type in adapter order; asking for more than
// there are throws logic_error.
const Function& FeatureTest::nth(uint32_t type, size_t n) const {
  for (const Function& f : m_Functions)
    if (f.type == type && n-- == 0) return f;
  throw std::logic_error("the site has too few functions of that kind");
}

// Returns marker strings rather than failing, so a missing, non-string, array or null property
// shows up in the EXPECT_EQ message.
std::string text(const Instance* instance, const char* name) {
  const Meta_Property* mp = instance ? find_property(instance->meta_class, name) : nullptr;
  if (mp == nullptr || mp->type != STRING || is_array(mp)) return "<no such property>";
  const auto& p = *static_cast<const Property<String>*>(slot(instance, mp->offset));
  return p.is_null() ? "<null>" : p.value.str();
}

void expectTexts(const Instance* instance, std::initializer_list<std::pair<const char*, std::string>> expected) {
  ASSERT_NE(instance, nullptr);
  for (const auto& [name, value] : expected) EXPECT_EQ(text(instance, name), value) << name;
}

// A null array gives an empty vector, the same as an empty array.
std::vector<std::string> texts(const Property<Array<String>>& array) {
  std::vector<std::string> out;
  if (!array.is_null())
    for (const String& s : array.value) out.push_back(s.str());
  return out;
}

}  // namespace feature_test
