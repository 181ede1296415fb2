// Threads started through the framework inherit the broker context (and
// attach/detach around their work); up-calls through cimom reach the broker.
#include <atomic>
#include <thread>

#include "framework/Converter.h"
#include "framework/Thread.h"
#include "framework/cimom.h"
#include "tests/adapter/Adapter_Fixture.h"

namespace test {
namespace {

// Set in each test's SetUp so the thread functions below, which receive only a void* argument, can
// ask the running fixture's broker how many threads are attached.
const on_host::Broker* g_broker = nullptr;  // the running test's

// Fixture that pushes a CMPI_Thread_Context for the card provider's adapter onto the test thread's
// stack, so threads started through Thread and up-calls through cimom find a context. TearDown
// expects that same frame on top, so a test that pops it must push it back before it ends.
class Threads : public Adapter_Test {
 protected:
  void SetUp() override {
    Adapter_Test::SetUp();
    g_broker = &broker_;
    // Sets up the card provider's MI before the frame is built from the adapter recorded in the
    // card slot.
    instance_mi(card_slot());
    frame_ = std::make_unique<CMPI_Thread_Context>(broker_.get(), context_, card_slot().record->adapter);
    Thread_Context::push(frame_.get());
  }
  void TearDown() override {
    // pop returns the frame it removed; a different frame, or null, means a test left the stack
    // unbalanced.
    EXPECT_EQ(Thread_Context::pop(), frame_.get());
    Adapter_Test::TearDown();
  }
  std::unique_ptr<CMPI_Thread_Context> frame_;
};

// Filled in on the started thread and read only after join, which orders those writes before the
// test's reads.
struct Seen {
  bool had_context = false;
  bool cmpi_context = false;
  std::string user;
  int attached_threads = 0;
};

// Runs on the started thread and records the top context, whether it is a CMPI one, the user cimom
// reports and the broker's attached-thread count during the run. It returns its argument so the
// test can check that join hands the return value back.
void* look_around(void* arg) {
  auto* seen = static_cast<Seen*>(arg);
  Thread_Context* top = Thread_Context::top();
  seen->had_context = top != nullptr;
  seen->cmpi_context = dynamic_cast<CMPI_Thread_Context*>(top) != nullptr;
  cimom::get_username(seen->user);
  seen->attached_threads = g_broker->attached_threads();
  return arg;
}

TEST_F(Threads, AStartedThreadAttachesRunsWithAContextAndDetaches) {
  Seen seen;
  Thread thread;
  ASSERT_EQ(Thread::create_joinable(thread, look_around, &seen), 0);
  void* value = nullptr;
  ASSERT_EQ(Thread::join(thread, value), 0);
  EXPECT_EQ(value, &seen);
  EXPECT_TRUE(seen.had_context);
  EXPECT_TRUE(seen.cmpi_context);
  EXPECT_EQ(seen.user, "alice");  // in the context the broker prepared for the thread
  // A count of 1 inside the run and 0 after join shows the thread was attached for its work and
  // detached afterwards; the caller's own frame stays on top.
  EXPECT_EQ(seen.attached_threads, 1);
  EXPECT_EQ(broker_.attached_threads(), 0);
  EXPECT_EQ(Thread_Context::top(), frame_.get());
  EXPECT_NE(Thread::join(thread, value), 0);  // joined once only
}

TEST_F(Threads, AThreadStartedWithoutAContextRunsBare) {
  // Removes the fixture's frame so the new thread has no context to inherit; it is pushed back at
  // the end for TearDown's check.
  Thread_Context::pop();
  Seen seen;
  Thread thread;
  ASSERT_EQ(Thread::create_joinable(thread, look_around, &seen), 0);
  void* value = nullptr;
  ASSERT_EQ(Thread::join(thread, value), 0);
  EXPECT_FALSE(seen.had_context);
  EXPECT_EQ(seen.attached_threads, 0);
  Thread_Context::push(frame_.get());
}

// -1 means the detached run has not happened yet; the variable is atomic because the detached
// thread writes it while the test thread spins on it.
std::atomic<int> g_attached_in_run{-1};
void* count_attached(void*) {
  g_attached_in_run = g_broker->attached_threads();
  return nullptr;
}

TEST_F(Threads, ADetachedThreadAlsoAttachesAndDetaches) {
  ASSERT_EQ(Thread::create_detached(count_attached, nullptr), 0);
  while (g_attached_in_run.load() < 0) sched_yield();
  EXPECT_EQ(g_attached_in_run.load(), 1);
  // Detached after its run, on its own thread.
  for (int i = 0; i < 10000 && broker_.attached_threads() != 0; ++i) sched_yield();
  // The detach follows the end of the run on the detached thread, so the loop above polls for up
  // to 10000 yields before this check.
  EXPECT_EQ(broker_.attached_threads(), 0);
}

// The hook answers two cards, H1 and H2, as CMPI instances; cimom::enum_instances reaches them
// through the broker and the cursor turns them back into framework instances, each of which the
// test unrefs. A null namespace yields no cursor at all.
TEST_F(Threads, UpCallsReachTheBroker) {
  broker_.enumerate_instances = [this](const CMPIObjectPath*) {
    std::vector<CMPIInstance*> answer;
    for (const char* tag : {"H1", "H2"}) {
      Instance* card = make_card(tag);
      CMPI_Ptr<CMPIInstance> made;
      make_cmpi_instance(broker_.get(), card, "root/kvlhost", nullptr, nullptr, made);
      // release gives the instance to the router, which releases the objects a hook answers; unref
      // then drops the test's own card.
      answer.push_back(made.release());
      unref(card);
    }
    return answer;
  };
  Instance* model = NRVTAVO_Card::create();
  std::unique_ptr<Instance_Cursor> cursor = cimom::enum_instances("root/kvlhost", model);
  ASSERT_NE(cursor, nullptr);
  std::vector<std::string> tags;
  while (Instance* next = cursor->next()) {
    tags.push_back(static_cast<NRVTAVO_Card*>(next)->Tag.value.str());
    EXPECT_EQ(next->__name_space, "root/kvlhost");
    unref(next);
  }
  cursor.reset();
  EXPECT_EQ(tags, (std::vector<std::string>{"H1", "H2"}));
  EXPECT_EQ(cimom::enum_instances(nullptr, model), nullptr);

  NRVTAVO_Card* card = make_card("H9");
  EXPECT_EQ(cimom::create_instance("root/kvlhost", card), 0);
  EXPECT_EQ(cimom::modify_instance("root/kvlhost", card), 0);
  EXPECT_EQ(cimom::delete_instance("root/kvlhost", card), 0);
  // A null instance returns -1 and is not recorded, so created holds the one class name from the
  // call above.
  EXPECT_EQ(cimom::create_instance("root/kvlhost", nullptr), -1);
  EXPECT_EQ(broker_.created, (std::vector<std::string>{"NRVTAVO_Card"}));
  EXPECT_EQ(broker_.deleted.size(), 1u);

  // Each call builds a fresh CMPI instance from the captured card; its keys must match the card
  // the lookup used.
  broker_.get_instance = [this, card](const CMPIObjectPath*, CMPIStatus*) {
    CMPI_Ptr<CMPIInstance> made;
    make_cmpi_instance(broker_.get(), card, "root/kvlhost", nullptr, nullptr, made);
    return made.release();
  };
  Instance* fetched = cimom::get_instance("root/kvlhost", card);
  ASSERT_NE(fetched, nullptr);
  EXPECT_TRUE(key_eq(fetched, card));
  unref(fetched);
  unref(card);
  unref(model);
}

// The fixture's context carries a principal, so a user name is found. A context made with a null
// principal has no entry, so get_username returns false and leaves a trace. The stack-allocated
// frame is popped before its scope ends, and the context is released only after that.
TEST_F(Threads, TheUserNameComesFromThePrincipalOrIsReportedMissing) {
  std::string user;
  EXPECT_TRUE(cimom::get_username(user));
  EXPECT_EQ(user, "alice");
  CMPIContext* anonymous = on_host::new_context(nullptr);
  {
    CMPI_Thread_Context bare(broker_.get(), anonymous, static_cast<CMPI_Adapter*>(nullptr));
    Thread_Context::push(&bare);
    EXPECT_FALSE(cimom::get_username(user));
    Thread_Context::pop();
  }
  CMRelease(anonymous);
  EXPECT_NE(traces().find("username not OK cmpirc="), std::string::npos);
}

// Twenty cards and one chip are enumerated by three threads per MI, fifteen rounds each. Any wrong
// status or path count increments failures, so the counts show that concurrent calls on the two
// adapters did not mix their results.
TEST_F(Threads, ConcurrentCallsOnProvidersAreSerialisedPerAdapter) {
  for (int i = 0; i < 20; ++i) store().cards.insert(make_card(("P" + std::to_string(i)).c_str()));
  store().chips.insert(make_chip("C1"));
  CMPIInstanceMI* cards = instance_mi(card_slot());
  CMPIInstanceMI* chips = instance_mi(chip_slot());
  std::atomic<int> failures{0};
  auto worker = [&](CMPIInstanceMI* mi, const char* class_name, size_t expected) {
    for (int round = 0; round < 15; ++round) {
      CMPIObjectPath* class_path = on_host::new_path(kNs, class_name);
      on_host::Result result;
      CMPIStatus rc = mi->ft->enumerateInstanceNames(mi, context_, result.get(), class_path);
      // returned() is built on its first call from everything the enumeration delivered into this
      // round's fresh Result.
      if (rc.rc != CMPI_RC_OK || result.returned().paths.size() != expected) ++failures;
      CMRelease(class_path);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back(worker, cards, "NRVTAVO_Card", 20u);
    threads.emplace_back(worker, chips, "NRVTAVO_Chip", 1u);
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// A plain test with no fixture, so no frame is pushed: up-calls answer null or -1, and pop on the
// empty stack returns null.
TEST(Thread_Stack, UpCallsWithoutAContextFail) {
  std::string user;
  EXPECT_EQ(Thread_Context::top(), nullptr);
  EXPECT_FALSE(cimom::get_username(user));
  EXPECT_EQ(cimom::get_instance("root/x", nullptr), nullptr);
  EXPECT_EQ(cimom::delete_instance("root/x", nullptr), -1);
  EXPECT_EQ(Thread_Context::pop(), nullptr);
}

}  // namespace
}  // namespace test
