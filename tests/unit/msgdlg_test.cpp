// The prompt dialog: its labels, the collapsed lower part and the expander,
// the stored prompt mode among the radio buttons, and what each answer, each
// show-again choice and cancelling leave in the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin_dialog_support.h"
#include "resource.h"
#include "ui/base/MsgDlg.h"

namespace {

using sim::host::DialogAction;

// This is the order of the labels in the first test, not of the stored modes: from first to last
// the buttons stand for modes 1, 3, 2 and 0.
constexpr int kModeButtons[] = {IDC_MSGDLG_ALWAYS, IDC_MSGDLG_ONCE_PER_OPERATION, IDC_MSGDLG_NOT_THIS_SESSION,
                                IDC_MSGDLG_NEVER};
constexpr LONG kChoicesTop = 78;  // the group box's top in the template
constexpr LONG kButtonsBottom = 70;

class MsgDlgTest : public dialogtest::AddInDialogTest {
 protected:
  void SetUp() override {
    AddInDialogTest::SetUp();
    GiveText(592, L"Yes, reserve");
    GiveText(683, L"No");
    // The dialog takes no settings from the tests; it works on this shared object, so a test sets
    // the fields before Show and reads them back afterwards. A null here ends the set-up with a
    // fatal failure, and the test body, which would dereference the pointer, is not run.
    settings_ = CSettings::GetInstance();
    ASSERT_NE(settings_, nullptr);
  }

  // Shows the prompt of the kind with the labels its callers use.
  INT_PTR Show(UINT kind) {
    // Nothing of the dialog outlives the call, so a test sees only the result, the settings and
    // the script. The script is not passed in either: the caller declares its DialogScript before
    // Show and reads it with Seen afterwards.
    CMsgDlg prompt;
    prompt.SetPrompt(kind, L"Reserve the document?", 592, kind == CMsgDlg::kReservationPrompt ? 683 : 594);
    return prompt.DoModal();
  }

  CSettings* settings_ = nullptr;
};

TEST_F(MsgDlgTest, ShowsThePromptWithItsLabelsAndOpensCollapsed) {
  // 751 is the heading of the lower part, and 746 to 749 are the radio buttons in the order of
  // kModeButtons. 745, the expander's own word, is left out here, so the expander shows its
  // built-in "Prompts".
  GiveText(751, L"Show this prompt");
  GiveText(746, L"Always");
  GiveText(747, L"Once per operation");
  GiveText(748, L"Not in this session");
  GiveText(749, L"Never");
  sim::host::DialogScript user;
  Show(CMsgDlg::kReservationPrompt);
  const sim::host::DialogView seen = Seen(user);
  EXPECT_EQ(seen.templateId, IDD_MSGDLG);
  EXPECT_EQ(seen.caption, dialogtest::kCaption);
  EXPECT_TRUE(seen.closeBoxEnabled);
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_TEXT).text, L"Reserve the document?");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_YES).text, L"Yes, reserve");
  EXPECT_TRUE(ControlIn(seen, IDC_MSGDLG_YES).defaultButton);
  EXPECT_TRUE(ControlIn(seen, IDC_MSGDLG_YES).focused);
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_NO).text, L"No");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_EXPAND).text, L"Prompts >>");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_CHOICES).text, L"Show this prompt");
  const wchar_t* labels[] = {L"Always", L"Once per operation", L"Not in this session", L"Never"};
  for (int i = 0; i < 4; ++i) {
    const sim::host::ShownControl radio = ControlIn(seen, kModeButtons[i]);
    EXPECT_EQ(radio.text, labels[i]);
    EXPECT_TRUE(radio.enabled);
    // Collapsing neither disables nor hides the radio buttons as far as this test goes: they stay
    // enabled and lie at or below the lower edge of the shortened client area.
    EXPECT_GE(radio.rect.top, seen.clientHeight) << "out of sight while collapsed";
  }
  // The collapsed height has to fall in the range 71 to 78: more than 70 so that the answer
  // buttons are in full view, and no more than 78 so that the group box does not start to show.
  EXPECT_LE(seen.clientHeight, kChoicesTop);
  EXPECT_GT(seen.clientHeight, kButtonsBottom);
}

TEST_F(MsgDlgTest, MissingTextsKeepTheTemplatesAndTheExpanderSaysPrompts) {
  // This replaces the text that SetUp gave to 592, so the yes button falls back to the template's
  // "Yes". The other labels checked here were given no text by this test.
  GiveText(592, L"");
  sim::host::DialogScript user;
  Show(CMsgDlg::kReservationPrompt);
  const sim::host::DialogView seen = Seen(user);
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_YES).text, L"Yes");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_CHOICES).text, L"!Controls when you see the prompt");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_ALWAYS).text, L"Always show this message");
  EXPECT_EQ(ControlIn(seen, IDC_MSGDLG_EXPAND).text, L"Prompts >>");
}

TEST_F(MsgDlgTest, TheExpanderOpensAndClosesTheLowerPart) {
  GiveText(745, L"Options");
  sim::host::DialogScript user;
  // The script yields one view per action, taken before it: view 0 is the dialog as opened, view 1
  // follows the first click on the expander and view 2 the second. The click on yes then ends the
  // dialog.
  user.QueueAnswer({DialogAction::Click(IDC_MSGDLG_EXPAND), DialogAction::Click(IDC_MSGDLG_EXPAND),
                    DialogAction::Click(IDC_MSGDLG_YES)});
  Show(CMsgDlg::kReservationPrompt);
  const sim::host::DialogView collapsed = Seen(user, 0);
  const sim::host::DialogView expanded = Seen(user, 1);
  const sim::host::DialogView again = Seen(user, 2);
  EXPECT_EQ(ControlIn(collapsed, IDC_MSGDLG_EXPAND).text, L"Options >>");
  EXPECT_EQ(ControlIn(expanded, IDC_MSGDLG_EXPAND).text, L"<< Options");
  EXPECT_EQ(expanded.clientHeight, 156) << "the whole template";
  EXPECT_EQ(ControlIn(again, IDC_MSGDLG_EXPAND).text, L"Options >>");
  // The height is compared with the first view rather than a fixed number, so closing has to
  // restore exactly the size the dialog opened with.
  EXPECT_EQ(again.clientHeight, collapsed.clientHeight);
}

TEST_F(MsgDlgTest, TheStoredModeIsChecked) {
  struct Case {
    UINT mode;
    int checked;
  };
  // The stored numbers do not follow the order on screen: 2 is the third button and 3 the second.
  // A number outside 0 to 3, such as 7, shows as "always"; showing it does not change the stored
  // value, as a row in the settings test checks.
  const Case cases[] = {{1, IDC_MSGDLG_ALWAYS},
                        {3, IDC_MSGDLG_ONCE_PER_OPERATION},
                        {2, IDC_MSGDLG_NOT_THIS_SESSION},
                        {0, IDC_MSGDLG_NEVER},
                        {7, IDC_MSGDLG_ALWAYS}};
  for (UINT kind : {CMsgDlg::kReservationPrompt, CMsgDlg::kPropertyUpdatePrompt}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", mode " << c.mode);
      // The other prompt's mode is held at 1, so a dialog that read the wrong setting would check
      // "always" and fail in the rows for modes 3, 2 and 0.
      settings_->m_nMsgForReservation = kind == CMsgDlg::kReservationPrompt ? c.mode : 1;
      settings_->m_nPromptPropUpdateMode = kind == CMsgDlg::kPropertyUpdatePrompt ? c.mode : 1;
      sim::host::DialogScript user;
      Show(kind);
      const sim::host::DialogView seen = Seen(user);
      for (int id : kModeButtons) EXPECT_EQ(ControlIn(seen, id).check, id == c.checked ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

TEST_F(MsgDlgTest, ThePropertyUpdatePromptHasNoOncePerOperationModeAndNoCloseBox) {
  sim::host::DialogScript user;
  Show(CMsgDlg::kPropertyUpdatePrompt);
  const sim::host::DialogView seen = Seen(user);
  // Only the choice is barred: the test above still expects this button to be checked for the
  // property update prompt when mode 3 is already stored.
  EXPECT_FALSE(ControlIn(seen, IDC_MSGDLG_ONCE_PER_OPERATION).enabled);
  EXPECT_TRUE(ControlIn(seen, IDC_MSGDLG_NOT_THIS_SESSION).enabled);
  // The system menu stays while its close box is disabled. Esc still cancels this prompt, as the
  // rows below show.
  EXPECT_TRUE(seen.systemMenu);
  EXPECT_FALSE(seen.closeBoxEnabled);
}

// Each row starts from the prompt mode given, with the stored answers and
// armed flags of both prompts set to the opposite of what the row expects,
// and checks all of them after the dialog.
TEST_F(MsgDlgTest, AnswersAndShowAgainChoicesGoIntoTheSettings) {
  struct Case {
    const char* name;
    UINT kind;
    UINT mode;
    std::vector<DialogAction> user;
    INT_PTR result;
    // The mode expected after the dialog, also after a cancelled one: a radio button takes effect
    // at its click, and Esc does not take it back.
    UINT modeAfter;
    int answer;  // -1: the stored answer and the armed flag are left as they were
    UINT armed;
  };
  const DialogAction yes = DialogAction::Click(IDC_MSGDLG_YES);
  const DialogAction no = DialogAction::Click(IDC_MSGDLG_NO);
  const DialogAction escape = DialogAction::Escape();
  const DialogAction expand = DialogAction::Click(IDC_MSGDLG_EXPAND);
  const auto mode = [](int id) { return DialogAction::Click(id); };
  // The kinds are plain numbers here, and the rows rely on 0 being kReservationPrompt and 2
  // kPropertyUpdatePrompt. An answer arms the prompt only if the mode is then 1: mode 2 changed to
  // "always" ends armed, while 0, 2, 3 and the unknown 7 end disarmed. Esc differs by kind: the
  // reservation prompt stores it as no and sets the flag, the property update prompt leaves both
  // alone.
  const Case cases[] = {
      {"reservation: yes, always", 0, 1, {yes}, IDOK, 1, 1, 1},
      {"reservation: no, always", 0, 1, {no}, IDOK, 1, 0, 1},
      {"reservation: Esc counts as no", 0, 1, {escape}, IDCANCEL, 1, 0, 1},
      {"reservation: the close box counts as no", 0, 1, {DialogAction::CloseBox()}, IDCANCEL, 1, 0, 1},
      {"reservation: yes, not in this session", 0, 2, {yes}, IDOK, 2, 1, 0},
      {"reservation: once per operation disarms",
       0,
       1,
       {expand, mode(IDC_MSGDLG_ONCE_PER_OPERATION), no},
       IDOK,
       3,
       0,
       0},
      {"reservation: never again, then yes", 0, 1, {expand, mode(IDC_MSGDLG_NEVER), yes}, IDOK, 0, 1, 0},
      {"reservation: back to always arms", 0, 2, {expand, mode(IDC_MSGDLG_ALWAYS), no}, IDOK, 1, 0, 1},
      {"reservation: an unknown mode is kept until a choice", 0, 7, {yes}, IDOK, 7, 1, 0},
      {"reservation: an unknown mode, then always", 0, 7, {expand, mode(IDC_MSGDLG_ALWAYS), yes}, IDOK, 1, 1, 1},
      {"property update: yes, always", 2, 1, {yes}, IDOK, 1, 1, 1},
      {"property update: no, not in this session", 2, 2, {no}, IDOK, 2, 0, 0},
      {"property update: never again, then no", 2, 1, {expand, mode(IDC_MSGDLG_NEVER), no}, IDOK, 0, 0, 0},
      {"property update: Esc stores nothing", 2, 1, {escape}, IDCANCEL, 1, -1, 0},
      {"property update: a choice and Esc",
       2,
       1,
       {expand, mode(IDC_MSGDLG_NOT_THIS_SESSION), escape},
       IDCANCEL,
       2,
       -1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool reservation = c.kind == CMsgDlg::kReservationPrompt;
    // What the row must not see unchanged: the opposite of its expectation.
    const UINT untouchedAnswer = c.answer == 1 ? 0 : 1;
    const UINT untouchedArmed = c.armed == 1 ? 0 : 1;
    settings_->m_nMsgForReservation = reservation ? c.mode : 1;
    settings_->m_nPromptPropUpdateMode = reservation ? 1 : c.mode;
    // Both prompts start from the same values, so an answer that lands in the wrong prompt's field
    // is caught by the checks at the end of the loop.
    settings_->m_bRespondMsgForReservation = settings_->m_bRespondPromptPropUpdate = untouchedAnswer;
    settings_->m_bReservationPromptArmed = settings_->m_bPropUpdatePromptArmed = untouchedArmed;

    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    // Yes and no both return IDOK; which of them was taken can only be read from the stored
    // answer.
    EXPECT_EQ(Show(c.kind), c.result);
    Seen(user);  // every action could be taken

    // In a row with -1 the start values are themselves the expected ones. Both such rows give
    // armed as 0, so answer and flag start at 1 and have to be 1 afterwards; a stored no or a
    // disarmed prompt would show.
    const UINT answer = c.answer < 0 ? untouchedAnswer : static_cast<UINT>(c.answer);
    const UINT armed = c.answer < 0 ? untouchedArmed : c.armed;
    EXPECT_EQ(reservation ? settings_->m_nMsgForReservation : settings_->m_nPromptPropUpdateMode, c.modeAfter);
    EXPECT_EQ(reservation ? settings_->m_bRespondMsgForReservation : settings_->m_bRespondPromptPropUpdate, answer);
    EXPECT_EQ(reservation ? settings_->m_bReservationPromptArmed : settings_->m_bPropUpdatePromptArmed, armed);
    // The other prompt's settings stay as they were.
    EXPECT_EQ(reservation ? settings_->m_nPromptPropUpdateMode : settings_->m_nMsgForReservation, 1u);
    EXPECT_EQ(reservation ? settings_->m_bRespondPromptPropUpdate : settings_->m_bRespondMsgForReservation,
              untouchedAnswer);
    EXPECT_EQ(reservation ? settings_->m_bPropUpdatePromptArmed : settings_->m_bReservationPromptArmed, untouchedArmed);
  }
}

// The PDM configuration holds the prompt's choices across sessions: each
// mode is written at its click (also when the dialog is then cancelled),
// a radio clicked again unchanged writes nothing, and every click of "never
// again" writes it once more.
TEST_F(MsgDlgTest, ShowAgainChoicesAreWrittenToThePDMAtTheirClick) {
  struct Case {
    const char* name;
    UINT kind;
    std::vector<DialogAction> user;
    std::vector<std::wstring> writes;
  };
  const DialogAction expand = DialogAction::Click(IDC_MSGDLG_EXPAND);
  const auto mode = [](int id) { return DialogAction::Click(id); };
  // Builds the whole request as the PDM receives it: "MsgForReservation 2" becomes "Call
  // ___WriteConfiguration|CRV_COMMON MsgForReservation 2|".
  const auto write = [](const wchar_t* argument) {
    return std::wstring(L"Call ___WriteConfiguration|CRV_COMMON ") + argument + L"|";
  };
  // Each list is complete and in order: first the modes, at their clicks, then the answer when yes
  // or no ends the dialog. After Esc in the property update prompt no answer follows. The armed
  // flag is in none of the lists, so a change of it must not cause a configuration write.
  const Case cases[] = {
      {"a choice, then yes",
       CMsgDlg::kReservationPrompt,
       {expand, mode(IDC_MSGDLG_NOT_THIS_SESSION), DialogAction::Click(IDC_MSGDLG_YES)},
       {write(L"MsgForReservation 2"), write(L"RespondMsgForReservation 1")}},
      {"the stored mode clicked again",
       CMsgDlg::kReservationPrompt,
       {expand, mode(IDC_MSGDLG_ALWAYS), mode(IDC_MSGDLG_ALWAYS), DialogAction::Click(IDC_MSGDLG_NO)},
       {write(L"RespondMsgForReservation 0")}},
      {"another choice clicked twice",
       CMsgDlg::kReservationPrompt,
       {expand, mode(IDC_MSGDLG_NOT_THIS_SESSION), mode(IDC_MSGDLG_NOT_THIS_SESSION),
        DialogAction::Click(IDC_MSGDLG_YES)},
       {write(L"MsgForReservation 2"), write(L"RespondMsgForReservation 1")}},
      {"never again clicked twice",
       CMsgDlg::kReservationPrompt,
       {expand, mode(IDC_MSGDLG_NEVER), mode(IDC_MSGDLG_NEVER), DialogAction::Click(IDC_MSGDLG_YES)},
       {write(L"MsgForReservation 0"), write(L"MsgForReservation 0"), write(L"RespondMsgForReservation 1")}},
      {"a choice, then Esc",
       CMsgDlg::kPropertyUpdatePrompt,
       {expand, mode(IDC_MSGDLG_NOT_THIS_SESSION), DialogAction::Escape()},
       {write(L"PromptPropUpdateMode 2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows change the modes, so each one starts again from 1. The row that clicks the stored
    // mode depends on it, since "always" writes nothing only while 1 is the stored value.
    settings_->m_nMsgForReservation = 1;
    settings_->m_nPromptPropUpdateMode = 1;
    // The list of requests keeps growing from row to row; the count taken here limits the check to
    // what this row's dialog sends.
    const std::size_t before = PdmRequests().size();
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    Show(c.kind);
    Seen(user);
    std::vector<std::wstring> writes;
    for (std::size_t i = before; i < PdmRequests().size(); ++i) {
      // Other requests to the PDM are passed over, so the test fixes the configuration writes only
      // and not the rest of the traffic.
      if (PdmRequests()[i].starts_with(L"Call ___WriteConfiguration")) writes.push_back(PdmRequests()[i]);
    }
    EXPECT_EQ(writes, c.writes);
  }
}

}  // namespace
