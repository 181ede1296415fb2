/*
 * Checks and repairs text one character at a time. fit_character measures one well-formed, allowed
 * UTF-8 character at a position. isCatalogueText walks the whole text with it, and catalogueText
 * copies fit characters while replacing each unfit byte with U+FFFD. cleanCatalogueText applies
 * this to each non-null string property and string array element of an instance. admitInstance
 * cleans before inserting, so keys are compared in their cleaned form.
 */
#include "access/NRV_CatalogueText.h"

#include <cstdint>

namespace cimple {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_control(uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Length of the fit character that starts at text[i], or 0.
size_t fit_character(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return is_control(lead) ? 0 : 1;
  size_t length;
  uint32_t code_point, smallest;
  // Leads C0 and C1 are left out because they could only encode values below 0x80, which are
  // overlong.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;  // a continuation byte, an overlong lead or beyond U+10FFFF
  }
  // The unsigned difference cannot wrap, because callers only pass i below text.size().
  if (text.size() - i < length) return 0;  // cut short
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i + k) & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // Worked example: C3 A9 decodes to 0x03, then (0x03<<6)|0x29 = 0xE9, which is at least 0x80, so
  // the length is 2. E0 80 80 decodes to 0, below 0x800, and is refused as overlong. C2 85 decodes
  // to 0x85, a C1 control, and is refused too.
  if (code_point < smallest || surrogate || code_point > 0x10FFFF || is_control(code_point) ||
      code_point == 0xFFFE || code_point == 0xFFFF)
    return 0;
  return length;
}

void clean(String& value) {
  // Fit text is left untouched, so no new String is built for it.
  if (!isCatalogueText(value.view())) value = String(catalogueText(value.view()));
}

}  // namespace

bool isCatalogueText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = fit_character(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string catalogueText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = fit_character(text, i);
    // Only one byte is replaced before the next try. A character cut short at the end, such as E2
    // 82, becomes two U+FFFD.
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

void cleanCatalogueText(Instance* instance) {
  const Meta_Class* mc = instance->meta_class;
  for (size_t i = 0; i < mc->num_meta_features; ++i) {
    const Meta_Feature* feature = mc->meta_features[i];
    if (!(feature->flags & FLAG_PROPERTY)) continue;
    const auto* mp = reinterpret_cast<const Meta_Property*>(feature);
    // Null properties are skipped, so cleaning never turns a null value into a non-null one.
    if (mp->type != STRING || *null_flag(instance, mp)) continue;
    void* value = slot(instance, mp->offset);
    if (!is_array(mp)) {
      clean(*static_cast<String*>(value));
      continue;
    }
    auto& array = *static_cast<Array<String>*>(value);
    // Each element is checked on its own, and only unfit elements are replaced through set.
    for (size_t k = 0; k < array.size(); ++k)
      if (!isCatalogueText(array[k].view())) array.set(k, String(catalogueText(array[k].view())));
  }
}

long admitInstance(Instance_Map& map, Instance* instance) {
  cleanCatalogueText(instance);
  return map.insert(instance);
}

}  // namespace cimple
