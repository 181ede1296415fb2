/*
 * Parses and formats the fixed-column InstanceID of an OAS LUN setting, and converts LUN numbers
 * to and from 64-bit FC LUN addresses. The parser checks the total length and each separator
 * before slicing at constant offsets. Names are decoded from hex into HBA_NAME bytes, and the LUN
 * is read by a bounded decimal reader. Formatting writes upper-case names, so parsing and then
 * formatting can change only the case.
 */
#include "data/OAS_Setting_Id.h"

#include <cstdio>
#include <cstring>

namespace cimple {

namespace {

constexpr std::string_view kPrefix = "NRV:OAS:";
constexpr size_t kOptionAt = 8, kOptionLength = 6;
// The prefix takes 8 chars, so the option spans 8 to 13, its colon is at 14, the initiator spans
// 15 to 30 with a colon at 31, the target spans 32 to 47 with a colon at 48, and the LUN starts at
// 49.
constexpr size_t kInitiatorAt = 15, kTargetAt = 32, kLunAt = 49;
constexpr size_t kNameLength = 16;
// The largest value of the 14 bits the flat-space address form carries.
constexpr uint32_t kMostLun = 16383;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_name(std::string_view text, HBA_NAME& name) {
  if (text.size() != kNameLength) return false;
  for (size_t i = 0; i < 8; ++i) {
    const int hi = hex_value(text[2 * i]), lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    name.wwn[i] = static_cast<HBA_UINT8>(hi << 4 | lo);
  }
  return true;
}

std::optional<uint32_t> parse_lun(std::string_view text) {
  // Five digits at most keep the accumulated value far below uint32 overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t lun = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    lun = lun * 10 + static_cast<uint32_t>(c - '0');
  }
  if (lun > kMostLun) return std::nullopt;
  return lun;
}

void put_name(const HBA_NAME& name, std::string& out) {
  char text[3];
  for (HBA_UINT8 b : name.wwn) {
    std::snprintf(text, sizeof text, "%02X", b);
    out += text;
  }
}

}  // namespace

uint64_t OAS_Setting_Id::fcp_lun() const {
  // LUN 5 gives 0x0005000000000000; LUN 300 gives 0x4000|300 = 0x412C, so 0x412C000000000000.
  const uint64_t address = lun < 256 ? lun : (0x4000u | lun);
  return address << 48;
}

std::optional<OAS_Setting_Id> parse_oas_setting_id(std::string_view text) {
  // Requiring a size above 49 guarantees at least one LUN digit and keeps the separator indices
  // below in range.
  if (text.size() <= kLunAt || text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  if (text[kOptionAt + kOptionLength] != ':' || text[kTargetAt - 1] != ':' || text[kLunAt - 1] != ':')
    return std::nullopt;
  OAS_Setting_Id id;
  const std::string_view option = text.substr(kOptionAt, kOptionLength);
  if (option == kOASOptionWords[0]) {
    id.option = 0;
  } else if (option == kOASOptionWords[1]) {
    id.option = 1;
  } else {
    return std::nullopt;
  }
  if (!parse_name(text.substr(kInitiatorAt, kNameLength), id.initiator) ||
      !parse_name(text.substr(kTargetAt, kNameLength), id.target))
    return std::nullopt;
  const auto lun = parse_lun(text.substr(kLunAt));
  if (!lun) return std::nullopt;
  id.lun = *lun;
  return id;
}

std::string oas_setting_id_text(const OAS_Setting_Id& id) {
  std::string out(kPrefix);
  out += kOASOptionWords[id.option == 1 ? 1 : 0];
  out += ':';
  put_name(id.initiator, out);
  out += ':';
  put_name(id.target, out);
  out += ':';
  out += std::to_string(id.lun);
  return out;
}

std::optional<uint32_t> oas_lun_of_fcp(uint64_t fcp_lun) {
  // Any bit below the top 16 set means a multi-level address, which is rejected.
  if ((fcp_lun & 0x0000FFFFFFFFFFFFull) != 0) return std::nullopt;
  const uint32_t address = static_cast<uint32_t>(fcp_lun >> 48);
  if (address < 256) return address;
  // The top two bits 01 mark the flat form; 0x412C yields 300.
  if ((address & 0xC000) == 0x4000) return address & 0x3FFF;
  return std::nullopt;
}

bool same_name(const HBA_NAME& a, const HBA_NAME& b) { return std::memcmp(a.wwn, b.wwn, sizeof a.wwn) == 0; }

}  // namespace cimple
