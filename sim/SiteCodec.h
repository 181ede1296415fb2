// The whole site model as JSON and back, field for field: what the state
// file beside the system root holds (sim/StateFile.h) and what the test entry
// point nrvsim_state answers.  Unlike the site file format (SiteLoader) it
// carries everything a management call may change (WWNs in force, DCB, FIP
// and QoS settings, sessions, diagnostics in progress), so
// decode_site(encode_site(s)) == s for every site.  Keys are the model's
// member names.
#pragma once

#include <nlohmann/json.hpp>

#include "sim/SiteModel.h"

namespace nrvsim {

nlohmann::json encode_site(const Site& site);

// Throws nlohmann::json::exception when `doc` is not an encoded site.  Members
// the document lacks keep their defaults, so a state written by an older
// build still loads.
Site decode_site(const nlohmann::json& doc);

// JSON text of `doc`; text that is not UTF-8 is written with replacement
// characters rather than refused, so writing never fails on a stored string.
std::string json_text(const nlohmann::json& doc);

}  // namespace nrvsim
