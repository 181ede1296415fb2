// Setting calls (FIP parameters, adapter attributes written by number): what
// is written is what later reads return.
#include <gtest/gtest.h>

#include <cstring>

#include "SimLibrary.h"
#include "access/RM_SettingRecords.h"
#include "sim/SimSite.h"

namespace nrvsim_test {
namespace {

// Each test reloads the sample site, so settings written by an earlier test do not carry over.
// nic_ and fcoe_ are then looked up through the pairs {0, 0} and {0, 4}.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // dlerror() gives the reason when the library fails to load. The site is reloaded only after
    // the load succeeds.
    ASSERT_TRUE(lrmapi().ok()) << dlerror();
    ASSERT_TRUE(nrvsim::SimSite::instance().reload(sample_site()));
    // The FIP test relies on instance 4 offering FIP parameters and instance 0 refusing them.
    nic_ = name_of(0);
    fcoe_ = name_of(4);
  }
  // EXPECT_EQ is used here because gtest's ASSERT_* macros only work in functions returning void.
  // On failure the zero-initialised wwpn is returned.
  static HBA_NAME name_of(HBA_UINT32 instance) {
    RM_ADAPTER_INSTANCE pair{0, instance};
    RM_LOCAL_HBA_INFO_V4 info{};
    EXPECT_EQ(SIM_CALL(lrmapi(), RM_GetLocalHBAInfoV4, &pair, &info), 0u);
    return info.wwpn;
  }
  HBA_NAME nic_{}, fcoe_{};
};

TEST_F(Settings, FipParametersRoundTripOnFcoeOnly) {
  RM_FIP_PARAMS fip{};
  HBA_UINT32 size = sizeof fip;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_CNA_FCOE_GetFIPParams, fcoe_, &fip, &size), 0u);
  // Before any write, the sample's FC-MAP prefix bytes must read 0x0E, 0xFC.
  EXPECT_EQ(fip.fcMap[0], 0x0E);
  EXPECT_EQ(fip.fcMap[1], 0xFC);
  fip.cinVlanId = 1003;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_CNA_FCOE_SetFIPParams, fcoe_, &fip, sizeof fip), 0u);
  RM_FIP_PARAMS back{};
  // size is in/out, so it is reset to the full buffer size before each read.
  size = sizeof back;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_CNA_FCOE_GetFIPParams, fcoe_, &back, &size), 0u);
  EXPECT_EQ(back.cinVlanId, 1003u);
  size = sizeof back;
  // The same read against the NIC function must be refused outright rather than answered with FCoE
  // data.
  EXPECT_EQ(SIM_CALL(lrmapi(), LRM_CNA_FCOE_GetFIPParams, nic_, &back, &size), RM_STATUS_ITEM_NOT_OFFERED);
}

TEST_F(Settings, AttributeWrittenByNumberShowsInTheNextBlob) {
  const HBA_UINT32 on = 1;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetAdapterAttribute, fcoe_, RM_PA_PFC_THROTTLE, &on, sizeof on), 0u);
  std::vector<unsigned char> blob(RM_PORT_ATTRIBUTES_SIZE);
  HBA_UINT32 size = RM_PORT_ATTRIBUTES_SIZE;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_GetPortAttributes, fcoe_, blob.data(), &size), 0u);
  HBA_UINT16 len = 0;
  HBA_UINT32 status = 1;
  // The value is copied out with memcpy because its place inside the byte blob need not be aligned
  // for HBA_UINT32.
  void* p = SIM_CALL(lrmapi(), RM_GetAttributeValue, blob.data(), RM_PA_PFC_THROTTLE, &len, &status);
  ASSERT_NE(p, nullptr);
  HBA_UINT32 value = 0;
  std::memcpy(&value, p, sizeof value);
  EXPECT_EQ(value, 1u);
  // After the netboot method is set on the NIC function, the HBA attribute blob (not the port
  // blob) must report RM_NETBOOT_IBFT.
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetNetbootParams, nic_, 'E', "ibft"), 0u);
  // assign reuses the buffer at the HBA blob size, zero-filled.
  blob.assign(RM_HBA_ATTRIBUTES_SIZE, 0);
  size = RM_HBA_ATTRIBUTES_SIZE;
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_GetHBAAttributes, nic_, blob.data(), &size), 0u);
  p = SIM_CALL(lrmapi(), RM_GetAttributeValue, blob.data(), RM_HA_NETBOOT_METHOD, &len, &status);
  ASSERT_NE(p, nullptr);
  HBA_UINT32 method = 0;
  std::memcpy(&method, p, sizeof method);
  EXPECT_EQ(method, RM_NETBOOT_IBFT);
}

TEST_F(Settings, OasLunsAreListedWithTheirInitiatorAndOption) {
  const HBA_NAME target{{0x50, 0x06, 0x01, 0x60, 0x3e, 0xa0, 0x12, 0x34}};
  const HBA_NAME initiator{{0x10, 0x00, 0x00, 0x90, 0xfa, 0x5c, 0x2e, 0x99}};
  // Single-level addressing keeps the LUN number in the top 16 bits, so LUN 2 is 2 << 48 =
  // 0x0002000000000000.
  const HBA_UINT64 lun2 = HBA_UINT64{2} << 48;  // SAM single-level LUN 2
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetOASLunState, fcoe_, initiator, target, lun2, 1, 5), 0u);
  EXPECT_EQ(SIM_CALL(lrmapi(), LRM_SetOASLunState, fcoe_, initiator, target, HBA_UINT64{9} << 48, 1, 5),
            5u);  // no such LUN
  // The list is first asked for with a header-sized buffer. On RM_STATUS_ERROR_BUFFER_TOO_SMALL,
  // size holds the needed length and the call is repeated. Otherwise the zero-filled header is
  // read as it is, so count 0 gives an empty vector.
  auto list = [&] {
    std::vector<unsigned char> buf(sizeof(RM_OAS_LUN_LIST_HEADER));
    HBA_UINT32 size = static_cast<HBA_UINT32>(buf.size());
    if (SIM_CALL(lrmapi(), LRM_GetOASLunList, fcoe_, buf.data(), &size) == RM_STATUS_ERROR_BUFFER_TOO_SMALL) {
      buf.resize(size);
      EXPECT_EQ(SIM_CALL(lrmapi(), LRM_GetOASLunList, fcoe_, buf.data(), &size), 0u);
    }
    RM_OAS_LUN_LIST_HEADER head;
    std::memcpy(&head, buf.data(), sizeof head);
    std::vector<RM_OAS_LUN_ENTRY> entries(head.count);
    // Entries follow the header directly. They are copied out because the byte buffer offers no
    // alignment for RM_OAS_LUN_ENTRY.
    if (head.count) std::memcpy(entries.data(), buf.data() + sizeof head, head.count * sizeof(RM_OAS_LUN_ENTRY));
    return entries;
  };
  auto entries = list();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::memcmp(entries[0].initiatorWWPN.wwn, initiator.wwn, 8), 0);
  EXPECT_EQ(std::memcmp(entries[0].targetWWPN.wwn, target.wwn, 8), 0);
  EXPECT_EQ(entries[0].lun, lun2);
  EXPECT_EQ(entries[0].option, 5u);
  // State 0 for the same initiator, target and LUN must remove the entry, leaving the list empty.
  ASSERT_EQ(SIM_CALL(lrmapi(), LRM_SetOASLunState, fcoe_, initiator, target, lun2, 0, 5), 0u);
  EXPECT_TRUE(list().empty());
}

}  // namespace
}  // namespace nrvsim_test
