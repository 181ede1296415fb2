// Bad input through CMPI never crashes and answers a status code: null
// objects, keys of the wrong type, extra keys, unknown classes.
#include "tests/adapter/Adapter_Fixture.h"

namespace test {
namespace {

// Each test starts with card A1 and a link from A1 to C1. No chip is stored.
class Robustness : public Adapter_Test {
 protected:
  void SetUp() override {
    Adapter_Test::SetUp();
    store().cards.insert(make_card("A1"));
    store().links.insert(make_link("A1", "C1"));
  }
};

// A null path answers FAILED for every instance operation. A null result, or a null instance for
// create or modify, answers INVALID_PARAMETER. A null MI answers FAILED. The association calls
// answer OK with nothing returned.
TEST_F(Robustness, NullPathsResultsAndInstancesAnswerAStatus) {
  CMPIInstanceMI* mi = instance_mi(card_slot());
  on_host::Result result;
  EXPECT_EQ(mi->ft->enumerateInstanceNames(mi, context_, result.get(), nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi->ft->enumerateInstances(mi, context_, result.get(), nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi->ft->getInstance(mi, context_, result.get(), nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi->ft->deleteInstance(mi, context_, result.get(), nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi->ft->createInstance(mi, context_, result.get(), nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
  EXPECT_EQ(mi->ft->modifyInstance(mi, context_, result.get(), nullptr, nullptr, nullptr).rc, CMPI_RC_ERR_FAILED);
  // The path is valid, but there is no result to write to.
  EXPECT_EQ(mi->ft->enumerateInstanceNames(mi, context_, nullptr, path("NRVTAVO_Card")).rc,
            CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(mi->ft->getInstance(mi, context_, nullptr, card_path("A1"), nullptr).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(mi->ft->createInstance(mi, context_, result.get(), path("NRVTAVO_Card"), nullptr).rc,
            CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(mi->ft->modifyInstance(mi, context_, result.get(), card_path("A1"), nullptr, nullptr).rc,
            CMPI_RC_ERR_INVALID_PARAMETER);
  // The MI itself is null.
  EXPECT_EQ(mi->ft->enumerateInstanceNames(nullptr, context_, result.get(), path("NRVTAVO_Card")).rc,
            CMPI_RC_ERR_FAILED);
  CMPIAssociationMI* ami = association_mi(link_slot());
  EXPECT_EQ(ami->ft->references(ami, context_, result.get(), nullptr, nullptr, nullptr, nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(ami->ft->associators(ami, context_, nullptr, card_path("A1"), nullptr, nullptr, nullptr, nullptr,
                                 nullptr)
                .rc,
            CMPI_RC_OK);
  // One result is shared by every call above, and it is still empty.
  EXPECT_TRUE(result.returned().paths.empty());
}

// Tag is given as uint32 where a string is declared. The key is skipped with a trace, and no card
// matches the remaining key alone.
TEST_F(Robustness, AKeyOfTheWrongTypeIsSkippedSoTheInstanceIsNotFound) {
  CMPIInstanceMI* mi = instance_mi(card_slot());
  CMPIObjectPath* wrong = path("NRVTAVO_Card");
  on_host::add_string_key(wrong, "CreationClassName", "NRVTAVO_Card");
  CMPIValue number;
  number.uint32 = 7;
  CMAddKey(wrong, "Tag", &number, CMPI_uint32);
  on_host::Result result;
  EXPECT_EQ(mi->ft->getInstance(mi, context_, result.get(), wrong, nullptr).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_NE(traces().find("type mismatch on Tag: string/uint32"), std::string::npos);
}

// The unknown key Bogus is traced and dropped, and A1 is still found by its real keys.
TEST_F(Robustness, AnExtraKeyIsIgnoredAndReported) {
  CMPIInstanceMI* mi = instance_mi(card_slot());
  CMPIObjectPath* extra = card_path("A1");
  on_host::add_string_key(extra, "Bogus", "x");
  on_host::Result result;
  EXPECT_EQ(mi->ft->getInstance(mi, context_, result.get(), extra, nullptr).rc, CMPI_RC_OK);
  EXPECT_EQ(result.returned().instances.size(), 1u);
  EXPECT_NE(traces().find("unknown feature: NRVTAVO_Card.Bogus"), std::string::npos);
}

// A null string value for Tag is ignored, so no card matches.
TEST_F(Robustness, ANullStringKeyIsIgnored) {
  CMPIInstanceMI* mi = instance_mi(card_slot());
  CMPIObjectPath* odd = path("NRVTAVO_Card");
  on_host::add_string_key(odd, "CreationClassName", "NRVTAVO_Card");
  CMPIValue none;
  none.string = nullptr;
  CMAddKey(odd, "Tag", &none, CMPI_string);
  on_host::Result result;
  EXPECT_EQ(mi->ft->getInstance(mi, context_, result.get(), odd, nullptr).rc, CMPI_RC_ERR_NOT_FOUND);
}

// PartComponent refers to a card where the link class expects a chip. Assigning it fails with a
// trace, so the lookup answers NOT_FOUND. The association MI is fetched but not used.
TEST_F(Robustness, AReferenceKeyOfTheWrongClassIsRefused) {
  CMPIAssociationMI* mi = association_mi(link_slot());
  CMPIInstanceMI* imi = instance_mi(link_slot());
  CMPIObjectPath* link = path("NRVTAVO_CardContainsChip");
  CMPIValue ref;
  ref.ref = card_path("A1");
  CMAddKey(link, "PartComponent", &ref, CMPI_ref);  // a card where a chip belongs
  on_host::Result result;
  EXPECT_EQ(imi->ft->getInstance(imi, context_, result.get(), link, nullptr).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_NE(traces().find("failed to assign instance of NRVTAVO_Card to NRVTAVO_CardContainsChip.PartComponent"),
            std::string::npos);
  (void)mi;
}

// A property list naming a method rather than a property is refused as an invalid parameter. The
// service is stored after the MI is fetched.
TEST_F(Robustness, AMethodNamedInAPropertyListIsRefused) {
  CMPIInstanceMI* mi = instance_mi(service_slot());
  store().services.insert(make_service("cm0"));
  const char* list[] = {"RequestStateChange", nullptr};
  on_host::Result result;
  EXPECT_EQ(mi->ft->enumerateInstances(mi, context_, result.get(), path("NRVTAVO_ChannelMgmtService"), list).rc,
            CMPI_RC_ERR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace test
