// Text from outside the module (the hardware libraries' names, INQUIRY and
// version strings, attribute values, the host's name) made fit to be a CIM
// value: well-formed UTF-8 without control characters.  XML 1.0, which
// carries CIM values to clients, can hold neither control characters nor
// invalid UTF-8, and a fixed-width field of a library record may cut a
// multi-byte character in half.
//
// admitInstance is the one way an instance enters the catalogue: it cleans
// every text of the instance, keys included, and inserts it.  Cleaning is a
// pure function of the text, so the same input always gives the same key.
//
// Contract: pure functions but admitInstance, which takes `instance` as
// Instance_Map::insert does (kept, or left to the caller on refusal).
#pragma once

#include <string>
#include <string_view>

#include "framework/Instance.h"
#include "framework/Instance_Map.h"

namespace cimple {

// True when `text` is well-formed UTF-8 holding no control character (C0,
// DEL, C1) and none of the two non-characters U+FFFE and U+FFFF.
bool isCatalogueText(std::string_view text);

// `text` with every byte that is not part of such a character, and every
// such control character or non-character, replaced by U+FFFD.  Text that
// is already fit comes back unchanged.
std::string catalogueText(std::string_view text);

// Cleans every string property and string array element of `instance` in
// place (references are not followed: an end is cleaned when it is admitted).
void cleanCatalogueText(Instance* instance);

// cleanCatalogueText, then map.insert: its answer.
long admitInstance(Instance_Map& map, Instance* instance);

}  // namespace cimple
