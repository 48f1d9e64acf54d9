// Thread hooks: a computer-based-training hook of the calling thread hears
// a top-level window become active and a window go, newest hook first, each
// passing the event on with CallNextHookEx; a hook may remove itself while
// it runs.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"ZelwinHookTestWindow";

struct Heard {
  int hook;  // which of the test's hooks
  int code;
  HWND window;
  bool operator==(const Heard&) const = default;
};

std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}

HHOOK g_first = nullptr;
HHOOK g_second = nullptr;
// The second hook takes itself out at the next event it hears.
bool g_secondLeaves = false;

bool Watched(int code) { return code == HCBT_ACTIVATE || code == HCBT_DESTROYWND; }

LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
  if (Watched(code)) Log().push_back({1, code, reinterpret_cast<HWND>(wParam)});
  return CallNextHookEx(g_first, code, wParam, lParam);
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
  if (Watched(code)) Log().push_back({2, code, reinterpret_cast<HWND>(wParam)});
  const HHOOK self = g_second;
  if (g_secondLeaves && Watched(code)) {
    UnhookWindowsHookEx(g_second);
    g_second = nullptr;
  }
  return CallNextHookEx(self, code, wParam, lParam);
}

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    g_secondLeaves = false;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }

  void TearDown() override {
    for (HHOOK* hook : {&g_first, &g_second}) {
      if (*hook != nullptr) UnhookWindowsHookEx(*hook);
      *hook = nullptr;
    }
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
  }

  HWND Create() {
    HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr) << GetLastError();
    if (hwnd) created_.push_back(hwnd);
    return hwnd;
  }

  static std::vector<Heard> HeardOf(HWND window) {
    std::vector<Heard> heard;
    for (const Heard& entry : Log()) {
      if (entry.window == window) heard.push_back(entry);
    }
    return heard;
  }

  std::vector<HWND> created_;
};

TEST_F(HooksTest, HearsActivationAndDestructionNewestFirst) {
  g_first = SetWindowsHookExW(WH_CBT, FirstHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_first, nullptr) << GetLastError();
  g_second = SetWindowsHookExW(WH_CBT, SecondHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_second, nullptr) << GetLastError();

  const HWND window = Create();
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_EQ(GetActiveWindow(), window);
  const std::vector<Heard> activation{{2, HCBT_ACTIVATE, window}, {1, HCBT_ACTIVATE, window}};
  EXPECT_EQ(HeardOf(window), activation);

  Log().clear();
  EXPECT_TRUE(DestroyWindow(window));
  const std::vector<Heard> destruction{{2, HCBT_DESTROYWND, window}, {1, HCBT_DESTROYWND, window}};
  EXPECT_EQ(HeardOf(window), destruction);
}

TEST_F(HooksTest, AHookThatRemovesItselfStillPassesTheEventOn) {
  g_first = SetWindowsHookExW(WH_CBT, FirstHook, nullptr, GetCurrentThreadId());
  g_second = SetWindowsHookExW(WH_CBT, SecondHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_second, nullptr);
  g_secondLeaves = true;

  const HWND window = Create();
  ShowWindow(window, SW_SHOWNORMAL);
  const std::vector<Heard> activation{{2, HCBT_ACTIVATE, window}, {1, HCBT_ACTIVATE, window}};
  EXPECT_EQ(HeardOf(window), activation);

  Log().clear();
  EXPECT_TRUE(DestroyWindow(window));
  const std::vector<Heard> destruction{{1, HCBT_DESTROYWND, window}};
  EXPECT_EQ(HeardOf(window), destruction);
}

TEST_F(HooksTest, ARemovedHookHearsNothingAndCannotBeRemovedTwice) {
  g_first = SetWindowsHookExW(WH_CBT, FirstHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_first, nullptr);
  EXPECT_TRUE(UnhookWindowsHookEx(g_first));
  EXPECT_FALSE(UnhookWindowsHookEx(g_first));
  g_first = nullptr;

  const HWND window = Create();
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(HeardOf(window).empty());
}

}  // namespace
