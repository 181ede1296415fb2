// Adapter life: factory calls sharing one adapter, the MI tables, cleanup
// order and the unload refusal.
#include "framework/cimom.h"
#include "tests/adapter/Adapter_Fixture.h"

namespace test {
namespace {

using Lifecycle = Adapter_Test;

// Two factory calls on one slot give an instance MI and a method MI. Both use the slot's record as
// hdl and share one adapter with a load count of 2, while the provider itself loads only once. The
// first cleanup only decrements; the second unloads and destroys the adapter.
TEST_F(Lifecycle, TwoFactoryCallsShareOneAdapterAndTheLastCleanupUnloads) {
  Provider_Slot slot = card_slot();
  CMPIInstanceMI* imi = instance_mi(slot);
  CMPIMethodMI* mmi = method_mi(slot);
  ASSERT_NE(imi, nullptr);
  ASSERT_NE(mmi, nullptr);
  EXPECT_EQ(imi->hdl, slot.record);
  EXPECT_EQ(mmi->hdl, slot.record);
  ASSERT_NE(slot.record->adapter, nullptr);
  EXPECT_EQ(slot.record->adapter->load_count(), 2);
  // loads counts provider loads, not factory calls.
  EXPECT_EQ(store().loads, 1);

  // 0 marks a non-terminating cleanup. Even so, the last cleanup unloads.
  CMPIStatus first = imi->ft->cleanup(imi, context_, 0);
  EXPECT_EQ(first.rc, CMPI_RC_OK);
  EXPECT_NE(slot.record->adapter, nullptr);
  EXPECT_EQ(store().unloads, 0);

  CMPIStatus second = mmi->ft->cleanup(mmi, context_, 0);
  EXPECT_EQ(second.rc, CMPI_RC_OK);
  EXPECT_EQ(slot.record->adapter, nullptr);
  EXPECT_EQ(store().unloads, 1);

  std::string log = traces();
  size_t decrement = log.find("cleanup decrement");
  size_t unload = log.find("cleanup unload");
  size_t destroyed = log.find("~CMPI_Adapter");
  ASSERT_NE(decrement, std::string::npos);
  ASSERT_NE(unload, std::string::npos);
  ASSERT_NE(destroyed, std::string::npos);
  // The traces must show the decrement first, then the unload, then the adapter's destructor.
  EXPECT_LT(decrement, unload);
  EXPECT_LT(unload, destroyed);
  // Debug trace lines name the adapter's source file.
  EXPECT_NE(log.find("DBG: CMPI_Adapter.cpp("), std::string::npos);
  EXPECT_NE(log.find("enter: cimple_cmpi_adapter()"), std::string::npos);
  EXPECT_NE(log.find("enter: CMPI_Adapter()"), std::string::npos);
}

// The link slot hands out instance, association and indication tables, each at version 100. Each
// miName is the kind followed by the provider name. The record also holds the method name, though
// no method MI is fetched here.
TEST_F(Lifecycle, TablesFollowTheStandardSlotsAndNameTheProvider) {
  Provider_Slot slot = link_slot();
  CMPIInstanceMI* imi = instance_mi(slot);
  CMPIAssociationMI* ami = association_mi(slot);
  auto* nmi = static_cast<CMPIIndicationMI*>(factory(slot, 'N'));
  ASSERT_TRUE(imi && ami && nmi);
  EXPECT_EQ(imi->ft->ftVersion, 100);
  EXPECT_EQ(imi->ft->miVersion, 100);
  EXPECT_STREQ(imi->ft->miName, "instanceNRVTAVO_CardContainsChip_Provider");
  EXPECT_STREQ(ami->ft->miName, "associationNRVTAVO_CardContainsChip_Provider");
  EXPECT_STREQ(nmi->ft->miName, "indicationNRVTAVO_CardContainsChip_Provider");
  EXPECT_STREQ(slot.record->method_name, "methodNRVTAVO_CardContainsChip_Provider");
  // One entry from each table is checked to be filled in.
  for (auto fn : {reinterpret_cast<void*>(imi->ft->enumerateInstanceNames),
                  reinterpret_cast<void*>(imi->ft->execQuery), reinterpret_cast<void*>(ami->ft->referenceNames),
                  reinterpret_cast<void*>(nmi->ft->disableIndications)})
    EXPECT_NE(fn, nullptr);
  // Three factory calls, so the load count is 3.
  EXPECT_EQ(slot.record->adapter->load_count(), 3);
}

// Kind 'Q' is not one the factory serves. The call returns 0, writes nothing to the out pointer,
// and adds nothing to the load count of 1 left by the earlier instance_mi call.
TEST_F(Lifecycle, AnUnknownKindHandsOutNothingAndCountsNothing) {
  Provider_Slot slot = card_slot();
  instance_mi(slot);
  // The sentinel is only compared afterwards, never dereferenced, to detect any write.
  void* mi = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(cimple_cmpi_adapter(67, slot.record, slot.registration, broker_.get(), context_, "x", 'Q', &mi), 0);
  EXPECT_EQ(mi, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(slot.record->adapter->load_count(), 1);
}

// The provider refuses unload while its thread context is pushed. A non-terminating cleanup then
// answers DO_NOT_UNLOAD and keeps the adapter; a terminating cleanup unloads regardless.
TEST_F(Lifecycle, AProviderMayRefuseANonTerminatingUnload) {
  Provider_Slot slot = card_slot();
  CMPIInstanceMI* imi = instance_mi(slot);
  {
    // The context wraps this slot's adapter, so that allow_unload reaches it. The push and pop
    // bracket the call.
    CMPI_Thread_Context context(broker_.get(), context_, slot.record->adapter);
    Thread_Context::push(&context);
    cimom::allow_unload(false);
    Thread_Context::pop();
  }
  EXPECT_EQ(imi->ft->cleanup(imi, context_, 0).rc, CMPI_RC_DO_NOT_UNLOAD);
  EXPECT_NE(slot.record->adapter, nullptr);
  EXPECT_NE(traces().find("cleanup do not unload"), std::string::npos);
  EXPECT_EQ(imi->ft->cleanup(imi, context_, 1).rc, CMPI_RC_OK);
  EXPECT_EQ(slot.record->adapter, nullptr);
}

// After an unload, the next factory call builds a new adapter. loads rises to 2, and the new
// adapter's load count starts again at 1.
TEST_F(Lifecycle, AFactoryCallAfterUnloadBuildsAFreshAdapter) {
  Provider_Slot slot = card_slot();
  CMPIInstanceMI* imi = instance_mi(slot);
  imi->ft->cleanup(imi, context_, 0);
  ASSERT_EQ(slot.record->adapter, nullptr);
  imi = instance_mi(slot);
  ASSERT_NE(slot.record->adapter, nullptr);
  EXPECT_EQ(store().loads, 2);
  EXPECT_EQ(slot.record->adapter->load_count(), 1);
}

// After a terminating cleanup, a call through the stale MI answers FAILED instead of crashing, and
// a repeated cleanup still answers OK.
TEST_F(Lifecycle, CallsOnACleanedUpMiFailWithoutCrashing) {
  Provider_Slot slot = card_slot();
  CMPIInstanceMI* imi = instance_mi(slot);
  imi->ft->cleanup(imi, context_, 1);
  on_host::Result result;
  EXPECT_EQ(imi->ft->enumerateInstanceNames(imi, context_, result.get(), path("NRVTAVO_Card")).rc,
            CMPI_RC_ERR_FAILED);
  EXPECT_EQ(imi->ft->cleanup(imi, context_, 1).rc, CMPI_RC_OK);
}

// Without an indication producer, filter authorization, polling and activation still succeed.
// Enabling and disabling indications fail.
TEST_F(Lifecycle, IndicationFunctionsAnswerWithoutAProducer) {
  Provider_Slot slot = card_slot();
  auto* nmi = static_cast<CMPIIndicationMI*>(factory(slot, 'N'));
  CMPIObjectPath* class_path = path("NRVTAVO_Card");
  EXPECT_EQ(nmi->ft->authorizeFilter(nmi, context_, nullptr, "NRVTAVO_Card", class_path, "me").rc, CMPI_RC_OK);
  EXPECT_EQ(nmi->ft->mustPoll(nmi, context_, nullptr, "NRVTAVO_Card", class_path).rc, CMPI_RC_OK);
  EXPECT_EQ(nmi->ft->activateFilter(nmi, context_, nullptr, "NRVTAVO_Card", class_path, 1).rc, CMPI_RC_OK);
  EXPECT_EQ(nmi->ft->activateFilter(nmi, context_, nullptr, "NRVTAVO_Card", class_path, 0).rc, CMPI_RC_OK);
  // Both activations in kNs are counted, including the one whose first-activation flag is 0.
  EXPECT_EQ(slot.record->adapter->active_filters().at(kNs), 2);
  EXPECT_EQ(nmi->ft->deActivateFilter(nmi, context_, nullptr, "NRVTAVO_Card", class_path, 1).rc, CMPI_RC_OK);
  // A single deactivation flagged as the last one empties the map, even from a count of 2.
  EXPECT_TRUE(slot.record->adapter->active_filters().empty());
  // A provider without indications cannot enable them: that is no success.
  EXPECT_EQ(code_of(nmi->ft->enableIndications(nmi, context_)), CMPI_RC_ERR_FAILED);
  EXPECT_EQ(code_of(nmi->ft->disableIndications(nmi, context_)), CMPI_RC_ERR_FAILED);
  EXPECT_EQ(nmi->ft->cleanup(nmi, context_, 0).rc, CMPI_RC_OK);
  // Indication cleanup is traced under its own name.
  EXPECT_NE(traces().find("indicationCleanup"), std::string::npos);
}

}  // namespace
}  // namespace test
