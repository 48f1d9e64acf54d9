// A subclassed control's procedure sees what the program sends it (texts,
// combo box list messages, also through the dialog's item functions), and
// the control works on when the procedure hands every message on: what the
// add-in's dialog hooks rely on, written against the SDK's API only.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"ZelwinSubclassTestWindow";

std::vector<UINT>& SubclassSaw() {
  static std::vector<UINT> seen;
  return seen;
}
WNDPROC g_previous = nullptr;

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT || (message >= CB_ADDSTRING && message <= CB_SETCURSEL)) SubclassSaw().push_back(message);
  return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

class SubclassedControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    dialog_ = Create(kClassName, WS_POPUP, nullptr, 0);
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    EXPECT_TRUE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
  }
  static HWND Create(const wchar_t* className, DWORD style, HWND parent, int id) {
    HWND hwnd = CreateWindowExW(0, className, L"", style, 0, 0, 100, 100, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr) << GetLastError();
    return hwnd;
  }
  HWND dialog_ = nullptr;
};

TEST_F(SubclassedControlsTest, AnEditAndAComboBoxSeeTextsAndListMessagesAndGetTheirProcedureBack) {
  HWND edit = Create(L"Edit", WS_CHILD | WS_VISIBLE, dialog_, 1148);
  HWND combo = Create(L"ComboBox", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, dialog_, 1136);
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
      SetDlgItemTextW(dialog_, 1148, L"Other.qpt");
      wchar_t text[32] = {};
      GetWindowTextW(edit, text, 32);
      EXPECT_STREQ(text, L"Other.qpt");
      EXPECT_EQ(SubclassSaw(), (std::vector<UINT>{WM_SETTEXT, WM_SETTEXT}));
    } else {
      EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Part (*.qpt)")), 0);
      EXPECT_EQ(SendDlgItemMessageW(dialog_, 1136, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Assembly (*.qam)")), 1);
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
