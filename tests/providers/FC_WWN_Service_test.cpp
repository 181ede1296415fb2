// NRVTAVO_FCWWNService through the real module in the CIMOM stand-in: every
// return value of the four methods, with the library calls a refusal must
// not make, and a change that every FC key follows after the rebuild.
#include <functional>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kPortId = "10000090FA5C2E12";  // the first FCoE function of the sample site
constexpr const char* kVportWwpn = "10000090FA5C2EA2";  // one of its virtual ports

class FC_WWN_Service : public Service_Test {
 protected:
  PathData service() { return only("NRVTAVO_FCWWNService"); }
  PathData port() { return instance_where("NRVTAVO_FCPort", "DeviceID", kPortId).path; }
};

struct Case {
  const char* what;
  const char* method;
  // The arguments, given the service's and the port's paths.
  std::function<NamedData(const PathData& port)> args;
  int64_t returns;
  bool reaches_library;  // whether the library's operation is called
  std::function<PathData(const PathData& service)> target = nullptr;  // default: the service
};

NamedData change(const PathData& port, const std::string& wwpn, const std::string& wwnn, uint64_t type) {
  return {{"Target", ref(port)}, {"NewWWPN", str(wwpn)}, {"NewWWNN", str(wwnn)}, {"Type", u16(type)}};
}

TEST_F(FC_WWN_Service, EveryReturnValueOfTheFourMethods) {
  const PathData fc = port();
  const Case cases[] = {
      {"another service's path", "ChangeWWN", [](const PathData& p) { return change(p, "10000090FA5C2EF0", "20000090FA5C2EF0", 0); },
       33068, false,
       [](const PathData& s) {
         PathData wrong = s;
         setNamed(wrong.keys, "Name", str("NRVTAVO_SomethingElse"));
         return wrong;
       }},
      {"no target", "ChangeWWN", [](const PathData&) { return NamedData{{"NewWWPN", str("10000090FA5C2EF0")}, {"NewWWNN", str("20000090FA5C2EF0")}, {"Type", u16(0)}}; },
       32968, false},
      {"empty WWPN", "ChangeWWN", [](const PathData& p) { return change(p, "", "20000090FA5C2EF0", 0); }, 32969, false},
      {"empty WWNN", "ChangeWWN", [](const PathData& p) { return change(p, "10000090FA5C2EF0", "", 0); }, 32969, false},
      {"WWPN of 15 digits", "ChangeWWN", [](const PathData& p) { return change(p, "10000090FA5C2EF", "20000090FA5C2EF0", 0); }, 32968, false},
      {"WWNN not hex", "ChangeWWN", [](const PathData& p) { return change(p, "10000090FA5C2EF0", "20000090FA5C2EZZ", 0); }, 32968, false},
      {"type 2", "ChangeWWN", [](const PathData& p) { return change(p, "10000090FA5C2EF0", "20000090FA5C2EF0", 2); }, 32968, false},
      {"a virtual port's WWPN", "ChangeWWN", [](const PathData& p) { return change(p, kVportWwpn, "20000090FA5C2EF0", 0); }, 32769, false},
      {"restore type 2", "RestoreWWN", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"Type", u16(2)}}; }, 32968, false},
      {"read type 5", "ReadWWN", [](const PathData& p) { return NamedData{{"Target", ref(p)}, {"Type", u16(5)}}; }, 32968, false},
      {"read without target", "ReadWWN", [](const PathData&) { return NamedData{{"Type", u16(3)}}; }, 32968, false},
      {"capability", "GetWWNCapability", [](const PathData& p) { return NamedData{{"Target", ref(p)}}; }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PathData target = c.target ? c.target(service()) : service();
    const std::string library = std::string("LRM_") + c.method;
    const auto before = sim().calls(library.c_str());
    const Result r = call(target, c.method, c.args(fc));
    EXPECT_EQ(returned(r), c.returns) << r.errorText();
    EXPECT_EQ(sim().calls(library.c_str()) > before, c.reaches_library);
    if (std::string(c.method) != "GetWWNCapability") {
      const Datum* status = out(r, "WWNOperationStatus");
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(status->asInteger(), 65535);
    }
  }
}

TEST_F(FC_WWN_Service, ReadsEveryTypeInTheColonForm) {
  const PathData fc = port();
  for (uint64_t type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    const Result r = call(service(), "ReadWWN", {{"Target", ref(fc)}, {"Type", u16(type)}});
    ASSERT_EQ(returned(r), 0) << r.errorText();
    const Datum* wwpn = out(r, "WWPN");
    ASSERT_NE(wwpn, nullptr);
    // No volatile names are in force on a fresh site.
    EXPECT_EQ(wwpn->text, type == 0 ? "00:00:00:00:00:00:00:00" : "10:00:00:90:fa:5c:2e:12");
    EXPECT_EQ(out(r, "WWNOperationStatus")->asInteger(), 0);
  }
  const Result caps = call(service(), "GetWWNCapability", {{"Target", ref(fc)}});
  EXPECT_EQ(out(caps, "WWNCapability")->asInteger(), 3);
}

TEST_F(FC_WWN_Service, EveryKeyFollowsAChangeAndARestore) {
  const PathData old_port = port();
  const Result changed = call(service(), "ChangeWWN", change(old_port, "10000090fa5c2ef0", "20000090FA5C2EF0", 0));
  ASSERT_EQ(returned(changed), 0) << changed.errorText();

  // The next read waits for the rebuilt catalogue: the old name is gone from
  // every FC key, the new one is there.
  EXPECT_EQ(host_->getInstance(old_port).rc, CMPI_RC_ERR_NOT_FOUND);
  const HostInstance renamed = instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2EF0");
  EXPECT_EQ(host_->getInstance(renamed.path).rc, CMPI_RC_OK);
  const Result read = call(service(), "ReadWWN", {{"Target", ref(renamed.path)}, {"Type", u16(3)}});
  EXPECT_EQ(out(read, "WWPN")->text, "10:00:00:90:fa:5c:2e:f0");
  for (const PathData& p : host_->referenceNames(renamed.path).paths)
    EXPECT_EQ(host_->getInstance(p).rc, CMPI_RC_OK) << p.className;

  // The adapter keeps the name: a restarted CIMOM finds it too.
  restart();
  instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2EF0");

  const Result restored = call(service(), "RestoreWWN", {{"Target", ref(renamed.path)}, {"Type", u16(0)}});
  ASSERT_EQ(returned(restored), 0) << restored.errorText();
  EXPECT_EQ(host_->getInstance(old_port).rc, CMPI_RC_OK);
  EXPECT_EQ(host_->getInstance(renamed.path).rc, CMPI_RC_ERR_NOT_FOUND);
}

}  // namespace
}  // namespace service_test
