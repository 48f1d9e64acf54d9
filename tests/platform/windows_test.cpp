// Windows, message queues and the thread state of the window manager.

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"ZelwinPlatformTestWindow";
constexpr LRESULT kAnswer = 0x5A;
constexpr UINT kAsk = WM_APP + 1;  // answered with kAnswer

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  bool operator==(const Seen&) const = default;
};

// What the window procedure saw, for the messages the tests look at (Windows
// sends more, such as WM_NCCREATE, that these tests ignore).
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

bool Watched(UINT message) {
  return message == WM_CREATE || message == WM_DESTROY || message == WM_ENABLE || message >= WM_USER;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Watched(message)) Log().push_back({hwnd, message, wParam});
  if (message == kAsk) return kAnswer;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }

  void TearDown() override {
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
  }

  HWND Create(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, const wchar_t* title = L"") {
    HWND hwnd = CreateWindowExW(0, kClassName, title, style, 0, 0, 100, 100, parent, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    EXPECT_NE(hwnd, nullptr) << GetLastError();
    if (hwnd) created_.push_back(hwnd);
    return hwnd;
  }

  // Takes and dispatches every message waiting on the thread's queue.
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  std::vector<HWND> created_;
};

TEST_F(WindowsTest, CreatedWindowBelongsToItsThreadAndFitsA32BitInteger) {
  HWND hwnd = Create();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(Log(), (std::vector<Seen>{{hwnd, WM_CREATE, 0}}));
  EXPECT_LT(reinterpret_cast<ULONG_PTR>(hwnd), 0x80000000ull);
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());
}

TEST_F(WindowsTest, UnknownClassCreatesNothing) {
  EXPECT_EQ(CreateWindowExW(0, L"ZelwinNoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr),
            nullptr);
}

TEST_F(WindowsTest, DestroyingAParentTellsItFirstThenItsChildren) {
  HWND parent = Create();
  HWND child = Create(WS_CHILD, parent);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(Log(), (std::vector<Seen>{{parent, WM_DESTROY, 0}, {child, WM_DESTROY, 0}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowsTest, ParentIsTheParentOfAChildAndTheOwnerOfAPopup) {
  HWND top = Create();
  HWND child = Create(WS_CHILD, top);
  HWND popup = Create(WS_POPUP, top);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetParent(top), nullptr);
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderThroughTheirWindow) {
  HWND first = Create();
  HWND second = Create();
  Log().clear();
  ASSERT_TRUE(PostMessageW(first, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(second, WM_USER + 2, 2, 0));
  ASSERT_TRUE(PostMessageW(first, WM_USER + 3, 3, 0));
  Pump();
  EXPECT_EQ(Log(), (std::vector<Seen>{{first, WM_USER + 1, 1}, {second, WM_USER + 2, 2}, {first, WM_USER + 3, 3}}));
}

TEST_F(WindowsTest, QuitEndsTheMessageLoopAfterThePostedMessages) {
  HWND hwnd = Create();
  Log().clear();
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
  PostQuitMessage(7);
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0));
  MSG message;
  std::vector<UINT> seen;
  BOOL result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    seen.push_back(message.message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1}));
  EXPECT_EQ(Log(), (std::vector<Seen>{{hwnd, WM_USER, 0}}));  // the thread message reached no window
}

TEST_F(WindowsTest, FiltersSelectByWindowAndRange) {
  HWND first = Create();
  HWND second = Create();
  ASSERT_TRUE(PostMessageW(first, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageW(second, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageW(first, WM_USER + 3, 0, 0));

  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, second, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_EQ(GetMessageW(&message, nullptr, WM_USER + 3, WM_USER + 3), TRUE);
  EXPECT_EQ(message.hwnd, first);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 3));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));  // the peek without removal left it
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, GetMessageRefusesAFilterThatIsNoWindow) {
  HWND gone = Create();
  DestroyWindow(gone);
  MSG message;
  EXPECT_EQ(GetMessageW(&message, gone, 0, 0), -1);
}

TEST_F(WindowsTest, SendMessageCallsTheWindowProcedureAtOnce) {
  HWND hwnd = Create();
  Log().clear();
  EXPECT_EQ(SendMessageW(hwnd, kAsk, 5, 0), kAnswer);
  EXPECT_EQ(Log(), (std::vector<Seen>{{hwnd, kAsk, 5}}));
}

TEST_F(WindowsTest, EnableWindowAnswersThePreviousStateAndTellsOnlyChanges) {
  HWND hwnd = Create();
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  Log().clear();
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));  // it was enabled
  EXPECT_TRUE(EnableWindow(hwnd, FALSE));   // it was disabled
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_EQ(Log(), (std::vector<Seen>{{hwnd, WM_ENABLE, FALSE}, {hwnd, WM_ENABLE, TRUE}}));

  HWND disabled = Create(WS_OVERLAPPEDWINDOW | WS_DISABLED);
  EXPECT_FALSE(IsWindowEnabled(disabled));
}

TEST_F(WindowsTest, ActiveAndForegroundWindowsFollowTheirSetters) {
  HWND first = Create();
  HWND second = Create();
  SetActiveWindow(first);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(SetActiveWindow(second), first);
  EXPECT_EQ(GetActiveWindow(), second);

  ASSERT_TRUE(SetForegroundWindow(first));
  EXPECT_EQ(GetForegroundWindow(), first);
  HWND gone = Create();
  DestroyWindow(gone);
  EXPECT_FALSE(SetForegroundWindow(gone));
  EXPECT_EQ(GetForegroundWindow(), first);
}

TEST_F(WindowsTest, WindowTextRoundTripsAndTruncates) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, nullptr, L"Initial");
  wchar_t text[16];
  EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 7);
  EXPECT_EQ(std::wstring(text), L"Initial");
  ASSERT_TRUE(SetWindowTextW(hwnd, L"Velstrom"));
  EXPECT_EQ(GetWindowTextW(hwnd, text, 4), 3);
  EXPECT_EQ(std::wstring(text), L"Vel");
}

// A thread that runs a message loop until WM_QUIT, with a window of its own.
class LoopThread {
 public:
  LoopThread() {
    thread_ = std::thread([this] {
      HWND hwnd = CreateWindowExW(0, kClassName, L"worker", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
      {
        std::lock_guard<std::mutex> lock(guard_);
        id_ = GetCurrentThreadId();
        hwnd_ = hwnd;
      }
      ready_.notify_all();
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        std::lock_guard<std::mutex> lock(guard_);
        received_.push_back({message.hwnd, message.message, message.wParam});
      }
      DestroyWindow(hwnd);
    });
    std::unique_lock<std::mutex> lock(guard_);
    ready_.wait(lock, [this] { return id_ != 0; });
  }
  ~LoopThread() {
    if (thread_.joinable()) Stop();
  }

  DWORD Id() const { return id_; }
  HWND Window() const { return hwnd_; }

  std::vector<Seen> Stop() {
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    thread_.join();
    return received_;
  }

 private:
  std::mutex guard_;
  std::condition_variable ready_;
  DWORD id_ = 0;
  HWND hwnd_ = nullptr;
  std::vector<Seen> received_;
  std::thread thread_;
};

TEST_F(WindowsTest, MessagesForAnotherThreadWaitInItsQueue) {
  LoopThread worker;
  ASSERT_NE(worker.Window(), nullptr);
  EXPECT_NE(worker.Id(), GetCurrentThreadId());
  EXPECT_EQ(GetWindowThreadProcessId(worker.Window(), nullptr), worker.Id());
  ASSERT_TRUE(PostMessageW(worker.Window(), WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostThreadMessageW(worker.Id(), WM_USER + 2, 2, 0));
  EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), worker.Id(), TRUE));
  EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), worker.Id(), FALSE));
  const std::vector<Seen> expected = {{worker.Window(), WM_USER + 1, 1}, {nullptr, WM_USER + 2, 2}};
  EXPECT_EQ(worker.Stop(), expected);
}

TEST_F(WindowsTest, AThreadThatEndedTakesNoMessages) {
  DWORD ended = 0;
  std::thread([&] {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
    ended = GetCurrentThreadId();
  }).join();
  EXPECT_FALSE(PostThreadMessageW(ended, WM_USER, 0, 0));
  EXPECT_FALSE(AttachThreadInput(GetCurrentThreadId(), ended, TRUE));
}

TEST(ClockTest, TickCountNeverRunsBackwards) {
  const ULONGLONG first = GetTickCount64();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const ULONGLONG second = GetTickCount64();
  EXPECT_GE(second, first + 15);
  EXPECT_LT(second, first + 5000);
}

}  // namespace
