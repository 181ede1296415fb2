// The provider lists as the module binds them: who serves each class, and the
// hand-written providers still missing, printed so the list is seen to shrink.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "module/Provider_For.h"

namespace {

using namespace cimple;

#define NRV_NAME(C) #C,
const std::vector<std::string> all_classes = {NRV_FOR_EACH_PROVIDER_CLASS(NRV_NAME)};
const std::vector<std::string> hand_written = {NRV_FOR_EACH_HAND_WRITTEN_CLASS(NRV_NAME)};
const std::vector<std::string> not_yet_built = {NRV_FOR_EACH_NOT_YET_BUILT_CLASS(NRV_NAME)};
const std::vector<std::string> own_host = {NRV_FOR_EACH_OWN_HOST_CLASS(NRV_NAME)};
#undef NRV_NAME
#define NRV_NAME(C, Refresh) #C,
const std::vector<std::string> refresh = {NRV_FOR_EACH_REFRESH_PROVIDER(NRV_NAME)};
#undef NRV_NAME

size_t count_in(const std::vector<std::string>& names, const std::vector<std::string>& among) {
  const std::set<std::string> set(among.begin(), among.end());
  size_t n = 0;
  for (const std::string& name : names) n += set.count(name);
  return n;
}

TEST(ProviderLists, NotYetBuilt) {
  std::cout << "hand-written providers not yet built (" << not_yet_built.size() << " of " << hand_written.size()
            << "; the catalogue template serves them meanwhile):\n";
  for (const std::string& c : not_yet_built) std::cout << "  " << c << "\n";
  RecordProperty("not_yet_built", static_cast<int>(not_yet_built.size()));
  EXPECT_EQ(count_in(not_yet_built, hand_written), not_yet_built.size());
  EXPECT_EQ(count_in({"NRVTAVO_ProviderConfigSetting"}, not_yet_built), 0u) << "it has its own provider";
}

// A refreshing provider the lists still mark as not built would never run.
TEST(ProviderLists, RefreshingProvidersAreBuilt) {
  EXPECT_FALSE(refresh.empty());
  EXPECT_EQ(count_in(refresh, hand_written), refresh.size());
  EXPECT_EQ(count_in(refresh, not_yet_built), 0u);
}

// The catalogue template serves exactly the catalogue classes and the
// hand-written ones not yet built, the host-system template the host system
// and chassis; every other class its own provider.
TEST(ProviderLists, EveryClassIsBoundToItsProvider) {
  const std::set<std::string> unbuilt(not_yet_built.begin(), not_yet_built.end());
  const std::set<std::string> hand(hand_written.begin(), hand_written.end());
  const std::set<std::string> host(own_host.begin(), own_host.end());
  EXPECT_EQ(host, (std::set<std::string>{"CIM_ComputerSystem", "CIM_Chassis"}));
  struct Binding {
    const char* name;
    bool on_template;
    bool on_host_template;
  };
#define NRV_BINDING(C) \
  {#C, std::is_same_v<Provider_For<C>::type, Catalogue_Provider<C>>, \
   std::is_same_v<Provider_For<C>::type, Own_Host_Provider<C>>},
  const Binding bindings[] = {NRV_FOR_EACH_PROVIDER_CLASS(NRV_BINDING)};
#undef NRV_BINDING
  for (const Binding& b : bindings) {
    EXPECT_EQ(b.on_host_template, host.count(b.name) == 1) << b.name;
    EXPECT_EQ(b.on_template, !host.count(b.name) && (!hand.count(b.name) || unbuilt.count(b.name))) << b.name;
  }
  static_assert(std::is_same_v<Provider_For<NRVTAVO_ProviderConfigSetting>::type,
                               NRVTAVO_ProviderConfigSetting_Provider>);
}

}  // namespace
