// Faults injected into a copy of the sample site (or a simulator library with
// one symbol missing) take away only the item they hit: the rest of the data
// set is built as the site describes, and the stated messages are logged.
// Each scenario of the table runs its check in a child process of its own, since
// the simulator reads its site and the loader its library path once per process.
#include <gtest/gtest.h>

#include <stdio.h>

#include <nlohmann/json.hpp>

#include "DataExpectations.h"
#include "DataTestSupport.h"
#include "data/NRV_Data.h"
#include "logging/Log.h"
#include "tests/common/Child_Test.h"

namespace {

using cimple::Data;
using nlohmann::json;
using namespace nrv_data_test;

// ---- Parent side --------------------------------------------------------------

using Functions = std::vector<Function>;

const Function& nthFcoe(const Functions& functions, int n) {
  for (const Function& f : functions)
    if (f.kind == "fcoe" && n-- == 0) return f;
  throw std::logic_error("the site has too few FCoE functions");
}

// A fault rule aimed at the adapter of the first FCoE function.
json on_first_fcoe(const Functions& functions, json rule) {
  rule["adapter"] = nthFcoe(functions, 0).identifier;
  return rule;
}

// One faulted site: how the sample site is changed (nothing when null), the
// simulator library directory to load instead of the default one (unless
// null), and the child test FaultedSiteChild.DISABLED_<child> that checks it.
struct Fault_Scenario {
  const char* child;
  void (*edit)(json& site, const Functions& functions);
  const char* library_dir;
};

const Fault_Scenario kScenarios[] = {
    {"HbaAttributesFailForOneAdapter",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "RM_GetHBAAttributes"}, {"status", 5}}));
     }},
    {"MissingReadCapacitySymbol", nullptr, "sim-nosym-HBA_SendReadCapacity"},
    {"MissingAdapterCountSymbol", nullptr, "sim-nosym-HBA_GetNumberOfAdapters"},
    {"InquiryFailsOnOneLun",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "HBA_SendScsiInquiry"},
                                        {"status", 1},
                                        {"lun", nthFcoe(fns, 0).luns.back().lun}}));
     }},
    // Retried, then given up.
    {"CheckConditionOnOneLun",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "HBA_SendScsiInquiry"},
                                        {"status", 9},
                                        {"lun", nthFcoe(fns, 0).luns.front().lun}}));
     }},
    // Stale three times.
    {"StaleTargetMapping",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "HBA_GetFcpTargetMapping"}, {"status", 8}}));
     }},
    {"HbaApiPortsMatchNothing",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "HBA_GetAdapterPortAttributes"}, {"status", 1}}));
     }},
    // 300 logical units behind one target: the first buffer (256 entries) is
    // too small, the library asks for 300 and the second call fills them.
    {"LargeTargetMapping",
     [](json& site, const Functions&) {
       for (json& card : site["cards"])
         for (json& f : card["functions"])
           if (f["kind"] == "fcoe") {
             json& luns = f["targets"][0]["luns"];
             luns = json::array();
             for (int n = 0; n < 300; ++n)
               luns.push_back({{"lun", n}, {"type", 0}, {"serial", "S" + std::to_string(n)}});
             return;
           }
     }},
    // Statistics that cannot be read keep the old object: the first FCoE port
    // reads once, then fails; the second never reads.
    {"PortStatisticsFail",
     [](json& site, const Functions& fns) {
       addFault(site, on_first_fcoe(fns, {{"function", "RM_GetPortStatistics"},
                                        {"status", 5},
                                        {"call", 2},
                                        {"count", 1000}}));
       addFault(site, {{"function", "RM_GetPortStatistics"},
                       {"status", 5},
                       {"adapter", nthFcoe(fns, 1).identifier}});
     }},
    // 190 (not offered) is not worth a message.
    {"InformationV3Fallback",
     [](json& site, const Functions&) {
       addFault(site, {{"function", "RM_GetLocalHBAInfoV4"}, {"status", 190}});
     }},
    // A missing information record skips that function.  Call 1 is the
    // scanning pass's; call 2 + i reads function i in the building pass.
    {"InformationMissing",
     [](json& site, const Functions& fns) {
       const uint32_t i = nthFcoe(fns, 0).index;
       addFault(site, {{"function", "RM_GetLocalHBAInfoV4"}, {"status", 5}, {"call", 2 + i}});
       addFault(site, {{"function", "RM_GetLocalHBAInfoV3"}, {"status", 6}, {"call", 1}});
       site["skipped_for_test"] = i;
     }},
    // No NIC function means no adapters.
    {"NoNicFunction",
     [](json& site, const Functions&) {
       json cards = json::array();
       for (json card : site["cards"]) {
         json kept = json::array();
         for (const json& f : card["functions"])
           if (f["kind"] != "nic") kept.push_back(f);
         if (kept.empty()) continue;
         card["functions"] = kept;
         cards.push_back(card);
       }
       site["cards"] = cards;
     }},
};

class FaultedSite : public ::testing::TestWithParam<Fault_Scenario> {};

// Writes the changed sample site, runs the child check against it and
// removes the copy.
TEST_P(FaultedSite, TakesAwayOnlyWhatItHits) {
  const Fault_Scenario& scenario = GetParam();
  json site = readSite(environmentSite());
  if (scenario.edit != nullptr) scenario.edit(site, functionsOf(site));
  const std::string path = writeSite(site);
  ASSERT_FALSE(path.empty());
  std::vector<std::string> env = {"NRV_SITE=" + path};
  if (scenario.library_dir != nullptr) env.push_back("LD_LIBRARY_PATH=" + simulatorDir(scenario.library_dir));
  EXPECT_EQ(nrv_test::run_child_test(std::string("FaultedSiteChild.DISABLED_") + scenario.child, env), 0);
  ::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultedSite, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Fault_Scenario>& info) { return info.param.child; });

// ---- Child side: run only through the parents above ----------------------------

class FaultedSiteChild : public ::testing::Test {
 protected:
  FaultedSiteChild()
      : site(readSite(environmentSite())), functions(functionsOf(site)) {}

  std::string faultedAdapter() const { return plainHex(site["faults"][0]["adapter"].get<std::string>()); }
  const Function& faultedFunction() const {
    for (const Function& f : functions)
      if (f.identifier == faultedAdapter()) return f;
    throw std::logic_error("no faulted function");
  }
  // A fault that names a LUN hits every unit of the adapter with that number
  // (behind any of its targets).
  uint32_t faultedLun() const { return site["faults"][0]["lun"].get<uint32_t>(); }
  int faultedUnits() const {
    int n = 0;
    for (const Lun& l : faultedFunction().luns) n += l.lun == faultedLun();
    return n;
  }
  bool isFaulted(const Function& f, const Lun& l) const {
    return f.identifier == faultedAdapter() && l.lun == faultedLun();
  }
  size_t lunCount() const {
    size_t n = 0;
    for (const Function& f : functions) n += f.luns.size();
    return n;
  }

  LogCapture log;
  json site;
  std::vector<Function> functions;
  Data data;
};

TEST_F(FaultedSiteChild, DISABLED_HbaAttributesFailForOneAdapter) {
  const std::string faulted = faultedAdapter();
  data.buildAdapterData();
  // The adapter exists, without attributes and ports; every other is whole.
  expectAdapters(data, functions, {faulted});
  EXPECT_EQ(log.count("ERROR: RM_GetHBAAttributes call failed (5)"), 1);
  data.buildSANData();
  expectTargets(data, functions, {}, [&](const Function& f) { return f.identifier != faulted; });
}

TEST_F(FaultedSiteChild, DISABLED_MissingReadCapacitySymbol) {
  data.buildAdapterData();
  expectAdapters(data, functions);
  data.buildSANData();
  expectTargets(data, functions,
                [](const Function&, const Lun&) { return LunExpectation::kNoCapacity; });
  // The forwarder's failure value for every unit.
  EXPECT_EQ(log.count("HBA_SendScsiInquiry_t(0x80) returns 1."), static_cast<int>(lunCount()));
}

TEST_F(FaultedSiteChild, DISABLED_MissingAdapterCountSymbol) {
  data.buildAdapterData();
  // FCoE adapters find no HBA API name but keep their attributes and ports.
  expectAdapters(data, functions);
  size_t fcoe = 0;
  for (const Function& f : functions) fcoe += f.kind == "fcoe";
  // The HBA API is asked once per build, not once per FCoE function.
  ASSERT_GT(fcoe, 0u);
  EXPECT_EQ(log.count("HBAAPI reports that there are NO HBAs in the system."), 1);
  data.buildSANData();
  expectTargets(data, functions, {}, [](const Function&) { return false; });
  EXPECT_EQ(log.count("HBA_OpenAdapter failed, skipping Adapter ", cimple::NRV_ERR), static_cast<int>(fcoe));
  EXPECT_EQ(log.count("Issue with Target Rescan - moving to the next Port", cimple::NRV_ERR),
            static_cast<int>(fcoe));
}

TEST_F(FaultedSiteChild, DISABLED_InquiryFailsOnOneLun) {
  data.buildAdapterData();
  expectAdapters(data, functions);
  data.buildSANData();
  expectTargets(data, functions, [&](const Function& f, const Lun& l) {
    return isFaulted(f, l) ? LunExpectation::kNoInquiry : LunExpectation::kComplete;
  });
  // Standard data, serial number and identifier page each failed once.
  EXPECT_GE(faultedUnits(), 1);
  EXPECT_EQ(log.count("HBA_SendScsiInquiry_t(0x80) returns 1."), 3 * faultedUnits());
  EXPECT_EQ(log.countPrefix("Sense Data: "), 0);
}

TEST_F(FaultedSiteChild, DISABLED_CheckConditionOnOneLun) {
  data.buildAdapterData();
  data.buildSANData();
  expectTargets(data, functions, [&](const Function& f, const Lun& l) {
    return isFaulted(f, l) ? LunExpectation::kNoInquiry : LunExpectation::kComplete;
  });
  // Three pages of the unit given up after three tries each, beside the
  // units that refuse READ CAPACITY anyway (no block device, or no blocks).
  int refusing = 0;
  for (const Function& f : functions)
    for (const Lun& l : f.luns) {
      const bool block = l.type == 0x00 || l.type == 0x05 || l.type == 0x07 || l.type == 0x0E;
      refusing += !(block && l.blocks > 0);
    }
  EXPECT_EQ(log.count("HBA_SendScsiInquiry_t(0x80) returns 9."), 3 * faultedUnits() + refusing);
  // Only the identifier page reports its sense data.
  EXPECT_EQ(log.countPrefix("Sense Data: "), faultedUnits());
}

TEST_F(FaultedSiteChild, DISABLED_StaleTargetMapping) {
  const std::string faulted = faultedAdapter();
  data.buildAdapterData();
  data.buildSANData();
  expectTargets(data, functions, {}, [&](const Function& f) { return f.identifier != faulted; });
  EXPECT_EQ(log.count("Refresh and retry ... "), 3);
}

TEST_F(FaultedSiteChild, DISABLED_HbaApiPortsMatchNothing) {
  const std::string faulted = faultedAdapter();
  data.buildAdapterData();
  expectAdapters(data, functions);
  for (const auto& adapter : data.getAdapters()) {
    if (adapter->getIdentifierText() == faulted) {
      EXPECT_EQ(adapter->getHbaApiName(), "");
    } else if (adapter->getAdapterType() == cimple::kFCoEAdapterType) {
      EXPECT_NE(adapter->getHbaApiName(), "");
    }
  }
  data.buildSANData();
  // A name that matched nothing finds no targets, rather than another
  // adapter's.
  expectTargets(data, functions, {}, [&](const Function& f) { return f.identifier != faulted; });
  EXPECT_EQ(log.count("Issue with Target Rescan - moving to the next Port", cimple::NRV_ERR), 1);
}

TEST_F(FaultedSiteChild, DISABLED_LargeTargetMapping) {
  data.buildAdapterData();
  data.buildSANData();
  expectTargets(data, functions);
  size_t entries = 0;
  for (const Function& f : functions)
    if (f.kind == "fcoe" && entries == 0) entries = f.luns.size();
  ASSERT_GT(entries, 256u);
  EXPECT_EQ(log.count("Increasing the buffer to = " + std::to_string(entries)), 1);
}

TEST_F(FaultedSiteChild, DISABLED_PortStatisticsFail) {
  data.buildAdapterData();
  cimple::Port* reads = nullptr;
  cimple::Port* never = nullptr;
  for (const auto& adapter : data.getAdapters()) {
    if (adapter->getAdapterType() != cimple::kFCoEAdapterType) continue;
    (reads == nullptr ? reads : never) = adapter->getPort(0);
  }
  ASSERT_NE(never, nullptr);
  const cimple::PortStatistics* first = reads->getStatistics();
  ASSERT_NE(first, nullptr);
  const uint64_t counter = first->counter(1);
  EXPECT_EQ(reads->getStatistics(), first);
  EXPECT_EQ(first->counter(1), counter);
  EXPECT_EQ(never->getStatistics(), nullptr);
  EXPECT_EQ(log.count("ERROR: RM_GetPortStatistics call failed (5)", cimple::NRV_ERR), 2);
  EXPECT_EQ(log.count("FCoE Port statistics error occurred,retain the old statistics !!!",
                      cimple::NRV_ERR),
            2);
}

TEST_F(FaultedSiteChild, DISABLED_InformationV3Fallback) {
  data.buildAdapterData();
  expectAdapters(data, functions);
  EXPECT_EQ(log.countPrefix("ERROR: RM_GetLocalHBAInfoV4 failed"), 0);
}

TEST_F(FaultedSiteChild, DISABLED_InformationMissing) {
  const uint32_t skipped = site["skipped_for_test"].get<uint32_t>();
  data.buildAdapterData();
  std::vector<Function> rest = functions;
  rest.erase(rest.begin() + skipped);
  expectAdapters(data, rest);
  EXPECT_EQ(log.count("ERROR: RM_GetLocalHBAInfoV4 failed for adapter " + std::to_string(skipped) +
                      ". status = 5"),
            1);
  EXPECT_EQ(log.count("ERROR: RM_GetLocalHBAInfoV3 failed for adapter " + std::to_string(skipped) +
                      ". status = 6"),
            1);
  data.buildSANData();
  expectTargets(data, rest);
}

TEST_F(FaultedSiteChild, DISABLED_NoNicFunction) {
  data.buildAdapterData();
  EXPECT_EQ(data.getAdapterCount(), 0u);
  EXPECT_TRUE(data.getAdapters().empty());
  // Three passes, one second apart, then it gives up.
  EXPECT_EQ(log.count("Invoking RM_GetAllLocalHBAInstances."), 3);
}

}  // namespace
