/*
 * Builds the physical part of the catalogue from one PCI function at a time. Each ensure_ function
 * looks its key up in the build's index (serial number, chip tag or "serial:port"). Only on first
 * sight does it create the instances, insert them into their maps and associate them with the
 * host, chassis, profiles, product and each other. A later function of an already known card only
 * merges its FRU detail into that card. An index entry whose creation failed stays in the index
 * with a null pointer, so later functions with the same key get null at once and nothing is
 * retried.
 */
#include "agent/Catalogue_Cards.h"

#include <stdexcept>

#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/Catalogue_Software.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Tag, SerialNumber, OtherIdentifyingInfo and NRVSerialNumber all start from the serial number;
// ensure_card may still change the Tag through the FRU merge before the card is inserted.
// set_known leaves a property unset when knownText or knownInteger reports nothing.
NRVTAVO_Card* make_card(const Function_View& fn) {
  auto* card = NRVTAVO_Card::create(true);
  card->Tag.set(fn.serial());
  card->CreationClassName.set("NRVTAVO_Card");
  card->ElementName.set(format_text("NRV TAVO:%s:%s", fn.model().c_str(), fn.serial().c_str()));
  // Name, Model and PartNumber all come from the same model text.
  set_known(card->Name, fn.a.knownText(RM_HA_MODEL));
  set_known(card->Model, fn.a.knownText(RM_HA_MODEL));
  set_known(card->PartNumber, fn.a.knownText(RM_HA_MODEL));
  card->SerialNumber.set(fn.serial());
  card->OtherIdentifyingInfo.set(fn.serial());
  card->NRVSerialNumber.set(fn.serial());
  set_known(card->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  set_known(card->Version, fn.a.knownText(RM_HA_HARDWARE_VERSION));
  set_known(card->Description, fn.a.knownText(RM_HA_MODEL_DESCRIPTION));
  set_known(card->VendorSpecID, fn.a.knownInteger(RM_HA_VENDOR_SPECIFIC_ID));
  set_known(card->DeviceID, fn.a.knownInteger(RM_HA_DEVICE_ID));
  set_known(card->ModelID, fn.a.knownInteger(RM_HA_MODEL_ID));
  set_known(card->BoardTemperature, fn.a.knownInteger(RM_HA_BOARD_TEMPERATURE));
  card->HostingBoard.set(false);
  card->PackageType.set(9);
  return card;
}

// The package uses the card's serial as its Tag, so card and package of one card share that value.
NRVTAVO_PhysicalPackage* make_package(const Function_View& fn) {
  auto* package = NRVTAVO_PhysicalPackage::create(true);
  package->Tag.set(fn.serial());
  package->CreationClassName.set("NRVTAVO_PhysicalPackage");
  package->ElementName.set(format_text("NRV TAVO Package:%s:%s", fn.model().c_str(), fn.serial().c_str()));
  set_known(package->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  set_known(package->Model, fn.a.knownText(RM_HA_MODEL));
  package->SerialNumber.set(fn.serial());
  set_known(package->PartNumber, fn.a.knownText(RM_HA_MODEL));
  set_known(package->Version, fn.a.knownText(RM_HA_HARDWARE_VERSION));
  package->PackageType.set(9);
  return package;
}

// Null when the library did not tell one of its keys.
NRVTAVO_Product* make_product(const Function_View& fn) {
  // All three texts must be reported and non-empty. For example, a function with no hardware
  // version gives no product: ensure_card then stores null (insert_into answers null for null),
  // and each association that uses the product logs a missing end.
  for (const uint16_t key : {RM_HA_MODEL, RM_HA_MANUFACTURER, RM_HA_HARDWARE_VERSION}) {
    const std::string* text = fn.a.knownText(key);
    if (text == nullptr || text->empty()) return nullptr;
  }
  auto* product = NRVTAVO_Product::create(true);
  product->Name.set(fn.model());
  product->IdentifyingNumber.set(fn.serial());
  product->Vendor.set(fn.manufacturer());
  // text rather than knownText is enough here, because the loop above has already shown the
  // hardware version is present.
  product->Version.set(fn.a.text(RM_HA_HARDWARE_VERSION));
  product->ElementName.set(format_text("NRV TAVO Product:%s:%s", fn.model().c_str(), fn.serial().c_str()));
  set_known(product->Description, fn.a.knownText(RM_HA_MODEL_DESCRIPTION));
  return product;
}

NRVTAVO_Chip* make_chip(const Function_View& fn) {
  // The reading is unsigned and is reinterpreted as signed below. Only a positive value is
  // published, so 0, or a value with its top bit set (negative as sint32), leaves BoardTemperature
  // unset.
  const uint32_t temperature = fn.a.integer(RM_HA_BOARD_TEMPERATURE);
  auto* chip = NRVTAVO_Chip::create(true);
  chip->Tag.set(fn.chip_tag());
  chip->CreationClassName.set("NRVTAVO_Chip");
  chip->ElementName.set(format_text("NRV TAVO ASIC:%s:%s", fn.model().c_str(), fn.serial().c_str()));
  set_known(chip->Name, fn.a.knownText(RM_HA_MODEL));
  set_known(chip->Model, fn.a.knownText(RM_HA_MODEL));
  set_known(chip->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  set_known(chip->Description, fn.a.knownText(RM_HA_MODEL_DESCRIPTION));
  chip->SerialNumber.set(fn.serial());
  set_known(chip->SubAdapterId, fn.a.knownText(RM_HA_SUBADAPTER_NUMBER));
  chip->OASCapability.set(0);
  chip->TemperatureUnit.set("Celsius");
  if (static_cast<sint32>(temperature) > 0) chip->BoardTemperature.set(static_cast<sint32>(temperature));
  return chip;
}

NRVTAVO_PhysicalConnector* make_connector(const Function_View& fn) {
  const uint32_t number = fn.physical_port();
  auto* connector = NRVTAVO_PhysicalConnector::create(true);
  // The Tag combines the serial and the physical port number; for example, port 2 of serial ABC
  // ends in "ABC:Network Connector:2". ElementName copies it.
  connector->Tag.set(format_text("NRV TAVO Port:%s:Network Connector:%u", fn.serial().c_str(), number));
  connector->CreationClassName.set("NRVTAVO_PhysicalConnector");
  connector->ElementName.set(connector->Tag.value);
  connector->Name.set(format_text("LocalPhysicalPort:%u", number));
  set_known(connector->Manufacturer, fn.a.knownText(RM_HA_MANUFACTURER));
  connector->SerialNumber.set(fn.serial());
  return connector;
}

NRVTAVO_PortController* make_controller(const Catalogue_Build& build, const Function_View& fn) {
  const uint32_t number = fn.physical_port();
  // The controller is keyed under the host system, so build.host must already exist when the first
  // port is built.
  const Host_Keys host = host_keys(build);
  auto* controller = NRVTAVO_PortController::create(true);
  controller->SystemCreationClassName.set(host.creation_class_name);
  controller->SystemName.set(host.name);
  controller->CreationClassName.set("NRVTAVO_PortController");
  controller->DeviceID.set(format_text("TAVO Port Controller:%s:%u", fn.serial().c_str(), number));
  controller->ElementName.set(format_text("%s:%s:%u", fn.model().c_str(), fn.serial().c_str(), number));
  controller->ProtocolDescription.set("Multiple Protocols FCoE+NIC,iSCSI+NIC,NIC");
  // Following the CIM convention, each IdentifyingDescriptions entry names the
  // OtherIdentifyingInfo entry at the same position; here the port key is described as
  // "SerialNumber:PhysicalPortNumber".
  controller->OtherIdentifyingInfo.set({String(fn.port_key())});
  controller->IdentifyingDescriptions.set({"SerialNumber:PhysicalPortNumber"});
  set_known(controller->PhyLinkDownReason, fn.p.knownInteger(RM_PA_PHY_LINK_DOWN_REASON));
  HBA_NAME port{};
  // If the port cannot be resolved to a handle, the speed properties stay unset, but the
  // controller is still made and inserted.
  if (port_handle(fn.name(), port, "NRVTAVO_PortController::Id2HBAName failed", "NRVTAVO_PortController::str2HBAName failed"))
    update_speed_settings(*controller, port);
  controller->EnabledState.set(2);
  controller->OperationalStatus.set({2});
  return controller;
}

}  // namespace

bool update_speed_settings(NRVTAVO_PortController& controller, const HBA_NAME& port) {
  NRV_MethodWrapper::PhyPortSpeed speed;
  if (NRV_MethodWrapper::GetPhyPortSpeedAttributesValues(port, speed) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "ERROR: NRVTAVO_PortController::GetPhyPortSpeedAttributesValues failed");
    return false;
  }
  controller.InterfaceType.set(speed.interfaceType);
  // A text the port does not report stays as it was.
  set_known(controller.AutoNegSupportedSpeeds, &speed.autoNegSupportedSpeeds);
  set_known(controller.ForceSupportedSpeeds, &speed.forceSupportedSpeeds);
  set_known(controller.ConfiguredPortSpeed, &speed.configuredPortSpeed);
  // The wrapper's speed mode is narrowed to the 16-bit CIM property type.
  controller.PortSpeedMode.set(static_cast<uint16>(speed.portSpeedMode));
  controller.DACCableLength.set(speed.dacCableLength);
  return true;
}

Card_Entry* ensure_card(Catalogue_Build& build, const Function_View& fn) {
  NRV_LOG(NRV_DBG, "inside icard %zu", fn.index);
  // try_emplace default-constructs an entry only for a new serial. If the card fails below,
  // entry.card stays null, and each later function of that serial returns null at the check that
  // follows.
  auto [it, fresh] = build.cards.try_emplace(fn.serial());
  Card_Entry& entry = it->second;
  if (!fresh) {
    // A further function of the card adds its firmware detail to the card's FRU data.
    if (entry.card == nullptr) return nullptr;
    feature_update_fru_to_card(build.agent, entry.card, fn.chip_tag(), fn.name(), fn.index);
    return &entry;
  }
  NRV_LOG(NRV_DBG, "create icard instance %zu", fn.index);
  ProviderAgent& agent = build.agent;
  // The FRU data may give the card its final Tag (a key), so it is merged in
  // before the card map indexes the card by its keys.
  NRVTAVO_Card* card = make_card(fn);
  // The FRU merge runs before insert_instance, because the map files the card under the keys it
  // has at insert time.
  feature_update_fru_to_card(agent, card, fn.chip_tag(), fn.name(), fn.index);
  entry.card = insert_instance(agent, card, "Insert Failed : m_NRVTAVO_Card_map");
  if (entry.card == nullptr) {
    NRV_LOG(NRV_ERR, "CreateTAVOCardInstance failed");
    return nullptr;
  }
  // serial labels the chassis link directly; the three profile links add suffixes so their labels
  // differ. find_profile may answer null; associate then logs and answers null, and the card
  // remains.
  const char* serial = fn.serial().c_str();
  associate<NRVTAVO_ChassisContainsCard>(build, serial, build.chassis, entry.card);
  associate<NRVTAVO_CardConformsToProfile>(build, format_text("TAVO Card %s, Access Points", serial),
                                           find_profile(agent, Profile::kAccessPoints), entry.card);
  associate<NRVTAVO_CardConformsToProfile>(build, format_text("TAVO Card %s, Host Discovered Resource", serial),
                                           find_profile(agent, Profile::kHostDiscoveredResources), entry.card);
  associate<NRVTAVO_CardConformsToProfile>(build, format_text("TAVO Card %s, Physical Asset", serial),
                                           find_profile(agent, Profile::kPhysicalAsset), entry.card);

  NRV_LOG(NRV_DBG, "inside Product %zu", fn.index);
  // Package and product refusals are not checked here. A null entry only makes the associations
  // that use it log a missing end, and the card is still returned.
  entry.package = insert_instance(agent, make_package(fn));
  entry.product = insert_instance(agent, make_product(fn));
  associate<NRVTAVO_ProductPhysicalComponentPhysicalPackage>(build, serial, entry.product, entry.package);
  // The flash image is kept in the entry so that each port controller of the card can link to it
  // in ensure_physical_port.
  entry.flash_image = create_flash_image(build, fn);
  return &entry;
}

Chip_Entry* ensure_chip(Catalogue_Build& build, const Function_View& fn, Card_Entry& card) {
  // Chips are indexed by chip tag, not by serial. A tag whose creation failed keeps a null chip,
  // and later lookups of it answer null.
  auto [it, fresh] = build.chips.try_emplace(fn.chip_tag());
  Chip_Entry& entry = it->second;
  if (!fresh) return entry.chip ? &entry : nullptr;
  entry.chip = insert_instance(build.agent, make_chip(fn), "Insert Failed : m_NRVTAVO_Chip_map");
  if (entry.chip == nullptr) {
    NRV_LOG(NRV_ERR, "CreateTAVOChipInstance failed");
    return nullptr;
  }
  // card.card is non-null here, because the caller skips a function whose card failed.
  associate<NRVTAVO_CardContainsChip>(build, fn.chip_tag(), card.card, entry.chip);
  associate<NRVTAVO_InstallServiceAffectsChip>(build, fn.chip_tag(), entry.chip, build.install_service);
  // The firmware identity is kept so that every port controller on this chip can link to it
  // through ElementSoftwareIdentity.
  entry.firmware = create_firmware_identity(build, fn, entry.chip);
  return &entry;
}

Physical_Port_Entry* ensure_physical_port(Catalogue_Build& build, const Function_View& fn, Card_Entry& card,
                                          Chip_Entry& chip, bool storage, bool strict) {
  NRV_LOG(NRV_DBG, "inside Port controller %zu", fn.index);
  // One entry per "serial:port" key. A known port whose controller failed answers null again
  // without a retry.
  auto [it, fresh] = build.physical_ports.try_emplace(fn.port_key());
  Physical_Port_Entry& entry = it->second;
  if (!fresh) return entry.controller ? &entry : nullptr;
  ProviderAgent& agent = build.agent;
  const std::string label = fn.port_key();

  // The connector's insert is not checked: if it is refused, the three associations below log a
  // missing end, and the controller is still attempted.
  entry.connector = insert_instance(agent, make_connector(fn));
  associate<NRVTAVO_Container>(build, label, card.card, entry.connector);
  associate<NRVTAVO_ConnectorDependsOnChip>(build, label, entry.connector, chip.chip);
  associate<NRVTAVO_ProductPhysicalComponent>(build, label, card.product, entry.connector);

  NRV_LOG(NRV_DBG, "create Port controller instance %zu", fn.index);
  entry.controller = insert_instance(agent, make_controller(build, fn));
  // A refused controller leaves the connector in its map and a null controller in the index.
  if (entry.controller == nullptr) return nullptr;
  Instance* pc = entry.controller;
  associate<NRVTAVO_PortControllerSystemDevice>(build, label, build.host, pc);
  associate<NRVTAVO_CardRealizesPortController>(build, label, card.card, pc);
  associate<NRVTAVO_PortControllerRealizes>(build, label, entry.connector, pc);
  associate<NRVTAVO_PortControllerRealizesPhysicalPackage>(build, label, card.package, pc);
  associate<NRVTAVO_ProductPortControllerComponent>(build, label, card.product, pc);
  associate<NRVTAVO_TAVOPortFlashImageSoftwareIdentity>(build, label, card.flash_image, pc);
  // This runs only when the chip has firmware and the link is accepted; the status is then set on
  // the association owned by its map.
  if (auto* firmware = associate<NRVTAVO_ElementSoftwareIdentity>(build, label, chip.firmware, pc)) {
    // Current, default and installed, as the caller gives them, last first.
    firmware->ElementSoftwareStatus.set({2, 5, 6});
    firmware->UpgradeCondition.set(3);
  }
  const Profile profile = storage ? Profile::kStorageHBA : Profile::kHostLANNetworkPort;
  // Without strict, a refused conformance only leaves its log entry and the port is still
  // returned.
  if (!associate<NRVTAVO_PortControllerConformsToProfile>(build, label, find_profile(agent, profile), pc) && strict)
    throw std::runtime_error("Insert Failed : m_NRVTAVO_PortControllerConformsToProfile_map");
  // Transceivers are optional; the link is made only when feature_transceiver finds one for the
  // function's name.
  if (Instance* transceiver = feature_transceiver(agent, fn.name()))
    associate<NRVTAVO_TransceiverComponent>(build, label, pc, transceiver);
  return &entry;
}

}  // namespace cimple
