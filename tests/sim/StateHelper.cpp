// A second process over the simulated site, for the state tests:
//   sim_state_helper get <json pointer>   prints that part of the site
//   sim_state_helper retention <n>        sets the dump retention count
//   sim_state_helper register <n>         makes n event registrations
// The calls go to the first function of $NRV_SITE.  Exits 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SimLibrary.h"
#include "sim/SimSite.h"

using nrvsim_test::lrmapi;

namespace {

void ignore_event(void*, HBA_NAME, HBA_UINT32) {}

HBA_NAME first_function() {
  RM_ADAPTER_INSTANCE pair{0, 0};
  RM_LOCAL_HBA_INFO_V4 info{};
  if (SIM_CALL(lrmapi(), RM_GetLocalHBAInfoV4, &pair, &info) != 0) std::exit(2);
  return info.wwpn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !lrmapi().ok()) return 2;
  const std::string command = argv[1];
  if (command == "get") {
    std::vector<char> text(1 << 16);
    const int n = nrvsim_state(argv[2], text.data(), text.size());
    if (n < 0) return 1;
    std::fputs(text.data(), stdout);
    return 0;
  }
  const auto count = static_cast<HBA_UINT32>(std::strtoul(argv[2], nullptr, 10));
  if (command == "retention") return SIM_CALL(lrmapi(), LRM_SetDumpRetentionCount, first_function(), count) ? 1 : 0;
  if (command == "register") {
    const HBA_NAME name = first_function();
    for (HBA_UINT32 i = 0; i < count; ++i) {
      void* registration = nullptr;
      if (SIM_CALL(lrmapi(), LRM_RegisterForAdapterPortEvents, name, ignore_event, nullptr, &registration)) return 1;
    }
    return 0;
  }
  return 2;
}
