/*
 * Makes and finds the registered profile instances the module advertises, and ties them to the
 * host system. Each profile is keyed by an InstanceID of "NRV:" plus its name. The rows come from
 * the same X-macro list as the Profile enumerators, so an enumerator indexes its row directly.
 * createRegisteredProfile looks the name up first and inserts only when the map lacks it, so
 * repeated calls in one build share one instance; register_host_profile adds the conformance
 * association on top.
 */
#include "agent/Catalogue_Profiles.h"

#include "agent/Association_Builder.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Every profile made here is put in this namespace.
constexpr const char* kInteropNameSpace = "root/pg_interop";

// Indexed by Profile.
constexpr Profile_Row kProfiles[] = {
#define NRV_PROFILE_ROW(name, text, organization, version) {text, organization, version},
    NRV_REGISTERED_PROFILES(NRV_PROFILE_ROW)
#undef NRV_PROFILE_ROW
};

// Builds a key-only instance with the same InstanceID that createRegisteredProfile sets (for
// "Record Log", "NRV:Record Log"), looks it up, then destroys the key; the answer points into the
// map.
Instance* lookup_profile(ProviderAgent& agent, const char* name) NRV_REQUIRES_DATA_LOCK {
  NRVTAVO_RegisteredProfile* keys = NRVTAVO_RegisteredProfile::create(true);
  keys->InstanceID.set(format_text("NRV:%s", name));
  Instance* found = agent.m_NRVTAVO_RegisteredProfile_map.lookup(keys);
  destroy(keys);
  return found;
}

}  // namespace

// The cast can index kProfiles directly because the enumerators and the rows expand from one list
// in one order.
const Profile_Row& profile_row(Profile profile) { return kProfiles[static_cast<size_t>(profile)]; }

Instance* createRegisteredProfile(ProviderAgent& agent, const char* name, uint16_t organization, const char* version) {
  NRV_LOG(NRV_DBG, "Generating NRVTAVO_RegisteredProfile (%s)", name);
  // An existing profile is answered as it is, so its fields are not set again.
  if (Instance* existing = lookup_profile(agent, name)) {
    NRV_LOG(NRV_DBG, "Got NRVTAVO_RegisteredProfile in the map (%s)", name);
    return existing;
  }
  NRVTAVO_RegisteredProfile* profile = NRVTAVO_RegisteredProfile::create(true);
  profile->__name_space = kInteropNameSpace;
  profile->InstanceID.set(format_text("NRV:%s", name));
  profile->Description.set(format_text("Norvane %s", name));
  profile->ElementName.set(format_text("Norvane Registered %s", name));
  profile->RegisteredName.set(name);
  profile->RegisteredOrganization.set(organization);
  profile->RegisteredVersion.set(version);
  profile->AdvertiseTypes.set({3});
  profile->AdvertiseTypeDescriptions.set({"SLP"});
  // Null when the map refuses the profile; the text is the message for that case.
  Instance* inserted = insert_instance(agent, profile, "Insert Failed : m_NRVTAVO_RegisteredProfile_map");
  if (inserted) NRV_LOG(NRV_DBG, "Created NRVTAVO_RegisteredProfile in the map (%s)", name);
  return inserted;
}

Instance* createRegisteredProfile(ProviderAgent& agent, Profile profile) {
  const Profile_Row& row = profile_row(profile);
  return createRegisteredProfile(agent, row.name, row.organization, row.version);
}

Instance* find_profile(ProviderAgent& agent, Profile profile) { return lookup_profile(agent, profile_row(profile).name); }

Instance* register_host_profile(Catalogue_Build& build, Profile profile) {
  Instance* registered = createRegisteredProfile(build.agent, profile);
  // The profile is still made and answered when the host is not the module's own; only the
  // conformance association is skipped.
  if (!build.agent.m_bOwnComputerSystem) {
    NRV_LOG(NRV_DBG, "This is Kelvar/VMWare comp Sys - do nothing");
    return registered;
  }
  // The association is named after the profile's name and links the profile to build.host.
  associate<NRVTAVO_ComputerSystemConformsToProfile>(build, profile_row(profile).name, registered, build.host);
  return registered;
}

}  // namespace cimple
