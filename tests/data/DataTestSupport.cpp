/*
 * Helpers for the data tests. They read a site JSON, flatten its cards into a list of functions
 * with their LUNs and defaults filled in, write a modified site to a fresh temporary file, append
 * fault rules, locate simulator directories, and capture logger messages for counting. LogCapture
 * registers itself as a logger sink for exactly its own lifetime. Its mutex serialises incoming
 * log calls against the count and lookup queries.
 */
#include "DataTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "logging/CLogger.h"

namespace nrv_data_test {

using nlohmann::json;

// Keeps only hex digits, upper-cased, so "10:00:00:90:fa" becomes "10000090FA".
std::string plainHex(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Strips trailing spaces only; an empty or all-space text gives an empty string, e.g. "SIM DISK  "
// becomes "SIM DISK".
std::string trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

json readSite(const std::string& path) {
  std::ifstream in(path);
  // nlohmann's parse throws on a missing file or malformed JSON.
  return json::parse(in);
}

std::string environmentSite() {
  const char* site = getenv("NRV_SITE");
  return site != nullptr ? site : "";
}

// at() throws when cards, functions, kind, model, serial or mac is missing.
std::vector<Function> functionsOf(const json& site) {
  std::vector<Function> out;
  for (const json& card : site.at("cards")) {
    for (const json& f : card.at("functions")) {
      Function fn;
      fn.kind = f.at("kind").get<std::string>();
      fn.model = card.at("model").get<std::string>();
      fn.serial = card.at("serial").get<std::string>();
      fn.manufacturer = card.value("manufacturer", "Norvane");
      fn.pciFunction = f.value("pci_function", 0u);
      // index counts across all cards, so with three functions on card 0, card 1's first function
      // gets index 3.
      fn.index = static_cast<uint32_t>(out.size());
      fn.mac = f.at("mac").get<std::string>();
      // The simulator names FCoE functions by their WWPN, the others by an
      // explicit identifier or their MAC followed by two zero bytes.
      if (fn.kind == "fcoe") {
        fn.identifier = plainHex(f.at("wwpn").get<std::string>());
        // A missing wwnn defaults to the wwpn.
        fn.wwnn = plainHex(f.value("wwnn", f.at("wwpn").get<std::string>()));
      } else {
        // E.g. mac "00:90:FA:5C:2E:10" gives "0090FA5C2E10" + "0000" = "0090FA5C2E100000".
        fn.identifier = f.contains("identifier") ? plainHex(f.at("identifier").get<std::string>())
                                                 : plainHex(fn.mac) + "0000";
      }
      fn.ifname = f.value("ifname", "");
      fn.ipv4 = f.value("ipv4", "");
      if (f.contains("driver")) {
        fn.driverName = f.at("driver").value("name", "");
        fn.driverVersion = f.at("driver").value("version", "");
      }
      if (f.contains("initiator")) fn.initiatorName = f.at("initiator").at("name").get<std::string>();
      if (f.contains("targets")) {
        for (const json& t : f.at("targets")) {
          // LUNs without a "lun" number continue from the previous one, so [{lun: 3}, {}] gives 3
          // and 4; numbering restarts at 0 for each target.
          uint32_t next = 0;
          for (const json& u : t.value("luns", json::array())) {
            Lun lun;
            lun.targetWwpn = plainHex(t.at("wwpn").get<std::string>());
            lun.targetWwnn = plainHex(t.value("wwnn", t.at("wwpn").get<std::string>()));
            lun.lun = u.value("lun", next);
            next = lun.lun + 1;
            lun.type = u.value("type", 0u);
            lun.vendor = u.value("vendor", "NORVANE");
            lun.product = u.value("product", "SIM DISK");
            lun.revision = u.value("revision", "0001");
            lun.serial = u.value("serial", "");
            // Only type 0 defaults to 2097152 blocks (1 GiB at 512 bytes); other types default to
            // 0.
            lun.blocks = u.value("blocks", lun.type == 0 ? uint64_t{2097152} : uint64_t{0});
            lun.blockSize = u.value("block_size", 512u);
            fn.luns.push_back(lun);
          }
        }
      }
      out.push_back(fn);
    }
  }
  return out;
}

std::string writeSite(const json& site) {
  std::string dir = "/tmp";
  // An empty NRV_BUILD_DIR still falls back to /tmp.
  if (const char* build = getenv("NRV_BUILD_DIR"); build != nullptr && *build != '\0')
    dir = build;
  std::string pattern = dir + "/nrv-data-site-XXXXXX";
  const int fd = mkstemp(pattern.data());
  // An empty path means the file could not be created, so callers must check for it.
  if (fd < 0) return std::string();
  close(fd);
  std::ofstream(pattern) << site.dump(1);
  return pattern;
}

void addFault(json& site, json rule) {
  // Creates the array on first use; later rules are appended after earlier ones.
  if (!site.contains("faults")) site["faults"] = json::array();
  site["faults"].push_back(std::move(rule));
}

std::string simulatorDir(const std::string& name) {
  const char* build = getenv("NRV_BUILD_DIR");
  // With NRV_BUILD_DIR unset, this gives "./lib/<name>".
  return std::string(build != nullptr ? build : ".") + "/lib/" + name;
}

LogCapture::LogCapture() {
  cimple::CLogger::instance().enable();
  cimple::CLogger::instance().registerSink(this);
}

LogCapture::~LogCapture() { cimple::CLogger::instance().unregisterSink(this); }

void LogCapture::log(int level, const char* file, unsigned, const char* message) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // A null file or message is stored as an empty string.
  m_Entries.push_back({level, file ? file : "", message ? message : ""});
}

int LogCapture::count(const std::string& text, int level) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
    // A negative level matches any level; the whole message must be equal.
    return e.message == text && (level < 0 || e.level == level);
  }));
}

int LogCapture::countPrefix(const std::string& prefix, int level) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
    // rfind at position 0 is a starts-with test.
    return e.message.rfind(prefix, 0) == 0 && (level < 0 || e.level == level);
  }));
}

std::string LogCapture::fileOf(const std::string& text) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (const Entry& e : m_Entries)
    if (e.message == text) return e.file;
  return std::string();
}

}  // namespace nrv_data_test
