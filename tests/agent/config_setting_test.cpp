// NRVTAVO_ProviderConfigSetting through its provider procedure: the three
// published settings, and modifications that reach the agent at once and the
// configuration file when the agent ends.
#include <sys/resource.h>

#include <type_traits>

#include "AgentFixture.h"
#include "logging/Log.h"
#include "module/Provider_For.h"
#include "schema/Classes.h"

namespace nrv_test {
namespace {

using namespace cimple;
using Setting = NRVTAVO_ProviderConfigSetting;

// This is checked at compile time: Provider_For maps the setting class to its own provider, and
// load below builds that type.
static_assert(std::is_same_v<Provider_For<Setting>::type, NRVTAVO_ProviderConfigSetting_Provider>,
              "the setting class is claimed by its own provider");

class ConfigSettingTest : public AgentTest {
 protected:
  // The configuration file is rewritten only when text is given, so load() with no argument runs
  // over whatever file the fixture provides.
  void load(const std::string& config = "") {
    if (!config.empty()) write_file(sysroot_path(kNrvConfigFile), config);
    provider = make_slot<Provider_For<Setting>::type, Setting>();
    ASSERT_EQ(provider->load(), LOAD_OK);
    agent = ProviderAgent::peekInstance();
  }
  // This accepts an empty slot because TearDown calls it again after tests that already unloaded.
  void unload() {
    if (provider) provider->unload();
    provider.reset();
  }
  void TearDown() override {
    unload();
    AgentTest::TearDown();
  }

  // Builds a key-only instance whose InstanceID is the fixed prefix of the published IDs followed
  // by param. The caller owns it and must unref it.
  static Setting* keys_of(const char* param) {
    Setting* s = Setting::create();
    s->InstanceID.set(String(std::string("Norvane TAVO Provider:") + param));
    return s;
  }

  // modify_instance with a model that lists `current` (unless told not to).
  int modify(const char* param, uint32_t value, bool model_lists_current = true) {
    // The new value travels in the instance. The model only says which properties are being
    // changed: setting its current to any value (0 here) lists current.
    Setting* instance = keys_of(param);
    instance->current.set(value);
    Setting* model = Setting::create();
    set_null_flags(model, true, true, 1);
    if (model_lists_current) model->current.set(0);
    const int result = provider->handle().modify_instance(model, instance);
    unref(model);
    unref(instance);
    return result;
  }

  // Values come back in delivery order: cache timeout, adapter refresh, SAN refresh. With no
  // configuration file this gives {10, 0, 1}.
  std::vector<uint32_t> currents() {
    Collected all;
    provider->enumerate(all);
    std::vector<uint32_t> values;
    for (Instance* i : all.instances) values.push_back(static_cast<Setting*>(i)->current.value);
    return values;
  }

  std::unique_ptr<ProviderSlot> provider;
  ProviderAgent* agent = nullptr;
};

TEST_F(ConfigSettingTest, PublishesTheThreeSettingsInOrder) {
  load();
  Collected all;
  ASSERT_EQ(provider->enumerate(all), ENUM_INSTANCES_OK);
  ASSERT_EQ(all.instances.size(), 3u);
  struct Row {
    const char* id;
    const char* param;
    uint32_t low, high, def, current;
  };
  // Each row gives the key, the parameter name, the range, the default and the current value. For
  // example, the cache timeout allows 5 to 30 and defaults to 10.
  const Row rows[] = {{"Norvane TAVO Provider:cachetimeout", "cachetimeout", 5, 30, 10, 10},
                      {"Norvane TAVO Provider:adapterrefresh", "adapterrefresh", 0, 1, 0, 0},
                      {"Norvane TAVO Provider:sanrefresh", "sanrefresh", 0, 1, 1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    const auto* s = static_cast<const Setting*>(all.instances[i]);
    EXPECT_EQ(s->InstanceID.value, String(rows[i].id));
    EXPECT_EQ(s->paramname.value, String(rows[i].param));
    EXPECT_EQ(s->lowRange.value, rows[i].low);
    EXPECT_EQ(s->highRange.value, rows[i].high);
    EXPECT_EQ(s->def.value, rows[i].def);
    EXPECT_EQ(s->current.value, rows[i].current);
    EXPECT_FALSE(s->current.is_null());
    EXPECT_TRUE(s->Caption.is_null());
    EXPECT_TRUE(s->ElementName.is_null());
    EXPECT_EQ(s->__name_space, String("root/norvane"));
  }
  EXPECT_EQ(static_cast<const Setting*>(all.instances[0])->Description.value,
            String("This setting defines the timeout value of Norvane CIM Provider's internal cache"));
  EXPECT_EQ(static_cast<const Setting*>(all.instances[2])->Description.value,
            String("This setting represents the SAN data refresh setting value of Norvane CIM Provider's internal "
                   "cache"));
}

TEST_F(ConfigSettingTest, CurrentValuesComeFromTheConfigurationFile) {
  load("NRV_PROVIDER_CACHE_TIMEOUT = 20\nNRV_PROVIDER_REFRESH_ADAPTERDATA = TRUE\n"
       "NRV_PROVIDER_REFRESH_SANDATA = FALSE\n");
  // The file maps to the currents like this: 20 stays 20, TRUE becomes 1 and FALSE becomes 0. The
  // agent's members hold the same settings.
  EXPECT_EQ(currents(), (std::vector<uint32_t>{20, 1, 0}));
  EXPECT_EQ(agent->m_CacheTimeout, 20);
  EXPECT_TRUE(agent->m_bRefreshAdapterData);
  EXPECT_FALSE(agent->m_bRefreshSANData);
}

TEST_F(ConfigSettingTest, GetInstanceFindsASettingByItsKey) {
  load();
  Setting* keys = keys_of("sanrefresh");
  Instance* found = nullptr;
  EXPECT_EQ(provider->handle().get_instance(keys, found), GET_INSTANCE_OK);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<Setting*>(found)->paramname.value, String("sanrefresh"));
  unref(found);
  unref(keys);
}

// This is the whole file expected after the three changes below: the header followed by one line
// per setting.
const char* const kSavedSettings =
    "##################################################\n"
    "# Norvane HBA CIM Provider Configuration Settings #\n"
    "##################################################\n"
    "NRV_PROVIDER_CACHE_TIMEOUT = 3\n"
    "NRV_PROVIDER_REFRESH_ADAPTERDATA = TRUE\n"
    "NRV_PROVIDER_REFRESH_SANDATA = FALSE\n";

// A CIMOM may never bring the agent's count to zero (SFCB cleans up once per
// MI type): a change is saved when it is made.
TEST_F(ConfigSettingTest, AModificationTakesEffectAndReachesTheFileAtOnce) {
  load();
  EXPECT_EQ(modify("cachetimeout", 3), MODIFY_INSTANCE_OK);  // below the published low range, inside the setter's
  EXPECT_EQ(capture.count("Cache time-out is modified successfully", NRV_WARN), 1);
  EXPECT_TRUE(capture.contains("NRVTAVO_ProviderConfigSetting_Provider::modify_instance()"));
  // The change reaches both the agent's member and its configuration file object as soon as the
  // modify call returns.
  EXPECT_EQ(agent->m_CacheTimeout, 3);
  EXPECT_EQ(agent->m_ConfigFile.getCacheTimeout(), 3);
  EXPECT_EQ(modify("adapterrefresh", 1), MODIFY_INSTANCE_OK);
  EXPECT_EQ(capture.count("Adapter refresh is modified successfully", NRV_WARN), 1);
  EXPECT_TRUE(agent->m_bRefreshAdapterData);
  EXPECT_EQ(modify("sanrefresh", 0), MODIFY_INSTANCE_OK);
  EXPECT_EQ(capture.count("SAN refresh is modified successfully", NRV_WARN), 1);
  EXPECT_FALSE(agent->m_bRefreshSANData);
  EXPECT_EQ(currents(), (std::vector<uint32_t>{3, 1, 0}));
  // The file is already rewritten before any unload.
  EXPECT_EQ(read_file(sysroot_path(kNrvConfigFile)), kSavedSettings);

  unload();
  // The rewrite at unload leaves the same content.
  EXPECT_EQ(read_file(sysroot_path(kNrvConfigFile)), kSavedSettings);
  // And the next agent starts from them.
  capture.arm();
  load();
  // A fresh agent reads the saved values back from the file.
  EXPECT_EQ(currents(), (std::vector<uint32_t>{3, 1, 0}));
}

// Run in a child: the file-size limit there makes every write of the
// settings fail, as a full disk or a competing limit would.
TEST_F(ConfigSettingTest, DISABLED_ChildAChangeThatCannotBeSavedFailsAndChangesNothing) {
  const std::string original = "NRV_PROVIDER_CACHE_TIMEOUT = 20\n";
  write_file(sysroot_path(kNrvDumpFile), "1,5,1\n");  // record log only: no trace file to grow
  load(original);
  // An 8-byte RLIMIT_FSIZE applies to the whole process, which is why this runs only in a child.
  // Any write that goes past 8 bytes fails.
  const struct rlimit tiny = {8, 8};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  capture.reset();
  // The failed save rolls the change back: there is no success log, the agent and its file object
  // still hold 20, and the other two settings stay at their defaults.
  EXPECT_EQ(modify("cachetimeout", 25), MODIFY_INSTANCE_FAILED);
  EXPECT_EQ(capture.count("Cache time-out is modified successfully"), 0);
  EXPECT_EQ(agent->m_CacheTimeout, 20);
  EXPECT_EQ(agent->m_ConfigFile.getCacheTimeout(), 20);
  EXPECT_EQ(currents(), (std::vector<uint32_t>{20, 0, 1}));
  // The rewrite at unload fails the same way and leaves the file whole.
  unload();
  EXPECT_EQ(read_file(sysroot_path(kNrvConfigFile)), original);
}

TEST(ConfigSettingFailure, AChangeThatCannotBeSavedFailsAndChangesNothing) {
  // The parent runs the disabled test in a child with kStubLibraryPath added to its environment.
  // An exit code of 0 means every expectation in the child held.
  EXPECT_EQ(run_child_test("ConfigSettingTest.DISABLED_ChildAChangeThatCannotBeSavedFailsAndChangesNothing",
                           {kStubLibraryPath}),
            0);
}

TEST_F(ConfigSettingTest, OutOfRangeValuesAreRefusedAndChangeNothing) {
  load();
  // 31 is one above the published high range of 30. 0 is below what the setter takes, while 3 was
  // accepted in the test above.
  EXPECT_EQ(modify("cachetimeout", 31), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(capture.count("The value provided for cache time-out is out of range", NRV_ERR), 1);
  EXPECT_EQ(modify("cachetimeout", 0), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(modify("adapterrefresh", 2), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(capture.count("The value provided for adapter refresh out is out of range", NRV_ERR), 1);
  EXPECT_EQ(modify("sanrefresh", 2), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(capture.count("The value provided for SAN refresh out is out of range", NRV_ERR), 1);
  // The largest uint32 value is refused like any other out-of-range value.
  EXPECT_EQ(modify("sanrefresh", 0xFFFFFFFFu), MODIFY_INSTANCE_INVALID_PARAMETER);
  // After all these refusals every setting still holds its default.
  EXPECT_EQ(currents(), (std::vector<uint32_t>{10, 0, 1}));
  EXPECT_EQ(agent->m_CacheTimeout, 10);
  EXPECT_TRUE(agent->m_bRefreshSANData);
}

TEST_F(ConfigSettingTest, UnknownInstancesAndMissingArgumentsAreRefused) {
  load();
  // An InstanceID that names no setting fails with FAILED, not INVALID_PARAMETER. A model that
  // does not list current fails the same way.
  EXPECT_EQ(modify("nosuchsetting", 5), MODIFY_INSTANCE_FAILED);
  EXPECT_EQ(capture.count("Instance does not exist", NRV_ERR), 1);
  EXPECT_EQ(modify("cachetimeout", 5, /*model_lists_current=*/false), MODIFY_INSTANCE_FAILED);

  Setting* instance = keys_of("cachetimeout");
  instance->current.set(5);
  // A null model and a null instance are each refused and logged, which gives two log lines in
  // total.
  EXPECT_EQ(provider->handle().modify_instance(nullptr, instance), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(provider->handle().modify_instance(instance, nullptr), MODIFY_INSTANCE_INVALID_PARAMETER);
  EXPECT_EQ(capture.count("NRVTAVO_ProviderConfigSetting_Provider::modify_instance invalid parameter", NRV_ERR), 2);
  // An instance of another class is not read through this layout.
  NRVTAVO_Chip* chip = NRVTAVO_Chip::create();
  // A chip instance passed as both model and instance is refused as an invalid parameter.
  EXPECT_EQ(provider->handle().modify_instance(chip, chip), MODIFY_INSTANCE_INVALID_PARAMETER);
  unref(chip);
  // A null value is no setting.
  instance->current.set_null();
  Setting* model = Setting::create();
  // A null current is refused as an invalid parameter.
  EXPECT_EQ(provider->handle().modify_instance(model, instance), MODIFY_INSTANCE_INVALID_PARAMETER);
  unref(model);
  unref(instance);
  EXPECT_EQ(currents(), (std::vector<uint32_t>{10, 0, 1}));
}

TEST_F(ConfigSettingTest, TheNewTimeoutGovernsTheNextCheck) {
  load();
  // The first enumeration starts a fetch. Waiting for it to finish keeps the later BuildCimpleInfo
  // from meeting a fetch that is still running.
  currents();
  wait_fetch_idle(*agent);
  ASSERT_EQ(modify("cachetimeout", 1), MODIFY_INSTANCE_OK);
  const Datetime now = Datetime::now();
  // The loaded time is set 61,000,000 µs (61 s) back, keeping the current UTC offset. The next
  // check must then log the timeout under the new setting of 1.
  agent->set_loaded_time(Datetime::timestamp(now.usec() - 61000000ULL, now.utc_offset()));
  capture.reset();
  agent->BuildCimpleInfo();
  EXPECT_TRUE(capture.contains("PERF: TimeOut"));
  wait_fetch_idle(*agent);
}

}  // namespace
}  // namespace nrv_test
