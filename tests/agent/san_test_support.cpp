/*
 * Helpers for the SAN catalogue tests. sample_site parses the JSON file named by NRV_SITE.
 * run_over_site writes a changed site into the system root and runs a child test with NRV_SITE
 * pointing at it. load_san_catalogue and rebuild_san drive the agent's own builders and block
 * until its fetch thread is idle.
 */
#include "san_test_support.h"

#include <cstdlib>
#include <fstream>

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/Classes.h"

namespace nrv_test {

using namespace cimple;

nlohmann::json sample_site() {
  std::ifstream in(std::getenv("NRV_SITE"));
  return nlohmann::json::parse(in);
}

int run_over_site(const nlohmann::json& site, const std::string& child, const std::vector<std::string>& env) {
  // The file is named after the part of the child's name that follows its last dot, so
  // "Suite.DISABLED_Case" writes "site-DISABLED_Case.json" and each child reads its own file.
  const std::string path = sysroot() + "/site-" + child.substr(child.rfind('.') + 1) + ".json";
  write_file(path, site.dump(1));
  std::vector<std::string> child_env = env;
  child_env.push_back("NRV_SITE=" + path);
  return run_child_test(child, child_env);
}

std::unique_ptr<ProviderSlot> load_san_catalogue() {
  // The agent's default builders are installed before the load, so this catalogue comes from the
  // simulated site and not from fakes a fixture may have set.
  ProviderAgent::useBuilders(ProviderAgent::defaultBuilders());
  auto slot = make_slot<Catalogue_Provider<NRVTAVO_StorageVolume>, NRVTAVO_StorageVolume>();
  if (slot->load() != LOAD_OK) return nullptr;
  Collected first;
  slot->enumerate(first);
  wait_fetch_idle(*ProviderAgent::peekInstance());
  return slot;
}

void rebuild_san(ProviderAgent& agent) {
  agent.request_rebuild({Catalogue::SAN});
  wait_fetch_idle(agent);
}

}  // namespace nrv_test
