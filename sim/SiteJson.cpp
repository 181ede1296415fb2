// Typed, path-reporting access to site file nodes.
#include "sim/SiteJson.h"

namespace nrvsim {

// The path goes first, so the message reads "<path>: <why>"; load_site_text then prefixes it with
// the file's origin.
void Node::fail(const std::string& why) const { throw SiteError(path + ": " + why); }

// An explicit JSON null counts as absent, so {"mtu": null} gives the default in u32 and the
// "missing" failure in at().
bool Node::has(const char* key) const { return j.is_object() && j.contains(key) && !j.at(key).is_null(); }

Node Node::at(const char* key) const {
  // A node for the absent child is built only to report its path, e.g. "$.cards[0].serial:
  // missing". A bare j.at(key) would throw json::out_of_range with no path.
  if (!has(key)) Node{j, path + "." + key}.fail("missing");
  return Node{j.at(key), path + "." + key};
}

Node Node::at(size_t i) const { return Node{j.at(i), path + "[" + std::to_string(i) + "]"}; }

std::vector<Node> Node::items(const char* key) const {
  std::vector<Node> out;
  // An absent or null key gives an empty list, so optional arrays need no has() test beforehand.
  if (!has(key)) return out;
  Node list = at(key);
  if (!list.j.is_array()) list.fail("must be an array");
  for (size_t i = 0; i < list.j.size(); ++i) out.push_back(list.at(i));
  return out;
}

uint64_t Node::number() const {
  // nlohmann stores non-negative integers as unsigned, so the signed branch below sees only
  // negatives.
  if (j.is_number_unsigned()) return j.get<uint64_t>();
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v < 0) fail("must not be negative");
    return static_cast<uint64_t>(v);
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    try {
      size_t used = 0;
      // Base 0 follows C prefixes: "0x1f" is 31, "017" is 15 and "42" is 42. The used == size test
      // rejects trailing text such as "12abc". The '-' test rejects "-1", which stoull would wrap
      // to 2^64-1.
      const uint64_t v = std::stoull(s, &used, 0);
      if (used == s.size() && !s.empty() && s[0] != '-') return v;
    } catch (const std::exception&) {
    }
  }
  // This is reached by floats, booleans, non-numeric strings, empty strings and strings too big
  // for 64 bits; stoull's exception is swallowed above.
  fail("must be a number");
}

std::string Node::text() const {
  // Only an object whose sole key is "bytes" is decoded as hex; any other object falls through to
  // the string check and fails.
  if (j.is_object() && j.size() == 1 && j.contains("bytes")) return Node{j.at("bytes"), path + ".bytes"}.bytes();
  if (!j.is_string()) fail("must be a string");
  return j.get<std::string>();
}

std::string Node::bytes() const {
  if (!j.is_string()) fail("must be a string of hex digit pairs");
  const std::string hex = j.get<std::string>();
  // Odd lengths are refused first, so hex[i + 1] is always in range below.
  if (hex.size() % 2 != 0) fail("must be a string of hex digit pairs");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      fail("must be a string of hex digit pairs");
    };
    // Each pair makes one byte: "ff" gives char 255 and "00" gives a NUL, so the result may hold
    // bytes no JSON string could.
    out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return out;
}

bool Node::flag() const {
  if (!j.is_boolean()) fail("must be true or false");
  return j.get<bool>();
}

double Node::real() const {
  if (!j.is_number()) fail("must be a number");
  return j.get<double>();
}

uint64_t Node::u64(const char* key, uint64_t def) const { return has(key) ? at(key).number() : def; }

uint32_t Node::u32(const char* key, uint32_t def) const {
  // The default passes through the same range check. The key is looked up again only to name its
  // path, e.g. 4294967296 fails with "out of range".
  const uint64_t v = u64(key, def);
  if (v > UINT32_MAX) at(key).fail("out of range");
  return static_cast<uint32_t>(v);
}

uint16_t Node::u16(const char* key, uint16_t def) const {
  const uint64_t v = u64(key, def);
  if (v > UINT16_MAX) at(key).fail("out of range");
  return static_cast<uint16_t>(v);
}

// Unlike u64, no string forms are accepted, so "0x10" or 3.5 fails with "must be an integer".
int32_t Node::i32(const char* key, int32_t def) const {
  if (!has(key)) return def;
  Node n = at(key);
  if (!n.j.is_number_integer()) n.fail("must be an integer");
  const int64_t v = n.j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) n.fail("out of range");
  return static_cast<int32_t>(v);
}

std::string Node::str(const char* key, const std::string& def) const { return has(key) ? at(key).text() : def; }

bool Node::boolean(const char* key, bool def) const { return has(key) ? at(key).flag() : def; }

Wwn Node::wwn(const char* key) const {
  Node n = at(key);
  auto w = parse_wwn(n.text());
  if (!w) n.fail("not a world-wide name (16 hex digits, pairs may be split by ':')");
  return *w;
}

Mac Node::mac(const char* key) const {
  Node n = at(key);
  auto m = parse_mac(n.text());
  if (!m) n.fail("not a MAC address (12 hex digits, pairs may be split by ':' or '-')");
  return *m;
}

}  // namespace nrvsim
