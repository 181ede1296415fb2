/*
 * Makes the software identities of the catalogue and links each one to the host and to its
 * profile. The provider's identity takes its version from kNrvVersion and its library versions
 * from the kVersions table of readers. Its target operating systems come from setTargetOSTypes,
 * asked through the first port name that parses. Driver identities are built from the kDrivers row
 * picked by Driver_Kind and are deduplicated by looking up their cleaned InstanceID in the map;
 * the NIC and FCoE ones are also recorded in `build` through driver_slot. Firmware and flash-image
 * identities are made per chip and per card, and install() ties driver and firmware identities to
 * the host and the Software Inventory profile.
 */
#include "agent/Catalogue_Software.h"

#include <iterator>
#include <optional>

#include "access/NRV_CatalogueText.h"
#include "access/NRV_MethodWrapper.h"
#include "access/RM_Api.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// A case-sensitive substring test. Every operating-system match in setTargetOSTypes relies on it,
// so "linux" would not match "Linux".
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Installed on the host and conforming to the Software Inventory profile.
void install(Catalogue_Build& build, Instance* identity, const char* label) NRV_REQUIRES_DATA_LOCK {
  // Both associations share the same label, and neither answer is checked.
  associate<NRVTAVO_InstalledSoftwareIdentity>(build, label, build.host, identity);
  associate<NRVTAVO_SoftwareConformsToProfile>(build, label, find_profile(build.agent, Profile::kSoftwareInventory),
                                               identity);
}

// These adapt GetLibraryVersion, which takes a fixed selector, to the one-argument reader shape
// that Version_Row needs.
RM_STATUS dfc_version(std::string& v) { return NRV_MethodWrapper::GetLibraryVersion(104, v); }
RM_STATUS rmapi_version(std::string& v) { return NRV_MethodWrapper::GetLibraryVersion(102, v); }

// Pairs a reader with the member it fills and a printf format for its failure message, whose %d
// receives the reader's status.
struct Version_Row {
  RM_STATUS (*read)(std::string& version);
  Property<String> NRVTAVO_SoftwareIdentity::*property;
  const char* failure;
};
// create_provider_identity reads these rows in order. A failed read logs its message and leaves
// that property unset, and the later rows are still read.
const Version_Row kVersions[] = {
    {&NRV_MethodWrapper::GetTIROLibVersion, &NRVTAVO_SoftwareIdentity::LibTIROVersion,
     "Failed to get GetTIROLibVersion: returned with error - %d"},
    {&dfc_version, &NRVTAVO_SoftwareIdentity::LibDFCVersion, "Failed to get LibDFCVersion: returned with error - %d"},
    {&rmapi_version, &NRVTAVO_SoftwareIdentity::LibRMAPIVersion,
     "Failed to get LibRMAPIVersion: returned with error - %d"},
};

// kDrivers is indexed by Driver_Kind's value, so its rows must stay in kNic, kFcoe, kIscsi order.
// Only the iSCSI row has a null type_label, which means its identity gets no IdentityInfo pairs at
// all.
struct Driver_Row {
  const char* instance_format;     // driver name, version
  const char* description_format;  // driver name, version
  const char* name;
  const char* classification;
  const char* type_label;  // null: the identity carries no driver type
};
// In the order of Driver_Kind.
constexpr Driver_Row kDrivers[] = {
    {"NRV CNA: Driver %s v%s", "Driver:%s v%s", "Norvane CNA Driver", "CNA Driver", "NORVANE:NVNIC_DRIVER_TYPE"},
    {"NRV FCoE: Driver %s v%s", "Driver:%s v%s", "Norvane FCoE Driver", "FCoE Driver", "NORVANE:NVFC_DRIVER_TYPE"},
    {"NRV CNA: Driver %s v%s", "%s v%s", "CNA iSCSI Driver", "CNA iSCSI Driver", nullptr},
};

// Every kind other than FCoE maps to nic_driver, so callers leave iSCSI out.
Instance*& driver_slot(Catalogue_Build& build, Driver_Kind kind) {
  return kind == Driver_Kind::kFcoe ? build.fcoe_driver : build.nic_driver;
}

}  // namespace

void setTargetOSTypes(Instance* instance, const HBA_NAME& adapter) {
  NRV_LOG(NRV_DBG, "Entering setTargetOSTypes()");
  auto* identity = static_cast<NRVTAVO_SoftwareIdentity*>(instance);
  std::string os;
  // If the wrapper fails, neither TargetOSTypes nor TargetOperatingSystems is touched.
  if (const RM_STATUS status = NRV_MethodWrapper::getTargetOS_info(adapter, os); status != 0) {
    NRV_LOG(NRV_ERR, "getTargetOS_info failed with %d", static_cast<int>(status));
    return;
  }
  Array<uint16> types;
  bool other = false;
  // Each unmatched case appends 1 and marks the raw text so that it is added to
  // TargetOperatingSystems below.
  auto unknown = [&](const char* message) {
    if (message) NRV_LOG(NRV_DBG, "%s", message);
    types.append(1);
    other = true;
  };
  // Linux always gets 36 first and then one flavour value. RH and SL are each tested with x86_64
  // before they are tested alone. For example, "Linux RH x86_64" gives {36, 80}, while a Linux
  // text with neither RH nor SL gives {36, 1} and its text is recorded.
  if (contains(os, "Linux")) {
    NRV_LOG(NRV_DBG, "Entering Linux Section");
    types.append(36);
    if (contains(os, "RH") && contains(os, "x86_64")) types.append(80);
    else if (contains(os, "RH")) types.append(79);
    else if (contains(os, "SL") && contains(os, "x86_64")) types.append(85);
    else if (contains(os, "SL")) types.append(84);
    else unknown("Unknown flavour of Linux");
  } else if (contains(os, "VMware")) {
    types.append(104);
  } else if (contains(os, "Windows")) {
    // "2008" together with "R2" gives 103 whatever the x64 test says. "2008" without "R2" splits
    // on x64 into 77 or 76. A Windows text without "2008" falls to 1.
    const bool y2008 = contains(os, "2008"), x64 = contains(os, "x64"), r2 = contains(os, "R2");
    if (y2008 && x64 && !r2) types.append(77);
    else if (y2008 && !x64 && !r2) types.append(76);
    else if (y2008 && r2) types.append(103);
    else unknown("Unknown flavour of Windows");
  } else {
    unknown("Unsupported platforms");
  }
  // TargetOSTypes is replaced, not merged with an earlier value.
  identity->TargetOSTypes.set(types);
  if (other) {
    // TargetOperatingSystems is appended to and keeps its existing entries; a null property starts
    // a fresh list.
    Array<String> systems = identity->TargetOperatingSystems.is_null() ? Array<String>()
                                                                       : identity->TargetOperatingSystems.value;
    systems.append(String(os));
    identity->TargetOperatingSystems.set(systems);
  }
}

namespace {

// Answers the first port name that string2HBAName parses, taking adapters and ports in list order.
// There is no answer when the agent has no data or no port parses.
std::optional<HBA_NAME> first_adapter(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK {
  if (!build.agent.m_pData) return std::nullopt;
  for (const auto& adapter : build.agent.m_pData->getAdapters()) {
    HBA_NAME name{};
    // `name` is reset for each adapter but not for each port. A port whose name fails to parse
    // only moves the search to the next port.
    for (const auto& port : adapter->getPorts())
      if (string2HBAName(&name, port->getPortName().c_str()) == 1) return name;
  }
  return std::nullopt;
}

}  // namespace

bool create_provider_identity(Catalogue_Build& build) {
  // The four version parts are joined as "a.b.c-d"; {1, 2, 3, 4} gives "1.2.3-4". That text ends
  // the shared InstanceID, Name and ElementName.
  const std::string version =
      format_text("%d.%d.%d-%d", kNrvVersion[0], kNrvVersion[1], kNrvVersion[2], kNrvVersion[3]);
  const std::string name = "Norvane CMPI TAVO Provider v" + version;
  auto* identity = NRVTAVO_SoftwareIdentity::create(true);
  identity->InstanceID.set(name);
  identity->Name.set(name);
  identity->ElementName.set(name);
  identity->Description.set("Norvane CMPI TAVO Provider");
  identity->VersionString.set(version);
  identity->Manufacturer.set("Norvane Corporation");
  identity->Classifications.set({1});
  identity->ClassificationDescriptions.set({"CMPI TAVO CIM Provider"});
  identity->IdentityInfoType.set({"SoftwareID", "SoftwareStatus"});
  identity->IdentityInfoValue.set({"CMPI TAVO CIM Provider", "2"});
  // The server's attributes are asked through its first adapter; without one there is nothing to ask.
  if (const auto adapter = first_adapter(build)) setTargetOSTypes(identity, *adapter);
  for (const Version_Row& row : kVersions) {
    std::string text;
    if (const RM_STATUS status = row.read(text); status != 0)
      NRV_LOG(NRV_ERR, row.failure, static_cast<int>(status));
    else
      (identity->*row.property).set(text);
  }
  // A refused insert is logged as critical and ends the build, and no associations are made.
  build.provider_identity = insert_instance(build.agent, identity);
  if (build.provider_identity == nullptr) {
    NRV_LOG(NRV_CRIT, "NRVTAVO_SoftwareIdentity creation failed");
    return false;
  }
  // The install label carries the same version text, for example "...Provider v1.2.3-4)".
  associate<NRVTAVO_InstalledSoftwareIdentity>(build, "Software Identity (CMPI TAVO Provider v" + version + ")",
                                               build.host, build.provider_identity);
  associate<NRVTAVO_SoftwareConformsToProfile>(build, "CMPI TAVO Provider, Software",
                                               find_profile(build.agent, Profile::kSoftware),
                                               build.provider_identity);
  return true;
}

Instance* create_driver_identity(Catalogue_Build& build, const Function_View& fn, Driver_Kind kind) {
  // `kind` indexes kDrivers directly; see the table's ordering rule.
  const Driver_Row& row = kDrivers[static_cast<size_t>(kind)];
  const std::string& driver = fn.a.text(RM_HA_DRIVER_NAME);
  const std::string& version = fn.a.text(RM_HA_DRIVER_VERSION);
  auto* identity = NRVTAVO_SoftwareIdentity::create(true);
  // Only the InstanceID is set before the lookup; every other field is filled only when no
  // identity exists yet.
  identity->InstanceID.set(format_text(row.instance_format, driver.c_str(), version.c_str()));
  // Every function of a driver shares its identity, found by the key it is
  // stored under.
  cleanCatalogueText(identity);
  // A found identity makes the fresh object redundant, so it is destroyed. The slot is still
  // pointed at the found identity, and that identity is returned without new associations.
  if (Instance* existing = build.agent.m_NRVTAVO_SoftwareIdentity_map.lookup(identity)) {
    destroy(identity);
    if (kind != Driver_Kind::kIscsi) driver_slot(build, kind) = existing;
    return existing;
  }
  if (kind == Driver_Kind::kFcoe)
    NRV_LOG(NRV_DBG, "FCoE DriverName: %s, driverVersion: %s, driverManufacturer: %s", driver.c_str(),
            version.c_str(), fn.manufacturer().c_str());
  // With driver "d" and version "1.0", ElementName is "d v1.0". The Description follows the row's
  // format, which is "Driver:d v1.0" for the NIC and FCoE rows.
  identity->ElementName.set(format_text("%s v%s", driver.c_str(), version.c_str()));
  identity->Description.set(format_text(row.description_format, driver.c_str(), version.c_str()));
  identity->Name.set(row.name);
  set_known(identity->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  set_known(identity->VersionString, fn.a.knownText(RM_HA_DRIVER_VERSION));
  identity->Classifications.set({2});
  identity->ClassificationDescriptions.set({row.classification});
  if (row.type_label) {
    // For the NIC kind, the attribute value is replaced by what RM_GetDriverType reads from the
    // adapter. A nonzero answer drops the type, so no type pair is added.
    std::optional<uint32_t> type = fn.a.knownInteger(NRV_ATTR_DRIVER_TYPE);
    if (kind == Driver_Kind::kNic) {
      HBA_UINT32 read = 0;
      type = RM_GetDriverType(fn.adapter.getIdentifier(), &read) == 0 ? std::optional<uint32_t>(read) : std::nullopt;
    }
    // Pairs are added in this order, and set() writes values and types into the two properties as
    // matching arrays.
    Identity_Pairs identity_info;
    identity_info.add(fn.a.knownText(RM_HA_DRIVER_NAME), "NORVANE:DRIVER_NAME");
    identity_info.add(fn.a.knownText(RM_HA_DRIVER_VERSION), "NORVANE:DRIVER_VERSION");
    if (type) identity_info.add(std::to_string(*type), row.type_label);
    // SoftwareID repeats the cleaned InstanceID, so it matches the key the map stores.
    identity_info.add(identity->InstanceID.value.str(), "SoftwareID");
    identity_info.add("2", "SoftwareStatus");
    identity_info.set(identity->IdentityInfoValue, identity->IdentityInfoType);
  }
  // A refused insert returns null before the slot or the install associations are touched.
  Instance* inserted = insert_instance(build.agent, identity, "Insert Failed : m_NRVTAVO_SoftwareIdentity_map");
  if (inserted == nullptr) return nullptr;
  if (kind != Driver_Kind::kIscsi) driver_slot(build, kind) = inserted;
  install(build, inserted, "Driver, Software Inventory");
  return inserted;
}

Instance* create_firmware_identity(Catalogue_Build& build, const Function_View& fn, Instance* chip) {
  const std::string& operational = fn.a.text(RM_HA_OPERATIONAL_FIRMWARE_VERSION);
  const std::string& flash = fn.a.text(RM_HA_FIRMWARE_ON_FLASH);
  // The chip tag separates the identities of different chips that run the same firmware version.
  const std::string tag = fn.chip_tag();
  auto* identity = NRVTAVO_SoftwareIdentity::create(true);
  // An empty flash version falls back to the operational one. Operational "2.1", no flash version
  // and tag "T" give "NRV CNA:OperationalFirmware:v2.1 T UpdatedFirmware:v2.1".
  identity->InstanceID.set(format_text("NRV CNA:OperationalFirmware:v%s %s UpdatedFirmware:v%s", operational.c_str(),
                                       tag.c_str(), flash.empty() ? operational.c_str() : flash.c_str()));
  identity->Name.set(format_text("CNA Firmware v%s %s", operational.c_str(), tag.c_str()));
  identity->ElementName.set(format_text("%s %s Adapter %s %s", fn.manufacturer().c_str(), fn.model().c_str(),
                                        fn.serial().c_str(), operational.c_str()));
  identity->Description.set("Norvane CNA Firmware");
  identity->Manufacturer.set("Norvane");
  identity->VersionString.set(operational);
  identity->Classifications.set({10});
  identity->ClassificationDescriptions.set({"Firmware"});
  Identity_Pairs identity_info;
  identity_info.add(identity->Name.value.str(), "SoftwareID");
  identity_info.add("2", "SoftwareStatus");
  identity_info.add(tag, "SerialNumber + Sub-AdapterID");
  identity_info.add(fn.a.knownText(RM_HA_BOOT_IMAGE_VERSION), "BootCodeVersion");
  identity_info.set(identity->IdentityInfoValue, identity->IdentityInfoType);
  // The insert-failure text is followed by a second error message of this function's own.
  Instance* inserted = insert_instance(build.agent, identity, "Insert Failed : m_NRVTAVO_SoftwareIdentity_map");
  if (inserted == nullptr) {
    NRV_LOG(NRV_ERR, "CreateFirmwareIdentityInstance failed");
    return nullptr;
  }
  // Ties the firmware to its chip before installing it; neither association's answer is checked.
  associate<NRVTAVO_FirmwareElementSoftwareIdentity>(build, "Firmware " + tag, inserted, chip);
  install(build, inserted, "Firmware , Software Inventory");
  return inserted;
}

Instance* create_flash_image(Catalogue_Build& build, const Function_View& fn) {
  // One image per card serial, with ElementName equal to InstanceID. No associations are made
  // here, and the insert's answer is passed straight back.
  auto* image = NRVTAVO_FlashImageSoftwareIdentity::create(true);
  image->InstanceID.set(format_text("NRV CNA Flash Contents:%s", fn.serial().c_str()));
  image->ElementName.set(image->InstanceID.value);
  set_known(image->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  set_known(image->VersionString, fn.a.knownText(RM_HA_FIRMWARE_ON_FLASH));
  Identity_Pairs identity_info;
  identity_info.add(fn.a.knownText(RM_HA_SERIAL_NUMBER), "NORVANE:SERIAL_NUMBER");
  identity_info.add(fn.a.knownText(RM_HA_IPL_FILENAME), "NORVANE:IPL_FILENAME");
  identity_info.set(image->IdentityInfoValue, image->IdentityInfoType);
  return insert_instance(build.agent, image);
}

}  // namespace cimple
