// The questions before a PDM file dialog: PDM or host dialog, with its
// don't-show box, and markup or host document, with its apply-to-all box;
// what each answer leaves in the settings and the file dialogs' state.
#include <gtest/gtest.h>

#include <vector>

#include "addin_dialog_support.h"
#include "lifecycle/FileDialogState.h"
#include "resource.h"
#include "ui/dialogs/PreFileDialog.h"
#include "ui/dialogs/PreOpenFileDialog.h"

namespace {

using sim::host::DialogAction;

// The markup tests store a choice in CFileDialogState, which outlives the dialog that wrote it.
// The fixture drops that instance before the base's tear-down, so a test never starts from the
// choice another one left.
class FileChoiceDialogsTest : public dialogtest::AddInDialogTest {
 protected:
  void TearDown() override {
    CFileDialogState::DeleteInstance();
    AddInDialogTest::TearDown();
  }
};

// The message id picks the question: text 248 is given and m_nMessageId is 248, so that text
// appears in the question control. No answer is queued, and the script then ends the dialog as
// cancelled, which is enough to look at what was shown.
TEST_F(FileChoiceDialogsTest, ThePreSelectionShowsItsTextsAndKeepsTheTemplatesForEmptyOnes) {
  GiveText(248, L"Save the document as");
  GiveText(241, L"using the dialog of");
  // An empty text is the fallback case: the control has to keep the template's wording instead of
  // going blank.
  GiveText(210, L"");
  sim::host::DialogScript user;
  CPreFileDialog dialog;
  dialog.m_nMessageId = 248;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const sim::host::DialogView seen = Seen(user);
  EXPECT_EQ(seen.templateId, IDD_PREFILEDIALOG);
  EXPECT_EQ(seen.caption, dialogtest::kCaption);
  EXPECT_EQ(ControlIn(seen, IDC_PREFILE_QUESTION).text, L"Save the document as");
  EXPECT_EQ(ControlIn(seen, IDC_PREFILE_USING).text, L"using the dialog of");
  EXPECT_EQ(ControlIn(seen, IDCANCEL).text, L"Cancel");
  EXPECT_EQ(ControlIn(seen, IDC_PREFILE_DONT_SHOW).text, L"Don't show this dialog again");
  EXPECT_EQ(ControlIn(seen, IDC_PREFILE_DONT_SHOW).check, BST_UNCHECKED);
}

// Code 513 stands for the PDM dialog and 514 for the host's. The don't-show box counts only
// together with one of these two answers: ticked and then cancelled, the setting stays 1,
// otherwise a user could switch the question off without having chosen anything.
TEST_F(FileChoiceDialogsTest, ThePreSelectionAnswersTheChosenCodeAndTheDontShowBoxStopsTheQuestion) {
  struct Case {
    const char* name;
    std::vector<DialogAction> user;
    INT_PTR ended;
    int code;
    UINT showAfter;
  };
  const Case cases[] = {
      {"PDM", {DialogAction::Click(IDC_PREFILE_PDM)}, IDOK, 513, 1},
      {"host", {DialogAction::Click(IDC_PREFILE_HOST)}, IDOK, 514, 1},
      {"host, don't show",
       {DialogAction::Click(IDC_PREFILE_DONT_SHOW), DialogAction::Click(IDC_PREFILE_HOST)},
       IDOK,
       514,
       0},
      {"PDM, don't show",
       {DialogAction::Click(IDC_PREFILE_DONT_SHOW), DialogAction::Click(IDC_PREFILE_PDM)},
       IDOK,
       513,
       0},
      {"cancel, box ticked",
       {DialogAction::Click(IDC_PREFILE_DONT_SHOW), DialogAction::Click(IDCANCEL)},
       IDCANCEL,
       0,
       1},
      {"close box", {DialogAction::CloseBox()}, IDCANCEL, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are a singleton and the don't-show rows set the flag to 0, so each row has to
    // put it back to 1 first.
    CSettings::GetInstance()->m_bShowPreFileDialog = 1;
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    CPreFileDialog dialog;
    dialog.m_nMessageId = 242;
    EXPECT_EQ(dialog.DoModal(), c.ended);
    // GetResult is compared only after IDOK; the 0 in the cancel rows is a filler that nothing
    // checks.
    if (c.ended == IDOK) {
      EXPECT_EQ(dialog.GetResult(), c.code);
    }
    EXPECT_EQ(CSettings::GetInstance()->m_bShowPreFileDialog, c.showAfter);
    // A click the dialog refused would let a row pass or fail for the wrong reason, so the script
    // must report none.
    EXPECT_TRUE(user.Shown().at(0).refusals.empty());
  }
}

TEST_F(FileChoiceDialogsTest, TheMarkupQuestionShowsItsTextsWithLineBreaksAndStartsFromTheSettings) {
  // The doubled backslash makes the PDM text hold the characters @(\n) literally; the dialog has
  // to turn that mark into one real line break. The empty text 628 leaves the markup button its
  // template wording, "DWF Markup".
  GiveText(625, L"Markups exist.@(\\n)Load one?");
  GiveText(627, L"Document");
  GiveText(628, L"");
  GiveText(626, L"For this session");
  for (UINT flag : {1u, 0u}) {
    SCOPED_TRACE(flag);
    CSettings::GetInstance()->m_bShowPreOpenDialog = flag;
    sim::host::DialogScript user;
    CPreOpenFileDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.templateId, IDD_PREOPENFILEDIALOG);
    EXPECT_EQ(seen.caption, dialogtest::kCaption);
    EXPECT_EQ(ControlIn(seen, IDC_PREOPEN_QUESTION).text, L"Markups exist.\nLoad one?");
    EXPECT_TRUE(ControlIn(seen, IDC_PREOPEN_ICON).icon) << "the question icon";
    EXPECT_EQ(ControlIn(seen, IDC_PREOPEN_HOST_DOCUMENT).text, L"Document");
    EXPECT_EQ(ControlIn(seen, IDC_PREOPEN_MARKUP).text, L"DWF Markup");
    EXPECT_EQ(ControlIn(seen, IDC_PREOPEN_APPLY_TO_ALL).text, L"For this session");
    // The box is the inverse of the setting: 1 means keep asking and starts unticked, 0 means
    // apply to all and starts ticked.
    EXPECT_EQ(ControlIn(seen, IDC_PREOPEN_APPLY_TO_ALL).check, flag == 1 ? BST_UNCHECKED : BST_CHECKED);
  }
}

// An answer without the box resets the standing choice to kNoStandingChoice and keeps the question
// on. With the box, the choice is stored and the question is switched off. Escape and the close
// box leave both as they were, even with the box ticked.
TEST_F(FileChoiceDialogsTest, TheMarkupAnswerStandsOnlyWithApplyToAllAndEscapeStoresNothing) {
  struct Case {
    const char* name;
    std::vector<DialogAction> user;
    INT_PTR ended;
    int markup;
    UINT choice;
    UINT questionAfter;
  };
  const Case cases[] = {
      {"markup", {DialogAction::Click(IDC_PREOPEN_MARKUP)}, IDOK, 1, CFileDialogState::kNoStandingChoice, 1},
      {"document", {DialogAction::Click(IDC_PREOPEN_HOST_DOCUMENT)}, IDOK, 0, CFileDialogState::kNoStandingChoice, 1},
      {"markup for all",
       {DialogAction::Click(IDC_PREOPEN_APPLY_TO_ALL), DialogAction::Click(IDC_PREOPEN_MARKUP)},
       IDOK,
       1,
       CFileDialogState::kOpenMarkup,
       0},
      {"document for all",
       {DialogAction::Click(IDC_PREOPEN_APPLY_TO_ALL), DialogAction::Click(IDC_PREOPEN_HOST_DOCUMENT)},
       IDOK,
       0,
       CFileDialogState::kOpenHostDocument,
       0},
      {"escape, box ticked",
       {DialogAction::Click(IDC_PREOPEN_APPLY_TO_ALL), DialogAction::Escape()},
       IDCANCEL,
       0,
       CFileDialogState::kOpenMarkup,
       1},
      {"close box", {DialogAction::CloseBox()}, IDCANCEL, 0, CFileDialogState::kOpenMarkup, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the setting at 1 the box starts unticked, so the single click in a row ticks it; left
    // at 0 by an earlier row, the same click would untick it.
    CSettings::GetInstance()->m_bShowPreOpenDialog = 1;
    // A standing choice from before, which only an answer changes.
    CFileDialogState::GetInstance()->m_nMarkupChoice = CFileDialogState::kOpenMarkup;
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    CPreOpenFileDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.ended);
    // IsMarkup is 0 for a cancelled dialog as well as for the host document, so it means something
    // only together with the IDOK from DoModal.
    EXPECT_EQ(dialog.IsMarkup(), c.markup);
    EXPECT_EQ(CFileDialogState::GetInstance()->m_nMarkupChoice, c.choice);
    EXPECT_EQ(CSettings::GetInstance()->m_bShowPreOpenDialog, c.questionAfter);
    EXPECT_TRUE(user.Shown().at(0).refusals.empty());
  }
}

}  // namespace
