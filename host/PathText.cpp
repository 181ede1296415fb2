// PathText: parsing and printing object paths, values and assignments.
#include "host/PathText.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace nrv::host {

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching isalpha and isalnum as negative
// values, which those functions do not accept.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A letter or underscore first, then letters, digits or underscores: "_a1" passes, while "1a" and
// the empty view fail.
bool isIdentifier(std::string_view s) {
  if (s.empty() || !isIdentStart(s[0])) return false;
  for (char c : s) {
    if (!isIdentChar(c)) return false;
  }
  return true;
}

// Slash-separated segments of identifier characters with no empty segment. "root/x" passes;
// "/root", "root/" and "a//b" fail. A segment may start with a digit, because only isIdentChar is
// checked here.
bool isNameSpace(std::string_view s) {
  if (s.empty() || s.front() == '/' || s.back() == '/' || s.find("//") != std::string_view::npos) {
    return false;
  }
  for (char c : s) {
    if (!isIdentChar(c) && c != '/') return false;
  }
  return true;
}

// The result is a view into the same buffer as `s`, so it is only valid while that buffer is.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only the quote and the backslash are escaped, so a"b becomes "a\"b". readQuoted undoes exactly
// this escaping.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> readQuoted(std::string_view text, size_t& pos) {
  std::string out;
  // Precondition: text[pos] is the opening quote, and the pre-increment steps past it.
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\\') {
      // A backslash takes the next character literally, whatever it is. A backslash as the last
      // character leaves the string unterminated.
      if (++pos >= text.size()) return std::nullopt;
      out += text[pos];
    } else if (c == '"') {
      // Leaves pos one past the closing quote, so callers can check that nothing follows it.
      ++pos;
      return out;
    } else {
      out += c;
    }
  }
  // The end of the text was reached without a closing quote.
  return std::nullopt;
}

// Splits on top-level commas, keeping quoted commas and nested braces inside their element.
std::optional<std::vector<std::string_view>> splitList(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A quoted string is skipped whole, so commas and braces inside it neither split the list nor
    // change the depth.
    if (c == '"') {
      size_t p = i;
      if (!readQuoted(text, p)) return std::nullopt;
      // Set to one before the character after the closing quote, because the loop's ++i then lands
      // on that character.
      i = p - 1;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      parts.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last part is always added, so empty text yields one empty part and a trailing comma yields
  // an empty last part.
  parts.push_back(trim(text.substr(start)));
  return parts;
}

template <typename T>
bool parseNumber(std::string_view s, T& out) {
  // std::from_chars does not accept a leading '+', so one is removed here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be consumed, so "12x" fails, and empty text also fails. For integer types,
  // out-of-range text makes from_chars report an error, so it fails as well.
  return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}

// Signed is tried first, so negatives and values up to the sint64 maximum become sint64. Only
// larger values, such as 9223372036854775808, become uint64.
std::optional<Datum> integerLiteral(std::string_view s) {
  CMPISint64 v;
  if (parseNumber(s, v)) return Datum::signedInt(CMPI_sint64, v);
  CMPIUint64 u;
  if (parseNumber(s, u)) return Datum::unsignedInt(CMPI_uint64, u);
  return std::nullopt;
}

// Called after integerLiteral, so "3" stays an integer and only text like "1.5" or "1e3" becomes
// real64.
std::optional<Datum> realLiteral(std::string_view s) {
  double v;
  if (parseNumber(s, v)) return Datum::real(CMPI_real64, v);
  return std::nullopt;
}

std::variant<Datum, TextError> fail(std::string message) { return TextError{std::move(message)}; }

// The text of a value given either quoted or bare.
std::optional<std::string> unquoted(std::string_view text) {
  // Quoted text must end at its closing quote: "\"a\"b" is refused. Bare text is taken verbatim.
  if (!text.empty() && text.front() == '"') {
    size_t pos = 0;
    auto s = readQuoted(text, pos);
    if (!s || pos != text.size()) return std::nullopt;
    return s;
  }
  return std::string(text);
}

// min is signed and max is unsigned, so a single row type can hold both the sint64 minimum and the
// uint64 maximum.
struct IntRange {
  CMPIType type;
  bool isSigned;
  long long min;
  unsigned long long max;
};

constexpr IntRange kIntRanges[] = {
    {CMPI_uint8, false, 0, 0xffULL},
    {CMPI_uint16, false, 0, 0xffffULL},
    {CMPI_uint32, false, 0, 0xffffffffULL},
    {CMPI_uint64, false, 0, std::numeric_limits<unsigned long long>::max()},
    {CMPI_sint8, true, -128, 127},
    {CMPI_sint16, true, -32768, 32767},
    {CMPI_sint32, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
    {CMPI_sint64, true, std::numeric_limits<long long>::min(),
     std::numeric_limits<long long>::max()},
};

// Integer types are range-checked against kIntRanges. Every other type is read from its text,
// which may be quoted or bare.
std::variant<Datum, TextError> typedScalar(std::string_view text, CMPIType type,
                                           const KeySchema& schema = {}) {
  for (const auto& r : kIntRanges) {
    if (r.type != type) continue;
    if (r.isSigned) {
      CMPISint64 v;
      // For signed rows the max fits in long long, so the cast is exact. With sint8, "200" parses
      // as 200, which is above 127, so it fails.
      if (!parseNumber(text, v) || v < r.min || v > static_cast<long long>(r.max)) {
        return fail("bad " + typeName(type) + " value: " + std::string(text));
      }
      return Datum::signedInt(type, v);
    }
    CMPIUint64 v;
    // An unsigned from_chars refuses a minus sign, so "-1" fails for every unsigned type. With
    // uint8, "256" fails because it is above 255.
    if (!parseNumber(text, v) || v > r.max) {
      return fail("bad " + typeName(type) + " value: " + std::string(text));
    }
    return Datum::unsignedInt(type, v);
  }
  auto raw = unquoted(text);
  if (!raw) return fail("unterminated string: " + std::string(text));
  switch (type) {
    case CMPI_string: return Datum::string(*raw);
    case CMPI_boolean:
      // Matched case-insensitively, so "TRUE" and "False" are both accepted.
      if (strcasecmp(raw->c_str(), "true") == 0) return Datum::boolean(true);
      if (strcasecmp(raw->c_str(), "false") == 0) return Datum::boolean(false);
      return fail("bad boolean value: " + *raw);
    case CMPI_char16:
      // Exactly one byte is required, so a character encoded in several bytes is refused.
      if (raw->size() != 1) return fail("bad char16 value: " + *raw);
      // The cast through unsigned char keeps a byte above 127 from becoming a negative value.
      return Datum::unsignedInt(CMPI_char16, static_cast<unsigned char>((*raw)[0]));
    case CMPI_real32:
    case CMPI_real64: {
      double v;
      // Both real32 and real64 are read as double and stored with the requested type.
      if (!parseNumber(std::string_view(*raw), v)) return fail("bad real value: " + *raw);
      return Datum::real(type, v);
    }
    case CMPI_dateTime: {
      auto dt = DateTimeValue::parse(*raw);
      if (!dt) return fail("bad datetime value: " + *raw);
      return Datum::time(*dt);
    }
    case CMPI_ref: {
      // A reference is itself a path, parsed recursively with the default namespace and the same
      // schema, so its keys are also checked against their declared types.
      auto path = parsePath(*raw, kDefaultNameSpace, schema);
      if (auto* e = std::get_if<TextError>(&path)) return *e;
      return Datum::reference(std::get<PathData>(std::move(path)));
    }
    default:
      return fail("unsupported type " + typeName(type));
  }
}

// The type of a typed key value `(type)value`, and the value text after it.
std::variant<std::pair<std::optional<CMPIType>, std::string_view>, TextError> typePrefix(
    std::string_view text) {
  // With no leading '(' there is no type, and the text comes back unchanged.
  if (text.empty() || text.front() != '(') return std::pair{std::optional<CMPIType>{}, text};
  // The first ')' ends the type name. In "(uint8) 5" the value text is "5".
  const size_t close = text.find(')');
  if (close == std::string_view::npos) return TextError{"unterminated type in key value"};
  const std::string name(trim(text.substr(1, close - 1)));
  // "reference" is accepted as the name for CMPI_ref, in addition to the names that typeFromName
  // knows.
  auto type = name == "reference" ? std::optional<CMPIType>(CMPI_ref) : typeFromName(name);
  // Array types are refused, because a key value is a scalar.
  if (!type || (*type & CMPI_ARRAY) != 0) return TextError{"bad key type: " + name};
  return std::pair{type, trim(text.substr(close + 1))};
}

// An untyped key value read by its literal form alone.
std::variant<Datum, TextError> literalKeyValue(std::string_view text) {
  // Precondition: the text is non-empty, since keyValue checks the body first.
  if (text.front() == '"') {
    size_t pos = 0;
    auto s = readQuoted(text, pos);
    if (!s) return fail("unterminated string in key value");
    if (pos != text.size()) return fail("text after quoted key value: " + std::string(text));
    return Datum::string(std::move(*s));
  }
  // strcasecmp needs a NUL-terminated string, and the view may not be one, so the text is copied
  // first.
  if (strcasecmp(std::string(text).c_str(), "true") == 0) return Datum::boolean(true);
  if (strcasecmp(std::string(text).c_str(), "false") == 0) return Datum::boolean(false);
  // The order is string, boolean, integer, then real: "1" becomes sint64 and "1.5" becomes real64.
  // A bare word such as abc fails here, whereas parseValue would keep it as a string.
  if (auto i = integerLiteral(text)) return *i;
  if (auto r = realLiteral(text)) return *r;
  return fail("bad key value: " + std::string(text));
}

// A key value: of the declared type when the class is known, else of its typed form or its
// literal form.
std::variant<Datum, TextError> keyValue(std::string_view text, const KeyDecl* declared,
                                        const KeySchema& schema) {
  // Example: in "Name=" the value text is empty and fails here; in "Name=(uint8)" the body is
  // empty and fails below.
  if (text.empty()) return fail("missing key value");
  auto prefixed = typePrefix(text);
  if (auto* e = std::get_if<TextError>(&prefixed)) return *e;
  auto [typed, body] = std::get<0>(prefixed);
  if (body.empty()) return fail("missing key value");
  if (declared != nullptr) {
    // An explicit type must equal the declared one. "(string)5" given for a uint32 key fails
    // rather than being converted.
    if (typed && *typed != declared->type) {
      return fail("key " + declared->name + " is of type " + typeName(declared->type));
    }
    auto value = typedScalar(body, declared->type, schema);
    if (auto* e = std::get_if<TextError>(&value)) {
      // The message is prefixed with the key's declared name, so the caller can see which binding
      // was bad.
      return fail("key " + declared->name + ": " + e->message);
    }
    return value;
  }
  // A class the schema does not know takes its type from the prefix when there is one.
  if (typed) return typedScalar(body, *typed, schema);
  return literalKeyValue(body);
}

// The shortest text that reads back as the same value of its own precision: a real32 is
// printed as the single-precision number it is ("0.1", not "0.10000000149011612").
template <class Real>
std::string formatReal(Real v) {
  // The shortest form of a double fits easily in 64 bytes. If to_chars fails anyway, the result is
  // "0".
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

}  // namespace

std::variant<PathData, TextError> parsePath(std::string_view input,
                                            const std::string& defaultNameSpace,
                                            const KeySchema& schema) {
  std::string_view text = trim(input);
  if (text.empty()) return TextError{"empty object path"};
  PathData path;
  path.nameSpace = defaultNameSpace;
  // A colon is taken as the namespace separator only when it comes before the first '.', '"' or
  // '='. In Cls.R="root:X", the dot comes first, so the colon stays inside the value.
  const size_t stop = text.find_first_of(".\"=");
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos && (stop == std::string_view::npos || colon < stop)) {
    const std::string_view ns = text.substr(0, colon);
    if (!isNameSpace(ns)) return TextError{"bad namespace: " + std::string(ns)};
    path.nameSpace = std::string(ns);
    text.remove_prefix(colon + 1);
  }
  const size_t dot = text.find('.');
  // When there is no dot, substr with npos takes the rest of the text as the class name.
  const std::string_view cls = text.substr(0, dot);
  if (!isIdentifier(cls)) return TextError{"bad class name: " + std::string(cls)};
  path.className = std::string(cls);
  // A path with no dot names a class and carries no keys.
  if (dot == std::string_view::npos) return path;
  const std::string_view bindings = text.substr(dot + 1);
  if (bindings.empty()) return TextError{"missing key bindings after '.'"};
  auto parts = splitList(bindings);
  if (!parts) return TextError{"unterminated string in key bindings"};
  // The class's declared keys by lower-case name, when the schema knows the class.
  std::optional<std::unordered_map<std::string, KeyDecl>> declared;
  // The schema is a callable. When it knows the class, key names are checked and values are typed
  // from the declarations.
  if (schema) {
    if (auto keys = schema(path.className)) {
      declared.emplace();
      // Keys are stored by their lower-case name so lookups ignore case. If two declarations share
      // a lower-case name, emplace keeps the first.
      for (auto& k : *keys) declared->emplace(lowerName(k.name), std::move(k));
    }
  }
  std::unordered_set<std::string> seen;
  for (std::string_view part : *parts) {
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) return TextError{"missing '=' in key binding: " + std::string(part)};
    const std::string_view name = trim(part.substr(0, eq));
    if (!isIdentifier(name)) return TextError{"bad key name: " + std::string(name)};
    const std::string low = lowerName(name);
    // Duplicates are found case-insensitively, so "Id=1,id=2" fails.
    if (!seen.insert(low).second) return TextError{"duplicate key: " + std::string(name)};
    const KeyDecl* decl = nullptr;
    if (declared) {
      auto it = declared->find(low);
      // For a known class an undeclared key is refused. For an unknown class any identifier is
      // accepted.
      if (it == declared->end()) {
        return TextError{"class " + path.className + " has no key " + std::string(name)};
      }
      decl = &it->second;
    }
    auto value = keyValue(trim(part.substr(eq + 1)), decl, schema);
    if (auto* e = std::get_if<TextError>(&value)) return *e;
    // Keys are kept in input order, with the name as written rather than lower-cased.
    path.keys.emplace_back(std::string(name), std::get<Datum>(std::move(value)));
  }
  return path;
}

std::variant<Datum, TextError> parseValue(std::string_view input, std::optional<CMPIType> type) {
  const std::string_view text = trim(input);
  const bool braced = !text.empty() && text.front() == '{';
  // A value takes the array path either by its brace or by an array type. An array type without a
  // brace fails.
  if (braced || (type && (*type & CMPI_ARRAY) != 0)) {
    if (!braced || text.back() != '}') return fail("array value must be {v1,v2,...}");
    // Example: "{}" gives an empty inner text and yields an empty array.
    const std::string_view inner = trim(text.substr(1, text.size() - 2));
    std::vector<Datum> elements;
    std::optional<CMPIType> elementType;
    // Clears the array bit, leaving the element type.
    if (type) elementType = static_cast<CMPIType>(*type & ~CMPI_ARRAY);
    if (!inner.empty()) {
      auto parts = splitList(inner);
      if (!parts) return fail("unterminated string in array value");
      for (std::string_view part : *parts) {
        if (!part.empty() && part.front() == '{') return fail("nested arrays are not allowed");
        auto element = parseValue(part, elementType);
        if (auto* e = std::get_if<TextError>(&element)) return *e;
        Datum d = std::get<Datum>(std::move(element));
        // After the first element, elementType is set, so later elements are parsed as that type.
        // In "{1, 2.5}", 2.5 is read as sint64 and fails as a bad sint64 value.
        if (elementType && d.type != *elementType) {
          return fail("mixed element types in array value");
        }
        elementType = d.type;
        elements.push_back(std::move(d));
      }
    }
    // An empty array with no type becomes a string array.
    return Datum::arrayOf(elementType.value_or(CMPIType(CMPI_string)), std::move(elements));
  }
  if (type) return typedScalar(text, *type);
  // An empty untyped value is the empty string.
  if (text.empty()) return Datum::string("");
  if (text.front() == '"') {
    size_t pos = 0;
    auto s = readQuoted(text, pos);
    if (!s || pos != text.size()) return fail("bad quoted value: " + std::string(text));
    return Datum::string(std::move(*s));
  }
  if (strcasecmp(std::string(text).c_str(), "true") == 0) return Datum::boolean(true);
  if (strcasecmp(std::string(text).c_str(), "false") == 0) return Datum::boolean(false);
  if (auto i = integerLiteral(text)) return *i;
  if (auto r = realLiteral(text)) return *r;
  // Bare text that matches no literal form is kept as a string, so abc becomes "abc".
  return Datum::string(std::string(text));
}

// The text is split at the first '=', so the value may itself contain '='. The value text is kept
// unparsed.
std::variant<Assignment, TextError> parseAssignment(std::string_view input) {
  const std::string_view text = trim(input);
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return TextError{"expected Name=value: " + std::string(text)};
  std::string_view name = trim(text.substr(0, eq));
  Assignment a;
  // Only a colon before the '=' can carry a type, as in "Size:uint32 = 5", which gives the name
  // Size and the value text "5".
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    const std::string type(trim(name.substr(colon + 1)));
    a.type = typeFromName(type);
    if (!a.type) return TextError{"unknown type: " + type};
    name = trim(name.substr(0, colon));
  }
  if (!isIdentifier(name)) return TextError{"bad name: " + std::string(name)};
  a.name = std::string(name);
  a.valueText = std::string(trim(text.substr(eq + 1)));
  return a;
}

// Copies the views into owned strings so the parts outlive `text`.
std::optional<std::vector<std::string>> splitTopLevel(std::string_view text) {
  auto parts = splitList(text);
  if (!parts) return std::nullopt;
  return std::vector<std::string>(parts->begin(), parts->end());
}

// The namespace prefix is left out when it is empty. Keys follow a '.', then are separated by ','.
// Values are quoted where needed, in the form that parsePath reads.
std::string formatPath(const PathData& path) {
  std::string out;
  if (!path.nameSpace.empty()) out = path.nameSpace + ":";
  out += path.className;
  const char* sep = ".";
  for (const auto& [name, value] : path.keys) {
    out += sep;
    out += name + "=" + formatValue(value);
    sep = ",";
  }
  return out;
}

std::string formatValue(const Datum& v) {
  if (v.isNull) return "NULL";
  if (v.isArray()) {
    std::string out = "{";
    const char* sep = "";
    for (const auto& e : v.array()->elements) {
      out += sep + formatValue(e);
      // Elements are separated by ", ", and splitList trims the space away when reading.
      sep = ", ";
    }
    return out + "}";
  }
  switch (v.type) {
    case CMPI_string: return quote(v.text);
    case CMPI_boolean: return v.scalar.boolean ? "true" : "false";
    // Only the low byte of the char16 is kept, which is the inverse of the one-byte form that
    // typedScalar reads.
    case CMPI_char16: return quote(std::string(1, static_cast<char>(v.scalar.char16)));
    case CMPI_real32: return formatReal(v.scalar.real32);
    case CMPI_real64: return formatReal(v.scalar.real64);
    // uint64 is printed from the unsigned field directly; the other integer types go through
    // asInteger in the default case.
    case CMPI_uint64: return std::to_string(v.scalar.uint64);
    case CMPI_dateTime: return quote(v.dateTime().text());
    // A reference is printed as a quoted path, which typedScalar reads back with unquoted and then
    // parsePath.
    case CMPI_ref: return quote(formatPath(*v.path()));
    case CMPI_instance: {
      // This instance form is for display; parseValue has no branch that reads it.
      std::string out = "instance of " + v.instance()->path.className + " {";
      for (const auto& [name, value] : v.instance()->properties) {
        out += " " + name + " = " + formatValue(value) + ";";
      }
      return out + " }";
    }
    case CMPI_ptr: return "<ptr>";
    default: return std::to_string(v.asInteger());
  }
}

}  // namespace nrv::host
