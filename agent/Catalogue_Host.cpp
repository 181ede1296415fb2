/*
 * Finds or makes the host computer system and the chassis that catalogue instances hang from.
 * platform_instance enumerates the platform's instrumentation in "root/kvlhost" and keeps the
 * first instance of the wanted class. When the computer-system up-call finds nothing,
 * own_computer_system builds one from resolve_host_identity and records the host name, address and
 * m_bOwnComputerSystem on the agent. Each result is inserted into its agent map and stored in
 * build.host or build.chassis; a refused insert leaves that field null and the answer false.
 */
#include "agent/Catalogue_Host.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "agent/ProviderAgent.h"
#include "framework/cimom.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

constexpr const char* kPlatformNameSpace = "root/kvlhost";

// Log texts for the three stages of one up-call, so the computer system and the chassis share
// platform_instance.
struct Up_Call_Texts {
  const char* started;
  const char* calling;
  const char* found;
};

// The first instance the platform answers for its class `model_class` whose
// class is `wanted` or derived from it, as a copy in the platform's name space.
Instance* platform_instance(const Meta_Class* model_class, const Meta_Class* wanted, const Up_Call_Texts& texts) {
  NRV_LOG(NRV_DBG, "%s", texts.started);
  Instance* model = create(model_class, true);
  NRV_LOG(NRV_DBG, "%s", texts.calling);
  Instance* found = nullptr;
  // A null cursor leaves found null. Every instance after the first match, and every one that does
  // not match, is released, so only the returned one survives; it is marked with the platform's
  // name space.
  if (std::unique_ptr<Instance_Cursor> cursor = cimom::enum_instances(kPlatformNameSpace, model)) {
    while (Instance* next = cursor->next()) {
      if (found == nullptr && is_subclass(wanted, next->meta_class)) {
        NRV_LOG(NRV_DBG, "%s", texts.found);
        found = next;
        found->__name_space = kPlatformNameSpace;
      } else {
        unref(next);
      }
    }
  }
  // The model only served as the class to enumerate; the caller owns what is returned.
  destroy(model);
  return found;
}

// Reached only when the up-call found nothing: the system is named after the resolved host, and
// the name and address are kept on the agent.
Instance* own_computer_system(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  const Host_Identity host = resolve_host_identity();
  agent.m_HostName = host.name;
  agent.m_HostIPAddress = host.address;
  NRV_LOG(NRV_DBG, "Generating an norvane specific m_CIM_ComputerSystem_map[0]");
  CIM_ComputerSystem* cs = CIM_ComputerSystem::create(true);
  cs->CreationClassName.set("CIM_ComputerSystem");
  cs->Name.set(host.name);
  cs->ElementName.set(host.name);
  cs->NameFormat.set("Other");
  cs->Description.set(format_text("%s with Norvane CMPI HBA Provider v%d.%d.%d-%d", agent.m_OSName.c_str(),
                                  kNrvVersion[0], kNrvVersion[1], kNrvVersion[2], kNrvVersion[3]));
  // The three values pair by position with the three descriptions on the next line; an unresolved
  // host gives "unknown" as the address.
  cs->OtherIdentifyingInfo.set({String(host.address), String(agent.m_OSName), String(agent.m_OSDistribution)});
  cs->IdentifyingDescriptions.set({"NORVANE:IP_ADDRESS", "NORVANE:OS_NAME", "NORVANE:OS_EXTENDED_INFO"});
  cs->EnabledState.set(0);
  cs->RequestedState.set(12);
  cs->EnabledDefault.set(2);
  cs->TransitioningToState.set(12);
  cs->Dedicated.set({0});
  cs->ResetCapability.set(2);
  cs->PowerManagementCapabilities.set({0});
  cs->OperationalStatus.set({2});
  agent.m_bOwnComputerSystem = true;
  return cs;
}

}  // namespace

Host_Identity resolve_host_identity() {
  char name[512] = {};
  // One byte short of the buffer, so the zero-filled array keeps a terminator even when
  // gethostname truncates the name.
  if (gethostname(name, sizeof name - 1) != 0) {
    NRV_LOG(NRV_ERR, "Error! gethostname() failed err : %d , using 'unknown' for hostname and IP address", errno);
    return {"unknown", "unknown"};
  }
  NRV_LOG(NRV_DBG, "Host Name : %s", name);
  Host_Identity identity{name, "unknown"};
  // getaddrinfo instead of gethostbyname: its answer belongs to this call, so
  // a CIMOM thread resolving at the same time cannot overwrite it.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // AF_INET limits the answer to IPv4; AI_CANONNAME asks for the canonical name, which replaces
  // the short host name when given.
  hints.ai_flags = AI_CANONNAME;
  addrinfo* answer = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &answer) != 0 || answer == nullptr) {
    NRV_LOG(NRV_ERR, "Error! gethostbyname() failed, using 'unknown' for IP address.");
    return identity;
  }
  if (answer->ai_canonname != nullptr && answer->ai_canonname[0] != '\0') identity.name = answer->ai_canonname;
  const auto* in = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
  const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
  identity.address = format_text("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  NRV_LOG(NRV_DBG, "Host ipAddress : %s", identity.address.c_str());
  freeaddrinfo(answer);
  return identity;
}

bool build_host_system(Catalogue_Build& build) {
  ProviderAgent& agent = build.agent;
  Instance* cs = platform_instance(&KVLD_ComputerSystem::static_meta_class, &CIM_ComputerSystem::static_meta_class,
                                   {"up-call to enumerate CIM_ComputerSystem started",
                                    "up-call to enumerate CIM_ComputerSystem created--calling now",
                                    "up-call - found the correct CIM_ComputerSystem to link"});
  NRV_LOG(NRV_INFO, "up-call to enumerate CIM_ComputerSystem created");
  if (cs == nullptr) {
    NRV_LOG(NRV_DBG, "up-call method failed");
    // The module's own system takes the platform's place, so only a refused insert answers false.
    cs = own_computer_system(agent);
  }
  NRV_LOG(NRV_DBG, "All clear -created nrvhba computer system instance");
  build.host = insert_into(agent.m_CIM_ComputerSystem_map, cs, "Insert Failed : m_NRVHBA_ComputerSystem_map");
  return build.host != nullptr;
}

bool chassis_up_call(Catalogue_Build& build) {
  Instance* chassis = platform_instance(&KVLD_Chassis::static_meta_class, &CIM_Chassis::static_meta_class,
                                        {"up-call to enumerate CIM_Chassis started",
                                         "up-call to enumerate CIM_Chassis created--calling now",
                                         "up-call - found the correct CIM_Chassis to link"});
  // A missing platform chassis answers false without touching the chassis map.
  if (chassis == nullptr) return false;
  build.chassis = insert_into(build.agent.m_CIM_Chassis_map, chassis, "Insert Failed : m_CIM_Chassis_map");
  return build.chassis != nullptr;
}

bool build_own_chassis(Catalogue_Build& build) {
  NRV_LOG(NRV_DBG, "up-call method to get the chassis is failed");
  CIM_Chassis* chassis = CIM_Chassis::create(true);
  chassis->Tag.set("NRV TAVO:Chassis");
  chassis->ElementName.set("NRV TAVO:Chassis");
  chassis->CreationClassName.set("CIM_Chassis");
  chassis->PackageType.set(3);
  chassis->ChassisPackageType.set(0);
  build.chassis = insert_into(build.agent.m_CIM_Chassis_map, chassis, "Insert Failed : m_CIM_Chassis_map");
  if (build.chassis == nullptr) NRV_LOG(NRV_CRIT, "Could not create the Chassis Instance");
  return build.chassis != nullptr;
}

}  // namespace cimple
