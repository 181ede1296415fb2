// Member-for-member JSON form of the site model.  Every struct is listed once
// with all its members; a member added to SiteModel.h and not here is caught
// by the round-trip test (the decoded site would differ).
#include "sim/SiteCodec.h"

#include <bit>

// Attribute overrides: 4-byte and 8-byte numbers stay apart (the blob's width
// depends on it), texts stay texts.
template <>
struct nlohmann::adl_serializer<nrvsim::AttrValue> {
  // Each alternative is written as a one-key object that names its width. For example, a uint32_t
  // 7 becomes {"u32": 7} and a uint64_t 7 becomes {"u64": 7}. Decoding then restores the
  // alternative that was stored instead of inferring it from the magnitude. Anything that is
  // neither integer alternative is written as the string alternative.
  static void to_json(json& j, const nrvsim::AttrValue& v) {
    if (const auto* u32 = std::get_if<uint32_t>(&v)) j = {{"u32", *u32}};
    else if (const auto* u64 = std::get_if<uint64_t>(&v)) j = {{"u64", *u64}};
    else j = {{"text", std::get<std::string>(v)}};
  }
  // The keys are tried in the order u32, u64, text. An object with none of them makes at("text")
  // throw json::out_of_range, which decode_site passes on to its caller.
  static void from_json(const json& j, nrvsim::AttrValue& v) {
    if (j.contains("u32")) v = j.at("u32").get<uint32_t>();
    else if (j.contains("u64")) v = j.at("u64").get<uint64_t>();
    else v = j.at("text").get<std::string>();
  }
};

namespace nrvsim {

// Kinds are stored by lower-case name. With this macro, a string that matches no pair decodes to
// the first pair, kNic, instead of throwing.
NLOHMANN_JSON_SERIALIZE_ENUM(Kind, {{Kind::kNic, "nic"}, {Kind::kIscsi, "iscsi"}, {Kind::kFcoe, "fcoe"}})

void to_json(nlohmann::json& j, const SffData& s);
// These are declared before the struct macros because PhysicalPort's sff member converts through
// them. Their definitions follow the anonymous-namespace types they rely on.
void from_json(const nlohmann::json& j, SffData& s);

// Each macro generates to_json and from_json keyed by member name. The _WITH_DEFAULT form takes
// any member missing from the document from a default-constructed object, so every listed type
// must be default-constructible.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ScsiUnit, lun, device_type, vendor, product, revision, serial, naa,
                                                blocks, block_size, os_device, oas, oas_initiator, oas_option)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FcTarget, wwpn, wwnn, fc_id, scsi_target, luns)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(VPort, wwpn, wwnn, fc_id, name, vm_name, state)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Endpoint, ip, port)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IscsiConnection, cid, local, remote)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IscsiSession, id, isid, tsih, state, connections)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginOptions, immediate_data, header_digest, data_digest)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Authentication, method, initiator_chap, target_chap,
                                                initiator_secret, target_secret)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IscsiPortal, address, login, auth)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IscsiTarget, name, alias, portal, login, auth, extended_timeout,
                                                boot, sessions, luns)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IscsiInitiator, name, alias, login, auth, portals, isns,
                                                isns_enabled)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IpConfig, address, netmask, gateway, ipv6_gateway, dhcp, vlan,
                                                vlan_enabled, priority)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ArpEntry, ip, mac)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RouteEntry, destination, netmask, gateway)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DriverParam, name, help, min, max, def, current, exported,
                                                changeable)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DcbSettings, dcbx_state, lldp_tx, lldp_rx, pfc_enabled,
                                                fcoe_priority, iscsi_priority, roce_priority, tlv_transmit, groups,
                                                group15, pfc_bitmap, bandwidth)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FipSettings, fc_map, cin_vlan, connect_fabric, connect_switch,
                                                connect_flags, connect_vlan, fcf_vlan, fcf_mac, other_fabrics,
                                                claimed_fcfs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(QosLimits, max_bytes_per_second, max_ios_per_second,
                                                max_bits_per_second)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DiagPlan, result, error_cycles, transmit_errors, receive_errors,
                                                running_polls, end, pair_length_cm, pair_status)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Channel, type, function, state, mac, lpvid, min_bandwidth,
                                                max_bandwidth, inner_lpvid, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelManagement, enabled, configured_mode, current_mode,
                                                available_modes, current_state, configured_state, umc, version)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PhysicalPort, link_up, speed_mbps, max_speed_mbps,
                                                link_down_reason, enabled, beacon, cable_nvp, dcb, is_10gbaset, sff,
                                                speed_mode, configured_speed, dac_cable_length, line_rates, snr,
                                                snr_absent, loopback_plug, diag, channels, channel_mask)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(VirtualFunction, address, mac, vlan, has_properties)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Function, kind, instance, port, pci_function, id, wwnn, factory_id,
                                                factory_wwnn, nv_id, nv_wwnn, volatile_names, mac, ifname, mtu, ip,
                                                driver_name, driver_version, driver_type, fc_id, fabric,
                                                hba_overrides, port_overrides, statistics, fc_targets, vports,
                                                driver_params, arp, routes, initiator, iscsi_targets, hba_name,
                                                in_hba_api, fip, qos, virtual_functions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EventLogMode, enabled, level, port_mask, pci_func_mask)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EventLogModule, name, modes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Firmware, operational, flash, boot, option_rom, ulp, sp, ncsi,
                                                ipl_file, uefi)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Card, model, description, manufacturer, serial, hardware_version,
                                                sub_adapter, pci_bus, vendor_id, device_id, sub_vendor_id,
                                                sub_device_id, temperature, warning_temp, critical_temp, firmware,
                                                vpd, fru, event_log, features, channel_management, ports,
                                                functions, diag_version)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LibraryInfo, version, tiro_version, init_status,
                                                global_driver_params, dump_directory, target_os, dump_retention,
                                                debug_trace_mask, debug_trace_level)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DiagRun, function, kind, cycles, external, polls)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Site, library, cards, next_session_id, diagnostics,
                                                next_diag_handle, dump_files, registrations, next_registration)

namespace {

// SFF readings travel as their bit patterns: JSON has no infinity, and a
// reading beyond a float's range is one.
struct SffReadings {
  // Each float reading is held as its IEEE-754 bit pattern, so 35.0f is stored as 1108082688
  // (0x420C0000). Infinities and NaN survive this way, whereas nlohmann would write a non-finite
  // double as null.
  uint32_t temperature = 0, vcc = 0, tx_bias = 0, tx_power = 0, rx_power = 0;
  // A state without "readings", or with some fields missing, leaves those patterns at zero, which
  // decode to 0.0f.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SffReadings, temperature, vcc, tx_bias, tx_power, rx_power)
};

// SffData with its readings as bit patterns beside it.
struct SffStored : SffData {
  // This member exists only in the stored form. The five float members of the SffData base are not
  // listed in the macro below, so they never appear as JSON numbers.
  SffReadings readings;
};
// Every SffData member except the five float readings is listed here; those readings travel only
// inside "readings".
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SffStored, present, diagnostics, identifier, ext_identifier,
                                                connector, wavelength, vendor, part_number, revision, serial,
                                                date_code, oui, temp_thresholds, vcc_thresholds, bias_thresholds,
                                                tx_thresholds, rx_thresholds, readings)

}  // namespace

void to_json(nlohmann::json& j, const SffData& s) {
  // std::bit_cast copies the representation unchanged, so -0.0f, infinities and NaN payloads all
  // keep their exact bits.
  const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  // The SffData base is copied from s, and readings start zeroed before being filled on the next
  // line.
  SffStored stored{s, {}};
  // The values are assigned in SffReadings member order: temperature, vcc, tx_bias, tx_power,
  // rx_power.
  stored.readings = {bits(s.temperature), bits(s.vcc), bits(s.tx_bias), bits(s.tx_power), bits(s.rx_power)};
  // This goes through SffStored's generated to_json, producing the SffData keys plus a "readings"
  // object.
  j = stored;
}

void from_json(const nlohmann::json& j, SffData& s) {
  // Absent members take their defaults here, including the readings as described above.
  const auto stored = j.get<SffStored>();
  const auto real = [](uint32_t bits) { return std::bit_cast<float>(bits); };
  // This slices out the base, copying every non-reading member. The float members assigned here
  // are only the defaults from decoding and are replaced below.
  s = stored;
  s.temperature = real(stored.readings.temperature);
  s.vcc = real(stored.readings.vcc);
  s.tx_bias = real(stored.readings.tx_bias);
  s.tx_power = real(stored.readings.tx_power);
  s.rx_power = real(stored.readings.rx_power);
}

// The implicit conversion runs the generated to_json for Site, which recurses through library,
// cards, ports and functions.
nlohmann::json encode_site(const Site& site) { return site; }

// Through the generated from_json, a JSON type mismatch throws json::type_error and an unknown
// Kind name falls back as described above.
Site decode_site(const nlohmann::json& doc) { return doc.get<Site>(); }

std::string json_text(const nlohmann::json& doc) {
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace nrvsim

