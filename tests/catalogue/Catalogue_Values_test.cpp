// What the catalogue publishes when the library fails: each call of the fault
// matrix failing once (its first call) and always, over the sample site, in
// the real module in the CIMOM stand-in (the simulator reloaded with the
// fault, a fresh module per case).  A property whose read failed is null; no
// property anywhere holds the library's not-available value, an empty text or
// an empty entry of an array.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Host.h"
#include "host/PathText.h"

namespace {

using namespace nrv::host;

constexpr const char* kNs = "root/norvane";

struct Sim_Control {
  Sim_Control() {
    void* lib = dlopen(NRV_SIM_CORE, RTLD_NOW);
    reload = reinterpret_cast<int (*)(const char*)>(dlsym(lib, "nrvsim_reload"));
  }
  int (*reload)(const char*) = nullptr;
};

std::string site_file() { return std::string(std::getenv("NRV_SYSROOT")) + "/values_site.json"; }
nlohmann::json sample() { return nlohmann::json::parse(std::ifstream(NRV_SAMPLE_SITE)); }

const Datum* property(const HostInstance& instance, const char* name) { return findNamed(instance.properties, name); }
bool is_null(const HostInstance& instance, const char* name) {
  const Datum* d = property(instance, name);
  return d == nullptr || d->isNull;
}
std::string text_of(const HostInstance& instance, const char* name) {
  const Datum* d = property(instance, name);
  return d && !d->isNull && d->type == CMPI_string ? d->text : std::string();
}

// The module over `site`, freshly loaded (a fresh catalogue and refresh clocks).
class Site_Host {
 public:
  Site_Host(Sim_Control& sim, const nlohmann::json& site) {
    std::ofstream(site_file()) << site.dump(1);
    setenv("NRV_SITE", site_file().c_str(), 1);
    EXPECT_EQ(sim.reload(site_file().c_str()), 1);
    host_ = std::make_unique<Host>(Host::defaultModulePath(), Host::Options{std::nullopt});
  }
  Host& host() { return *host_; }
  std::vector<HostInstance> all(const char* class_name) {
    Result r = host_->enumerateInstances(kNs, class_name);
    EXPECT_TRUE(r.ok()) << class_name << ": " << r.errorText();
    return r.instances;
  }

 private:
  std::unique_ptr<Host> host_;
};

// Values that stand for a reading the library did not deliver (a mask of
// all ones, the dump's port and function masks, is a value).
bool is_sentinel(const std::string& name, const Datum& d) {
  if (name.find("Mask") != std::string::npos) return false;
  if (d.isNull || d.type == CMPI_string || d.type == CMPI_ref || d.type == CMPI_dateTime ||
      d.type == CMPI_boolean || d.type == CMPI_instance)
    return false;
  const CMPISint64 v = d.asInteger();
  return v == 4294967295LL || v == 17179869180LL;
}

// Every value of every instance of every class the module registers:
// `check(class, property, datum)` for scalars and for each array element.
void for_every_value(Host& host, const std::function<void(const std::string&, const std::string&, const Datum&)>& check) {
  ASSERT_NE(host.registration(), nullptr);
  for (const RegisteredClass& c : host.registration()->entries()) {
    const std::string ns = c.namespaces.empty() ? kNs : c.namespaces.front();
    const Result r = host.enumerateInstances(ns, c.className);
    ASSERT_TRUE(r.ok()) << c.className << ": " << r.errorText();
    for (const HostInstance& instance : r.instances)
      for (const auto& [name, value] : instance.properties) {
        if (const ArrayData* array = value.array())
          for (const Datum& element : array->elements) check(c.className, name + "[]", element);
        else
          check(c.className, name, value);
      }
  }
}

// Answers how many values it saw.
size_t expect_no_invented_values(Host& host, const std::string& what) {
  size_t values = 0;
  for_every_value(host, [&](const std::string& c, const std::string& name, const Datum& d) {
    ++values;
    EXPECT_FALSE(is_sentinel(name, d)) << what << ": " << c << "." << name << " = " << d.asInteger();
    if (d.type == CMPI_string && !d.isNull) {
      EXPECT_FALSE(d.text.empty()) << what << ": " << c << "." << name;
    }
    if (name.back() == ']') {
      EXPECT_FALSE(d.isNull) << what << ": " << c << "." << name;
    }
  });
  return values;
}

// ---- the fault matrix ---------------------------------------------------------

// The properties a failing call leaves null, per class.
struct Dependent {
  const char* class_name;
  std::vector<const char*> properties;
};

struct Fault_Row {
  const char* function;
  int status;
  std::vector<Dependent> dependents;
  size_t once;  // instances left without their dependents when only the first call fails
};

const Fault_Row kFaultMatrix[] = {
    {"LRM_GetPortAttributes",
     5,
     {{"NRVTAVO_EthernetPort",
       {"Speed", "MaxSpeed", "PhysicalPortSpeed", "ActiveMaximumTransmissionUnit",
        "SupportedMaximumTransmissionUnit", "PermanentAddress", "NetworkAddresses", "FunctionalPortSpeed"}},
      {"NRVTAVO_LANEndpoint", {"MACAddress", "MaxDataSize"}},
      {"NRVTAVO_FCPort",
       {"PortType", "OtherPortType", "OperationalStatus", "StatusDescriptions", "Speed", "MaxSpeed",
        "PhysicalPortSpeed", "FunctionalPortSpeed"}}},
     2},  // the first function's Ethernet port and LAN endpoint
    {"RM_DiagBeaconState", 5, {}, 0},  // LocationIndicator 0: checked below
    {"RM_GetDriverType", 5, {}, 0},     // the driver-type pair left out: checked below
    {"RM_GetPortStatistics",
     5,
     {{"NRVTAVO_FCPortStatistics", {"PacketsTransmitted", "BytesReceived", "NOSCount", "StatisticTime"}}},
     0},  // the first read is the first copper PHY's during the build: its counters stay 0
    {"RM_GetAttributeValue", 5, {}, 0},
    {"LRM_GetHBAAttributes", 5, {}, 0},
    {"RM_GetPortState", 5, {}, 0},
};

// Instances of `d.class_name` whose every dependent property is null.
size_t instances_without(Site_Host& site, const Dependent& d, std::vector<std::string>& other_values) {
  size_t nulls = 0;
  for (const HostInstance& instance : site.all(d.class_name)) {
    size_t null_count = 0;
    for (const char* name : d.properties) null_count += is_null(instance, name);
    if (null_count == d.properties.size()) ++nulls;
    else if (null_count != 0)
      other_values.push_back(std::string(d.class_name) + " with only some dependents null");
  }
  return nulls;
}

uint16_t location_indicator(const HostInstance& port) {
  const Datum* d = property(port, "LocationIndicator");
  return d && !d->isNull ? d->scalar.uint16 : 0xFFFF;
}

std::vector<std::string> driver_types(Site_Host& site) {
  std::vector<std::string> types;
  for (const HostInstance& identity : site.all("NRVTAVO_SoftwareIdentity")) {
    const Datum* kinds = property(identity, "IdentityInfoType");
    const Datum* values = property(identity, "IdentityInfoValue");
    if (!kinds || !kinds->array() || !values || !values->array()) continue;
    const auto& k = kinds->array()->elements;
    const auto& v = values->array()->elements;
    EXPECT_EQ(k.size(), v.size()) << text_of(identity, "InstanceID");
    for (size_t i = 0; i < k.size() && i < v.size(); ++i)
      if (k[i].text.find("_DRIVER_TYPE") != std::string::npos) types.push_back(v[i].text);
  }
  return types;
}

// The sample with every link up: a refresh rewrites no speed of a link that
// is down (it publishes 0 for those), so that what a read left null stays so.
nlohmann::json links_up() {
  nlohmann::json site = sample();
  for (nlohmann::json& card : site["cards"])
    for (nlohmann::json& port : card["ports"]) port["link_up"] = true;
  return site;
}

class CatalogueValues : public ::testing::Test {
 protected:
  Sim_Control sim_;
};

TEST_F(CatalogueValues, EachFailingCallOnceAndAlwaysLeavesItsPropertiesNullAndInventsNothing) {
  ASSERT_NE(sim_.reload, nullptr);
  {
    Site_Host healthy(sim_, links_up());
    EXPECT_GT(expect_no_invented_values(healthy.host(), "healthy"), 1000u);
    for (const HostInstance& port : healthy.all("NRVTAVO_EthernetPort"))
      EXPECT_NE(location_indicator(port), 0) << text_of(port, "DeviceID");
    EXPECT_EQ(driver_types(healthy).size(), 2u);  // the NIC and the FCoE driver
  }
  for (const Fault_Row& row : kFaultMatrix) {
    for (const bool always : {false, true}) {
      const std::string what = std::string(row.function) + (always ? " always" : " once");
      SCOPED_TRACE(what);
      nlohmann::json fault = {{"function", row.function}, {"status", row.status}};
      if (!always) fault["call"] = 1;
      nlohmann::json site = links_up();
      site["faults"] = nlohmann::json::array({fault});
      Site_Host faulty(sim_, site);
      // Reads the statistics (and refreshes the ports) before the walk.
      expect_no_invented_values(faulty.host(), what);
      std::vector<std::string> partial;
      size_t nulls_once = 0;
      for (const Dependent& d : row.dependents) {
        const size_t nulls = instances_without(faulty, d, partial);
        const size_t total = faulty.all(d.class_name).size();
        ASSERT_GT(total, 0u) << d.class_name;
        if (always) {
          EXPECT_EQ(nulls, total) << d.class_name;
        }
        nulls_once += nulls;
      }
      if (!always) {
        EXPECT_EQ(nulls_once, row.once);
      }
      EXPECT_TRUE(partial.empty()) << partial.front();
      const std::string function = row.function;
      if (function == "RM_DiagBeaconState") {
        size_t unknown = 0;
        for (const HostInstance& port : faulty.all("NRVTAVO_EthernetPort")) unknown += location_indicator(port) == 0;
        EXPECT_EQ(unknown, always ? faulty.all("NRVTAVO_EthernetPort").size() : 1u);
      }
      if (function == "RM_GetDriverType") {
        EXPECT_EQ(driver_types(faulty).size(), always ? 0u : 1u);
      }
    }
  }
}

// ---- logical-unit sizes -----------------------------------------------------------

// The storage volume whose description names the unit's serial number.
HostInstance volume_with(Site_Host& site, const std::string& serial) {
  for (const HostInstance& v : site.all("NRVTAVO_StorageVolume"))
    if (text_of(v, "Description").find("Serial Number " + serial) != std::string::npos) return v;
  ADD_FAILURE() << "no storage volume " << serial;
  return {};
}

CMPIUint64 number(const HostInstance& instance, const char* name) {
  const Datum* d = property(instance, name);
  return d && !d->isNull ? d->scalar.uint64 : 0;
}

TEST_F(CatalogueValues, LogicalUnitSizesAreTheUnitsOwnOrNone) {
  nlohmann::json site = sample();
  nlohmann::json& cards = site["cards"];
  // The 3PAR volume behind the second FCoE function: 4 TiB.  The first NetApp
  // iSCSI unit: 3 TiB.  READ CAPACITY fails for every LUN 1.
  const auto resize = [&](const char* list, const char* serial, uint64_t blocks) {
    for (nlohmann::json& fn : cards[0]["functions"])
      if (fn.contains(list))
        for (nlohmann::json& target : fn[list])
          for (nlohmann::json& lun : target["luns"])
            if (lun["serial"] == serial) lun["blocks"] = blocks;
  };
  resize("targets", "1E5F00000124", 8589934592ull);
  resize("iscsi_targets", "80ElN+Q1e3Ak", 6442450944ull);
  site["faults"] = nlohmann::json::parse(R"([{"function": "HBA_SendReadCapacity", "status": 5, "lun": 1}])");
  Site_Host sized(sim_, site);

  // READ CAPACITY(10), the one the HBA API sends, cannot count 2^32 blocks or
  // more: the size is unknown, not 2 TiB.
  const HostInstance big = volume_with(sized, "1E5F00000124");
  EXPECT_TRUE(is_null(big, "NumberOfBlocks"));
  EXPECT_EQ(number(big, "BlockSize"), 512u);
  const HostInstance iscsi = volume_with(sized, "80ElN+Q1e3Ak");
  EXPECT_EQ(number(iscsi, "NumberOfBlocks"), 6442450944u);
  EXPECT_EQ(number(iscsi, "BlockSize"), 512u);
  const HostInstance unread = volume_with(sized, "CKM00183101235");
  EXPECT_TRUE(is_null(unread, "NumberOfBlocks"));
  EXPECT_TRUE(is_null(unread, "BlockSize"));
  const HostInstance plain = volume_with(sized, "CKM00183101234");
  EXPECT_EQ(number(plain, "NumberOfBlocks"), 2147483648u);
  EXPECT_EQ(number(plain, "BlockSize"), 512u);
}

// ---- hostile texts ---------------------------------------------------------------

// Well-formed UTF-8 (glibc's strict decoder) without control characters or
// the non-characters XML cannot carry.
bool xml_safe(const std::string& text) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::vector<char32_t> out(text.size() + 1);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* to = reinterpret_cast<char*>(out.data());
  size_t to_left = out.size() * sizeof(char32_t);
  const size_t done = iconv(cd, &in, &in_left, &to, &to_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || in_left != 0) return false;
  const size_t count = (out.size() * sizeof(char32_t) - to_left) / sizeof(char32_t);
  for (size_t i = 0; i < count; ++i) {
    const char32_t c = out[i];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
  }
  return true;
}

nlohmann::json hostile_site() { return nlohmann::json::parse(std::ifstream(NRV_HOSTILE_SITE)); }

// Every instance path of every class, formatted.
std::set<std::string> all_paths(Host& host) {
  std::set<std::string> paths;
  for (const RegisteredClass& c : host.registration()->entries()) {
    const std::string ns = c.namespaces.empty() ? kNs : c.namespaces.front();
    for (const HostInstance& i : host.enumerateInstances(ns, c.className).instances) paths.insert(formatPath(i.path));
  }
  return paths;
}

TEST_F(CatalogueValues, HostileTextsReachNoValueAndEveryPathRoundTrips) {
  size_t volumes = 0, sessions = 0;
  {
    Site_Host healthy(sim_, sample());
    volumes = healthy.all("NRVTAVO_StorageVolume").size();
    sessions = healthy.all("NRVTAVO_iSCSISession").size();
  }
  std::set<std::string> first_paths;
  {
    Site_Host hostile(sim_, hostile_site());
    Host& host = hostile.host();
    size_t texts = 0;
    for_every_value(host, [&](const std::string& c, const std::string& name, const Datum& d) {
      if (d.type != CMPI_string || d.isNull) return;
      ++texts;
      EXPECT_TRUE(xml_safe(d.text)) << c << "." << name << ": " << d.text;
    });
    EXPECT_GT(texts, 1000u);
    // The texts came through, cleaned: the cards, the units behind both
    // kinds of target and the iSCSI sessions are all there.
    EXPECT_EQ(hostile.all("NRVTAVO_Card").size(), 2u);
    EXPECT_EQ(hostile.all("NRVTAVO_StorageVolume").size(), volumes);
    EXPECT_EQ(hostile.all("NRVTAVO_iSCSISession").size(), sessions);
    size_t replaced = 0;  // descriptions holding U+FFFD where the texts were bad
    for (const HostInstance& v : hostile.all("NRVTAVO_StorageVolume"))
      replaced += text_of(v, "Description").find("\xEF\xBF\xBD") != std::string::npos;
    EXPECT_GT(replaced, 0u);

    // Each instance is found again by its path, with the same keys.
    size_t found = 0;
    for (const RegisteredClass& c : host.registration()->entries()) {
      const std::string ns = c.namespaces.empty() ? kNs : c.namespaces.front();
      for (const HostInstance& i : host.enumerateInstances(ns, c.className).instances) {
        const Result again = host.getInstance(i.path);
        ASSERT_TRUE(again.ok()) << formatPath(i.path) << ": " << again.errorText();
        ASSERT_EQ(again.instances.size(), 1u);
        EXPECT_EQ(formatPath(again.instances[0].path), formatPath(i.path));
        ++found;
      }
    }
    EXPECT_GT(found, 500u);
    first_paths = all_paths(host);
  }
  // The same texts give the same keys in a catalogue built again.
  Site_Host again(sim_, hostile_site());
  EXPECT_EQ(all_paths(again.host()), first_paths);
}

}  // namespace
