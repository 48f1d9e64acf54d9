// A thread's computer-based-training hooks and subclassed controls, as the
// add-in's dialog hooks use them: written against the SDK's API only.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"ZelwinThreadHookTestWindow";

struct HookEvent {
  int hook;  // 1 the older hook, 2 the newer
  int code;
  HWND window;
  HWND previouslyActive;
  bool operator==(const HookEvent&) const = default;
};

std::vector<HookEvent>& Events() {
  static std::vector<HookEvent> events;
  return events;
}

HHOOK g_older = nullptr;
HHOOK g_newer = nullptr;
bool g_newerUnhooksItself = false;

bool Watched(int code) { return code == HCBT_ACTIVATE || code == HCBT_DESTROYWND; }

void Record(int hook, int code, WPARAM wParam, LPARAM lParam) {
  if (!Watched(code)) return;
  HWND previous = nullptr;
  if (code == HCBT_ACTIVATE && lParam) previous = reinterpret_cast<const CBTACTIVATESTRUCT*>(lParam)->hWndActive;
  Events().push_back({hook, code, reinterpret_cast<HWND>(wParam), previous});
}

LRESULT CALLBACK OlderHook(int code, WPARAM wParam, LPARAM lParam) {
  Record(1, code, wParam, lParam);
  return CallNextHookEx(g_older, code, wParam, lParam);
}

LRESULT CALLBACK NewerHook(int code, WPARAM wParam, LPARAM lParam) {
  Record(2, code, wParam, lParam);
  if (g_newerUnhooksItself && Watched(code)) {
    UnhookWindowsHookEx(g_newer);
    g_newerUnhooksItself = false;
  }
  return CallNextHookEx(g_newer, code, wParam, lParam);
}

// The events for one of the test's windows.
std::vector<HookEvent> EventsFor(HWND window) {
  std::vector<HookEvent> found;
  std::copy_if(Events().begin(), Events().end(), std::back_inserter(found),
               [&](const HookEvent& event) { return event.window == window; });
  return found;
}

class ThreadHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events().clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    if (g_newer) UnhookWindowsHookEx(g_newer);
    if (g_older) UnhookWindowsHookEx(g_older);
    g_newer = g_older = nullptr;
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    EXPECT_TRUE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
  }

  HWND Create(const wchar_t* className = kClassName, DWORD style = WS_POPUP, HWND parent = nullptr, int id = 0) {
    HWND hwnd = CreateWindowExW(0, className, L"", style, 0, 0, 100, 100, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr) << GetLastError();
    if (hwnd && !(style & WS_CHILD)) created_.push_back(hwnd);
    return hwnd;
  }

  std::vector<HWND> created_;
};

TEST_F(ThreadHooksTest, AThreadsHookHearsOfActivationAndDestructionAndPassesThemOn) {
  HWND first = Create();
  SetActiveWindow(first);
  g_older = SetWindowsHookExW(WH_CBT, OlderHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_older, nullptr) << GetLastError();
  g_newer = SetWindowsHookExW(WH_CBT, NewerHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_newer, nullptr) << GetLastError();

  HWND second = Create();
  SetActiveWindow(second);
  const std::vector<HookEvent> activation = EventsFor(second);
  ASSERT_EQ(activation.size(), 2u);
  EXPECT_EQ(activation[0], (HookEvent{2, HCBT_ACTIVATE, second, first})) << "the newer hook first";
  EXPECT_EQ(activation[1], (HookEvent{1, HCBT_ACTIVATE, second, first}));

  DestroyWindow(second);
  const std::vector<HookEvent> destruction = EventsFor(second);
  ASSERT_EQ(destruction.size(), 4u);
  EXPECT_EQ(destruction[2].code, HCBT_DESTROYWND);
  EXPECT_EQ(destruction[3], (HookEvent{1, HCBT_DESTROYWND, second, nullptr}));
}

TEST_F(ThreadHooksTest, AHookThatRemovesItselfStillPassesTheEventOnAndHearsNoMore) {
  g_older = SetWindowsHookExW(WH_CBT, OlderHook, nullptr, GetCurrentThreadId());
  g_newer = SetWindowsHookExW(WH_CBT, NewerHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_older && g_newer);
  g_newerUnhooksItself = true;
  HWND first = Create();
  SetActiveWindow(first);
  g_newer = nullptr;
  HWND second = Create();
  SetActiveWindow(second);
  const std::vector<HookEvent> removing = EventsFor(first);
  ASSERT_EQ(removing.size(), 2u);
  EXPECT_EQ(removing[0].hook, 2);
  EXPECT_EQ(removing[1].hook, 1) << "handed on after its removal";
  const std::vector<HookEvent> later = EventsFor(second);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].hook, 1);

  ASSERT_TRUE(UnhookWindowsHookEx(g_older));
  g_older = nullptr;
  Events().clear();
  DestroyWindow(second);
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(UnhookWindowsHookEx(g_older)) << "a removed hook is gone";
}

// A subclassed control's procedure sees what the program sends it, and the
// control works on when the procedure hands every message on.
std::vector<UINT>& SubclassSaw() {
  static std::vector<UINT> seen;
  return seen;
}
WNDPROC g_previous = nullptr;

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT || (message >= CB_ADDSTRING && message <= CB_SETCURSEL)) SubclassSaw().push_back(message);
  return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(ThreadHooksTest, ASubclassedEditAndComboBoxSeeTextsAndListMessagesAndGetTheirProcedureBack) {
  HWND dialog = Create();
  HWND edit = Create(L"Edit", WS_CHILD | WS_VISIBLE, dialog, 1148);
  HWND combo = Create(L"ComboBox", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, dialog, 1136);
  ASSERT_TRUE(edit && combo);
  for (HWND control : {edit, combo}) {
    SCOPED_TRACE(control == edit ? "edit" : "combo box");
    SubclassSaw().clear();
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    g_previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    EXPECT_EQ(g_previous, own);
    if (control == edit) {
      SetWindowTextW(edit, L"Part.qpt");
      SetDlgItemTextW(dialog, 1148, L"Other.qpt");
      wchar_t text[32] = {};
      GetWindowTextW(edit, text, 32);
      EXPECT_STREQ(text, L"Other.qpt");
      EXPECT_EQ(SubclassSaw(), (std::vector<UINT>{WM_SETTEXT, WM_SETTEXT}));
    } else {
      EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Part (*.qpt)")), 0);
      EXPECT_EQ(SendDlgItemMessageW(dialog, 1136, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Assembly (*.qam)")), 1);
      EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
      EXPECT_EQ(SubclassSaw(),
                (std::vector<UINT>{CB_ADDSTRING, CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, CB_GETCOUNT}));
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)), own);
  }
}

}  // namespace
