// NRVTAVO_SoftwareInstallationService through the real module in the CIMOM
// stand-in: firmware from a path, a "file:" URI, a local HTTP server and the
// request's bytes; every refusal's answer with the adapter's firmware
// unchanged; no file left in the private directory after any test; and the
// port actions read back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/host/HostTestSupport.h"
#include "tests/providers/Firmware_Test_Support.h"

namespace service_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFcPort = "10000090FA5C2E12";
constexpr const char* kFlashState = "/cards/0/firmware/flash";

// A uint8 array with one element per byte, as InstallFromByteStream takes its Image argument.
Datum bytes(const Bytes& b) {
  std::vector<Datum> elements;
  for (uint8_t v : b) elements.push_back(Datum::unsignedInt(CMPI_uint8, v));
  return Datum::arrayOf(CMPI_uint8, std::move(elements));
}
// InstallOptions as a uint16 array; an empty list gives an empty array, not a missing argument.
Datum options(std::initializer_list<uint64_t> values) {
  std::vector<Datum> elements;
  for (uint64_t v : values) elements.push_back(u16(v));
  return Datum::arrayOf(CMPI_uint16, std::move(elements));
}
Datum texts(std::initializer_list<std::string> values) {
  std::vector<Datum> elements;
  for (const auto& v : values) elements.push_back(str(v));
  return Datum::arrayOf(CMPI_string, std::move(elements));
}

class Software_Installation : public Service_Test {
 protected:
  // The images directory under NRV_SYSROOT holds every file a test writes for a client to name.
  void SetUp() override {
    Service_Test::SetUp();
    root_ = std::getenv("NRV_SYSROOT");
    fs::create_directories(root_ + "/images");
  }
  // The limits are cleared before the base TearDown, so they never reach the next test, even when
  // a test fails before its own unsetenv.
  void TearDown() override {
    unsetenv("NRV_DOWNLOAD_TIMEOUT");
    unsetenv("NRV_FIRMWARE_MAX_BYTES");
    Service_Test::TearDown();
  }
  std::string file(const std::string& name, const Bytes& content) {
    const std::string path = root_ + "/images/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), content.size());
    return path;
  }
  PathData service() { return only("NRVTAVO_SoftwareInstallationService"); }
  PathData nic() { return instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort).path; }
  PathData fc() { return instance_where("NRVTAVO_FCPort", "DeviceID", kFcPort).path; }
  // Always targets the NIC port and always passes InstallOptions, which are empty by default.
  Result from_uri(const std::string& uri, std::initializer_list<uint64_t> opts = {}) {
    return call(service(), "InstallFromURI", {{"URI", str(uri)}, {"Target", ref(nic())}, {"InstallOptions", options(opts)}});
  }
  // The version on the adapter's flash, as the simulated adapter keeps it.
  static std::string on_flash() { return sim().at(kFlashState); }
  // Counts the simulator's calls to LRM_DownloadFirmware; a case that leaves this count unchanged
  // never reached the flash.
  static unsigned long long flashes() { return sim().calls("LRM_DownloadFirmware"); }

  std::string root_;
};

// what labels the trace, run makes the request, and returns is the ReturnValue expected from it.
struct Install_Case {
  const char* what;
  std::function<Result()> run;
  int64_t returns;
};

TEST_F(Software_Installation, InstallFromURIAnswersEveryCaseAndOnlyAGoodImageChangesTheFlash) {
  const std::string good = file("good.img", image("10.4.1.2"));
  Bytes corrupt = image("10.4.9.9");
  // Flipping one byte keeps the image's size but spoils its content; the truncated image instead
  // drops the last 100 bytes of a whole one.
  corrupt[200] ^= 0xFF;
  const Bytes whole = image("10.4.9.9");
  const std::string truncated = file("truncated.img", Bytes(whole.begin(), whole.end() - 100));
  const std::string fifo = root_ + "/images/fifo";
  // A FIFO, like the directory and /dev/zero below, is a path that exists but is no regular file,
  // and each must be refused with 5.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Install_Case cases[] = {
      {"another service's path", [&]() {
         PathData wrong = service();
         // The same keys with another Name, so the method is reached through a path that is not
         // this service's.
         setNamed(wrong.keys, "Name", str("NRVTAVO_Other"));
         return call(wrong, "InstallFromURI", {{"URI", str(good)}, {"Target", ref(nic())}});
       }, 33068},
      {"no target", [&]() { return call(service(), "InstallFromURI", {{"URI", str(good)}}); }, 4097},
      {"a target that is no port", [&]() {
         return call(service(), "InstallFromURI", {{"URI", str(good)}, {"Target", ref(service())}});
       }, 32968},
      {"an empty URI", [&]() { return from_uri(""); }, 4097},
      {"install option 3", [&]() { return from_uri(good, {2, 3}); }, 5},
      {"a missing file", [&]() { return from_uri(good + ".missing"); }, 4107},
      {"a directory", [&]() { return from_uri(root_ + "/images"); }, 5},
      {"a FIFO", [&]() { return from_uri("file://" + fifo); }, 5},
      {"a device", [&]() { return from_uri("/dev/zero"); }, 5},
      {"a corrupt image", [&]() { return from_uri(file("corrupt.img", corrupt)); }, 40011},
      {"a truncated image", [&]() { return from_uri(truncated); }, 40012},
      {"another model's image", [&]() { return from_uri(file("other.img", image("10.4.9.9", "TV-9999"))); }, 40013},
  };
  // Every option the capabilities advertise is one the method takes.
  const HostInstance caps = all("NRVTAVO_SoftwareInstallationServiceCapabilities").at(0);
  // Each advertised option, paired with a missing file, must get as far as the file lookup (4107)
  // and not be refused as an option, the way option 3 is refused with 5 below.
  for (const Datum& option : property(caps, "SupportedInstallOptions")->array()->elements)
    EXPECT_EQ(returned(from_uri(good + ".missing", {static_cast<uint64_t>(option.asInteger())})), 4107) << option.asInteger();
  // The JSON text of the flash version before any case, so each refusal can be checked to leave it
  // unchanged.
  const std::string before = on_flash();
  for (const Install_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto flashed = flashes();
    const Result r = c.run();
    EXPECT_EQ(returned(r), c.returns) << r.errorText();
    EXPECT_EQ(flashes(), flashed);
    EXPECT_EQ(on_flash(), before);
    // Only the image checks, whose codes are above 40000, must also leave their code in the port's
    // FWDownloadStatus.
    if (c.returns > 40000) {
      EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort), "FWDownloadStatus"),
                std::to_string(c.returns));
    }
  }
  // A good image by path, by "file:///" and by "file://localhost/": done, reboot to activate.
  const std::string uris[] = {good, "file://" + file("b.img", image("10.4.1.3")),
                              "file://localhost" + file("c.img", image("10.4.1.4"))};
  for (const std::string& uri : uris) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(returned(from_uri(uri)), 0);
    EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort), "FWDownloadStatus"), "40247");
  }
  // at() returns JSON text, so a string version comes back with its quotes.
  EXPECT_EQ(on_flash(), "\"10.4.1.4\"");
  // The catalogue shows the new version as a FlashImageSoftwareIdentity only once it is built anew
  // from the adapter.
  restart();
  EXPECT_EQ(text(instance_where("NRVTAVO_FlashImageSoftwareIdentity", "VersionString", "10.4.1.4"), "VersionString"),
            "10.4.1.4");
  // good is the first path installed above, and it still exists afterwards.
  EXPECT_TRUE(fs::exists(good)) << "a client's own file is never removed";
}

// What the flash answers decides the rest: a done flash clears a status an
// earlier one left and resets with option 2; a failed flash or reset answers
// 40000 + the library's status.
TEST_F(Software_Installation, TheFlashStatusDecidesTheResetAndFWDownloadStatus) {
  // This first install leaves 40247, so the first case can show that a done flash clears a status
  // left earlier.
  const std::string good = file("good.img", image("10.4.2.1"));
  const auto status = [&] { return text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort), "FWDownloadStatus"); };
  ASSERT_EQ(returned(from_uri(good)), 0);
  EXPECT_EQ(status(), "40247");
  struct Case {
    const char* faults;
    bool reset;  // option 2
    int64_t returns;
    const char* download_status;
    unsigned long long resets;
  };
  // Each case adds faults that make the named library functions answer the given status. The
  // expected resets of 1, 0, 1, 0 show the counter starting again at each reload; with status 17
  // no reset is tried, and a reset status of 5 answers 40005.
  const Case cases[] = {
      {R"([{"function": "LRM_DownloadFirmware", "status": 0}])", true, 0, "", 1},
      {R"([{"function": "LRM_DownloadFirmware", "status": 17}])", true, 40017, "40017", 0},
      {R"([{"function": "LRM_DownloadFirmware", "status": 0}, {"function": "LRM_ResetHBA", "status": 5}])", true,
       40005, "", 1},
      {R"([{"function": "LRM_DownloadFirmware", "status": 0}])", false, 0, "", 0},
  };
  // The site is read as raw text, not parsed, so the faults can be spliced in just after its first
  // opening brace.
  std::ifstream in(std::getenv("NRV_SITE"));
  const std::string site((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    std::string faulty = site;
    // For example, {"a": 1} becomes {"faults": [...],"a": 1}; the trailing comma needs the object
    // to have at least one member after it.
    faulty.insert(faulty.find('{') + 1, std::string("\"faults\": ") + c.faults + ",");
    std::ofstream(root_ + "/faulty.json") << faulty;
    ASSERT_EQ(sim().reload((root_ + "/faulty.json").c_str()), 1);
    // Option 2 asks for a reset after a done flash.
    EXPECT_EQ(returned(c.reset ? from_uri(good, {2}) : from_uri(good)), c.returns);
    EXPECT_EQ(status(), c.download_status);
    EXPECT_EQ(sim().calls("LRM_ResetHBA"), c.resets);
  }
}

TEST_F(Software_Installation, InstallFromByteStreamWritesOnlyAPrivateFile) {
  // Where a client's name would have put the image, from the working or the private directory.
  const std::string escapes[] = {"/tmp/x", "/etc/x", "../../etc/x", root_ + "/var/lib/etc/x", "fw.img"};
  // last_write_time with an error_code gives file_time_type::min() for a missing path. A path that
  // stays missing therefore compares equal, and one that appears compares different.
  const auto stamps = [&] {
    std::vector<fs::file_time_type> s;
    std::error_code missing;
    for (const std::string& p : escapes) s.push_back(fs::last_write_time(p, missing));
    return s;
  };
  const auto before = stamps();
  auto stream = [&](const Bytes& b, Datum opts, Datum values) {
    return call(service(), "InstallFromByteStream",
                {{"Image", bytes(b)}, {"Target", ref(nic())}, {"InstallOptions", opts}, {"InstallOptionsValues", values}});
  };
  const Bytes good = image("10.5.0.1");
  struct Case {
    const char* what;
    Datum opts, values;
    int64_t returns;
  };
  // Every case here answers 5. Option 32768 must be present, with no other option beside it, and
  // must come with one plain file name.
  const Case cases[] = {
      {"no option 32768", options({2}), texts({"fw.img"}), 5},
      {"option 3", options({32768, 3}), texts({"fw.img", ""}), 5},
      {"no values", options({32768}), texts({}), 5},
      {"a name climbing out", options({32768}), texts({"../../etc/x"}), 5},
      {"an absolute name", options({32768}), texts({"/tmp/x"}), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(returned(stream(good, c.opts, c.values)), c.returns);
  }
  // A limit the image exceeds answers 4; without the limit, the same request installs.
  setenv("NRV_FIRMWARE_MAX_BYTES", "1024", 1);
  EXPECT_EQ(returned(stream(good, options({32768}), texts({"fw.img"}))), 4);
  unsetenv("NRV_FIRMWARE_MAX_BYTES");
  EXPECT_EQ(returned(stream(good, options({32768}), texts({"fw.img"}))), 0);
  EXPECT_EQ(on_flash(), "\"10.5.0.1\"");
  EXPECT_EQ(stamps(), before) << "a file was written outside the private directory";
}

TEST_F(Software_Installation, DownloadsAreBoundedInTimeSizeAndProtocol) {
  // Short limits, so the silent server's case fails within seconds and the flood is bounded.
  setenv("NRV_DOWNLOAD_TIMEOUT", "2", 1);
  setenv("NRV_FIRMWARE_MAX_BYTES", "65536", 1);
  {
    Http_Server server(Http_Server::Mode::kServe, image("10.6.0.1"));
    EXPECT_EQ(returned(from_uri(server.url())), 0);
    EXPECT_EQ(on_flash(), "\"10.6.0.1\"");
  }
  const auto flashed = flashes();
  {
    // A text without a scheme is a path, never a host the transfer library guesses.
    Http_Server server(Http_Server::Mode::kServe, image("10.6.0.9"));
    const std::string url = server.url();
    // The URL with its scheme stripped must be looked up as a local path, where nothing exists,
    // rather than fetched.
    EXPECT_EQ(returned(from_uri(url.substr(url.find("://") + 3))), 4107);
  }
  {
    Http_Server server(Http_Server::Mode::kRedirect);
    EXPECT_EQ(returned(from_uri(server.url())), 4107);
  }
  {
    Http_Server server(Http_Server::Mode::kFlood);
    EXPECT_EQ(returned(from_uri(server.url())), 4107);
    server.finish();
    EXPECT_TRUE(server.cut_off());
  }
  {
    // While a download waits for a server that never answers, other clients read.
    Http_Server server(Http_Server::Mode::kSilent);
    const std::string url = server.url();
    using Clock = std::chrono::steady_clock;
    const auto read_ports = [&] {
      const auto start = Clock::now();
      EXPECT_TRUE(host_->enumerateInstances(kNs, "NRVTAVO_EthernetPort").ok());
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // A baseline read taken before any download starts.
    const auto idle_ms = read_ports();
    std::atomic<bool> done{false};
    int64_t answer = -1;
    const auto start = Clock::now();
    // The install runs on its own thread. The loop waits until the silent server has a connection,
    // so the read below overlaps a download in progress.
    std::thread install([&] {
      answer = returned(from_uri(url));
      done = true;
    });
    while (!server.connected()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto busy_ms = read_ports();
    // done still false shows the read answered while the install was still waiting on the server.
    EXPECT_FALSE(done) << "the read waited for the download";
    install.join();
    EXPECT_EQ(answer, 4107);
    const auto failed_after = Clock::now() - start;
    EXPECT_LT(failed_after, std::chrono::seconds(30));
    // Measured, not judged (a loaded machine stretches both): shown with --gtest_output.
    RecordProperty("ports_read_ms_idle", static_cast<int>(idle_ms));
    RecordProperty("ports_read_ms_during_download", static_cast<int>(busy_ms));
    RecordProperty("silent_server_failed_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(failed_after).count()));
  }
  EXPECT_EQ(flashes(), flashed);
  EXPECT_EQ(on_flash(), "\"10.6.0.1\"");
}

// A CIMOM whose loader finds no transfer library (a file of its name that is
// no library comes first on the loader's path) answers 4107 for a URI to
// fetch without reaching the server, and still installs a local file.
TEST_F(Software_Installation, WithoutTheTransferLibraryOnlyLocalFilesInstall) {
  // Stub files named like the transfer library go first on LD_LIBRARY_PATH, in the environment
  // handed to the client run, ahead of the path the test already has.
  const std::string no_curl = root_ + "/no-curl";
  fs::create_directories(no_curl);
  for (const char* name : {"libcurl.so.4", "libcurl.so"}) std::ofstream(no_curl + "/" + name) << "no library";
  const std::string loader_path = "LD_LIBRARY_PATH=" + no_curl + ":" + std::getenv("LD_LIBRARY_PATH");
  Http_Server server(Http_Server::Mode::kServe, image("10.6.1.1"));
  const std::pair<std::string, const char*> cases[] = {{server.url(), "ReturnValue = 4107;"},
                                                       {file("local.img", image("10.6.1.2")), "ReturnValue = 0;"}};
  // Each answer is matched in the client's text output.
  for (const auto& [uri, answer] : cases) {
    const auto r = nrv::host::test::runClient(
        {"cm", formatPath(service()), "InstallFromURI", "URI=" + uri, "Target:ref=" + formatPath(nic())}, {loader_path});
    EXPECT_NE(r.out.find(answer), std::string::npos) << uri << ": " << r.out << r.err;
  }
  server.finish();
  // The server never saw a connection, so the URI was refused before any fetch was tried.
  EXPECT_FALSE(server.connected());
}

TEST_F(Software_Installation, PortActionsAnswerAndReadBack) {
  const PathData port = nic();
  struct Case {
    const char* what;
    const char* method;
    NamedData args;
    int64_t returns;
  };
  // Refusals come first, so the port stays as it was until disable, SR-IOV on and reset run, in
  // that order.
  const Case cases[] = {
      {"enable an FC port", "SetPortEnabled", {{"Target", ref(fc())}, {"PortEnabled", flag(true)}}, 32968},
      {"enable without a value", "SetPortEnabled", {{"Target", ref(port)}}, 32968},
      {"enable without a target", "SetPortEnabled", {{"PortEnabled", flag(true)}}, 4097},
      {"SR-IOV on an FC port", "SetSRIOVState", {{"Target", ref(fc())}, {"EnableState", flag(true)}}, 32968},
      {"SR-IOV without a value", "SetSRIOVState", {{"Target", ref(port)}}, 5},
      {"SR-IOV without a target", "SetSRIOVState", {{"EnableState", flag(true)}}, 4097},
      {"reset without a target", "Reset", {}, 4097},
      {"disable", "SetPortEnabled", {{"Target", ref(port)}, {"PortEnabled", flag(false)}}, 0},
      {"SR-IOV on", "SetSRIOVState", {{"Target", ref(port)}, {"EnableState", flag(true)}}, 0},
      {"reset", "Reset", {{"Target", ref(port)}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(returned(call(service(), c.method, c.args)), c.returns);
  }
  EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort), "EnabledState"), "3");  // disabled
  const Result features = call(service(), "GetHBAFeatures", {{"Target", ref(port)}});
  ASSERT_EQ(returned(features), 0);
  const ArrayData* list = out(features, "Features")->array();
  // Features is read by position, so more than 436 elements are needed before index 436 is read.
  ASSERT_TRUE(list != nullptr && list->elements.size() > 436);
  EXPECT_EQ(list->elements[436].asInteger(), 1);  // SR-IOV, which the card offers
  EXPECT_EQ(list->elements[428].asInteger(), 0);  // cable NVP, which it does not
  // After the restart, both states are read back through a host built anew from the adapter.
  restart();
  const HostInstance after = instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort);
  EXPECT_EQ(text(after, "EnabledState"), "3");
  EXPECT_EQ(text(after, "SRIOVState"), "1");
  EXPECT_EQ(returned(call(service(), "SetPortEnabled", {{"Target", ref(after.path)}, {"PortEnabled", flag(true)}})), 0);
  // 2 after enabling, against 3 while disabled.
  EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort), "EnabledState"), "2");
}

TEST_F(Software_Installation, SRIOVShowsTheVirtualFunctionsAfterARebuildAndTheyTakeNoFirmwareNorDump) {
  // Each state change is followed by a restart, so the catalogue is rebuilt with or without the
  // virtual functions.
  const auto on = [&](bool state) {
    EXPECT_EQ(returned(call(service(), "SetSRIOVState", {{"Target", ref(nic())}, {"EnableState", flag(state)}})), 0);
    restart();
  };
  const char* classes[] = {"NRVTAVO_NICLogicalDevice", "NRVTAVO_VFAllocationSettingData",
                           "NRVTAVO_VFElementSettingData", "NRVTAVO_NICControlledBy",
                           "NRVTAVO_VFActiveConnection", "NRVTAVO_VFBindsToLANEndpoint",
                           "NRVTAVO_LogicalConcreteIdentity", "NRVTAVO_SystemVirtualPCIDevice",
                           "NRVTAVO_PCIDeviceConformsToProfile"};
  const size_t ports = all("NRVTAVO_EthernetPort").size();
  on(true);
  // Three functions, one without properties: two of each.
  for (const char* c : classes) EXPECT_EQ(all(c).size(), 2u) << c;
  // The first read after the rebuild refreshes each physical port's state, and no function's.
  const auto state_reads = sim().calls("RM_GetPortState");
  const auto ethernet = all("NRVTAVO_EthernetPort");
  // One enumeration after the rebuild must read the port state once for each port counted before
  // SR-IOV was turned on.
  EXPECT_EQ(sim().calls("RM_GetPortState") - state_reads, ports);
  std::vector<std::string> names;
  for (const HostInstance& p : ethernet)
    if (text(p, "Description") == "SRIOV") names.push_back(text(p, "Name") + " " + text(p, "SRIOVState"));
  // The SR-IOV functions with properties are the _0 and _2 suffixes of the NIC port, each with
  // SRIOVState 3.
  EXPECT_EQ(names, (std::vector<std::string>{std::string(kNicPort) + "_0 3", std::string(kNicPort) + "_2 3"}));
  const HostInstance vf = instance_where("NRVTAVO_EthernetPort", "DeviceID", "0290FA5C2E100001");
  EXPECT_EQ(instance_where("NRVTAVO_LANEndpoint", "Name", "0290FA5C2E100001").path.keys.empty(), false);
  const Result install =
      call(service(), "InstallFromURI", {{"URI", str(file("vf.img", image("10.7.0.1")))}, {"Target", ref(vf.path)}});
  // Both requests name a virtual function's path, and each must be refused with 32968.
  EXPECT_EQ(returned(install), 32968) << "a virtual function takes no firmware";
  const Result dump = call(only("NRVTAVO_DumpService"), "GenerateExtFATDump", {{"Target", ref(vf.path)}, {"SSMode", str("ram")}});
  EXPECT_EQ(returned(dump), 32968) << "nor a dump";
  on(false);
  // With SR-IOV off and a restart, every function class is empty and the port count is back to
  // what it was.
  for (const char* c : classes) EXPECT_TRUE(all(c).empty()) << c;
  EXPECT_EQ(all("NRVTAVO_EthernetPort").size(), ports);
}

}  // namespace
}  // namespace service_test
