// The per-port operation lock: a second operation on a held port waits at
// most its bound and learns what holds the port; other ports never wait; a
// waiter gets the port as soon as it is freed.
#include <gtest/gtest.h>

#include <thread>

#include "agent/Port_Operation_Lock.h"

namespace cimple {
namespace {

using std::chrono::milliseconds;

TEST(Port_Operation_Lock, OneOperationPerPort) {
  const Port_Operation_Lock flash("0090FA71B4000000", "firmware flash", milliseconds(0));
  ASSERT_TRUE(flash.held());
  // Another client's operations, on a thread of their own.
  std::thread([] {
    const auto start = std::chrono::steady_clock::now();
    {
      const Port_Operation_Lock test("0090FA71B4000000", "diagnostic test", milliseconds(100));
      EXPECT_FALSE(test.held());
      EXPECT_EQ(test.holder(), "firmware flash");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
    const Port_Operation_Lock other("0090FA71B4010000", "diagnostic test", milliseconds(0));
    EXPECT_TRUE(other.held());
  }).join();
}

TEST(Port_Operation_Lock, AWaiterGetsThePortWhenItIsFreed) {
  std::atomic<bool> released{false};
  std::thread holder;
  {
    auto dump = std::make_unique<Port_Operation_Lock>("10000090FA5C2E12", "dump", milliseconds(0));
    ASSERT_TRUE(dump->held());
    holder = std::thread([&, d = std::move(dump)]() mutable {
      std::this_thread::sleep_for(milliseconds(50));
      released = true;
      d.reset();
    });
  }
  const Port_Operation_Lock test("10000090FA5C2E12", "diagnostic test", milliseconds(10000));
  EXPECT_TRUE(test.held());
  EXPECT_TRUE(released);
  holder.join();
}

}  // namespace
}  // namespace cimple
