// Association operations through the association MI table, all served by
// the generic fallbacks of a provider that only enumerates its links.
#include "tests/adapter/Adapter_Fixture.h"

#include "framework/Converter.h"

namespace test {
namespace {

// Holds card A1, chips C1, C2 and C9, and links A1–C1, A1–C2 and B7–C9; no card B7 is stored. mi_
// is the association MI of the link provider.
class Associations : public Adapter_Test {
 protected:
  void SetUp() override {
    Adapter_Test::SetUp();
    store().cards.insert(make_card("A1"));
    store().chips.insert(make_chip("C1"));
    store().chips.insert(make_chip("C2"));
    store().chips.insert(make_chip("C9"));
    store().links.insert(make_link("A1", "C1"));
    store().links.insert(make_link("A1", "C2"));
    store().links.insert(make_link("B7", "C9"));
    mi_ = association_mi(link_slot());
    // The CIMOM answers getInstance for chips from the chip catalogue.
    broker_.get_instance = [this](const CMPIObjectPath* p, CMPIStatus* rc) -> CMPIInstance* {
      // Builds a key-only chip from the path's Tag, looks it up in the catalogue, and releases the
      // probe. An unknown tag answers NOT_FOUND with a null instance, which is what
      // AFailedFetchStopsTheWalk uses.
      NRVTAVO_Chip* keys = make_chip(on_host::text_of(on_host::key_of(p, "Tag")).c_str());
      Instance* chip = store().chips.lookup(keys);
      unref(keys);
      if (chip == nullptr) {
        *rc = CMPIStatus{CMPI_RC_ERR_NOT_FOUND, nullptr};
        return nullptr;
      }
      // The instance is released from the holder so that ownership passes to the caller of
      // getInstance.
      CMPI_Ptr<CMPIInstance> made;
      make_cmpi_instance(broker_.get(), chip, kNs, nullptr, nullptr, made);
      return made.release();
    };
  }
  CMPIAssociationMI* mi_ = nullptr;
};

// Returns the Tag key of each path, in the order of the paths.
std::vector<std::string> tags(const std::vector<CMPIObjectPath*>& paths) {
  std::vector<std::string> out;
  for (const CMPIObjectPath* p : paths) out.push_back(on_host::text_of(on_host::key_of(p, "Tag")));
  return out;
}

// A1 is the source of two links, answered in the order they were inserted, so the second link's
// PartComponent refers to C2.
TEST_F(Associations, ReferenceNamesAnswerTheLinksOfTheSource) {
  on_host::Result result;
  ASSERT_EQ(mi_->ft->referenceNames(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr).rc, CMPI_RC_OK);
  const on_host::Returned& r = result.returned();
  ASSERT_EQ(r.paths.size(), 2u);
  EXPECT_EQ(r.done, 0);
  EXPECT_EQ(on_host::class_of(r.paths[0]), "NRVTAVO_CardContainsChip");
  CMPIData part = on_host::key_of(r.paths[1], "PartComponent");
  ASSERT_EQ(part.type, CMPI_ref);
  EXPECT_EQ(on_host::text_of(on_host::key_of(part.value.ref, "Tag")), "C2");
}

// A1 is not the PartComponent of either of its links, so this role drops both.
TEST_F(Associations, ARoleThatDoesNotMatchAnswersNothing) {
  on_host::Result result;
  ASSERT_EQ(mi_->ft->referenceNames(mi_, context_, result.get(), card_path("A1"), nullptr, "PartComponent").rc,
            CMPI_RC_OK);
  EXPECT_TRUE(result.returned().paths.empty());
}

// C9's link is answered even though its card B7 is not stored. The full instance carries
// LocationWithinContainer. With only GroupComponent listed, that property is absent while the
// reference stays.
TEST_F(Associations, ReferencesApplyThePropertyList) {
  on_host::Result all;
  ASSERT_EQ(mi_->ft->references(mi_, context_, all.get(), chip_path("C9"), nullptr, nullptr, nullptr).rc, CMPI_RC_OK);
  ASSERT_EQ(all.returned().instances.size(), 1u);
  EXPECT_EQ(on_host::text_of(on_host::property_of(all.returned().instances[0], "LocationWithinContainer")), "slot");

  on_host::Result listed;
  const char* list[] = {"GroupComponent", nullptr};
  ASSERT_EQ(mi_->ft->references(mi_, context_, listed.get(), chip_path("C9"), nullptr, nullptr, list).rc,
            CMPI_RC_OK);
  ASSERT_EQ(listed.returned().instances.size(), 1u);
  const CMPIInstance* link = listed.returned().instances[0];
  EXPECT_TRUE(on_host::property_of(link, "LocationWithinContainer").state & CMPI_notFound);
  EXPECT_EQ(on_host::property_of(link, "GroupComponent").type, CMPI_ref);
}

// The far ends come back in link order as chip paths. A result class of CIM_Card excludes every
// chip.
TEST_F(Associations, AssociatorNamesAnswerTheFarEnds) {
  on_host::Result result;
  ASSERT_EQ(mi_->ft->associatorNames(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr, nullptr,
                                     nullptr)
                .rc,
            CMPI_RC_OK);
  EXPECT_EQ(tags(result.returned().paths), (std::vector<std::string>{"C1", "C2"}));
  EXPECT_EQ(on_host::class_of(result.returned().paths[0]), "NRVTAVO_Chip");
  EXPECT_EQ(result.returned().done, 0);

  on_host::Result filtered;
  ASSERT_EQ(mi_->ft->associatorNames(mi_, context_, filtered.get(), card_path("A1"), nullptr, "CIM_Card", nullptr,
                                     nullptr)
                .rc,
            CMPI_RC_OK);
  EXPECT_TRUE(filtered.returned().paths.empty());
}

// The provider cannot answer associators itself, so each far end is fetched through the CIMOM's
// getInstance. That means two calls, each recording the property list {"Name"}, and full instances
// come back.
TEST_F(Associations, AssociatorsFallBackOnTheCimomForWholeFarEnds) {
  on_host::Result result;
  const char* list[] = {"Name", nullptr};
  ASSERT_EQ(mi_->ft->associators(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr, nullptr, nullptr,
                                 list)
                .rc,
            CMPI_RC_OK);
  ASSERT_EQ(broker_.property_lists.size(), 2u);
  EXPECT_EQ(broker_.property_lists[0], (nrv::host::PropertyList{{"Name"}}));
  const on_host::Returned& r = result.returned();
  ASSERT_EQ(r.instances.size(), 2u);
  EXPECT_EQ(on_host::text_of(on_host::property_of(r.instances[1], "Name")), "Chip C2");  // not only the keys
  EXPECT_EQ(broker_.get_instance_calls, 2);
}

// A CIMOM may clean the provider up while one of its calls waits for the
// CIMOM: the call runs to its end on the adapter it started with, and the
// provider is unloaded and the adapter deleted only once it has returned.
TEST_F(Associations, ACleanupDuringAnUpCallTakesEffectWhenTheCallReturns) {
  // Keeps the fixture's lookup to forward to. The cleaned flag makes the cleanup run inside the
  // first up-call only.
  const auto fetch = broker_.get_instance;
  bool cleaned = false;
  broker_.get_instance = [&](const CMPIObjectPath* p, CMPIStatus* rc) {
    if (!cleaned) {
      cleaned = true;
      EXPECT_EQ(code_of(mi_->ft->cleanup(mi_, context_, 1)), CMPI_RC_OK);
      // The slot forgets its adapter at once, but the destructor has not traced yet.
      EXPECT_EQ(link_slot().record->adapter, nullptr);  // a new factory call would start afresh
      EXPECT_EQ(traces().find("~CMPI_Adapter"), std::string::npos);
    }
    return fetch(p, rc);
  };
  on_host::Result result;
  ASSERT_EQ(mi_->ft->associators(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr, nullptr, nullptr,
                                 nullptr)
                .rc,
            CMPI_RC_OK);
  EXPECT_EQ(result.returned().instances.size(), 2u);
  // The destructor traces only after associators returns.
  EXPECT_NE(traces().find("~CMPI_Adapter"), std::string::npos);
}

// With an empty catalogue, the first fetch answers NOT_FOUND. The walk stops after that single
// call, yet the operation still reports OK with no instances.
TEST_F(Associations, AFailedFetchStopsTheWalk) {
  store().chips.clear();
  on_host::Result result;
  EXPECT_EQ(mi_->ft->associators(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr, nullptr, nullptr,
                                 nullptr)
                .rc,
            CMPI_RC_OK);
  EXPECT_TRUE(result.returned().instances.empty());
  EXPECT_EQ(broker_.get_instance_calls, 1);
}

// When the provider answers associators itself, no getInstance call is made and Name is filled
// from the store.
TEST_F(Associations, AssociatorsOfAProviderThatAnswersThemselvesNeedNoFetch) {
  store().associators_supported = true;
  on_host::Result result;
  const char* list[] = {"Name", nullptr};
  ASSERT_EQ(mi_->ft->associators(mi_, context_, result.get(), card_path("A1"), nullptr, nullptr, nullptr, nullptr,
                                 list)
                .rc,
            CMPI_RC_OK);
  ASSERT_EQ(result.returned().instances.size(), 2u);
  EXPECT_EQ(on_host::text_of(on_host::property_of(result.returned().instances[0], "Name")), "Chip C1");
  EXPECT_EQ(broker_.get_instance_calls, 0);
}

// All four operations share one result. Each succeeds and adds nothing.
TEST_F(Associations, AnUnknownSourceClassAnswersAnEmptySuccess) {
  on_host::Result result;
  CMPIObjectPath* unknown = path("Unknown_Class");
  EXPECT_EQ(mi_->ft->referenceNames(mi_, context_, result.get(), unknown, nullptr, nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(mi_->ft->references(mi_, context_, result.get(), unknown, nullptr, nullptr, nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(mi_->ft->associatorNames(mi_, context_, result.get(), unknown, nullptr, nullptr, nullptr, nullptr).rc,
            CMPI_RC_OK);
  EXPECT_EQ(
      mi_->ft->associators(mi_, context_, result.get(), unknown, nullptr, nullptr, nullptr, nullptr, nullptr).rc,
      CMPI_RC_OK);
  EXPECT_TRUE(result.returned().paths.empty());
  EXPECT_TRUE(result.returned().instances.empty());
}

// The card provider is a plain class, so association calls on its MI fail with ERR_FAILED. code_of
// releases the message.
TEST_F(Associations, AssociationCallsOnAPlainClassFail) {
  CMPIAssociationMI* cards = association_mi(card_slot());
  on_host::Result result;
  EXPECT_EQ(code_of(cards->ft->referenceNames(cards, context_, result.get(), chip_path("C1"), nullptr, nullptr)),
            CMPI_RC_ERR_FAILED);
  EXPECT_EQ(code_of(cards->ft->associatorNames(cards, context_, result.get(), chip_path("C1"), nullptr, nullptr,
                                               nullptr, nullptr)),
            CMPI_RC_ERR_FAILED);
}

}  // namespace
}  // namespace test
