// The framework's mutexes: the recursive Mutex knows its owner (what
// assert_held checks where the analysis cannot follow a lock), and a
// Unique_Lock waits on a condition with the mutex released.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/Mutex.h"

namespace {

using cimple::Auto_Mutex;
using cimple::Mutex;
using cimple::Plain_Mutex;
using cimple::Unique_Lock;

// A helper that takes the mutex again, as one called under it may.
void lock_again(Mutex& mutex) {
  Auto_Mutex inner(mutex);
  EXPECT_TRUE(mutex.held());
}

TEST(Mutex, OnlyItsOwnerHoldsItUntilTheLastUnlock) {
  Mutex mutex;
  EXPECT_FALSE(mutex.held());
  bool other_sees_held = true;
  {
    Auto_Mutex outer(mutex);
    lock_again(mutex);
    EXPECT_TRUE(mutex.held());
    std::thread([&] { other_sees_held = mutex.held(); }).join();
    mutex.assert_held();
  }
  EXPECT_FALSE(other_sees_held);
  EXPECT_FALSE(mutex.held());
}

TEST(MutexDeathTest, AssertHeldEndsAProcessThatBreaksTheContract) {
  Mutex mutex;
  EXPECT_DEATH(mutex.assert_held(), "");
}

TEST(Mutex, AWaitReleasesThePlainMutexAndAnEarlyUnlockEndsTheHold) {
  Plain_Mutex mutex;
  std::condition_variable cond;
  std::atomic<bool> done{false};
  Unique_Lock lock(mutex);
  std::thread other([&] {
    Unique_Lock theirs(mutex);  // only possible while the waiter waits
    done = true;
    cond.notify_all();
  });
  lock.wait(cond, [&] { return done.load(); });
  lock.unlock();
  other.join();
  EXPECT_TRUE(done);
  Unique_Lock again(mutex);  // the early unlock really released it
}

}  // namespace
