// The dialog script: it records what each dialog showed, takes the queued
// actions as the user would, refuses what the user could not do, and never
// lets a dialog wait. The dialog is the platform tests' test dialog, driven
// by a plain dialog procedure.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../platform/dialogs/TestDialogIds.h"
#include "sim/host/dialog_script.h"

namespace {

using sim::host::ControlKind;
using sim::host::DialogAction;
using sim::host::DialogScript;

struct Procedure {
  std::function<void(HWND)> init = [](HWND) {};
  bool endOnCancel = true;
  std::vector<int> commands;  // the ids of the notifications taken, in order
};

INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* procedure = reinterpret_cast<Procedure*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<Procedure*>(lParam)->init(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND || !procedure) return FALSE;
  // Of the notifications (Windows also tells of focus changes) the clicks,
  // the edit's change and the combo box's choice.
  const WORD code = HIWORD(wParam);
  if (code != BN_CLICKED && code != EN_CHANGE && code != CBN_SELCHANGE) return FALSE;
  const int id = LOWORD(wParam);
  procedure->commands.push_back(id);
  if (id == IDOK || (id == IDCANCEL && procedure->endOnCancel)) EndDialog(dialog, id);
  return TRUE;
}

INT_PTR ShowTestDialog(Procedure& procedure) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(ZEL_IDD_TEST), RT_DIALOG);
  const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found)));
  return DialogBoxIndirectParamW(module, dialogTemplate, nullptr, TestProc, reinterpret_cast<LPARAM>(&procedure));
}

void AddColours(HWND dialog) {
  for (const wchar_t* colour : {L"Cyan", L"Magenta"}) {
    SendDlgItemMessageW(dialog, ZEL_IDC_TEST_COLOURS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
  }
}

TEST(DialogScriptTest, RecordsWhatTheDialogShowedBeforeEachAction) {
  DialogScript script;
  script.QueueAnswer({DialogAction::Click(ZEL_IDC_TEST_GREEN), DialogAction::Type(ZEL_IDC_TEST_NAME, L"Ada"),
                      DialogAction::Choose(ZEL_IDC_TEST_COLOURS, L"Magenta"), DialogAction::Click(IDOK)});
  Procedure procedure;
  procedure.init = AddColours;
  EXPECT_EQ(ShowTestDialog(procedure), IDOK);

  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  const sim::host::ScriptedDialog& dialog = shown[0];
  EXPECT_TRUE(dialog.scripted);
  EXPECT_TRUE(dialog.refusals.empty());
  ASSERT_EQ(dialog.views.size(), 4u);
  ASSERT_EQ(dialog.actions.size(), 4u);

  const sim::host::DialogView& first = dialog.views[0];
  EXPECT_EQ(first.templateId, ZEL_IDD_TEST);
  EXPECT_EQ(first.caption, L"Test dialog");
  EXPECT_TRUE(first.systemMenu);
  EXPECT_TRUE(first.closeBoxEnabled);
  EXPECT_EQ(first.clientWidth, 180);
  EXPECT_EQ(first.clientHeight, 100);
  ASSERT_EQ(first.controls.size(), 10u);
  const sim::host::ShownControl* name = first.Find(ZEL_IDC_TEST_NAME);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->kind, ControlKind::kEdit);
  EXPECT_TRUE(name->focused);
  EXPECT_EQ(name->rect.left, 50);
  EXPECT_EQ(name->rect.top, 7);
  EXPECT_EQ(name->rect.right, 170);
  EXPECT_EQ(name->rect.bottom, 19);
  EXPECT_TRUE(first.Find(IDOK)->defaultButton);
  EXPECT_FALSE(first.Find(IDCANCEL)->defaultButton);
  EXPECT_EQ(first.Find(ZEL_IDC_TEST_RED)->kind, ControlKind::kRadioButton);
  EXPECT_EQ(first.Find(ZEL_IDC_TEST_REMEMBER)->kind, ControlKind::kCheckBox);
  EXPECT_EQ(first.Find(ZEL_IDC_TEST_LABEL)->kind, ControlKind::kText);
  EXPECT_EQ(first.Find(ZEL_IDC_TEST_COLOURS)->items, (std::vector<std::wstring>{L"Cyan", L"Magenta"}));

  EXPECT_EQ(dialog.views[1].Find(ZEL_IDC_TEST_GREEN)->check, BST_CHECKED);
  EXPECT_EQ(dialog.views[2].Find(ZEL_IDC_TEST_NAME)->text, L"Ada");
  EXPECT_EQ(dialog.views[3].Find(ZEL_IDC_TEST_COLOURS)->text, L"Magenta");
  EXPECT_EQ(procedure.commands, (std::vector<int>{ZEL_IDC_TEST_GREEN, ZEL_IDC_TEST_NAME, ZEL_IDC_TEST_COLOURS, IDOK}))
      << "the click, the edit's change, the choice, OK";
}

TEST(DialogScriptTest, KeysAndTheCloseBoxReachTheDialogAsCommands) {
  struct Case {
    const char* name;
    std::vector<DialogAction> answer;  // none queued: the user presses Esc
    INT_PTR result;
    bool scripted;
  };
  const Case cases[] = {
      {"nothing queued", {}, IDCANCEL, false},
      {"Esc", {DialogAction::Escape()}, IDCANCEL, true},
      {"Enter", {DialogAction::Enter()}, IDOK, true},
      {"close box", {DialogAction::CloseBox()}, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script;
    if (c.scripted) script.QueueAnswer(c.answer);
    Procedure procedure;
    EXPECT_EQ(ShowTestDialog(procedure), c.result);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].scripted, c.scripted);
    EXPECT_EQ(procedure.commands.back(), c.result);
  }
}

TEST(DialogScriptTest, RefusesWhatTheUserCannotDoAndGoesOn) {
  DialogScript script;
  script.QueueAnswer({DialogAction::Click(ZEL_IDC_TEST_APPLY), DialogAction::Click(ZEL_IDC_TEST_RED),
                      DialogAction::CloseBox(), DialogAction::Click(4711),
                      DialogAction::Choose(ZEL_IDC_TEST_COLOURS, L"Ochre"), DialogAction::Click(IDOK)});
  Procedure procedure;
  procedure.init = [](HWND dialog) {
    EnableWindow(GetDlgItem(dialog, ZEL_IDC_TEST_APPLY), FALSE);
    ShowWindow(GetDlgItem(dialog, ZEL_IDC_TEST_RED), SW_HIDE);
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    AddColours(dialog);
  };
  EXPECT_EQ(ShowTestDialog(procedure), IDOK);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].refusals.size(), 5u);
  EXPECT_FALSE(shown[0].views[0].closeBoxEnabled);
  EXPECT_EQ(shown[0].actions, (std::vector<DialogAction>{DialogAction::Click(IDOK)}));
  EXPECT_EQ(procedure.commands, (std::vector<int>{IDOK}));
}

TEST(DialogScriptTest, GivesUpOnADialogThatWillNotEnd) {
  DialogScript script;
  Procedure procedure;
  procedure.endOnCancel = false;
  EXPECT_EQ(ShowTestDialog(procedure), -1);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].refusals, (std::vector<std::wstring>{L"the dialog would not end"}));
}

TEST(DialogScriptTest, EachDialogTakesTheNextAnswer) {
  DialogScript script;
  script.QueueAnswer({DialogAction::Click(IDOK)});
  script.QueueAnswer({DialogAction::Click(IDCANCEL)});
  Procedure first;
  Procedure second;
  EXPECT_EQ(ShowTestDialog(first), IDOK);
  EXPECT_EQ(script.PendingAnswers(), 1u);
  EXPECT_EQ(ShowTestDialog(second), IDCANCEL);
  EXPECT_EQ(script.PendingAnswers(), 0u);
  EXPECT_EQ(script.Shown().size(), 2u);
}

}  // namespace
