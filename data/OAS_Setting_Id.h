// The InstanceID of an optimized-access-storage (OAS) LUN setting, and the one
// parser every operation on such settings uses (create, delete, disabling all
// LUNs of a pair, and the catalogue's own settings):
//
//   "NRV:OAS:" option ":" initiator ":" target ":" lun
//   option     "Driver" (0) or "Config" (1)
//   initiator  the local FC port's name, 16 hexadecimal digits
//   target     the remote port's name, 16 hexadecimal digits
//   lun        the logical unit number, decimal, 0 to 16383
//
// Contract: parse_oas_setting_id reads only within the text it is given and
// refuses (nullopt) any text that does not follow the layout exactly.  Names
// compare as bytes, so their texts compare without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "access/RM_Types.h"

namespace cimple {

struct OAS_Setting_Id {
  uint32_t option = 0;
  HBA_NAME initiator{};
  HBA_NAME target{};
  uint32_t lun = 0;

  // The LUN as the FC protocol addresses it (single-level SAM addressing:
  // peripheral below 256, flat space above).
  uint64_t fcp_lun() const;
};

inline constexpr std::string_view kOASOptionWords[] = {"Driver", "Config"};

std::optional<OAS_Setting_Id> parse_oas_setting_id(std::string_view text);

// The InstanceID of `id` (names in upper case), as parse_oas_setting_id reads it.
std::string oas_setting_id_text(const OAS_Setting_Id& id);

// The LUN number of an FC LUN address; nullopt for an address the
// single-level forms above do not produce.
std::optional<uint32_t> oas_lun_of_fcp(uint64_t fcp_lun);

bool same_name(const HBA_NAME& a, const HBA_NAME& b);

}  // namespace cimple
