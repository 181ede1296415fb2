// Meta-class to agent map, stamped out from the class lists.
#include "agent/Agent_Catalogue.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "agent/Catalogue_Groups.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

using Map_Member = Instance_Map ProviderAgent::*;

// Built once, on first call: maps each provider class's static meta-class to the ProviderAgent
// member holding that class's instances, with one entry per class that NRV_FOR_EACH_PROVIDER_CLASS
// names.
const std::unordered_map<const Meta_Class*, Map_Member>& maps_by_class() {
#define NRV_AGENT_CATALOGUE_ENTRY(C) {&C::static_meta_class, &ProviderAgent::m_##C##_map},
  static const std::unordered_map<const Meta_Class*, Map_Member> table = {
      NRV_FOR_EACH_PROVIDER_CLASS(NRV_AGENT_CATALOGUE_ENTRY)};
#undef NRV_AGENT_CATALOGUE_ENTRY
  return table;
}

}  // namespace

Instance_Map& Agent_Catalogue::map(const Meta_Class& mc) {
  ProviderAgent::m_DataMutex.assert_held();
  const auto& table = maps_by_class();
  // Walks up the superclass chain, so a class without an entry is served by its nearest listed
  // ancestor's map; when no ancestor is listed, the loop ends at null and map() throws.
  for (const Meta_Class* c = &mc; c != nullptr; c = c->super_meta_class) {
    const auto found = table.find(c);
    if (found != table.end()) return m_Agent.*(found->second);
  }
  throw std::out_of_range(std::string("no catalogue map for ") + mc.name);
}

}  // namespace cimple
