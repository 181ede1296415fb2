// Instance operations through the instance MI table: results, property
// lists, the get-instance fallback, result-code mapping and releases.
#include "tests/adapter/Adapter_Fixture.h"

#include "host/ObjectRegistry.h"

namespace test {
namespace {

// Each test starts with cards A1 and B2, stored in that order, and chip C1. mi_ is the card slot's
// instance MI. Tests that read results by index rely on the results coming back in insertion
// order, so A1 is at index 0.
class Instance_Ops : public Adapter_Test {
 protected:
  void SetUp() override {
    Adapter_Test::SetUp();
    store().cards.insert(make_card("A1", "LPe-A"));
    store().cards.insert(make_card("B2", "LPe-B"));
    // No card test uses the chip. Tests that need the chip slot's MI fetch it themselves and use
    // C1 as the one chip that exists.
    store().chips.insert(make_chip("C1"));
    mi_ = instance_mi(card_slot());
  }
  CMPIInstanceMI* mi_ = nullptr;
};

// Reads a path's Tag key as text. Tag is the key these tests use to tell the cards apart.
std::string tag_of(const CMPIObjectPath* p) { return on_host::text_of(on_host::key_of(p, "Tag")); }

// A name enumeration answers key paths only. Each path carries its keys, the provider's class and
// the request's namespace, marks done exactly once, and traces both the entry and the return code.
TEST_F(Instance_Ops, EnumInstanceNamesAnswersKeyPathsInTheRequestNameSpace) {
  on_host::Result result;
  CMPIStatus rc = mi_->ft->enumerateInstanceNames(mi_, context_, result.get(), path("NRVTAVO_Card"));
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
  const on_host::Returned& r = result.returned();
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(tag_of(r.paths[0]), "A1");
  EXPECT_EQ(on_host::text_of(on_host::key_of(r.paths[1], "CreationClassName")), "NRVTAVO_Card");
  EXPECT_EQ(on_host::class_of(r.paths[1]), "NRVTAVO_Card");
  EXPECT_EQ(on_host::name_space_of(r.paths[1]), kNs);
  // Model is not a key, so a name path has no such entry. The notFound bit in the returned state
  // shows that it is absent.
  EXPECT_TRUE(on_host::key_of(r.paths[0], "Model").state & CMPI_notFound);
  // done counts the calls that marked the result done. A successful enumeration makes exactly one.
  EXPECT_EQ(r.done, 1);
  std::string log = traces();
  EXPECT_NE(log.find("enter: enumInstanceNames()"), std::string::npos);
  EXPECT_NE(log.find("return: enumInstanceNames(): CMPI_RC_OK"), std::string::npos);
}

// A class served by another provider fails in the same way as a class that does not exist.
TEST_F(Instance_Ops, AClassTheProviderDoesNotServeFails) {
  on_host::Result result;
  EXPECT_EQ(mi_->ft->enumerateInstanceNames(mi_, context_, result.get(), path("NRVTAVO_Chip")).rc,
            CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi_->ft->enumerateInstances(mi_, context_, result.get(), path("No_Such_Class"), nullptr).rc,
            CMPI_RC_ERR_FAILED);
  // Both calls share one result. It is still empty afterwards, so neither failing call returned a
  // partial answer.
  EXPECT_TRUE(result.returned().paths.empty());
}

// A path naming an ancestor class succeeds. The answered paths name the provider's own class, not
// the requested one.
TEST_F(Instance_Ops, AnAncestorClassPathIsAnsweredWithTheProvidersClass) {
  on_host::Result result;
  EXPECT_EQ(mi_->ft->enumerateInstanceNames(mi_, context_, result.get(), path("CIM_Card")).rc, CMPI_RC_OK);
  ASSERT_EQ(result.returned().paths.size(), 2u);
  EXPECT_EQ(on_host::class_of(result.returned().paths[0]), "NRVTAVO_Card");
}

TEST_F(Instance_Ops, EnumInstancesCarriesEveryValueAndItsType) {
  on_host::Result result;
  // A null property list asks for every property.
  ASSERT_EQ(mi_->ft->enumerateInstances(mi_, context_, result.get(), path("NRVTAVO_Card"), nullptr).rc, CMPI_RC_OK);
  const on_host::Returned& r = result.returned();
  ASSERT_EQ(r.instances.size(), 2u);
  EXPECT_EQ(r.done, 1);
  // Index 1 is B2, the second card inserted in SetUp, so its Model is LPe-B.
  EXPECT_EQ(on_host::text_of(on_host::property_of(r.instances[1], "Model")), "LPe-B");
  CMPIData powered = on_host::property_of(r.instances[0], "PoweredOn");
  // PoweredOn keeps its boolean type through conversion, so it is not turned into text or a
  // number.
  EXPECT_EQ(powered.type, CMPI_boolean);
  EXPECT_EQ(powered.value.boolean, 1);
  EXPECT_TRUE(on_host::property_of(r.instances[0], "Height").state & CMPI_notFound);  // null in the catalogue
  EXPECT_EQ(tag_of(on_host::path_of(r.instances[0])), "A1");
}

// Only Name is listed, yet the key properties Tag and CreationClassName are still filled in.
// Unlisted non-keys such as Model and PoweredOn are absent.
TEST_F(Instance_Ops, APropertyListKeepsTheKeysAndTheListedPropertiesOnly) {
  on_host::Result result;
  // The property list ends with a null pointer, as CMPI property lists do.
  const char* list[] = {"Name", nullptr};
  ASSERT_EQ(mi_->ft->enumerateInstances(mi_, context_, result.get(), path("NRVTAVO_Card"), list).rc, CMPI_RC_OK);
  ASSERT_EQ(result.returned().instances.size(), 2u);
  const CMPIInstance* first = result.returned().instances[0];
  EXPECT_EQ(on_host::text_of(on_host::property_of(first, "Name")), "Card A1");
  EXPECT_EQ(on_host::text_of(on_host::property_of(first, "Tag")), "A1");
  EXPECT_EQ(on_host::text_of(on_host::property_of(first, "CreationClassName")), "NRVTAVO_Card");
  EXPECT_TRUE(on_host::property_of(first, "Model").state & CMPI_notFound);
  EXPECT_TRUE(on_host::property_of(first, "PoweredOn").state & CMPI_notFound);
}

// getInstance matches on the path's keys. It returns the one matching card and marks done; a key
// that matches nothing answers NOT_FOUND and returns no instance.
TEST_F(Instance_Ops, GetInstanceFindsByKeysOrAnswersNotFound) {
  on_host::Result found;
  ASSERT_EQ(mi_->ft->getInstance(mi_, context_, found.get(), card_path("B2"), nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(found.returned().instances.size(), 1u);
  EXPECT_EQ(on_host::text_of(on_host::property_of(found.returned().instances[0], "Model")), "LPe-B");
  EXPECT_EQ(found.returned().done, 1);

  on_host::Result missing;
  // No card with tag Z9 exists.
  EXPECT_EQ(mi_->ft->getInstance(mi_, context_, missing.get(), card_path("Z9"), nullptr).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_TRUE(missing.returned().instances.empty());
}

// Through the chip slot's MI, getInstance finds C1 by its keys and answers NOT_FOUND for C7. The
// test name says the chip provider only enumerates, so the lookup has to go through key
// comparison.
TEST_F(Instance_Ops, GetInstanceOfAnEnumerationOnlyProviderFallsBackOnKeyComparison) {
  CMPIInstanceMI* chips = instance_mi(chip_slot());
  on_host::Result found;
  ASSERT_EQ(chips->ft->getInstance(chips, context_, found.get(), chip_path("C1"), nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(found.returned().instances.size(), 1u);
  EXPECT_EQ(on_host::text_of(on_host::property_of(found.returned().instances[0], "Name")), "Chip C1");
  on_host::Result missing;
  EXPECT_EQ(chips->ft->getInstance(chips, context_, missing.get(), chip_path("C7"), nullptr).rc,
            CMPI_RC_ERR_NOT_FOUND);
}

// A successful create answers the new instance's path and adds it to the store. A second create
// with the same keys is refused and returns no path.
TEST_F(Instance_Ops, CreateAnswersThePathAndRefusesADuplicate) {
  CMPIObjectPath* class_path = path("NRVTAVO_Card");
  CMPIInstance* fresh = instance(class_path);
  on_host::set_string_property(fresh, "Tag", "N3");
  on_host::set_string_property(fresh, "CreationClassName", "NRVTAVO_Card");
  on_host::set_string_property(fresh, "Model", "New");
  on_host::Result created;
  ASSERT_EQ(mi_->ft->createInstance(mi_, context_, created.get(), class_path, fresh).rc, CMPI_RC_OK);
  ASSERT_EQ(created.returned().paths.size(), 1u);
  EXPECT_EQ(tag_of(created.returned().paths[0]), "N3");
  // Three cards: the two from SetUp plus N3.
  EXPECT_EQ(store().cards.size(), 3u);

  on_host::Result again;
  // The same instance is reused, so its keys match the N3 card that is already stored.
  EXPECT_EQ(mi_->ft->createInstance(mi_, context_, again.get(), class_path, fresh).rc, CMPI_RC_ERR_ALREADY_EXISTS);
  EXPECT_TRUE(again.returned().paths.empty());
}

// Model is set on the change but left out of the property list. Only Manufacturer is written, and
// the stored Model stays LPe-A.
TEST_F(Instance_Ops, ModifyChangesOnlyTheListedProperties) {
  CMPIObjectPath* target = card_path("A1");
  CMPIInstance* change = instance(target);
  on_host::set_string_property(change, "Manufacturer", "Other");
  on_host::set_string_property(change, "Model", "ignored");
  const char* list[] = {"Manufacturer", nullptr};
  on_host::Result result;
  ASSERT_EQ(mi_->ft->modifyInstance(mi_, context_, result.get(), target, change, list).rc, CMPI_RC_OK);
  EXPECT_EQ(result.returned().done, 1);
  // cards[0] is A1, the card named by the target path.
  auto* stored = static_cast<NRVTAVO_Card*>(store().cards[0]);
  EXPECT_EQ(stored->Manufacturer.value, "Other");
  EXPECT_EQ(stored->Model.value, "LPe-A");

  on_host::Result missing;
  // Modifying a card that does not exist answers NOT_FOUND, even when the change and the list are
  // valid.
  EXPECT_EQ(mi_->ft->modifyInstance(mi_, context_, missing.get(), card_path("Z9"), change, list).rc,
            CMPI_RC_ERR_NOT_FOUND);
}

// The first delete takes the store from two cards to one. Deleting the same key again answers
// NOT_FOUND.
TEST_F(Instance_Ops, DeleteRemovesOnceThenAnswersNotFound) {
  on_host::Result first;
  EXPECT_EQ(mi_->ft->deleteInstance(mi_, context_, first.get(), card_path("A1")).rc, CMPI_RC_OK);
  EXPECT_EQ(first.returned().done, 1);
  EXPECT_EQ(store().cards.size(), 1u);
  on_host::Result second;
  EXPECT_EQ(mi_->ft->deleteInstance(mi_, context_, second.get(), card_path("A1")).rc, CMPI_RC_ERR_NOT_FOUND);
}

// The chip provider refuses both delete and create. Each maps to CMPI_RC_ERR_NOT_SUPPORTED rather
// than a failure.
TEST_F(Instance_Ops, UnsupportedOperationsMapToNotSupported) {
  CMPIInstanceMI* chips = instance_mi(chip_slot());
  on_host::Result result;
  EXPECT_EQ(chips->ft->deleteInstance(chips, context_, result.get(), chip_path("C1")).rc, CMPI_RC_ERR_NOT_SUPPORTED);
  CMPIInstance* change = instance(chip_path("C1"));
  EXPECT_EQ(chips->ft->createInstance(chips, context_, result.get(), chip_path("C2"), change).rc,
            CMPI_RC_ERR_NOT_SUPPORTED);
}

// card_enumeration_result forces the provider's enumeration outcome. ACCESS_DENIED and FAILED each
// map to their own CMPI code, and done stays 0 because neither call succeeds.
TEST_F(Instance_Ops, EnumerationFailuresMapToTheirCodesWithoutDone) {
  store().card_enumeration_result = ENUM_INSTANCES_ACCESS_DENIED;
  on_host::Result denied;
  EXPECT_EQ(mi_->ft->enumerateInstanceNames(mi_, context_, denied.get(), path("NRVTAVO_Card")).rc,
            CMPI_RC_ERR_ACCESS_DENIED);
  EXPECT_EQ(denied.returned().done, 0);
  store().card_enumeration_result = ENUM_INSTANCES_FAILED;
  on_host::Result failed;
  EXPECT_EQ(code_of(mi_->ft->enumerateInstances(mi_, context_, failed.get(), path("NRVTAVO_Card"), nullptr)),
            CMPI_RC_ERR_FAILED);
  EXPECT_EQ(failed.returned().done, 0);
  // The traced return line carries the mapped code.
  EXPECT_NE(traces().find("return: enumInstances(): CMPI_RC_ERR_FAILED"), std::string::npos);
}

// A query is refused whatever its text or language.
TEST_F(Instance_Ops, ExecQueryIsNotSupported) {
  on_host::Result result;
  EXPECT_EQ(mi_->ft->execQuery(mi_, context_, result.get(), path("NRVTAVO_Card"), "select * from x", "WQL").rc,
            CMPI_RC_ERR_NOT_SUPPORTED);
}

// Every object made for a returned instance is released as the next is made: what a
// large enumeration leaves in its request does not grow with the results.
TEST_F(Instance_Ops, ALargeEnumerationLeavesNoObjectPerResult) {
  // The SetUp cards are dropped so that exactly 300 results come back.
  store().cards.clear();
  // Tags T0 to T299 are all distinct, so each card is a separate result.
  for (int i = 0; i < 300; ++i) store().cards.insert(make_card(("T" + std::to_string(i)).c_str()));
  // The count taken before the request starts is the baseline for the growth check.
  const int before = on_host::live_objects();
  nrv::host::ArenaScope request;  // as the host runs a request
  CMPIObjectPath* class_path = on_host::new_path(kNs, "NRVTAVO_Card");
  on_host::Result result;
  ASSERT_EQ(mi_->ft->enumerateInstances(mi_, context_, result.get(), class_path, nullptr).rc, CMPI_RC_OK);
  // The bound of 10 does not depend on the 300 results. Holding one object per result would push
  // the count far past it.
  EXPECT_LT(on_host::live_objects() - before, 10);
  EXPECT_EQ(result.returned().instances.size(), 300u);
  // The class path was made in this test, so the test releases it.
  CMRelease(class_path);
}

}  // namespace
}  // namespace test
