// The generated class repository as a whole: every provider class present
// once with the right kind, sound inheritance, look-ups, and the invariants
// every generated meta-class must keep (slots inside the record and apart,
// key counts, inherited features shared with the super-class).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "framework/Instance.h"
#include "schema/Classes.h"
#include "schema/ProviderClasses.h"
#include "schema/Repository.h"

namespace cimple {
namespace {

// Checks the generated class repository as a whole: each test walks every meta-class record
// (copied into a vector by this helper) or a generated provider list and checks names, kind flags,
// inheritance, slot layout, keys, references and method records against each other. count_named,
// slot_size, slot_offset and expect_disjoint_slots are helpers the tests share; they read only the
// static repository and the lists built by the provider-class macros. No test changes any record,
// so the tests need no particular order.
std::vector<const Meta_Class*> all_classes() {
  return {nrv_meta_repository.meta_classes,
          nrv_meta_repository.meta_classes + nrv_meta_repository.num_meta_classes};
}

// Counts by strcasecmp, so names differing only in case count together; the tests expect exactly
// 1, which also rules out case-only duplicates.
size_t count_named(const char* name) {
  size_t n = 0;
  for (const Meta_Class* mc : all_classes()) n += strcasecmp(mc->name, name) == 0;
  return n;
}

// Bytes a slot occupies: { T value; uint8_t null; } for properties, a bare
// pointer or Array handle for references.
uint32_t slot_size(const Meta_Feature* f) {
  // A reference slot is 8 bytes whatever class it names.
  if (f->flags & FLAG_REFERENCE) return 8;
  const auto* mp = reinterpret_cast<const Meta_Property*>(f);
  // An array property (nonzero subscript) holds an 8-byte handle; a scalar takes its size from
  // type_size by type.
  uint32_t value = mp->subscript ? 8 : type_size[mp->type];
  // Rounds the value plus its one null byte up to a multiple of the value size: a 4-byte value
  // gives (4+1+3)/4*4 = 8, a 1-byte value gives 2, an 8-byte value gives 16.
  return (value + 1 + value - 1) / value * value;
}

// Methods have no offset here; callers skip method features before asking.
uint32_t slot_offset(const Meta_Feature* f) {
  if (f->flags & FLAG_REFERENCE) return reinterpret_cast<const Meta_Reference*>(f)->offset;
  return reinterpret_cast<const Meta_Property*>(f)->offset;
}

// Checks that the data slots of a record fit in `size` bytes after the
// header, aligned, and do not overlap.
void expect_disjoint_slots(const char* owner, const Meta_Feature* const* features, size_t n, uint32_t size) {
  // Each entry is a half-open [start, end) byte span of one slot.
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (size_t i = 0; i < n; ++i) {
    const Meta_Feature* f = features[i];
    // Methods own no data slot in the record, so they take no span.
    if (f->flags & FLAG_METHOD) continue;
    uint32_t off = slot_offset(f), len = slot_size(f);
    // Recovers the value's own alignment from the rounded size: len 16 gives 8, len 8 gives 4, len
    // 2 gives 1; references align to 8.
    uint32_t alignment = (f->flags & FLAG_REFERENCE) ? 8 : len / 2 < 8 ? len / 2 : 8;
    // The first 24 bytes of every record are its header, so no slot may start inside them.
    EXPECT_GE(off, 24u) << owner << "." << f->name;
    EXPECT_LE(off + len, size) << owner << "." << f->name;
    EXPECT_EQ(off % alignment, 0u) << owner << "." << f->name;
    spans.emplace_back(off, off + len);
  }
  // Sorting by start lets one pass over neighbours find overlaps; spans that merely touch (end
  // equals next start) are allowed.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << owner;
}

// Each provider-class macro calls NRV_NAME once per class, so the vectors hold the names in the
// macros' order, trailing commas included.
#define NRV_NAME(C) C::static_meta_class.name,
const std::vector<const char*> plain_provider_classes = {NRV_FOR_EACH_PLAIN_PROVIDER_CLASS(NRV_NAME)};
const std::vector<const char*> association_provider_classes = {NRV_FOR_EACH_ASSOCIATION_PROVIDER_CLASS(NRV_NAME)};
#undef NRV_NAME

// The provider lists are generated with the repository from the same schema;
// the repository's own records, kind flags included, are what they are checked
// against: every module class is in the list of its kind, and nothing else
// but the host system and chassis the module serves when it made them.
TEST(ProviderClasses, TheListsHoldEveryModuleClassOfTheRepositoryByItsKind) {
  std::set<std::string> plain{"CIM_ComputerSystem", "CIM_Chassis"}, association;
  // Only names starting with NRVTAVO_ (case-sensitive, 8 characters) are sorted, by their
  // association flag, into the two sets; other repository classes are ignored here.
  for (const Meta_Class* mc : all_classes())
    if (std::strncmp(mc->name, "NRVTAVO_", 8) == 0)
      (mc->flags & FLAG_ASSOCIATION ? association : plain).insert(mc->name);
  EXPECT_EQ(std::set<std::string>(plain_provider_classes.begin(), plain_provider_classes.end()), plain);
  EXPECT_EQ(std::set<std::string>(association_provider_classes.begin(), association_provider_classes.end()),
            association);
  // The total includes the two seeded CIM classes, so the count macro must cover them as well as
  // every NRVTAVO_ class.
  EXPECT_EQ(size_t{NRV_PROVIDER_CLASS_COUNT}, plain.size() + association.size());
  EXPECT_GT(plain.size(), 0u);
  EXPECT_GT(association.size(), 0u);
}

TEST(ProviderClasses, EveryProviderClassIsPresentOnceAndLinksTwoOrThreeElementsWhenAnAssociation) {
  for (const char* name : plain_provider_classes) {
    EXPECT_EQ(count_named(name), 1u) << name;
    const Meta_Class* mc = find_meta_class(&nrv_meta_repository, name);
    ASSERT_NE(mc, nullptr) << name;
    // Plain provider classes carry FLAG_CLASS; the association loop below expects it clear.
    EXPECT_TRUE(mc->flags & FLAG_CLASS) << name;
  }
  for (const char* name : association_provider_classes) {
    EXPECT_EQ(count_named(name), 1u) << name;
    const Meta_Class* mc = find_meta_class(&nrv_meta_repository, name);
    ASSERT_NE(mc, nullptr) << name;
    EXPECT_FALSE(mc->flags & FLAG_CLASS) << name;
    // Counts only features that are both a reference and a key, the elements the association
    // links.
    size_t refs = 0;
    for (size_t i = 0; i < mc->num_meta_features; ++i)
      refs += (mc->meta_features[i]->flags & (FLAG_REFERENCE | FLAG_KEY)) == (FLAG_REFERENCE | FLAG_KEY);
    // Only the initiator-target-unit paths link three elements.
    const bool path = std::strstr(name, "InitiatorTarget") && std::strstr(name, "Path");
    EXPECT_EQ(refs, path ? 3u : 2u) << name;
    // An association's keys must be exactly those key references, with no other key property.
    EXPECT_EQ(mc->num_keys, refs) << name;
  }
}

TEST(ProviderClasses, PlatformClassesArePresent) {
  // Each pair is a platform class and the name its direct superclass must have.
  const std::pair<const char*, const char*> expected[] = {{"KVLD_ComputerSystem", "CIM_ComputerSystem"},
                                                          {"KVLD_Chassis", "CIM_Chassis"},
                                                          {"PG_RegisteredProfile", "CIM_RegisteredProfile"}};
  for (const auto& [name, super] : expected) {
    const Meta_Class* mc = find_meta_class(&nrv_meta_repository, name);
    ASSERT_NE(mc, nullptr) << name;
    ASSERT_NE(mc->super_meta_class, nullptr) << name;
    EXPECT_STREQ(mc->super_meta_class->name, super);
  }
  // One class expected present and one name expected absent, so the look-up is checked both ways.
  EXPECT_NE(find_meta_class(&nrv_meta_repository, "CIM_Error"), nullptr);
  EXPECT_EQ(find_meta_class(&nrv_meta_repository, "NRVTAVO_NoSuchClass"), nullptr);
}

TEST(Inheritance, EverySuperClassChainEndsAtARootInTheRepository) {
  const size_t n = nrv_meta_repository.num_meta_classes;
  for (const Meta_Class* mc : all_classes()) {
    const Meta_Class* c = mc;
    size_t steps = 0;
    // At most n steps: a chain longer than the class count must revisit a class, and the check
    // after the loop then fails instead of looping forever.
    while (c->super_meta_class && steps <= n) {
      c = c->super_meta_class;
      ++steps;
      EXPECT_EQ(count_named(c->name), 1u) << mc->name << " has ancestor " << c->name;
    }
    EXPECT_EQ(c->super_meta_class, nullptr) << mc->name << ": the chain does not end";
    // is_subclass takes the ancestor first (as the root/chip checks below show), so the root
    // reached must count as an ancestor of the class, itself included when it has no superclass.
    EXPECT_TRUE(is_subclass(c, mc));
    EXPECT_EQ(mc->meta_repository, &nrv_meta_repository) << mc->name;
  }
  const Meta_Class* chip = find_meta_class(&nrv_meta_repository, "NRVTAVO_Chip");
  const Meta_Class* root = find_meta_class(&nrv_meta_repository, "CIM_ManagedElement");
  EXPECT_STREQ(chip->super_meta_class->name, "CIM_Chip");
  EXPECT_TRUE(is_subclass(root, chip));
  EXPECT_FALSE(is_subclass(chip, root));
}

TEST(Inheritance, InheritedFeaturesAreTheSuperClassRecordsInTheSameSlots) {
  for (const Meta_Class* mc : all_classes()) {
    const Meta_Class* super = mc->super_meta_class;
    if (!super) {
      // A class with no superclass declares all its features itself.
      for (size_t i = 0; i < mc->num_meta_features; ++i) EXPECT_EQ(mc->locals[i], 1) << mc->name;
      continue;
    }
    // Features are laid out superclass first, so index i in both classes names the same feature
    // for every i below the superclass's count.
    ASSERT_GE(mc->num_meta_features, super->num_meta_features) << mc->name;
    EXPECT_GE(mc->size, super->size) << mc->name;
    for (size_t i = 0; i < super->num_meta_features; ++i) {
      const Meta_Feature* mine = mc->meta_features[i];
      const Meta_Feature* theirs = super->meta_features[i];
      EXPECT_STREQ(mine->name, theirs->name) << mc->name;
      if (mc->locals[i]) {
        // An override: same kind, same slot.
        EXPECT_EQ(mine->flags & 7u, theirs->flags & 7u) << mc->name << "." << mine->name;
        if (!(mine->flags & FLAG_METHOD)) {
          EXPECT_EQ(slot_offset(mine), slot_offset(theirs)) << mc->name << "." << mine->name;
        }
      } else {
        // A feature not redeclared must be the superclass's very record, shared by pointer, not a
        // copy.
        EXPECT_EQ(mine, theirs) << mc->name << "." << mine->name;
      }
    }
    // Features past the superclass's count are new in this class, so each must be marked local.
    for (size_t i = super->num_meta_features; i < mc->num_meta_features; ++i)
      EXPECT_EQ(mc->locals[i], 1) << mc->name << "." << mc->meta_features[i]->name;
  }
}

TEST(Invariants, SlotsLieInsideTheRecordAndNeverOverlap) {
  for (const Meta_Class* mc : all_classes()) {
    // Records are sized in whole 8-byte units and always include the 24-byte header.
    EXPECT_EQ(mc->size % 8, 0u) << mc->name;
    EXPECT_GE(mc->size, 24u) << mc->name;
    expect_disjoint_slots(mc->name, mc->meta_features, mc->num_meta_features, mc->size);
  }
}

TEST(Invariants, KeyCountsMatchTheKeyFeatures) {
  for (const Meta_Class* mc : all_classes()) {
    size_t keys = 0;
    for (size_t i = 0; i < mc->num_meta_features; ++i) keys += (mc->meta_features[i]->flags & FLAG_KEY) != 0;
    EXPECT_EQ(mc->num_keys, keys) << mc->name;
  }
}

TEST(Invariants, FlagsNameExactlyOneKindOfRecord) {
  for (const Meta_Class* mc : all_classes()) {
    // Every static record is expected to have its refs field at zero.
    EXPECT_EQ(mc->refs, 0u);
    // A record is either a plain class or an association, never both or neither; aggregation is
    // allowed only on associations.
    EXPECT_NE((mc->flags & FLAG_CLASS) != 0, (mc->flags & FLAG_ASSOCIATION) != 0) << mc->name;
    if (mc->flags & FLAG_AGGREGATION) {
      EXPECT_TRUE(mc->flags & FLAG_ASSOCIATION) << mc->name;
    }
    for (size_t i = 0; i < mc->num_meta_features; ++i) {
      uint32_t kind = mc->meta_features[i]->flags & 7u;
      EXPECT_TRUE(kind == FLAG_PROPERTY || kind == FLAG_REFERENCE || kind == FLAG_METHOD)
          << mc->name << "." << mc->meta_features[i]->name;
    }
  }
}

TEST(Invariants, ReferencesNameAClassOfTheRepository) {
  for (const Meta_Class* mc : all_classes()) {
    for (size_t i = 0; i < mc->num_meta_features; ++i) {
      const Meta_Feature* f = mc->meta_features[i];
      if (!(f->flags & FLAG_REFERENCE)) continue;
      const Meta_Class* target = reinterpret_cast<const Meta_Reference*>(f)->meta_class;
      ASSERT_NE(target, nullptr) << mc->name << "." << f->name;
      // References naming Instance_meta_class skip the by-name check; every other target must be
      // in the repository exactly once.
      if (target != &Instance_meta_class) {
        EXPECT_EQ(count_named(target->name), 1u) << target->name;
      }
    }
  }
}

TEST(Invariants, MethodRecordsEndWithTheirReturnValue) {
  std::set<const Meta_Method*> seen;
  for (const Meta_Class* mc : all_classes()) {
    for (size_t i = 0; i < mc->num_meta_features; ++i) {
      if (!(mc->meta_features[i]->flags & FLAG_METHOD)) continue;
      const auto* mm = reinterpret_cast<const Meta_Method*>(mc->meta_features[i]);
      // Inherited methods are the superclass's shared records, so each is checked once by pointer.
      if (!seen.insert(mm).second) continue;
      ASSERT_GE(mm->num_meta_features, 1u) << mm->name;
      // The return value is stored as the last feature of the method record.
      const auto* ret = reinterpret_cast<const Meta_Property*>(mm->meta_features[mm->num_meta_features - 1]);
      EXPECT_STREQ(ret->name, "return_value");
      // It must be an output-only property, never an input, and typed as the method's return_type.
      EXPECT_EQ(ret->flags & (FLAG_PROPERTY | FLAG_IN | FLAG_OUT), FLAG_PROPERTY | FLAG_OUT) << mm->name;
      EXPECT_EQ(ret->type, mm->return_type) << mm->name;
      // Every other parameter must be marked input, output or both.
      for (size_t p = 0; p + 1 < mm->num_meta_features; ++p)
        EXPECT_TRUE(mm->meta_features[p]->flags & (FLAG_IN | FLAG_OUT)) << mm->name;
      EXPECT_EQ(mm->size % 8, 0u);
      // Method records are laid out like instance records, so the same header, alignment and
      // overlap rules apply.
      expect_disjoint_slots(mm->name, mm->meta_features, mm->num_meta_features, mm->size);
    }
  }
  EXPECT_GT(seen.size(), 20u);
}

TEST(Lookups, FeaturesAreFoundCaseInsensitivelyByKind) {
  // Class look-up ignores case and returns the record's own spelling.
  const Meta_Class* port = find_meta_class(&nrv_meta_repository, "nrvtavo_ethernetport");
  ASSERT_NE(port, nullptr);
  EXPECT_STREQ(port->name, "NRVTAVO_EthernetPort");
  const Meta_Feature* f = find_feature(port, "deviceid", KIND_PROPERTY);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "DeviceID");
  EXPECT_TRUE(f->flags & FLAG_KEY);
  // A kind filter excludes features of other kinds, so a property name is not found as a method.
  EXPECT_EQ(find_feature(port, "DeviceID", KIND_METHOD), nullptr);
  EXPECT_NE(find_method(port, "REQUESTSTATECHANGE"), nullptr);
  EXPECT_EQ(find_property(port, "RequestStateChange"), nullptr);

  const Meta_Class* realizes = find_meta_class(&nrv_meta_repository, "NRVTAVO_Realizes");
  ASSERT_NE(realizes, nullptr);
  // A reference is found by find_reference but not by find_property, and its target is the
  // repository's own NRVTAVO_EthernetPort record.
  const Meta_Reference* dep = find_reference(realizes, "dependent");
  ASSERT_NE(dep, nullptr);
  EXPECT_EQ(dep->meta_class, find_meta_class(&nrv_meta_repository, "NRVTAVO_EthernetPort"));
  EXPECT_EQ(find_property(realizes, "Dependent"), nullptr);

  const Meta_Class* log = find_meta_class(&nrv_meta_repository, "NRVTAVO_RecordLog");
  ASSERT_NE(log, nullptr);
  const Meta_Method* set_params = find_method(log, "SetLogParams");
  ASSERT_NE(set_params, nullptr);
  // The count includes the trailing return_value, so SetLogParams has three parameters.
  EXPECT_EQ(set_params->num_meta_features, 4u);
  EXPECT_NE(find_method(log, "ClearLog"), nullptr);
  EXPECT_EQ(find_feature(log, "NoSuchFeature"), nullptr);
}

// Methods the catalogue classes inherit from their DMTF ancestors, and the
// module's own service methods; each must be reachable by name.
TEST(Lookups, ClassesCarryTheirExtrinsicMethods) {
  const std::pair<const char*, std::vector<const char*>> expected[] = {
      {"NRVTAVO_ARPTable", {"RefreshTable"}},
      {"NRVTAVO_PCIDevice",
       {"RequestStateChange", "SetPowerState", "Reset", "EnableDevice", "OnlineDevice", "QuiesceDevice",
        "SaveProperties", "RestoreProperties", "BISTExecution"}},
      {"NRVTAVO_TapeDrive", {"LockMedia", "Reset"}},
      {"NRVTAVO_FIPService", {"RequestStateChange", "StartService", "StopService", "ChangeAffectedElementsAssignedSequence"}},
      {"NRVTAVO_iSCSITargetProtocolEndpoint", {"RequestStateChange", "BroadcastReset"}},
      {"NRVTAVO_iSCSISession", {"RequestStateChange"}},
      {"NRVTAVO_ConcreteJob", {"KillJob", "RequestStateChange", "GetError", "GetErrors"}},
      {"NRVTAVO_EnabledRecordLogCapabilities", {"CreateGoalSettings"}},
      {"NRVTAVO_PhysicalPackage", {"IsCompatible"}},
      {"NRVTAVO_ISCSISessionStatistics", {"ResetSelectedStats"}},
      {"NRVTAVO_DiagnosticTest", {"RunDiagnosticService"}},
      {"NRVTAVO_HelpService", {"GetHelp"}},
      {"NRVTAVO_DiagnosticsLog", {"ClearLog"}},
      {"NRVTAVO_IPConfigurationService",
       {"ApplySettingToIPProtocolEndpoint", "AddStaticIPv4Interface", "ApplySettingToLANEndpoint"}},
      {"NRVTAVO_SoftwareInstallationService",
       {"InstallFromURI", "InstallFromByteStream", "Reset", "SetPortEnabled", "SetSRIOVState", "GetHBAFeatures"}},
      {"NRVTAVO_DumpService",
       {"GenerateExtFATDump", "GetDumpFileNames", "DeleteDumpFiles", "SetAdvancedFATDumpTraceLevel",
        "RestoreAdvancedFATDumpSetting", "GenerateCoreDump", "RetrieveFATDump"}},
      {"NRVTAVO_FCWWNService", {"ChangeWWN", "RestoreWWN", "ReadWWN", "GetWWNCapability"}},
      {"NRVTAVO_ChannelMgmtService", {"SetCMMode", "SetCMChannelType", "SetCMBandwidths", "SetCMLPVIDs", "SetVEPAState"}},
      {"NRVTAVO_DriverParameterService", {"DisableAllOASLuns"}},
      {"NRVTAVO_iSCSISettingService",
       {"Ping", "AddTargetPortal", "RemoveTargetPortal", "AddTarget", "RemoveTarget", "TargetLogin", "TargetLogout",
        "setBootTargetSession", "setTargetLoginProperties", "setTargetProperties", "setTPLoginProperties"}},
  };
  for (const auto& [name, methods] : expected) {
    const Meta_Class* mc = find_meta_class(&nrv_meta_repository, name);
    ASSERT_NE(mc, nullptr) << name;
    // Each named method must be found on the class, whether inherited or declared by it.
    for (const char* m : methods) EXPECT_NE(find_method(mc, m), nullptr) << name << "." << m;
  }
}

TEST(Lookups, SettingDataLinksCarryThePendingFlag) {
  const Meta_Class* esd = find_meta_class(&nrv_meta_repository, "CIM_ElementSettingData");
  ASSERT_NE(esd, nullptr);
  size_t links = 0;
  for (const char* name : association_provider_classes) {
    const Meta_Class* mc = find_meta_class(&nrv_meta_repository, name);
    // Only association provider classes derived from CIM_ElementSettingData are checked; more than
    // 30 are expected.
    if (!is_subclass(esd, mc)) continue;
    ++links;
    const Meta_Property* pending = find_property(mc, "IsPending");
    ASSERT_NE(pending, nullptr) << name;
    // IsPending must be present on each and typed UINT16.
    EXPECT_EQ(pending->type, UINT16);
  }
  EXPECT_GT(links, 30u);
}

}  // namespace
}  // namespace cimple
