// NRVTAVO_iSCSISettingService through the real module in the CIMOM stand-in:
// each method's return values with the library calls a refusal must not
// make, and targets, sessions and portals read back before and after a
// restart.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr const char* kPort = "0090FA5C2E110000";  // the sample site's first iSCSI function
constexpr const char* kPortal = "10.20.40.200";  // a portal the adapter reaches
// A target the sample site does not hold, so adding it answers 0 and the read-back test can look
// for it by name.
constexpr const char* kTarget = "iqn.2024-01.com.example:added";
// A target the sample site already holds; its values are read back from the simulator under
// `iscsi_targets/0` of function 2.
constexpr const char* kKnownTarget = "iqn.1992-08.com.netapp:sn.4082367740:vs.3";

struct Row {
  const char* what;
  NamedData args;
  // The method's expected return value for this row.
  int64_t returns;
  bool reaches_anyway = false;  // the library is called although the answer is not 0
};

class Iscsi_Service : public Service_Test {
 protected:
  // Runs a method's table: each row's answer, and whether `library` was
  // called (it must be for 0, never for a refusal).
  void run_table(const PathData& target, const char* method, const char* library, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(method) + ": " + row.what);
      // The count is taken before the call, so the check below sees only what this row's call
      // caused.
      const auto before = sim().calls(library);
      const Result r = call(target, method, row.args);
      EXPECT_EQ(returned(r), row.returns) << r.errorText();
      // For an answer of 0, or a row marked `reaches_anyway`, the library's call count must have
      // grown. For any other answer it must be unchanged, so the module refused before touching
      // the library.
      EXPECT_EQ(sim().calls(library) > before, row.returns == 0 || row.reaches_anyway);
    }
  }
  PathData service() { return only("NRVTAVO_iSCSISettingService"); }
  // Drops everything from the result but the method's return value, for checks that only need the
  // code.
  int64_t invoke(const std::string& method, const NamedData& args) { return returned(call(service(), method, args)); }
  // Scans every instance of the class and compares one property's text, so it answers whether any
  // instance carries the value.
  bool has(const std::string& className, const std::string& name, const std::string& value) {
    for (const HostInstance& i : all(className))
      if (text(i, name) == value) return true;
    return false;
  }
};

// `base` is taken by value, so each table row gets its own copy and the shared request stays
// unchanged for the next row. The changes are applied in order.
NamedData with(NamedData base, const NamedData& changes) {
  for (const auto& [name, value] : changes) setNamed(base, name, value);
  return base;
}

// What every request of a method starts from: valid, and answered 0.
NamedData target_request() {
  // `TargetTCPPort` is sent as a 16-bit value here, while Ping's `TCPPort` is 32-bit.
  return {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str(kPortal)}, {"TargetTCPPort", u16(3260)},
          {"TargetName", str(kTarget)}, {"AuthType", u32(0)}};
}
NamedData ping_request() {
  // `TCPPort` is 32-bit so that the Ping table can send 65536, one past the largest TCP port, and
  // see it refused.
  return {{"InitPortMACAddress", str(kPort)}, {"IPAddress", str(kPortal)}, {"TCPPort", u32(3260)}};
}
NamedData one_way(const std::string& secret) {
  // Only the target's CHAP pair is sent. The mutual row below reuses this with `AuthType` 2 to
  // show that one pair is not enough for mutual CHAP.
  return {{"AuthType", u32(1)}, {"TargetCHAPName", str("tgt")}, {"TargetSecret", str(secret)}};
}

TEST_F(Iscsi_Service, AddTargetAnswersEachRuleOfItsArguments) {
  const NamedData base = target_request();
  // The rows mark the edges of each range. Names of 10 and 224 characters are refused while 11 and
  // 223 pass. Secrets of 11 and 17 are refused while 12 and 16 pass. A malformed address answers
  // 4, which is apart from the 32968 of other bad arguments.
  run_table(service(), "AddTarget", "LRM_iSCSI_AddTarget",
            {{"valid", base, 0},
             {"name of 10", with(base, {{"TargetName", str(std::string(10, 'n'))}}), 32968},
             {"name of 11", with(base, {{"TargetName", str(std::string(11, 'n'))}}), 0},
             {"name of 223", with(base, {{"TargetName", str(std::string(223, 'n'))}}), 0},
             {"name of 224", with(base, {{"TargetName", str(std::string(224, 'n'))}}), 32968},
             {"secret of 11", with(base, one_way(std::string(11, 's'))), 32968},
             {"secret of 12", with(base, one_way(std::string(12, 's'))), 0},
             {"secret of 16", with(base, one_way(std::string(16, 's'))), 0},
             {"secret of 17", with(base, one_way(std::string(17, 's'))), 32968},
             {"mutual without initiator pair", with(base, with(one_way(std::string(12, 's')), {{"AuthType", u32(2)}})),
              32968},
             {"AuthType 3", with(base, {{"AuthType", u32(3)}}), 32968},
             {"port of 15 digits", with(base, {{"InitPortMACAddress", str(std::string(kPort).substr(1))}}), 32968},
             {"port not hex", with(base, {{"InitPortMACAddress", str("00000090FA5C2EZZ")}}), 32968},
             {"a bare MAC", with(base, {{"InitPortMACAddress", str("0090FA5C2E11")}}), 32968},
             {"TCP port 0", with(base, {{"TargetTCPPort", u16(0)}}), 32968},
             {"address 10.1.1", with(base, {{"TargetIPAddress", str("10.1.1")}}), 4},
             {"a host name", with(base, {{"TargetIPAddress", str("host.example")}}), 4}});
  // The same method on a path whose `Name` key names another service answers 33068 without
  // reaching the library.
  PathData wrong = service();
  setNamed(wrong.keys, "Name", str("NRV:another service"));
  run_table(wrong, "AddTarget", "LRM_iSCSI_AddTarget", {{"another service's path", base, 33068}});
}

TEST_F(Iscsi_Service, PingAnswersUnreachableAndBadArgumentsAsFailures) {
  const NamedData base = ping_request();
  // Only the unreachable address reaches the library and answers 1. Argument faults answer 5, and
  // a malformed or named address answers 4, all before any library call.
  run_table(service(), "Ping", "LRM_Ping",
            {{"reachable", base, 0},
             {"unreachable", with(base, {{"IPAddress", str("192.0.2.1")}}), 1, true},
             {"TCP port 0", with(base, {{"TCPPort", u32(0)}}), 5},
             {"TCP port 65536", with(base, {{"TCPPort", u32(65536)}}), 5},
             {"no address", with(base, {{"IPAddress", str("")}}), 5},
             {"port of 15 digits", with(base, {{"InitPortMACAddress", str(std::string(kPort).substr(1))}}), 5},
             {"address 10.1.1", with(base, {{"IPAddress", str("10.1.1")}}), 4},
             {"a host name", with(base, {{"IPAddress", str("host.example")}}), 4}});
}

TEST_F(Iscsi_Service, TheSetMethodsCheckBeforeTheyWrite) {
  const NamedData target = {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kKnownTarget)}};
  // Refusals answer 1 here, or 5 for a bad port, rather than the 32968 of AddTarget. The 3201 row
  // puts the upper edge of the timeout at 3200.
  run_table(service(), "setTargetProperties", "LRM_iSCSI_SetTargetProperties",
            {{"3200", with(target, {{"ExtendedTimeOutValue", u32(3200)}}), 0},
             {"absent", target, 0},
             {"3201", with(target, {{"ExtendedTimeOutValue", u32(3201)}}), 1},
             {"name of 10", with(target, {{"TargetName", str(std::string(10, 'n'))}}), 1},
             {"bad port", with(target, {{"InitPortMACAddress", str("0090FA5C2E11")}}), 5}});
  // The absent row ran after 3200, so a stored 0 shows that leaving the value out writes 0, and
  // that the later refused rows wrote nothing.
  EXPECT_EQ(sim().at("/cards/0/functions/2/iscsi_targets/0/extended_timeout"), "0");

  // Digests as they are, CHAP strings new: written all the same.
  const NamedData login = with(target, {{"HeaderDigest", u32(0)}, {"DataDigest", u32(0)}, {"AuthenticationType", u32(1)},
                                        {"TargetCHAPName", str("tgt")}, {"TgtSecret", str("secret-of-14ch")}});
  run_table(service(), "setTargetLoginProperties", "LRM_iSCSI_SetTargetLoginAuthProperties",
            {{"CHAP only", login, 0},
             {"AuthenticationType 3", with(login, {{"AuthenticationType", u32(3)}}), 32968},
             {"secret of 11", with(login, {{"TgtSecret", str(std::string(11, 's'))}}), 32968}});
  // The last row that reached the library was CHAP only, so the method reads 1; the two refused
  // rows left it as written.
  EXPECT_EQ(sim().at("/cards/0/functions/2/iscsi_targets/0/auth/method"), "1");
  const auto writes = sim().calls("LRM_iSCSI_SetTargetLoginAuthProperties");
  // The same request again now matches what is stored, so it answers 0 without a library call, as
  // the unchanged count shows.
  EXPECT_EQ(invoke("setTargetLoginProperties", login), 0);  // nothing differs now
  EXPECT_EQ(sim().calls("LRM_iSCSI_SetTargetLoginAuthProperties"), writes);
}

// The other methods' answers, in an order that leaves each valid row's
// target, session or portal in place for the next table.
TEST_F(Iscsi_Service, EachMethodAnswersItsCodes) {
  // Dropping the first character leaves 15 hex digits, one short of a port's 16.
  const std::string bad_port = std::string(kPort).substr(1);
  const NamedData target = {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kKnownTarget)}};
  const NamedData unknown = {{"TargetName", str("iqn.2024-01.com.example:unknown")}};
  const NamedData login = with(target, {{"TargetIPAddress", str(kPortal)}, {"TargetTCPPort", u16(3260)}});
  // The unknown target answers 32769 without a library call, so the module checks its own list of
  // targets before logging in. The valid row comes first to leave a session open for the tables
  // below.
  run_table(service(), "TargetLogin", "RM_iSCSI_TargetLogin",
            {{"valid", login, 0},
             {"name of 10", with(login, {{"TargetName", str(std::string(10, 'n'))}}), 32968},
             {"port of 15 digits", with(login, {{"InitPortMACAddress", str(bad_port)}}), 32968},
             {"AuthType 3", with(login, {{"AuthType", u32(3)}}), 32968},
             {"secret of 17", with(login, one_way(std::string(17, 's'))), 32968},
             {"address 10.1.1", with(login, {{"TargetIPAddress", str("10.1.1")}}), 4},
             {"TCP port 0", with(login, {{"TargetTCPPort", u16(0)}}), 32968},
             {"unknown target", with(login, unknown), 32769}});
  // The valid login's session id is read from the simulator. The assert stops the test before
  // `stoul` would throw on an empty string.
  const std::string id = sim().at("/cards/0/functions/2/iscsi_targets/0/sessions/0/id");
  ASSERT_FALSE(id.empty());
  const NamedData session = with(target, {{"SessionID", u32(std::stoul(id))}});
  run_table(service(), "setBootTargetSession", "RM_iSCSI_SetBootSession",
            {{"valid", with(session, {{"enableBootSession", u32(1)}}), 0},
             {"port of 15 digits", with(target, {{"InitPortMACAddress", str(bad_port)}}), 1},
             {"name of 224", with(target, {{"TargetName", str(std::string(224, 'n'))}}), 1},
             {"a host name", with(target, {{"TargetIPAddress", str("host.example")}}), 4},
             {"unknown target: the library's status", with(target, unknown), 5, true}});
  run_table(service(), "TargetLogout", "RM_iSCSI_TargetLogout",
            {{"port of 15 digits", with(target, {{"InitPortMACAddress", str(bad_port)}}), 32968},
             {"name of 10", with(target, {{"TargetName", str(std::string(10, 'n'))}}), 32968},
             {"address 10.1.1", with(target, {{"TargetIPAddress", str("10.1.1")}}), 4},
             {"unknown target", with(target, unknown), 32769, true},
             {"valid", session, 0},
             {"gone", session, 32769, true}});
  run_table(service(), "RemoveTarget", "RM_iSCSI_RemoveTarget",
            {{"port not hex", with(target, {{"InitPortMACAddress", str("00000090FA5C2EZZ")}}), 32968},
             {"name of 224", with(target, {{"TargetName", str(std::string(224, 'n'))}}), 32968},
             {"valid", target, 0},
             {"gone", target, 32769, true}});

  // A portal the site lacks, so the first add answers 0 and the last row finds it already there.
  const NamedData portal = {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str("10.20.40.231")},
                            {"TargetTCPPort", u16(3260)}};
  // Adding the same portal again, with unchanged digests, reaches the library and answers 32769.
  run_table(service(), "AddTargetPortal", "RM_iSCSI_AddSendTargetPortal",
            {{"valid", portal, 0},
             {"a bare MAC", with(portal, {{"InitPortMACAddress", str("0090FA5C2E11")}}), 32968},
             {"AuthType 3", with(portal, {{"AuthType", u32(3)}}), 32968},
             {"secret of 11", with(portal, one_way(std::string(11, 's'))), 32968},
             {"address 10.1.1", with(portal, {{"TargetIPAddress", str("10.1.1")}}), 4},
             {"TCP port 0", with(portal, {{"TargetTCPPort", u16(0)}}), 32968},
             {"there already, digests as asked", portal, 32769, true}});
  // This method names the TCP port `Port`, not `TargetTCPPort`, and sets a data digest of 1.
  const NamedData tp = {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str("10.20.40.231")},
                        {"Port", u16(3260)}, {"DataDigest", u32(1)}};
  run_table(service(), "setTPLoginProperties", "RM_iSCSI_SetSendTargetPortalProperties",
            {{"valid", tp, 0},
             {"port of 15 digits", with(tp, {{"InitPortMACAddress", str(bad_port)}}), 5},
             {"no address", {{"InitPortMACAddress", str(kPort)}, {"Port", u16(3260)}, {"DataDigest", u32(1)}}, 1},
             {"no digest below 2", with(tp, {{"DataDigest", u32(2)}}), 1},
             {"AuthenticationType 3", with(tp, {{"AuthenticationType", u32(3)}}), 32968},
             {"address 10.1.1", with(tp, {{"TargetIPAddress", str("10.1.1")}}), 4},
             {"TCP port 0", with(tp, {{"Port", u16(0)}}), 1},
             {"unknown portal", with(tp, {{"TargetIPAddress", str("10.20.40.232")}}), 1}});
  run_table(service(), "RemoveTargetPortal", "RM_iSCSI_RemoveSendTargetPortal",
            {{"port not hex", with(portal, {{"InitPortMACAddress", str("00000090FA5C2EZZ")}}), 32968},
             {"a host name", with(portal, {{"TargetIPAddress", str("host.example")}}), 4},
             {"TCP port 0", with(portal, {{"TargetTCPPort", u16(0)}}), 32968},
             {"valid", portal, 0},
             {"gone", portal, 32769, true}});
}

TEST_F(Iscsi_Service, TargetsSessionsAndPortalsReadBack) {
  EXPECT_EQ(invoke("AddTarget", target_request()), 0);
  // The added target is listed as a target endpoint by its name.
  EXPECT_TRUE(has("NRVTAVO_iSCSITargetProtocolEndpoint", "Identifier", kTarget));
  EXPECT_EQ(invoke("TargetLogin", {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kTarget)},
                                   {"TargetIPAddress", str(kPortal)}, {"TargetTCPPort", u16(3260)}}),
            0);
  EXPECT_TRUE(has("NRVTAVO_iSCSISession", "EndPointName", kTarget));
  // The port's statistics count the login (three sessions opened before).
  EXPECT_EQ(text(instance_where("NRVTAVO_ISCSILoginStatistics", "Description", "10.20.40.21"), "SuccessfulLogins"), "4");
  // The session must still be listed once the module starts over.
  restart();
  EXPECT_TRUE(has("NRVTAVO_iSCSISession", "EndPointName", kTarget));

  // The added target sits at index 3 under function 2, after the site's own ones there.
  const std::string sessions = "/cards/0/functions/2/iscsi_targets/3/sessions";
  const std::string id = sim().at(sessions + "/0/id");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(invoke("TargetLogout", {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kTarget)},
                                    {"SessionID", u32(std::stoul(id))}}),
            0);
  EXPECT_FALSE(has("NRVTAVO_iSCSISession", "EndPointName", kTarget));
  EXPECT_EQ(invoke("RemoveTarget", {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kTarget)}}), 0);
  EXPECT_FALSE(has("NRVTAVO_iSCSITargetProtocolEndpoint", "Identifier", kTarget));

  const NamedData portal = {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str("10.20.40.230")},
                            {"TargetTCPPort", u16(3260)}};
  // The portals are read as one text, so the checks look for the address anywhere in it.
  const std::string portals = "/cards/0/functions/2/initiator/portals";
  EXPECT_EQ(invoke("AddTargetPortal", portal), 0);
  EXPECT_NE(sim().at(portals).find("10.20.40.230"), std::string::npos);
  EXPECT_EQ(invoke("RemoveTargetPortal", portal), 0);
  EXPECT_EQ(sim().at(portals).find("10.20.40.230"), std::string::npos);
  // A second removal of the same portal answers 32769.
  EXPECT_EQ(invoke("RemoveTargetPortal", portal), 32769);
}

// An existing portal with a digest on, asked for without: replaced by one
// without; and put back as it was when the library refuses the new one.
TEST_F(Iscsi_Service, APortalReplacedForItsDigestsIsNeverLost) {
  const NamedData portal = {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str(kPortal)},
                            {"TargetTCPPort", u16(3260)}};
  // The login header digest of the first portal under function 2, which is `kPortal`'s.
  const std::string digest = "/cards/0/functions/2/initiator/portals/0/login/header_digest";
  const NamedData digest_on = {{"InitPortMACAddress", str(kPort)}, {"TargetIPAddress", str(kPortal)},
                               {"Port", u16(3260)}, {"HeaderDigest", u32(1)}};
  ASSERT_EQ(invoke("setTPLoginProperties", digest_on), 0);
  ASSERT_EQ(sim().at(digest), "1");
  // Asked again without a digest, the existing portal is replaced, and the digest reads 0.
  EXPECT_EQ(invoke("AddTargetPortal", portal), 0);
  EXPECT_EQ(sim().at(digest), "0");

  // The same again, over a site whose library refuses the second add.
  std::ifstream in(std::getenv("NRV_SITE"));
  std::stringstream site;
  site << in.rdbuf();
  std::string text = site.str();
  // The fault entry is put just before the site's last closing brace, making it a member of the
  // top-level object. It makes the simulator answer status 5 to the second call of the portal add.
  text.insert(text.rfind('}'), R"(, "faults": [{"function": "iSCSI_AddSendTargetPortal", "call": 2, "status": 5}])");
  const std::string path = std::string(std::getenv("NRV_BUILD_DIR")) + "/iscsi_portal_fault.json";
  std::ofstream(path) << text;
  // `reload` answers 1 when the changed site was read.
  ASSERT_EQ(sim().reload(path.c_str()), 1);
  // The restart makes the module start over against the reloaded site.
  restart();
  ASSERT_EQ(invoke("setTPLoginProperties", digest_on), 0);
  EXPECT_EQ(invoke("AddTargetPortal", portal), 32769);
  // The refused replacement answers 32769, and the portal is back with its digest on.
  EXPECT_EQ(sim().at(digest), "1");
  // Runs only when no assert above has ended the test.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace service_test
