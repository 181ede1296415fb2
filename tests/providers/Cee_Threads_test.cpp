// Priority-group and DCBX changes (each one makes the CEE part of the
// catalogue anew) while eight clients enumerate the CEE classes and walk the
// service's settings, and while forced rebuilds remake the whole catalogue:
// no deadlock, every read answers within a bound, every read sees both ports'
// settings whole, and the last change stays.
#include <thread>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kChanges = 10;
constexpr const char* kPg = "Configured:NRVTAVO_PGData:TAVO Port Controller:NV52C4213A07719:0";
constexpr const char* kDcbx = "NRVTAVO_DcbxLldpData:TAVO Port Controller:NV52C4213A07719:1";

class Cee_Threads : public Service_Test {
 protected:
  Result set(const char* className, const char* id, const char* name, Datum value) {
    return modify(path(std::string(className) + ".InstanceID=\"" + id + "\""), {{name, value}});
  }
};

Datum shares(uint64_t first) {
  std::vector<Datum> elements{u32(first), u32(90 - first)};
  for (int i = 0; i < 6; ++i) elements.push_back(u32(i == 0 ? 10 : 0));
  return Datum::arrayOf(CMPI_uint32, elements);
}

TEST_F(Cee_Threads, DcbChangesMeetReadersAndRebuilds) {
  const PathData service = only("NRVTAVO_CEEService");
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result groups = host_->enumerateInstances(kNs, "NRVTAVO_PGData");
    const Result dcbx = host_->enumerateInstances(kNs, "NRVTAVO_DcbxLldpData");
    if (!groups.ok() || !dcbx.ok() || !host_->references(service).ok()) ++f.failed;
    if (groups.instances.size() != 4 || dcbx.instances.size() != 2) ++f.torn;
    for (const HostInstance& g : groups.instances) {
      const Datum* bandwidth = property(g, "PriorityBandwidth");
      uint64_t sum = 0;
      if (bandwidth != nullptr && bandwidth->isArray())
        for (const Datum& e : bandwidth->array()->elements) sum += static_cast<uint64_t>(e.asInteger());
      if (sum != 100) ++f.torn;
    }
  });
  std::thread rebuilds([&] {
    for (int i = 0; i < kChanges / 2; ++i) EXPECT_EQ(force_rebuild().rc, CMPI_RC_OK);
  });
  for (int i = 0; i < kChanges; ++i) {
    const bool odd = i % 2 != 0;
    EXPECT_EQ(set("NRVTAVO_PGData", kPg, "PriorityBandwidth", shares(odd ? 50 : 40)).rc, CMPI_RC_OK);
    EXPECT_EQ(set("NRVTAVO_DcbxLldpData", kDcbx, "DCBXState", str(odd ? "Enabled" : "Disabled")).rc, CMPI_RC_OK);
  }
  rebuilds.join();
  readers.stop_and_check();

  restart();
  const HostInstance last = instance_where("NRVTAVO_PGData", "InstanceID", kPg);
  EXPECT_EQ(property(last, "PriorityBandwidth")->array()->elements[0].asInteger(), 50);
  EXPECT_EQ(text(instance_where("NRVTAVO_DcbxLldpData", "InstanceID", kDcbx), "DCBXState"), "Enabled");
}

}  // namespace
}  // namespace service_test
