// The conversion layer on its own: Value type names and feature access,
// containers over CMPI objects, property lists, and a uint64 parameter that
// arrives as text.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/Converter.h"
#include "tests/adapter/Adapter_Fixture.h"

namespace test {
namespace {

// The default gives upper-case names and false gives lower case. Numeric codes go straight to the
// same lookup, and 99 matches no code, so it names UNKNOWN.
TEST(Value_Names, UpperAndLowerNamesFollowTheTypeCodes) {
  EXPECT_STREQ(Value::type_name(Value::NONE), "NONE");
  EXPECT_STREQ(Value::type_name(Value::NONE, false), "none");
  EXPECT_STREQ(Value::type_name(Value::BOOLEAN), "BOOLEAN");
  EXPECT_STREQ(Value::type_name(Value::INSTANCE), "INSTANCE");
  EXPECT_STREQ(Value::type_name(139), "CHAR16_ARRAY");
  EXPECT_STREQ(Value::type_name(140), "STRING_ARRAY");
  EXPECT_STREQ(Value::type_name(142), "INSTANCE_ARRAY");
  EXPECT_STREQ(Value::type_name(128), "BOOLEAN_ARRAY");
  EXPECT_STREQ(Value::type_name(Value::DATETIME, false), "datetime");
  EXPECT_STREQ(Value::type_name(99), "UNKNOWN");
}

// get_feature copies a property into a Value and keeps its declared type, even when the property
// is null. set_feature writes the value into another instance, and answers -1 when the feature's
// type differs or the instance is null.
TEST(Value_Features, ValuesRoundTripThroughSlotsAndRefuseWrongTypes) {
  NRVTAVO_Card* card = make_card("A1");
  const Meta_Class* mc = &NRVTAVO_Card::static_meta_class;
  Value model;
  ASSERT_EQ(model.get_feature(card, find_feature(mc, "Model")), 0);
  EXPECT_EQ(model.type(), Value::STRING);
  // make_card with only a tag gives the model "LPe".
  EXPECT_EQ(*model.get<String>(), "LPe");
  Value height;
  ASSERT_EQ(height.get_feature(card, find_feature(mc, "Height")), 0);
  EXPECT_TRUE(height.is_null());
  EXPECT_EQ(height.type(), Value::REAL32);

  NRVTAVO_Card* other = NRVTAVO_Card::create(true);
  EXPECT_EQ(model.set_feature(other, find_feature(mc, "Model")), 0);
  EXPECT_EQ(other->Model.value, "LPe");
  EXPECT_FALSE(other->Model.is_null());
  // PoweredOn is boolean and the Value holds a string, so the write is refused.
  EXPECT_EQ(model.set_feature(other, find_feature(mc, "PoweredOn")), -1);
  EXPECT_EQ(model.set_feature(nullptr, find_feature(mc, "Model")), -1);

  Value statuses;
  statuses.set(Array<uint16>{2, 3});
  EXPECT_EQ(statuses.type(), Value::UINT16_ARRAY);
  // An array Value is written into an array property. Its two elements arrive.
  ASSERT_EQ(statuses.set_feature(other, find_feature(mc, "OperationalStatus")), 0);
  EXPECT_EQ(other->OperationalStatus.value.size(), 2u);
  unref(card);
  unref(other);
}

class Conversions : public Adapter_Test {};

// make_cimple_reference builds an instance holding only the path's keys. The unknown key is
// dropped with a trace, non-keys such as Model stay null, and the namespace is recorded.
TEST_F(Conversions, AnObjectPathWithAnExtraKeyGivesAKeyInstanceWithoutIt) {
  CMPIObjectPath* p = card_path("A1");
  on_host::add_string_key(p, "Nonsense", "1");
  Instance* keys = nullptr;
  ASSERT_EQ(make_cimple_reference(CMPI_Env{broker_.get(), nullptr, kNs}, &NRVTAVO_Card::static_meta_class, p, keys),
            CMPI_RC_OK);
  auto* card = static_cast<NRVTAVO_Card*>(keys);
  EXPECT_EQ(card->Tag.value, "A1");
  EXPECT_FALSE(card->Tag.is_null());
  EXPECT_TRUE(card->Model.is_null());
  EXPECT_EQ(card->__name_space, kNs);
  EXPECT_NE(traces().find("unknown feature: NRVTAVO_Card.Nonsense"), std::string::npos);
  unref(keys);
}

// An instance goes to CMPI and back with its arrays, text and interval intact, and the null Height
// stays null. The interval 93784000005 µs is 93784 s plus 5 µs, that is 1 day, 2 h, 3 min and 4 s,
// which prints as 00000001020304.000005:000.
TEST_F(Conversions, InstancesSurviveTheRoundTripThroughCmpi) {
  NRVTAVO_Card* card = make_card("A1");
  card->OperationalStatus.set(Array<uint16>{2, 6});
  card->InstallDate.set(Datetime::interval(93784000005ull));
  card->StatusDescriptions.set(Array<String>{"OK", "Degraded"});
  CMPI_Ptr<CMPIObjectPath> p;
  CMPI_Ptr<CMPIInstance> ci;
  ASSERT_EQ(make_cmpi_object_path(broker_.get(), card, kNs, p), CMPI_RC_OK);
  ASSERT_EQ(make_cmpi_instance(broker_.get(), card, kNs, p.get(), nullptr, ci), CMPI_RC_OK);
  // String elements go in as CMPI strings: the broker, as OpenPegasus does, refuses
  // C strings in an array made for CMPI strings.
  CMPIData texts = on_host::property_of(ci.get(), "StatusDescriptions");
  ASSERT_EQ(texts.type, CMPI_stringA);
  ASSERT_EQ(CMGetArraySize(texts.value.array, nullptr), 2u);
  EXPECT_EQ(on_host::text_of(CMGetArrayElementAt(texts.value.array, 1, nullptr)), "Degraded");
  Instance* back = nullptr;
  ASSERT_EQ(make_cimple_instance(CMPI_Env{broker_.get(), nullptr, kNs}, &NRVTAVO_Card::static_meta_class, p.get(),
                                 ci.get(), back),
            CMPI_RC_OK);
  // key_eq compares the key properties of the original and the converted instance.
  EXPECT_TRUE(key_eq(card, back));
  auto* copy = static_cast<NRVTAVO_Card*>(back);
  EXPECT_EQ(copy->OperationalStatus.value, card->OperationalStatus.value);
  EXPECT_EQ(copy->StatusDescriptions.value, card->StatusDescriptions.value);
  EXPECT_EQ(copy->InstallDate.value.ascii(), "00000001020304.000005:000");
  EXPECT_EQ(copy->PoweredOn.value, true);
  EXPECT_TRUE(copy->Height.is_null());
  unref(back);
  unref(card);
}

// List names match regardless of case, and the unknown name Bogus is ignored. With true, the keys
// survive even though they are not listed; with false, they are nulled as well.
TEST_F(Conversions, APropertyListNullsWhatIsNotListed) {
  NRVTAVO_Card* card = make_card("A1");
  const char* list[] = {"name", "Bogus", nullptr};
  ASSERT_EQ(apply_property_list(card, list, true), 0);
  EXPECT_FALSE(card->Name.is_null());
  EXPECT_FALSE(card->Tag.is_null());
  EXPECT_TRUE(card->Model.is_null());
  ASSERT_EQ(apply_property_list(card, list, false), 0);
  EXPECT_TRUE(card->Tag.is_null());
  ASSERT_EQ(apply_property_list(card, nullptr, false), 0);
  EXPECT_FALSE(card->Height.is_null());  // no list: everything wanted
  unref(card);
}

// A method with a uint64 parameter, which the module's schema does not have.
const Meta_Property kCount = {0, FLAG_PROPERTY | FLAG_IN, "Count", 0, nullptr, UINT64, 0, 24, nullptr};
// Each offset is the byte position of the parameter's slot in the method record, which slot()
// reads.
const Meta_Property kFlag = {0, FLAG_PROPERTY | FLAG_IN, "Flag", 0, nullptr, BOOLEAN, 0, 40, nullptr};
const Meta_Property kResult = {0, FLAG_PROPERTY | FLAG_OUT, "return_value", 0, nullptr, UINT32, 0, 44, nullptr};
// Parameters are listed through Meta_Feature pointers. The count of 3 in kCountMethod matches this
// array.
const Meta_Feature* const kParams[] = {reinterpret_cast<const Meta_Feature*>(&kCount),
                                       reinterpret_cast<const Meta_Feature*>(&kFlag),
                                       reinterpret_cast<const Meta_Feature*>(&kResult)};
const Meta_Method kCountMethod = {0, FLAG_METHOD, "SetCount", 0, nullptr, kParams, 3, 56, UINT32};

// Text for the uint64 Count is refused and Count stays null, while text for the boolean Flag is
// read as true.
TEST_F(Conversions, AUint64ParameterGivenAsTextIsRefusedAndStaysNull) {
  CMPIArgs* in = args();
  CMAddArg(in, "Count", "12", CMPI_chars);
  CMAddArg(in, "Flag", "TRUE please", CMPI_chars);
  Instance* record = nullptr;
  ASSERT_EQ(make_cimple_method(CMPI_Env{broker_.get(), nullptr, kNs}, &kCountMethod, nullptr, in, record),
            CMPI_RC_OK);
  // A null flag of 1 marks Count null; a null flag of 0 marks Flag set.
  EXPECT_EQ(*null_flag(record, &kCount), 1);
  EXPECT_EQ(*null_flag(record, &kFlag), 0);
  EXPECT_TRUE(*static_cast<const bool*>(slot(record, kFlag.offset)));
  EXPECT_NE(traces().find("cast_cmpi_string_to_scalar(): Not supported"), std::string::npos);
  unref(record);
}

// Arguments where SFCB can hand them: at an address that is not 8-aligned.
// The copy's handle is the host's arguments, which its table reads bytewise
// and forwards to; the module must not read the copy through the struct.
class Unaligned_Args {
 public:
  // Wraps the real arguments in a CMPIArgs whose handle is the real object and whose table
  // forwards to it. The wrapper is copied 4 bytes into an 8-aligned buffer, so its pointer members
  // sit at an address that is not 8-aligned.
  explicit Unaligned_Args(CMPIArgs* real) {
    const CMPIArgs copy{real, &kForwarding};
    std::memcpy(bytes_ + 4, &copy, sizeof copy);
  }
  CMPIArgs* get() { return reinterpret_cast<CMPIArgs*>(bytes_ + 4); }

 private:
  // Reads the handle with memcpy, because dereferencing the struct at a misaligned address is what
  // the test must avoid.
  static CMPIArgs* real(const CMPIArgs* unaligned) {
    void* hdl = nullptr;
    std::memcpy(&hdl, unaligned, sizeof hdl);
    return static_cast<CMPIArgs*>(hdl);
  }
  // Release and clone are left null. Adding, getting, indexed getting and counting each forward to
  // the real arguments.
  static constexpr CMPIArgsFT kForwarding{
      CMPICurrentVersion, nullptr, nullptr,
      [](const CMPIArgs* a, const char* n, const CMPIValue* v, CMPIType t) { return CMAddArg(real(a), n, v, t); },
      [](const CMPIArgs* a, const char* n, CMPIStatus* rc) { return CMGetArg(real(a), n, rc); },
      [](const CMPIArgs* a, CMPICount i, CMPIString** n, CMPIStatus* rc) { return CMGetArgAt(real(a), i, n, rc); },
      [](const CMPIArgs* a, CMPIStatus* rc) { return CMGetArgCount(real(a), rc); }};
  // The 8 extra bytes leave room for the 4-byte shift.
  alignas(8) unsigned char bytes_[sizeof(CMPIArgs) + 8] = {};
};

// A uint64 Count is read in through unaligned input arguments. The return value is then written
// out through unaligned output arguments and arrives in the real outputs.
TEST_F(Conversions, ArgumentsAtAnUnalignedAddressAreReadAndWritten) {
  CMPIArgs* in = args();
  const CMPIUint64 count = 12;
  CMAddArg(in, "Count", &count, CMPI_uint64);
  Unaligned_Args unaligned_in(in);
  Instance* record = nullptr;
  ASSERT_EQ(make_cimple_method(CMPI_Env{broker_.get(), nullptr, kNs}, &kCountMethod, nullptr, unaligned_in.get(),
                               record),
            CMPI_RC_OK);
  EXPECT_EQ(*null_flag(record, &kCount), 0);
  EXPECT_EQ(*static_cast<const uint64_t*>(slot(record, kCount.offset)), 12u);

  *static_cast<uint32_t*>(slot(record, kResult.offset)) = 7;
  *null_flag(record, &kResult) = 0;
  // out is what the test checks; unaligned_out only forwards to it.
  CMPIArgs* out = args();
  Unaligned_Args unaligned_out(out);
  bool has_return_value = false;
  CMPI_Out_Value return_value;
  ASSERT_EQ(make_method_outputs(CMPI_Env{broker_.get(), nullptr, kNs}, record, unaligned_out.get(), has_return_value,
                                return_value),
            CMPI_RC_OK);
  EXPECT_EQ(on_host::arg_of(out, "return_value").value.uint32, 7u);
  unref(record);
}

// The return value is reported through has_return_value and return_value, and also appears as the
// return_value output. Count is an input only, so it is not written to the outputs.
TEST_F(Conversions, OutputsCarryTheReturnValueUnderItsName) {
  Instance* record = create(&kCountMethod);
  set_null_flags(record, true, true, 1);
  *static_cast<uint32_t*>(slot(record, kResult.offset)) = 7;
  *null_flag(record, &kResult) = 0;
  CMPIArgs* out = args();
  bool has_return_value = false;
  CMPI_Out_Value return_value;
  ASSERT_EQ(make_method_outputs(CMPI_Env{broker_.get(), nullptr, kNs}, record, out, has_return_value, return_value),
            CMPI_RC_OK);
  EXPECT_TRUE(has_return_value);
  EXPECT_EQ(return_value.type, CMPI_uint32);
  EXPECT_EQ(return_value.value.uint32, 7u);
  EXPECT_EQ(on_host::arg_of(out, "return_value").value.uint32, 7u);
  EXPECT_TRUE(on_host::arg_of(out, "Count").state & CMPI_notFound);
  unref(record);
}

}  // namespace
}  // namespace test
