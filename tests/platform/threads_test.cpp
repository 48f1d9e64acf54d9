// Threads, events and the waits on them, including the wait that also wakes
// for the calling thread's messages.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "apartment_support.h"

namespace {

using apartment_support::kPatience;
using apartment_support::StartThread;

// A short time-out for the waits that must run out; a little less is
// measured, as Windows may end a wait up to a clock tick early.
constexpr DWORD kShortWait = 40;
constexpr auto kShortestElapsed = std::chrono::milliseconds(kShortWait - 16);

// Closes a handle at the end of a case.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

TEST(ThreadTest, ASuspendedThreadRunsOnlyWhenResumedAndEndsWithItsExitCode) {
  std::atomic<DWORD> ranAs{0};
  DWORD threadId = 0;
  Handle thread(StartThread(
      [&]() -> DWORD {
        ranAs = GetCurrentThreadId();
        return 0xC0FFEE;
      },
      CREATE_SUSPENDED, &threadId));
  ASSERT_NE(thread.get(), nullptr);
  EXPECT_NE(threadId, 0u);
  EXPECT_EQ(GetThreadId(thread.get()), threadId);

  EXPECT_EQ(WaitForSingleObject(thread.get(), kShortWait), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ranAs, 0u);
  DWORD exitCode = 0;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &exitCode));
  EXPECT_EQ(exitCode, static_cast<DWORD>(STILL_ACTIVE));

  EXPECT_EQ(ResumeThread(thread.get()), 1u);  // the previous suspend count
  ASSERT_EQ(WaitForSingleObject(thread.get(), kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(ranAs, threadId);  // the id that CreateThread answered is the thread's own
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &exitCode));
  EXPECT_EQ(exitCode, 0xC0FFEEu);
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));  // stays signalled
  EXPECT_EQ(ResumeThread(thread.get()), 0u);
}

TEST(ThreadTest, AClosedHandleNamesNothing) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

struct EventCase {
  const char* name;
  BOOL manualReset;
  BOOL initiallySet;
  bool setBeforeWaits;
  std::vector<DWORD> waits;  // WaitForSingleObject(event, 0), one after another
};

class EventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTest, WaitsSeeTheEventsState) {
  const EventCase& c = GetParam();
  Handle event(CreateEventW(nullptr, c.manualReset, c.initiallySet, nullptr));
  ASSERT_NE(event.get(), nullptr);
  if (c.setBeforeWaits) {
    ASSERT_TRUE(SetEvent(event.get()));
  }
  std::vector<DWORD> seen;
  for (std::size_t i = 0; i < c.waits.size(); ++i) seen.push_back(WaitForSingleObject(event.get(), 0));
  EXPECT_EQ(seen, c.waits);
  ASSERT_TRUE(ResetEvent(event.get()));
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

constexpr DWORD kSet = WAIT_OBJECT_0;
constexpr DWORD kUnset = WAIT_TIMEOUT;

INSTANTIATE_TEST_SUITE_P(
    States, EventTest,
    ::testing::Values(EventCase{"ManualStaysSetForEveryWait", TRUE, FALSE, true, {kSet, kSet, kSet}},
                      EventCase{"AutoResetReleasesOneWait", FALSE, FALSE, true, {kSet, kUnset}},
                      EventCase{"ManualStartsSet", TRUE, TRUE, false, {kSet, kSet}},
                      EventCase{"AutoResetStartsSet", FALSE, TRUE, false, {kSet, kUnset}},
                      EventCase{"UnsetTimesOut", TRUE, FALSE, false, {kUnset}}),
    [](const auto& info) { return info.param.name; });

TEST(WaitTest, ATimedWaitRunsOutAfterItsTime) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), kShortWait), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kShortestElapsed);
}

// Two threads wait for one auto-reset event: each SetEvent releases one.
TEST(WaitTest, AnAutoResetEventReleasesOneWaiterPerSet) {
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const auto waiter = [&]() -> DWORD { return WaitForSingleObject(event.get(), kPatience); };
  Handle first(StartThread(waiter));
  Handle second(StartThread(waiter));
  const HANDLE both[] = {first.get(), second.get()};

  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kShortWait), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(SetEvent(event.get()));
  const DWORD ended = WaitForMultipleObjects(2, both, FALSE, kPatience);
  ASSERT_LT(ended, WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kShortWait), static_cast<DWORD>(WAIT_TIMEOUT));  // one still waits
  ASSERT_TRUE(SetEvent(event.get()));
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
  for (HANDLE thread : both) {
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(WAIT_OBJECT_0));  // each waiter's wait succeeded
  }
}

// What happens on another thread while the test thread waits with
// MsgWaitForMultipleObjects for one event.
enum class Meanwhile { kNothing, kEventSet, kMessagePosted };

struct MessageWaitCase {
  const char* name;
  Meanwhile meanwhile;
  DWORD wakeMask;
  DWORD expected;  // WAIT_OBJECT_0 + 1 is the queue
};

class MessageWaitTest : public ::testing::TestWithParam<MessageWaitCase> {
 protected:
  void SetUp() override {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the test thread's queue exists
  }
  void TearDown() override { apartment_support::DispatchWaiting(); }
};

TEST_P(MessageWaitTest, WakesForTheEventOrForNewMessages) {
  const MessageWaitCase& c = GetParam();
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const DWORD waiting = GetCurrentThreadId();
  Handle actor(StartThread([&]() -> DWORD {
    if (c.meanwhile == Meanwhile::kEventSet) return SetEvent(event.get());
    if (c.meanwhile == Meanwhile::kMessagePosted) return PostThreadMessageW(waiting, WM_APP, 7, 0);
    return TRUE;
  }));
  ASSERT_NE(actor.get(), nullptr);
  const HANDLE handles[] = {event.get()};
  const DWORD timeout = c.expected == WAIT_TIMEOUT ? kShortWait : kPatience;
  EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, timeout, c.wakeMask), c.expected);
  ASSERT_EQ(WaitForSingleObject(actor.get(), kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD acted = FALSE;
  ASSERT_TRUE(GetExitCodeThread(actor.get(), &acted));
  EXPECT_TRUE(acted);
  if (c.meanwhile == Meanwhile::kMessagePosted) {
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_REMOVE));  // the message waits in the queue
    EXPECT_EQ(message.wParam, 7u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, MessageWaitTest,
    ::testing::Values(
        MessageWaitCase{"TimesOutWhenNothingHappens", Meanwhile::kNothing, QS_ALLINPUT, WAIT_TIMEOUT},
        MessageWaitCase{"WakesForTheEvent", Meanwhile::kEventSet, QS_ALLINPUT, WAIT_OBJECT_0},
        MessageWaitCase{"WakesForAPostedMessage", Meanwhile::kMessagePosted, QS_ALLINPUT, WAIT_OBJECT_0 + 1},
        MessageWaitCase{"WakesForAPostedMessageWithTheMaskOfAnyInput", Meanwhile::kMessagePosted, 0xFF,
                        WAIT_OBJECT_0 + 1},
        MessageWaitCase{"IgnoresPostedMessagesOutsideTheMask", Meanwhile::kMessagePosted, QS_KEY, WAIT_TIMEOUT}),
    [](const auto& info) { return info.param.name; });

// Messages count as new input until the thread reads its queue: one it has
// looked at and left there does not end a wait again, as on Windows.
TEST(MessageWaitQueueTest, OnlyMessagesPostedSinceTheQueueWasReadWakeTheWait) {
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kShortWait, QS_ALLINPUT),
            static_cast<DWORD>(WAIT_OBJECT_0));  // posted after the last read: new
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kShortWait, QS_ALLINPUT),
            static_cast<DWORD>(WAIT_TIMEOUT));  // still there, but seen
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
}

}  // namespace
