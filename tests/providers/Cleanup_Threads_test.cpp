// Association requests on the module while the CIMOM makes and cleans up
// further MI objects of the very providers they run in (as a CIMOM that
// keeps an MI object per client or per MI type does), and service calls
// rebuild the catalogue: no deadlock (a call waiting for the CIMOM holds no
// provider's lock, and the CIMOM's factories and cleanups take none a call
// holds) and every answer whole.  Under ThreadSanitizer a lock taken in the
// wrong order anywhere on these paths is reported even when the run does
// not hang.
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/EncObjects.h"
#include "host/ObjectRegistry.h"
#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 6;
constexpr int kCycles = 40;
constexpr const char* kPort = "0090FA5C2E110000";
constexpr const char* kTarget = "iqn.2024-01.com.example:cleanup";

class Cleanup_Threads : public Service_Test {
 protected:
  // One more MI object of each association provider, made through its
  // factory and cleaned up again at once (an idle unload): the router's
  // that the host uses and those of the association classes an FC port's
  // requests reach through it.
  void load_and_clean_up(const std::vector<std::string>& factories) {
    void* module = dlopen(std::getenv("NRV_MODULE"), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    ArenaScope scope;
    CMPIContext* context = makeContext(host_->broker(), Broker::requestContext(kNs));
    using Factory = CMPIAssociationMI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
    for (const std::string& name : factories) {
      auto factory = reinterpret_cast<Factory>(dlsym(module, name.c_str()));
      ASSERT_NE(factory, nullptr) << name;
      CMPIStatus status{CMPI_RC_OK, nullptr};
      CMPIAssociationMI* mi = factory(host_->broker(), context, &status);
      ASSERT_NE(mi, nullptr) << name;
      EXPECT_EQ(mi->ft->cleanup(mi, context, 0).rc, CMPI_RC_OK) << name;
    }
    dlclose(module);
  }
};

TEST_F(Cleanup_Threads, AssociatorsMeetCleanupsAndRebuilds) {
  // An FC port's far ends are the module's; the service's include the
  // platform's host system, which every request fetches through the CIMOM.
  const PathData port = host_->enumerateInstanceNames(kNs, "NRVTAVO_FCPort").paths.at(0);
  const PathData wwn_service = only("NRVTAVO_FCWWNService");
  const size_t port_ends = host_->associators(port).instances.size();
  const size_t service_ends = host_->associators(wwn_service).instances.size();
  const size_t port_links = host_->referenceNames(port).paths.size();
  ASSERT_GT(port_ends, 0u);
  ASSERT_GT(service_ends, 0u);

  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result ends = host_->associators(port);
    const Result service = host_->associators(wwn_service);
    const Result links = host_->referenceNames(port);
    if (!ends.ok() || !service.ok() || !links.ok())
      ++f.failed;
    else if (ends.instances.size() != port_ends || service.instances.size() != service_ends ||
             links.paths.size() != port_links)
      ++f.torn;
  });

  std::vector<std::string> factories;
  for (const LoadedMi& loaded : host_->loadedMis())
    if (loaded.kind == MiKind::Association) factories.push_back(loaded.factory);
  for (const PathData& link : host_->referenceNames(port).paths)
    factories.push_back(link.className + "_Create_AssociationMI");
  ASSERT_GT(factories.size(), 1u);

  const PathData iscsi = only("NRVTAVO_iSCSISettingService");
  const NamedData target = {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kTarget)}};
  NamedData add = target;
  for (const auto& [name, value] : NamedData{{"TargetIPAddress", str("10.20.40.200")}, {"TargetTCPPort", u16(3260)}})
    add.emplace_back(name, value);
  for (int i = 0; i < kCycles; ++i) {
    load_and_clean_up(factories);  // while the readers' calls run in the same providers
    EXPECT_EQ(returned(call(iscsi, "AddTarget", add)), 0);  // each asks for a rebuild
    EXPECT_EQ(returned(call(iscsi, "RemoveTarget", target)), 0);
  }
  readers.stop_and_check();
}

}  // namespace
}  // namespace service_test
