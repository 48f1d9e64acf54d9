// The dialog manager: a modal dialog from its template, its controls and the
// messages that drive them, as Windows runs them. Each dialog here answers
// itself: once it is shown (WM_SHOWWINDOW) it posts itself a step, which
// acts as the user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/TestDialogIds.h"

namespace {

constexpr UINT kStep = WM_APP + 7;

struct Command {
  int id;
  int code;
  HWND control;
  bool operator==(const Command&) const = default;
};

// One run of the test dialog: what its procedure does and what it saw.
struct Session {
  std::function<void(HWND)> step = [](HWND dialog) { EndDialog(dialog, IDCANCEL); };
  std::function<INT_PTR(HWND)> init = [](HWND) -> INT_PTR { return TRUE; };
  HWND suggestedFocus = nullptr;  // WM_INITDIALOG's wParam
  int timesShown = 0;
  std::vector<Command> commands;
};

INT_PTR CALLBACK SessionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      session = reinterpret_cast<Session*>(lParam);
      session->suggestedFocus = reinterpret_cast<HWND>(wParam);
      return session->init(dialog);
    case WM_SHOWWINDOW:
      if (wParam && ++session->timesShown == 1) PostMessageW(dialog, kStep, 0, 0);
      return FALSE;
    case kStep:
      session->step(dialog);
      return TRUE;
    case WM_COMMAND: {
      // Windows also reports focus changes here (EN_SETFOCUS ...); the cases
      // look at clicks.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      const int id = LOWORD(wParam);
      session->commands.push_back({id, HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR RunDialog(Session& session, HWND owner = nullptr) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(ZEL_IDD_TEST), RT_DIALOG);
  EXPECT_NE(found, nullptr);
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(loaded ? LockResource(loaded) : nullptr);
  if (!dialogTemplate) return -2;
  return DialogBoxIndirectParamW(module, dialogTemplate, owner, SessionProc, reinterpret_cast<LPARAM>(&session));
}

std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

LRESULT Check(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0); }

TEST(DialogTest, EndsWithWhatEndDialogGaveAndHandsTheParameterToInit) {
  Session session;
  session.step = [](HWND dialog) { EndDialog(dialog, 4711); };
  EXPECT_EQ(RunDialog(session), 4711);
  EXPECT_EQ(session.timesShown, 1);
}

TEST(DialogTest, EndDialogDuringInitEndsItBeforeItIsShown) {
  Session session;
  session.init = [](HWND dialog) -> INT_PTR {
    EndDialog(dialog, 42);
    return TRUE;
  };
  EXPECT_EQ(RunDialog(session), 42);
  EXPECT_EQ(session.timesShown, 0);
}

TEST(DialogTest, BuildsTheControlsOfTheTemplate) {
  struct Expected {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    DWORD typeBits;  // the low word of the style
  };
  const Expected expected[] = {
      {ZEL_IDC_TEST_LABEL, L"Static", L"Name:", SS_LEFT},
      {ZEL_IDC_TEST_NAME, L"Edit", L"", ES_AUTOHSCROLL},
      {ZEL_IDC_TEST_REMEMBER, L"Button", L"Remember", BS_AUTOCHECKBOX},
      {ZEL_IDC_TEST_RED, L"Button", L"Red", BS_AUTORADIOBUTTON},
      {ZEL_IDC_TEST_COLOURS, L"ComboBox", L"", CBS_DROPDOWNLIST},
      {ZEL_IDC_TEST_APPLY, L"Button", L"Apply", BS_PUSHBUTTON},
      {IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON},
      {IDCANCEL, L"Button", L"Cancel", BS_PUSHBUTTON},
  };
  Session session;
  session.step = [&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), L"Test dialog");
    EXPECT_EQ(GetWindowContextHelpId(dialog), static_cast<DWORD>(ZEL_IDD_TEST)) << "the description's template id";
    EXPECT_EQ(StyleOf(dialog) & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(IsWindowVisible(dialog));
    for (const Expected& control : expected) {
      SCOPED_TRACE(control.id);
      const HWND window = GetDlgItem(dialog, control.id);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(GetDlgCtrlID(window), control.id);
      EXPECT_EQ(GetParent(window), dialog);
      EXPECT_EQ(ClassOf(window), control.className);
      EXPECT_EQ(TextOf(window), control.text);
      EXPECT_EQ(StyleOf(window) & 0xFFFF, control.typeBits);
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_TRUE(IsWindowEnabled(window));
    }
    EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
    EndDialog(dialog, IDOK);
  };
  EXPECT_EQ(RunDialog(session), IDOK);
}

TEST(DialogTest, ControlsStandWhereTheTemplatePutsThemInDialogUnits) {
  Session session;
  session.step = [](HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    RECT size{0, 0, 180, 100};
    MapDialogRect(dialog, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    RECT placed;
    GetWindowRect(GetDlgItem(dialog, ZEL_IDC_TEST_NAME), &placed);
    ScreenToClient(dialog, reinterpret_cast<LPPOINT>(&placed.left));
    ScreenToClient(dialog, reinterpret_cast<LPPOINT>(&placed.right));
    RECT wanted{50, 7, 50 + 120, 7 + 12};
    MapDialogRect(dialog, &wanted);
    EXPECT_EQ(placed.left, wanted.left);
    EXPECT_EQ(placed.top, wanted.top);
    EXPECT_EQ(placed.right, wanted.right);
    EXPECT_EQ(placed.bottom, wanted.bottom);
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
}

TEST(DialogTest, TrueFromInitFocusesTheFirstTabStop) {
  Session session;
  int focused = 0;
  session.step = [&](HWND dialog) {
    const HWND focus = GetFocus();
    focused = GetDlgCtrlID(focus);
    EXPECT_EQ(session.suggestedFocus, focus);
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), focus);
    EXPECT_EQ(GetNextDlgTabItem(dialog, focus, FALSE), GetDlgItem(dialog, ZEL_IDC_TEST_REMEMBER));
    EXPECT_EQ(GetNextDlgTabItem(dialog, focus, TRUE), GetDlgItem(dialog, IDCANCEL)) << "wraps around";
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
  EXPECT_EQ(focused, ZEL_IDC_TEST_NAME);
}

TEST(DialogTest, FalseFromInitKeepsTheFocusThatInitSet) {
  Session session;
  session.init = [](HWND dialog) -> INT_PTR {
    SetFocus(GetDlgItem(dialog, ZEL_IDC_TEST_APPLY));
    return FALSE;
  };
  int focused = 0;
  session.step = [&](HWND dialog) {
    focused = GetDlgCtrlID(GetFocus());
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
  EXPECT_EQ(focused, ZEL_IDC_TEST_APPLY);
}

TEST(DialogTest, ClickingAnAutomaticRadioButtonChecksItAndClearsItsGroup) {
  Session session;
  session.step = [&](HWND dialog) {
    CheckRadioButton(dialog, ZEL_IDC_TEST_RED, ZEL_IDC_TEST_BLUE, ZEL_IDC_TEST_RED);
    CheckDlgButton(dialog, ZEL_IDC_TEST_REMEMBER, BST_CHECKED);
    SendDlgItemMessageW(dialog, ZEL_IDC_TEST_GREEN, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(dialog, ZEL_IDC_TEST_RED), BST_UNCHECKED);
    EXPECT_EQ(Check(dialog, ZEL_IDC_TEST_GREEN), BST_CHECKED);
    EXPECT_EQ(Check(dialog, ZEL_IDC_TEST_BLUE), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, ZEL_IDC_TEST_REMEMBER), static_cast<UINT>(BST_CHECKED)) << "another group";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, ZEL_IDC_TEST_GREEN)) << "a click focuses the button";
    SendDlgItemMessageW(dialog, ZEL_IDC_TEST_REMEMBER, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(dialog, ZEL_IDC_TEST_REMEMBER), BST_UNCHECKED);
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
  const std::vector<int> clicked = {ZEL_IDC_TEST_GREEN, ZEL_IDC_TEST_REMEMBER};
  ASSERT_EQ(session.commands.size(), clicked.size());
  for (std::size_t i = 0; i < clicked.size(); ++i) {
    EXPECT_EQ(session.commands[i].id, clicked[i]);
    EXPECT_EQ(session.commands[i].code, BN_CLICKED);
    EXPECT_NE(session.commands[i].control, nullptr);
  }
}

TEST(DialogTest, SetDefIdMovesTheDefaultButtonStyle) {
  Session session;
  session.step = [&](HWND dialog) {
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendDlgItemMessageW(dialog, ZEL_IDC_TEST_APPLY, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID)) << "a style is no default id";
    SendDlgItemMessageW(dialog, ZEL_IDC_TEST_APPLY, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(dialog, DM_SETDEFID, ZEL_IDC_TEST_APPLY, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(ZEL_IDC_TEST_APPLY, DC_HASDEFID));
    EXPECT_EQ(StyleOf(GetDlgItem(dialog, ZEL_IDC_TEST_APPLY)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(StyleOf(GetDlgItem(dialog, IDOK)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    SendDlgItemMessageW(dialog, IDOK, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(StyleOf(GetDlgItem(dialog, IDOK)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
}

TEST(DialogTest, ClosingTheDialogIsItsCancelCommand) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"the close box", WM_SYSCOMMAND, SC_CLOSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.step = [&](HWND dialog) { SendMessageW(dialog, c.message, c.wParam, 0); };
    EXPECT_EQ(RunDialog(session), IDCANCEL);
    ASSERT_EQ(session.commands.size(), 1u);
    EXPECT_EQ(session.commands[0].id, IDCANCEL);
    EXPECT_EQ(session.commands[0].code, BN_CLICKED);
  }
}

TEST(DialogTest, TheCloseItemOfTheSystemMenuCanBeGrayed) {
  Session session;
  session.step = [&](HWND dialog) {
    const HMENU menu = GetSystemMenu(dialog, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(IsMenu(menu));
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED,
              static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 0x1234, MF_BYCOMMAND), static_cast<UINT>(-1)) << "no such item";
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
}

TEST(DialogTest, ControlsCanBeHiddenMovedAndRelabelled) {
  Session session;
  session.step = [&](HWND dialog) {
    const HWND apply = GetDlgItem(dialog, ZEL_IDC_TEST_APPLY);
    EXPECT_NE(ShowWindow(apply, SW_HIDE), FALSE) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(apply));
    EXPECT_EQ(StyleOf(apply) & WS_VISIBLE, 0u);
    EXPECT_EQ(ShowWindow(apply, SW_SHOW), FALSE);
    EXPECT_TRUE(IsWindowVisible(apply));

    RECT before;
    GetWindowRect(apply, &before);
    MoveWindow(apply, 3, 4, 30, 40, TRUE);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    RECT after;
    GetWindowRect(apply, &after);
    EXPECT_EQ(after.left - origin.x, 3);
    EXPECT_EQ(after.top - origin.y, 4);
    EXPECT_EQ(after.right - after.left, 30);
    EXPECT_EQ(after.bottom - after.top, 40);

    EXPECT_TRUE(SetDlgItemTextW(dialog, ZEL_IDC_TEST_APPLY, L"Übernehmen"));
    wchar_t text[32] = {};
    EXPECT_EQ(GetDlgItemTextW(dialog, ZEL_IDC_TEST_APPLY, text, 32), 10u);
    EXPECT_STREQ(text, L"Übernehmen");
    EXPECT_EQ(GetWindowTextLengthW(apply), 10);
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
}

TEST(DialogTest, ComboBoxKeepsItsItemsAndShowsTheSelection) {
  Session session;
  session.step = [&](HWND dialog) {
    const HWND combo = GetDlgItem(dialog, ZEL_IDC_TEST_COLOURS);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Master")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Simplified")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"Detailed")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"master")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), L"Simplified");
    wchar_t item[32] = {};
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 6);
    EXPECT_STREQ(item, L"Master");
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(item)), CB_ERR);
    EndDialog(dialog, IDOK);
  };
  RunDialog(session);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(DialogTest, TheOwnerIsDisabledWhileTheDialogRuns) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OwnerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ZelDialogTestOwner";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND owner = CreateWindowExW(0, windowClass.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                     nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  Session session;
  bool ownerEnabled = true;
  HWND ownerOfDialog = nullptr;
  session.step = [&](HWND dialog) {
    ownerEnabled = IsWindowEnabled(owner) != FALSE;
    ownerOfDialog = GetWindow(dialog, GW_OWNER);
    EndDialog(dialog, IDOK);
  };
  RunDialog(session, owner);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(ownerOfDialog, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
