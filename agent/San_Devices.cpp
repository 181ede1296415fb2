/*
 * Turns each logical unit of a SAN scan into a device instance and its links. build_logical_unit
 * picks a row of kUnitRows from the unit's device type, and the row's builder (one build_unit
 * instantiation per device class) fills the device's keys and identity. san_insert then stores the
 * device in the San_Build's staging map, or answers the one already stored with the same keys. A
 * device that was newly stored gains a system-device association to b.catalogue.host. When both
 * ends are given, the device also gains an FC or iSCSI path through build_path.
 */
#include "agent/San_Devices.h"

#include "access/NRV_CatalogueText.h"
#include "agent/Catalogue_Function.h"

#include "agent/Catalogue_Services.h"
#include "logging/Log.h"

namespace cimple {

namespace {

// Declared ahead because Unit_Builder takes a Unit_Row, while Unit_Row holds a Unit_Builder.
struct Unit_Row;
using Unit_Builder = Instance* (*)(San_Build&, const Logical_Unit&, const Unit_Row&, Path_Kind, const Instance*,
                                   const Instance*);

// One device class: its label ("Storage Volume: %s", with the device
// identifier), its word in the path messages and its builder.
struct Unit_Row {
  const char* label;
  const char* word;
  Unit_Builder build;
};

// A serial reported as "Unknown" counts as no serial, so it never appears in the inquiry text.
bool has_serial(const Logical_Unit& u) { return !u.serial.empty() && u.serial != "Unknown"; }

// The precisions cut each field. For example, an 18-character product prints only its first 16
// characters, and a serial longer than 40 characters is cut to 40.
std::string inquiry_text(const Logical_Unit& u) {
  if (has_serial(u))
    return format_text("%.8s %.16s Revision %.4s Serial Number %.40s", u.vendor.c_str(), u.product.c_str(),
                       u.revision.c_str(), u.serial.c_str());
  return format_text("%.8s %.16s Revision %.4s", u.vendor.c_str(), u.product.c_str(), u.revision.c_str());
}

// A reference whose meta_class is null accepts any end. Otherwise the end must be of that class or
// a subclass of it. A missing reference or a null end never fits.
bool fits(const Meta_Reference* mr, const Instance* end) {
  return mr != nullptr && end != nullptr && (mr->meta_class == nullptr || is_subclass(mr->meta_class, end->meta_class));
}

// The three-reference path of one logical unit.
template <class P>
Instance* build_path(San_Build& b, const Unit_Row& row, const std::string& label, const Instance* initiator,
                     const Instance* target, const Instance* unit, const Logical_Unit& u) {
  const Meta_Class* mc = &P::static_meta_class;
  NRV_LOG(NRV_DBG, "creating %s - %s", mc->name, row.word);
  const Meta_Reference* refs[] = {find_reference(mc, "Initiator"), find_reference(mc, "Target"),
                                  find_reference(mc, "LogicalUnit")};
  const Instance* ends[] = {initiator, target, unit};
  // All three ends are checked before the path is created, so a mismatch leaves no half-filled
  // instance to destroy.
  for (size_t i = 0; i < 3; ++i)
    if (!fits(refs[i], ends[i])) {
      NRV_LOG(NRV_CRIT, "Could not create the instance of the Association class");
      return nullptr;
    }
  P* path = P::create(true);
  for (size_t i = 0; i < 3; ++i) {
    // Each slot holds the endpoint that b.catalogue answers for the end, with a reference taken
    // for that slot.
    Instance* end = b.catalogue.endpoint(ends[i]);
    ref(end);
    reference_slot(path, refs[i]) = end;
  }
  if (!u.os_device.empty()) path->OSDeviceName.set(u.os_device);
  // The LUN is narrowed to 16 bits. For example, LUN 70000 is stored as 4464.
  path->LogicalUnitNumber.set(static_cast<uint16>(u.number));
  bool fresh = false;
  // A path with the same keys already in the map is a duplicate: it is logged and null is
  // returned. build_unit ignores that result.
  Instance* made = san_insert(san_map<P>(b.maps), path, fresh);
  if (!fresh) NRV_LOG(NRV_CRIT, "Insert Failed : m_%s_map (%s)", mc->name, label.c_str());
  return fresh ? made : nullptr;
}

template <class D, class SystemDevice, class FcPath, class IscsiPath>
Instance* build_unit(San_Build& b, const Logical_Unit& u, const Unit_Row& row, Path_Kind kind,
                     const Instance* initiator, const Instance* target) {
  // The label always uses u.identifier, even for a storage volume whose DeviceID is taken from the
  // designator.
  const std::string label = format_text(row.label, u.identifier.c_str());
  D* d = D::create(true);
  const Host_Keys host = host_keys(b.catalogue);
  d->SystemCreationClassName.set(host.creation_class_name);
  d->SystemName.set(host.name);
  d->CreationClassName.set(D::static_meta_class.name);
  std::string device_id = u.identifier;
  // Only storage volumes prefer the page 0x83 designator as DeviceID, and only when it is known.
  if constexpr (std::is_same_v<D, NRVTAVO_StorageVolume>) {
    if (!u.designator.empty()) device_id = u.designator;
    NRV_LOG(NRV_DBG, "StorageVolumeInstance->DeviceID = %s", device_id.c_str());
  }
  d->DeviceID.set(device_id);
  d->ElementName.set(device_name_text(u.device_type, u.number));
  const std::string inquiry = inquiry_text(u);
  d->Description.set(inquiry);
  Identity_Pairs identity;
  // A tape drive gets its own description text for the inquiry entry, and every other class gets
  // the second one.
  identity.add(inquiry, std::is_same_v<D, NRVTAVO_TapeDrive> ? "standard SCSI Inquery data" : "Standard SCSI inquiry data");
  identity.add(u.os_device, "OS Device Name");
  identity.add(u.second_identity, "NORVANE:ISCSI_LUN_PATH");
  identity.set(d->OtherIdentifyingInfo, d->IdentifyingDescriptions);
  // Only classes that have NumberOfBlocks get Name, BlockSize and NumberOfBlocks. An unknown size
  // or count is left unset.
  if constexpr (requires { d->NumberOfBlocks; }) {
    d->Name.set(device_id);
    if (u.block_size) d->BlockSize.set(*u.block_size);
    if (u.blocks) d->NumberOfBlocks.set(*u.blocks);
  }
  if constexpr (requires { d->OtherDeviceType; }) {
    d->DeviceType.set(1);  // Other: the SCSI type is in the name
    d->OtherDeviceType.set(device_name_text(u.device_type, u.number));
  }
  bool fresh = false;
  Instance* device = san_insert(san_map<D>(b.maps), d, fresh);
  // Null only when the insert itself failed. A duplicate unit gets the device that is already
  // stored, so a second initiator reuses it.
  if (device == nullptr) return nullptr;
  // Only a newly stored device is associated with the host, so a unit seen twice gets one
  // association.
  if (fresh) san_associate<SystemDevice>(b, label, b.catalogue.host, device);
  if (initiator != nullptr && target != nullptr) {
    if (kind == Path_Kind::kFc)
      build_path<FcPath>(b, row, label, initiator, target, device, u);
    else
      build_path<IscsiPath>(b, row, label, initiator, target, device, u);
  }
  return device;
}

// The order of these values must match the order of the rows in kUnitRows, because
// build_logical_unit indexes the table with them.
enum Unit_Class : uint8_t { kVolume, kTape, kArbitrary, kDisk, kExtent };

constexpr Unit_Row kUnitRows[] = {
    {"Storage Volume: %s", "Storage Volume",
     build_unit<NRVTAVO_StorageVolume, NRVTAVO_StorageVolumeSystemDevice, NRVTAVO_SCSIInitiatorTargetStorageVolumePath,
                NRVTAVO_iSCSIInitiatorTargetStorageVolumePath>},
    {"Tape Drive: %s", "Tape Drive",
     build_unit<NRVTAVO_TapeDrive, NRVTAVO_TapeDriveSystemDevice, NRVTAVO_SCSIInitiatorTargetTapeDrivePath,
                NRVTAVO_iSCSIInitiatorTargetTapeDrivePath>},
    {"SCSI Arbitrary Logical Unit: %s", "SCSI Arbitrary Logical Unit",
     build_unit<NRVTAVO_SCSIArbitraryLogicalUnit, NRVTAVO_SCSIArbitraryLogicalUnitSystemDevice,
                NRVTAVO_SCSIInitiatorTargetArbitraryLogicalUnitPath,
                NRVTAVO_iSCSIInitiatorTargetArbitraryLogicalUnitPath>},
    {"Logical Disk: %s", "Logical Disk",
     build_unit<NRVTAVO_LogicalDisk, NRVTAVO_LogicalDiskSystemDevice, NRVTAVO_SCSIInitiatorTargetLogicalDiskPath,
                NRVTAVO_iSCSIInitiatorTargetLogicalDiskPath>},
    {"Storage Extent: %s", "Storage Extent",
     build_unit<NRVTAVO_StorageExtent, NRVTAVO_StorageExtentSystemDevice, NRVTAVO_SCSIInitiatorTargetStorageExtentPath,
                NRVTAVO_iSCSIInitiatorTargetStorageExtentPath>},
};

// Types 0 and 14 give a storage volume, 1 a tape drive, 12, 13 and 16 an arbitrary unit, and 17 a
// logical disk. Every other type gives a storage extent.
Unit_Class unit_class(uint32_t device_type) {
  switch (device_type) {
    case 0:
    case 14: return kVolume;
    case 1: return kTape;
    case 12:
    case 13:
    case 16: return kArbitrary;
    case 17: return kDisk;
    default: return kExtent;
  }
}

}  // namespace

// Entries 10 and 11 are null, and the table has 18 entries. So types 10, 11 and 18 or above fall
// back to the last format: type 20 with number 3 gives "Unknown device 3".
std::string device_name_text(uint32_t device_type, uint32_t number) {
  static constexpr const char* kNames[] = {
      "Storage Volume: %d",         "Tape Drive %d",         "Printer %d",
      "Processor %d",               "Write-once device %d",  "CD/DVD %d",
      "Scanner %d",                 "Optical memory device %d", "Jukebox %d",
      "Communications device %d",   nullptr,                 nullptr,
      "Storage array controller %d", "Enclosure services %d", "Storage Volume: %d",
      "Optical card reader/writer %d", "Bridge controller %d", "Object-based storage device: %d"};
  const char* format = device_type < std::size(kNames) ? kNames[device_type] : nullptr;
  return format_text(format ? format : "Unknown device %d", static_cast<int>(number));
}

// Takes ownership of `instance`. It is destroyed when a match already exists or the insert fails,
// so the caller may use only the returned pointer.
Instance* san_insert(Instance_Map& map, Instance* instance, bool& fresh) {
  fresh = false;
  if (instance == nullptr) return nullptr;
  cleanCatalogueText(instance);  // looked up by the keys it is stored under
  if (Instance* existing = map.lookup(instance)) {
    destroy(instance);
    return existing;
  }
  if (map.insert(instance) < 0) {
    NRV_LOG(NRV_CRIT, "Insert Failed : m_%s_map", instance->meta_class->name);
    destroy(instance);
    return nullptr;
  }
  fresh = true;
  return instance;
}

Instance* build_logical_unit(San_Build& b, const Logical_Unit& unit, Path_Kind kind, const Instance* initiator,
                             const Instance* target) {
  const Unit_Class c = unit_class(unit.device_type);
  // The type is logged only when it falls through to the storage-extent row.
  if (c == kExtent) NRV_LOG(NRV_DBG, "Peripheral devices type is 0x%02X", unit.device_type);
  const Unit_Row& row = kUnitRows[c];
  return row.build(b, unit, row, kind, initiator, target);
}

}  // namespace cimple
