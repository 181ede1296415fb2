// The broker's encapsulated objects driven through the CMPI tables and macros, as an MI uses
// them, at smoke level: good calls give the standard's answers, released and foreign handles
// are refused, and a request's objects are gone when its arena ends.
#include <gtest/gtest.h>

#include <cstring>

#include "HostTestSupport.h"
#include "cmpimacs.h"
#include "host/EncObjects.h"

namespace nrv::host {
namespace {

// Each test runs inside one request: scope is its arena, and objects made while it lives are
// counted per broker in ObjectRegistry and freed when it ends.
class EncObjectsTest : public ::testing::Test {
 protected:
  test::ScriptedRouter router;
  Broker broker{router};
  const CMPIBroker* mb = broker.cmpi();
  std::unique_ptr<ArenaScope> scope = std::make_unique<ArenaScope>();
  // Shared out-status, overwritten by each call that takes &rc; the checks read it right after the
  // call they concern.
  CMPIStatus rc{CMPI_RC_OK, nullptr};

  // Ends the request arena explicitly, so the test's objects are freed before the fixture's
  // members are destroyed.
  void TearDown() override { scope.reset(); }

  // A key-less path in root/test; tests add keys as they need them.
  CMPIObjectPath* path(const char* cls = "TST_Widget") {
    return CMNewObjectPath(mb, "root/test", cls, &rc);
  }
};

TEST_F(EncObjectsTest, ReleasedAndForeignHandlesAreRefused) {
  CMPIString* s = CMNewString(mb, "x", nullptr);
  // The function table is kept before the release so it can still be called on the dead handle
  // afterwards.
  const CMPIStringFT* ft = s->ft;
  ASSERT_EQ(CMRelease(s).rc, CMPI_RC_OK);
  EXPECT_EQ(ft->release(s).rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(ft->getCharPtr(s, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(ft->getCharPtr(nullptr, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
  // A struct with the genuine function table that the broker never made is refused like a released
  // one.
  CMPIString fake{const_cast<char*>("fake"), ft};
  EXPECT_EQ(ft->getCharPtr(&fake, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(CMNewString(mb, nullptr, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
  // A live object of another kind is no string either.
  CMPIArgs* args = CMNewArgs(mb, nullptr);
  // Casting a live CMPIArgs to a string is refused by both getCharPtr and release, and the args
  // object stays usable afterwards.
  EXPECT_EQ(ft->getCharPtr(reinterpret_cast<CMPIString*>(args), &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(ft->release(reinterpret_cast<CMPIString*>(args)).rc, CMPI_RC_ERR_INVALID_HANDLE);
  EXPECT_EQ(CMGetArgCount(args, &rc), 0u);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
}

// As OpenPegasus: an element goes in only as the type the array was made for, so a C string
// set into an array of CMPI strings is refused and the element stays null.
TEST_F(EncObjectsTest, AnArrayTakesOnlyTheTypeItWasMadeFor) {
  // The array is made with the array type CMPI_stringA, yet its element type reads back as plain
  // CMPI_string.
  CMPIArray* a = CMNewArray(mb, 2, CMPI_stringA, &rc);
  ASSERT_EQ(CMGetArrayType(a, nullptr), CMPI_string);
  EXPECT_EQ(CMSetArrayElementAt(a, 0, "one", CMPI_chars).rc, CMPI_RC_ERR_TYPE_MISMATCH);
  // The refused set leaves the slot as it was: still null.
  EXPECT_TRUE(CMGetArrayElementAt(a, 0, nullptr).state & CMPI_nullValue);
  CMPIString* one = CMNewString(mb, "one", nullptr);
  // Elements are passed by the address of the CMPIString pointer, not by the pointer itself.
  EXPECT_EQ(CMSetArrayElementAt(a, 0, &one, CMPI_string).rc, CMPI_RC_OK);
  CMPIString* two = CMNewString(mb, "two", nullptr);
  EXPECT_EQ(CMSetArrayElementAt(a, 1, &two, CMPI_string).rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetArrayElementAt(a, 0, nullptr).value.string), "one");
  EXPECT_STREQ(CMGetCharPtr(CMGetArrayElementAt(a, 1, nullptr).value.string), "two");
  // An array made for C strings takes them, and only them; it holds CMPI strings.
  CMPIArray* chars = CMNewArray(mb, 1, CMPI_charsA, &rc);
  // The reverse case is refused too; C strings go in as characters and are read back through
  // value.string.
  EXPECT_EQ(CMSetArrayElementAt(chars, 0, &one, CMPI_string).rc, CMPI_RC_ERR_TYPE_MISMATCH);
  EXPECT_EQ(CMSetArrayElementAt(chars, 0, "three", CMPI_chars).rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetArrayElementAt(chars, 0, nullptr).value.string), "three");
  CMPIArray* numbers = CMNewArray(mb, 1, CMPI_uint16, &rc);
  CMPIUint32 wide = 7;
  // No widening: a uint32 is refused by a uint16 array even though 7 would fit.
  EXPECT_EQ(CMSetArrayElementAt(numbers, 0, &wide, CMPI_uint32).rc, CMPI_RC_ERR_TYPE_MISMATCH);
  // SFCB keeps the element object itself: releasing it leaves the array unusable.
  CMRelease(two);
  CMGetArrayElementAt(a, 0, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_HANDLE);
}

TEST_F(EncObjectsTest, DateTimeFormsAgree) {
  CMPIDateTime* t = CMNewDateTimeFromChars(mb, "19700102000001.000002+000", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  // Binary form counts microseconds from the epoch: one day, one second and two microseconds give
  // 86400000000 + 1000000 + 2 = 86401000002.
  EXPECT_EQ(CMGetBinaryFormat(t, nullptr), 86401000002ULL);
  EXPECT_FALSE(CMIsInterval(t, nullptr));
  EXPECT_STREQ(CMGetCharPtr(CMGetStringFormat(t, nullptr)), "19700102000001.000002+000");

  CMPIDateTime* local = CMNewDateTimeFromChars(mb, "19700101010000.000000+060", &rc);
  // An offset of +060 minutes puts 01:00 local at 00:00 UTC, hence 0.
  EXPECT_EQ(CMGetBinaryFormat(local, nullptr), 0ULL);

  // A colon in place of the sign marks an interval; one day is 86400000000 microseconds.
  CMPIDateTime* i = CMNewDateTimeFromChars(mb, "00000001000000.000000:000", &rc);
  EXPECT_TRUE(CMIsInterval(i, nullptr));
  EXPECT_EQ(CMGetBinaryFormat(i, nullptr), 86400000000ULL);

  // 90061000000 microseconds is 90061 seconds: 86400 for one day plus 3661 for 1 h 1 min 1 s,
  // hence the string below; the 1 asks for an interval.
  CMPIDateTime* b = CMNewDateTimeFromBinary(mb, 90061000000ULL, 1, &rc);
  EXPECT_STREQ(CMGetCharPtr(CMGetStringFormat(b, nullptr)), "00000001010101.000000:000");

  // A dashed date and a month of 13 are both refused with a null result.
  EXPECT_EQ(CMNewDateTimeFromChars(mb, "2024-01-02", &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(CMNewDateTimeFromChars(mb, "20241302000000.000000+000", &rc), nullptr);
  EXPECT_NE(CMNewDateTime(mb, &rc), nullptr);
}

TEST_F(EncObjectsTest, ObjectPathKeysAndComponents) {
  CMPIObjectPath* op = path();
  EXPECT_EQ(CMAddKey(op, "InstanceID", "W1", CMPI_chars).rc, CMPI_RC_OK);
  CMPIUint16 port = 3;
  EXPECT_EQ(CMAddKey(op, "Port", &port, CMPI_uint16).rc, CMPI_RC_OK);
  EXPECT_EQ(CMGetKeyCount(op, nullptr), 2u);
  // Key names match regardless of case.
  CMPIData d = CMGetKey(op, "instanceid", &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  EXPECT_TRUE(CMIsKeyValue(d));
  EXPECT_STREQ(CMGetCharPtr(d.value.string), "W1");
  CMPIString* name = nullptr;
  // Keys keep the order they were added in, so index 1 is Port; index 2 is past the end and is
  // refused.
  d = CMGetKeyAt(op, 1, &name, &rc);
  EXPECT_STREQ(CMGetCharPtr(name), "Port");
  EXPECT_EQ(d.value.uint16, 3);
  CMGetKeyAt(op, 2, &name, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
  CMGetKey(op, "Missing", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);

  EXPECT_STREQ(CMGetCharPtr(CMGetClassName(op, nullptr)), "TST_Widget");
  EXPECT_EQ(CMSetNameSpace(op, "root/other").rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetNameSpace(op, nullptr)), "root/other");
  EXPECT_EQ(CMSetHostname(op, "h1").rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetHostname(op, nullptr)), "h1");
  // Text form is namespace:class.keys, with string keys quoted and numbers bare; the hostname set
  // above does not appear in it.
  EXPECT_STREQ(CMGetCharPtr(CMObjectPathToString(op, nullptr)),
               "root/other:TST_Widget.InstanceID=\"W1\",Port=3");
  EXPECT_EQ(CMSetClassName(op, nullptr).rc, CMPI_RC_ERR_INVALID_PARAMETER);

  CMPIObjectPath* other = CMNewObjectPath(mb, "root/x", "TST_Gadget", nullptr);
  EXPECT_EQ(CMSetNameSpaceFromObjectPath(other, op).rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetNameSpace(other, nullptr)), "root/other");
  EXPECT_EQ(CMSetNameSpaceFromObjectPath(other, nullptr).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  // Class qualifiers are unsupported and report NOT_SUPPORTED instead of failing the call
  // silently.
  CMGetClassQualifier(op, "Key", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_SUPPORTED);
}

TEST_F(EncObjectsTest, InstanceAcceptsAnyPropertyAndKeepsItsPath) {
  CMPIObjectPath* op = path();
  CMAddKey(op, "InstanceID", "W1", CMPI_chars);
  CMPIInstance* ci = CMNewInstance(mb, op, &rc);
  ASSERT_EQ(rc.rc, CMPI_RC_OK);
  // 2 to the 40th needs all 64 bits of a uint64, so it shows the value is kept unnarrowed.
  CMPIUint64 big = 1ULL << 40;
  EXPECT_EQ(CMSetProperty(ci, "Big", &big, CMPI_uint64).rc, CMPI_RC_OK);
  EXPECT_EQ(CMSetProperty(ci, "InstanceID", "W9", CMPI_chars).rc, CMPI_RC_OK);
  // A null value with a type stores a typed null: it counts as a property and reads back as null
  // with type CMPI_string.
  EXPECT_EQ(CMSetProperty(ci, "Empty", nullptr, CMPI_string).rc, CMPI_RC_OK);
  // Big, InstanceID and Empty make 3; the key in the creating path is not counted as a property.
  EXPECT_EQ(CMGetPropertyCount(ci, nullptr), 3u);
  CMPIData d = CMGetProperty(ci, "big", &rc);
  EXPECT_EQ(d.type, CMPI_uint64);
  EXPECT_EQ(d.value.uint64, big);
  d = CMGetProperty(ci, "Empty", &rc);
  EXPECT_TRUE(CMIsNullValue(d));
  EXPECT_EQ(d.type, CMPI_string);
  CMGetProperty(ci, "Nope", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
  CMPIString* name = nullptr;
  // Properties keep insertion order, so index 0 is Big and index 3 is past the end.
  CMGetPropertyAt(ci, 0, &name, &rc);
  EXPECT_STREQ(CMGetCharPtr(name), "Big");
  CMGetPropertyAt(ci, 3, &name, &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);

  // The instance path follows the key property.
  CMPIObjectPath* ip = CMGetObjectPath(ci, &rc);
  // Setting InstanceID to W9 after creation also changes the key in the instance's own path.
  EXPECT_STREQ(CMGetCharPtr(CMGetKey(ip, "InstanceID", nullptr).value.string), "W9");
  CMPIObjectPath* moved = CMNewObjectPath(mb, "root/moved", "TST_Widget", nullptr);
  EXPECT_EQ(CMSetObjectPath(ci, moved).rc, CMPI_RC_OK);
  EXPECT_STREQ(CMGetCharPtr(CMGetNameSpace(CMGetObjectPath(ci, nullptr), nullptr)), "root/moved");
  EXPECT_EQ(CMNewInstance(mb, nullptr, &rc), nullptr);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

// The filter applies from the moment it is set: A, set earlier, is removed, C is dropped later,
// and the key Id is kept though props lists only B, giving B and Id.
TEST_F(EncObjectsTest, PropertyFilterDropsUnwantedProperties) {
  CMPIInstance* ci = CMNewInstance(mb, path(), nullptr);
  CMSetProperty(ci, "A", "a", CMPI_chars);
  CMSetProperty(ci, "B", "b", CMPI_chars);
  const char* props[] = {"B", nullptr};
  const char* keys[] = {"Id", nullptr};
  EXPECT_EQ(CMSetPropertyFilter(ci, props, keys).rc, CMPI_RC_OK);
  CMSetProperty(ci, "C", "c", CMPI_chars);
  CMSetProperty(ci, "Id", "k", CMPI_chars);
  EXPECT_EQ(CMGetPropertyCount(ci, nullptr), 2u);
  CMGetProperty(ci, "A", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
  CMGetProperty(ci, "Id", &rc);
  EXPECT_EQ(rc.rc, CMPI_RC_OK);
}

TEST_F(EncObjectsTest, CloneIsIndependentAndOutlivesTheRequest) {
  CMPIInstance* ci = CMNewInstance(mb, path(), nullptr);
  CMSetProperty(ci, "A", "a", CMPI_chars);
  // The clone is not tied to the request arena: editing it leaves the original's A as "a".
  CMPIInstance* copy = CMClone(ci, &rc);
  CMSetProperty(copy, "A", "changed", CMPI_chars);
  EXPECT_STREQ(CMGetCharPtr(CMGetProperty(ci, "A", nullptr).value.string), "a");
  // Counts every object this test made for mb, the clone included.
  const size_t before = ObjectRegistry::instance().liveCount(mb);
  // Ending the arena frees everything made in the request except the clone, which stays the single
  // live object until it is released itself.
  scope.reset();  // the request ends
  EXPECT_LT(ObjectRegistry::instance().liveCount(mb), before);
  EXPECT_EQ(ObjectRegistry::instance().liveCount(mb), 1u);
  EXPECT_EQ(CMRelease(copy).rc, CMPI_RC_OK);
  EXPECT_EQ(ObjectRegistry::instance().liveCount(mb), 0u);
}

TEST_F(EncObjectsTest, ResultRefusesDeadObjects) {
  auto sink = std::make_shared<ResultSink>();
  CMPIResult* r = makeResult(mb, sink);
  CMPIInstance* ci = CMNewInstance(mb, path(), nullptr);
  CMPIUint32 first = 1, second = 2;
  CMSetProperty(ci, "Count", &first, CMPI_uint32);
  // A result takes a snapshot when returned, so later edits to ci do not reach the first item.
  EXPECT_EQ(CMReturnInstance(r, ci).rc, CMPI_RC_OK);
  // What was returned stays as it was returned when the MI changes its instance afterwards.
  CMSetProperty(ci, "Count", &second, CMPI_uint32);
  EXPECT_EQ(CMReturnInstance(r, ci).rc, CMPI_RC_OK);
  CMRelease(ci);
  // A released instance is refused here with INVALID_PARAMETER, not INVALID_HANDLE.
  EXPECT_EQ(CMReturnInstance(r, ci).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(CMReturnObjectPath(r, nullptr).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  CMPIUint32 v = 4;
  EXPECT_EQ(CMReturnData(r, &v, CMPI_uint32).rc, CMPI_RC_OK);
  EXPECT_EQ(CMReturnDone(r).rc, CMPI_RC_OK);
  // Two instance snapshots and one scalar; the refused returns add nothing.
  ASSERT_EQ(sink->items.size(), 3u);
  EXPECT_TRUE(sink->done);
  EXPECT_EQ(findNamed(sink->items[0].instance()->properties, "Count")->scalar.uint32, 1u);
  EXPECT_EQ(findNamed(sink->items[1].instance()->properties, "Count")->scalar.uint32, 2u);
  EXPECT_EQ(sink->items[2].scalar.uint32, 4u);
}

TEST_F(EncObjectsTest, RequestObjectsAreFreedWithTheirArena) {
  // base includes whatever the fixture's outer arena already holds, so only the inner arena's
  // objects are measured.
  const size_t base = ObjectRegistry::instance().liveCount(mb);
  {
    // A nested arena frees only what was made while it lived; the outer arena's objects stay
    // counted in base.
    ArenaScope inner;
    for (int i = 0; i < 50; ++i) CMNewString(mb, "tmp", nullptr);
    EXPECT_EQ(ObjectRegistry::instance().liveCount(mb), base + 50);
  }
  EXPECT_EQ(ObjectRegistry::instance().liveCount(mb), base);
}

}  // namespace
}  // namespace nrv::host
