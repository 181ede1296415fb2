// NRVTAVO_DriverParameterSettingData's writes and
// NRVTAVO_DriverParameterService.DisableAllOASLuns through the real module in
// the CIMOM stand-in: a parameter change reaches the adapter and reads back
// before and after a restart; OAS LUN settings are created and deleted with
// their two associations, and malformed ones are refused before the library
// hears of them.
#include <algorithm>
#include <optional>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

// kPort is the FC port's WWPN and appears in both local parameter and OAS InstanceIDs; the two
// targets are names used in OAS settings.
constexpr const char* kPort = "10000090FA5C2E12";
constexpr const char* kTargetA = "500601603EA01234";
constexpr const char* kTargetB = "500110A0008B4C21";
constexpr const char* kSetting = "NRVTAVO_DriverParameterSettingData";

// For example local("Current", "lun-queue-depth") gives "NRV:FCoE Current Local Driver
// Parameter:10000090FA5C2E12:lun-queue-depth".
std::string local(const char* kind, const char* parameter) {
  return std::string("NRV:FCoE ") + kind + " Local Driver Parameter:" + kPort + ":" + parameter;
}
// For example oas("Config", kTargetA, "2") gives
// "NRV:OAS:Config:10000090FA5C2E12:500601603EA01234:2", the form the malformed IDs below break one
// part at a time.
std::string oas(const std::string& option, const std::string& target, const std::string& lun) {
  return "NRV:OAS:" + option + ":" + kPort + ":" + target + ":" + lun;
}

class Driver_Parameters : public Service_Test {
 protected:
  // InstanceID is the only key, so each request names a setting by its ID string alone.
  PathData setting(const std::string& id) {
    PathData p;
    p.nameSpace = kNs;
    p.className = kSetting;
    p.keys = {{"InstanceID", str(id)}};
    return p;
  }
  // With nullopt the property list still names Value but the instance carries none, which the "no
  // value" case expects to be refused.
  Result modify(const std::string& id, std::optional<uint64_t> value) {
    HostInstance changed;
    changed.path = setting(id);
    changed.properties = changed.path.keys;
    if (value) changed.properties.emplace_back("Value", u32(*value));
    return host_->modifyInstance(changed, std::vector<std::string>{"Value"});
  }
  // Returns -1 for a failed get, no instance, or a missing or null Value.
  int64_t value_of(const std::string& id) {
    const Result r = host_->getInstance(setting(id));
    if (!r.ok() || r.instances.empty()) return -1;
    const Datum* v = property(r.instances.front(), "Value");
    return v == nullptr || v->isNull ? -1 : v->asInteger();
  }
  // Only the key is sent, so whatever the setting holds must come from its InstanceID; the get
  // after the first create reads Option as 1 for a "Config" ID.
  Result create(const std::string& id) {
    HostInstance made;
    made.path = setting(id);
    made.properties = made.path.keys;
    return host_->createInstance(made);
  }
  // The associations that refer to the setting, by class.
  std::vector<std::string> links(const std::string& id) {
    // Sorted so the comparison with a sorted list does not depend on the order referenceNames
    // returns.
    std::vector<std::string> classes;
    for (const PathData& p : host_->referenceNames(setting(id)).paths) classes.push_back(p.className);
    std::sort(classes.begin(), classes.end());
    return classes;
  }
  // OAS settings are told apart by ParameterName "OAS"; sorted for comparison.
  std::vector<std::string> oas_ids() {
    std::vector<std::string> ids;
    for (const HostInstance& i : all(kSetting))
      if (text(i, "ParameterName") == "OAS") ids.push_back(text(i, "InstanceID"));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(Driver_Parameters, ModifyReturnValues) {
  struct Case {
    const char* what;
    std::string id;
    std::optional<uint64_t> value;
    CMPIrc rc;
    bool reaches_library;
  };
  // The first three rows are refused before SetDriverParam is called: no value, a Default ID and
  // an unknown parameter; 129 is refused only after the library call, while 64 and the driver-wide
  // setting are accepted.
  const Case cases[] = {
      {"no value", local("Current", "lun-queue-depth"), std::nullopt, CMPI_RC_ERR_INVALID_PARAMETER, false},
      {"a default value", local("Default", "lun-queue-depth"), 64, CMPI_RC_ERR_INVALID_PARAMETER, false},
      {"no such instance", local("Current", "no-such-parameter"), 64, CMPI_RC_ERR_FAILED, false},
      {"beyond the maximum", local("Current", "lun-queue-depth"), 129, CMPI_RC_ERR_FAILED, true},
      {"accepted", local("Current", "lun-queue-depth"), 64, CMPI_RC_OK, true},
      {"driver-wide", "NRV:FCoE Current Global Driver Parameter:log-verbose", 5, CMPI_RC_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = sim().calls("SetDriverParam");
    const Result r = modify(c.id, c.value);
    EXPECT_EQ(r.rc, c.rc) << r.errorText();
    // Checks only whether the count rose, not by how much.
    EXPECT_EQ(sim().calls("SetDriverParam") > before, c.reaches_library);
  }
}

TEST_F(Driver_Parameters, AChangeReadsBackBeforeAndAfterARestart) {
  const std::string id = local("Current", "lun-queue-depth");
  // The start value must differ from 64, or reading 64 afterwards would not show that the modify
  // wrote anything.
  ASSERT_NE(value_of(id), 64);
  ASSERT_EQ(modify(id, 64).rc, CMPI_RC_OK);
  EXPECT_EQ(value_of(id), 64);
  restart();
  EXPECT_EQ(value_of(id), 64);
}

TEST_F(Driver_Parameters, OASSettingsComeAndGoWithTheirAssociations) {
  const std::string first = oas("Config", kTargetA, "2");
  ASSERT_EQ(create(first).rc, CMPI_RC_OK);
  // A second create with the same ID is refused, and only one OAS setting exists.
  EXPECT_EQ(create(first).rc, CMPI_RC_ERR_ALREADY_EXISTS);
  EXPECT_EQ(oas_ids(), std::vector<std::string>{first});
  const Result got = host_->getInstance(setting(first));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(property(got.instances.front(), "Option")->asInteger(), 1);
  // Each OAS setting comes with two associations, to the driver element and to the local port.
  EXPECT_EQ(links(first),
            (std::vector<std::string>{"NRVTAVO_DriverElementSettingData", "NRVTAVO_LocalPortElementSettingData"}));

  // The adapter keeps the setting: a restarted CIMOM publishes it again, and
  // it can be deleted from there.
  restart();
  EXPECT_EQ(oas_ids(), std::vector<std::string>{first});
  EXPECT_EQ(links(first),
            (std::vector<std::string>{"NRVTAVO_DriverElementSettingData", "NRVTAVO_LocalPortElementSettingData"}));

  // Deleting removes the setting and both associations; a second delete gets NOT_FOUND.
  ASSERT_EQ(host_->deleteInstance(setting(first)).rc, CMPI_RC_OK);
  EXPECT_EQ(host_->getInstance(setting(first)).rc, CMPI_RC_ERR_NOT_FOUND);
  EXPECT_TRUE(links(first).empty());
  EXPECT_EQ(host_->deleteInstance(setting(first)).rc, CMPI_RC_ERR_NOT_FOUND);
}

TEST_F(Driver_Parameters, DisableAllOASLunsTakesEveryLunOfThePairAndNoOther) {
  // Two settings for the pair of kPort and target A, with different options and LUNs, and one for
  // target B that must survive.
  const std::string kept = oas("Driver", kTargetB, "0");
  for (const std::string& id : {oas("Driver", kTargetA, "1"), oas("Config", kTargetA, "300"), kept})
    ASSERT_EQ(create(id).rc, CMPI_RC_OK) << id;
  const PathData service = only("NRVTAVO_DriverParameterService");
  struct Case {
    const char* what;
    NamedData args;
    int64_t returns;
  };
  // The three refusals return 32968; the last row, with both names in lower case, still matches
  // the upper-case IDs and removes both target A settings whatever their option and LUN.
  const Case cases[] = {
      {"an initiator that is no FC port", {{"InitiatorWWPN", str(kTargetA)}, {"TargetWWPN", str(kTargetA)}}, 32968},
      {"no target", {{"InitiatorWWPN", str(kPort)}}, 32968},
      {"a target that is no name", {{"InitiatorWWPN", str(kPort)}, {"TargetWWPN", str("5006")}}, 32968},
      {"the pair, in lower case", {{"InitiatorWWPN", str("10000090fa5c2e12")}, {"TargetWWPN", str("500601603ea01234")}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(returned(call(service, "DisableAllOASLuns", c.args)), c.returns);
  }
  EXPECT_EQ(oas_ids(), std::vector<std::string>{kept});
  // The service's path with a different Name; the call without arguments must return 33068.
  PathData elsewhere = service;
  setNamed(elsewhere.keys, "Name", str("NRVTAVO_SomethingElse"));
  EXPECT_EQ(returned(call(elsewhere, "DisableAllOASLuns", {})), 33068);
}

TEST_F(Driver_Parameters, MalformedOASSettingsAreRefusedUntouched) {
  // The empty ID is refused like the rest.
  const char* const ids[] = {
      "",
      "NRV:OAS:Co",                                               // 10 characters
      "NRV:OAS:Config:10000090FA5C2EXY:500601603EA01234:2",       // initiator not hex
      "NRV:OAS:Config:10000090FA5C2E12:500601603EA0123G:2",       // target not hex
      "NRV:OAS:Config:10000090FA5C2E12:500601603EA01234:",        // no LUN
      "NRV:OAS:Config:10000090FA5C2E12:500601603EA01234",         // no LUN, no separator
      "NRV:OAS:Foobar:10000090FA5C2E12:500601603EA01234:2",       // unknown option
      "NRV:OAS:Config:10000090FA5C2E12-500601603EA01234:2",       // wrong separator
      "NRV:OAS:Config:10000090FA5C2E12:500601603EA01234:2x",      // LUN not a number
      "NRV:OAS:Config:10000090FA5C2E12:500601603EA01234:99999",   // LUN out of range
  };
  // Across all ten refused creates SetOASLunState's count must stay put, and no OAS setting may be
  // left behind.
  const auto before = sim().calls("SetOASLunState");
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(create(id).rc, CMPI_RC_ERR_INVALID_PARAMETER);
  }
  EXPECT_EQ(sim().calls("SetOASLunState"), before);
  EXPECT_TRUE(oas_ids().empty());
}

}  // namespace
}  // namespace service_test
