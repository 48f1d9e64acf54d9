// The questions whether new components are handed over to the PDM now, on
// the real dialogs: what each answer ends them with, what they show, and how
// the component manager's questions ask them by the PDM configuration and
// store Always there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin_dialog_support.h"
#include "registration_support.h"
#include "resource.h"
#include "ui/base/TransferModeDialogs.h"

namespace {

using sim::host::DialogAction;

// How a dialog ended: DoModal's result and what the dialog then tells.
struct Ended {
  // Always ends the dialog with IDOK too, so this value alone cannot tell it from OK.
  INT_PTR result;
  BOOL always;
  // The dialog's m_nChoice: 2 after OK, 1 after Always and 0 after any way of cancelling.
  int choice;
};

template <class Dialog>
Ended RunModal() {
  // The dialog object outlives its window, so its answers can still be read after DoModal has
  // returned.
  Dialog dialog;
  const INT_PTR result = dialog.DoModal();
  return {result, dialog.IsAlways(), dialog.m_nChoice};
}

struct TransferDialog {
  const char* name;
  // The two dialogs are different classes; a pointer to the matching RunModal instance lets one
  // table hold both.
  Ended (*run)();
  // The number of the PDM message that the dialog shows as its question.
  UINT question;
  LPCWSTR icon;
};

const TransferDialog kDialogs[] = {
    {"on save", &RunModal<CTransferModeDialog>, 602, IDI_EXCLAMATION},
    {"after a copy", &RunModal<CTransferCopyModeDialog>, 621, IDI_QUESTION},
};

// The fixture adds nothing; the class gives these tests a suite name of their own.
class TransferModeDialogsTest : public dialogtest::AddInDialogTest {};

TEST_F(TransferModeDialogsTest, OkAndAlwaysEndWithIdokAndOnlyIsAlwaysTellsThemApart) {
  struct Case {
    const char* name;
    std::vector<DialogAction> user;
    Ended ended;
  };
  const Case cases[] = {
      {"OK", {DialogAction::Click(IDOK)}, {IDOK, FALSE, 2}},
      {"Enter", {DialogAction::Enter()}, {IDOK, FALSE, 2}},
      {"Always", {DialogAction::Click(IDC_TRANSFERMODE_ALWAYS)}, {IDOK, TRUE, 1}},
      {"Cancel", {DialogAction::Click(IDCANCEL)}, {IDCANCEL, FALSE, 0}},
      {"Esc", {DialogAction::Escape()}, {IDCANCEL, FALSE, 0}},
      {"close box", {DialogAction::CloseBox()}, {IDCANCEL, FALSE, 0}},
  };
  for (const TransferDialog& dialog : kDialogs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + c.name);
      // Each case gets its own script, so an answer left unused by one case cannot reach the next
      // dialog.
      sim::host::DialogScript user;
      user.QueueAnswer(c.user);
      const Ended ended = dialog.run();
      EXPECT_EQ(ended.result, c.ended.result);
      EXPECT_EQ(ended.always, c.ended.always);
      EXPECT_EQ(ended.choice, c.ended.choice);
      // at(0) throws when no dialog was shown, so a dialog that does not appear fails the test
      // here.
      EXPECT_TRUE(user.Shown().at(0).refusals.empty());
    }
  }
}

TEST_F(TransferModeDialogsTest, EachShowsItsOwnQuestionInLinesWithItsIconAndThePdmsLabels) {
  // The marker reaches the dialog as the characters @(\n), with a real backslash, and must come
  // out as a line break in the question.
  GiveText(602, L"The assembly has new components.@(\\n)Hand them over@(\\n)to the PDM now?");
  GiveText(621, L"The command made new components.@(\\n)Hand them over@(\\n)to the PDM now?");
  // Both dialogs take their buttons from the same three messages: 592 for OK, 622 for Always and
  // 594 for Cancel.
  GiveText(592, L"Now");
  GiveText(622, L"From now on");
  GiveText(594, L"Not now");
  const std::wstring lines[] = {L"The assembly has new components.\nHand them over\nto the PDM now?",
                                L"The command made new components.\nHand them over\nto the PDM now?"};
  // The index pairs kDialogs with lines, so both arrays must keep the same order.
  for (std::size_t i = 0; i < std::size(kDialogs); ++i) {
    SCOPED_TRACE(kDialogs[i].name);
    sim::host::DialogScript user;
    // No answer is queued here; the script then ends the dialog as cancelled, and what it showed
    // can be examined afterwards.
    EXPECT_EQ(kDialogs[i].run().result, IDCANCEL);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.templateId, IDD_TRANSFERMODE);
    EXPECT_EQ(seen.caption, dialogtest::kCaption);
    EXPECT_EQ(ControlIn(seen, IDC_TRANSFERMODE_QUESTION).text, lines[i]);
    // With a null instance LoadIconW returns a shared system icon, the same handle each time. The
    // handles can therefore be compared, and none is to be destroyed.
    EXPECT_EQ(ControlIn(seen, IDC_TRANSFERMODE_ICON).shownIcon, LoadIconW(nullptr, kDialogs[i].icon));
    EXPECT_EQ(ControlIn(seen, IDOK).text, L"Now");
    EXPECT_TRUE(ControlIn(seen, IDOK).defaultButton);
    EXPECT_EQ(ControlIn(seen, IDC_TRANSFERMODE_ALWAYS).text, L"From now on");
    EXPECT_EQ(ControlIn(seen, IDCANCEL).text, L"Not now");
  }
}

TEST_F(TransferModeDialogsTest, WithoutThePdmsTextsTheTemplatesTextsStay) {
  for (const TransferDialog& dialog : kDialogs) {
    SCOPED_TRACE(dialog.name);
    sim::host::DialogScript user;
    EXPECT_EQ(dialog.run().result, IDCANCEL);
    const sim::host::DialogView seen = Seen(user);
    EXPECT_EQ(seen.caption, dialogtest::kCaption);
    // Without a PDM message the question keeps the template's four placeholder lines, and the
    // buttons keep the template's labels.
    EXPECT_EQ(ControlIn(seen, IDC_TRANSFERMODE_QUESTION).text, L"Line1\nLine2\nLine3\nLine4");
    EXPECT_EQ(ControlIn(seen, IDOK).text, L"Ok");
    EXPECT_EQ(ControlIn(seen, IDC_TRANSFERMODE_ALWAYS).text, L"Always");
    EXPECT_EQ(ControlIn(seen, IDCANCEL).text, L"Cancel");
    EXPECT_TRUE(ControlIn(seen, IDC_TRANSFERMODE_ICON).icon);
  }
}

// The component manager's two questions in the simulated Corvael and
// Kestrana: the active assembly is new, and so is its one part.
class TransferQuestionsTest : public registrationtest::RegistrationTest {
 protected:
  void SetUp() override {
    // The base class comes first because the steps below already use its client and host.
    RegistrationTest::SetUp();
    client_.Core().EditModel([](sim::pdm::PdmModel& model) {
      model.SetText(L"crvt602", L"Save question");
      model.SetText(L"crvt621", L"Copy question");
    });
    registrationtest::Document* assembly = New(registrationtest::DocumentType::kAssembly);
    assembly->AddOccurrence(New(registrationtest::DocumentType::kPart));
    ASSERT_EQ(host_.User().ActivateDocument(assembly), S_OK);
    // Requests sent while the documents were made and activated are dropped, so the tests count
    // only those of the questions.
    client_.Core().ClearTranscript();
  }
  void SetMode(const wchar_t* key, const wchar_t* mode) {
    // The mode is changed in the simulated model directly and not by a request, so the write
    // requests that a test counts come from the code under test.
    client_.Core().EditModel([&](sim::pdm::PdmModel& model) { model.SetConfiguration(L"Corvael", key, mode); });
  }
  std::wstring ModeIn(const wchar_t* key) {
    return client_.Core().ModelForTesting().Configuration(L"Corvael", key).value_or(L"(none)");
  }
};

TEST_F(TransferQuestionsTest, OnlyModeTwoAsksAndAlwaysStopsTheQuestionInThePdmConfiguration) {
  struct Question {
    const char* name;
    const wchar_t* key;
    // The lambdas in the table capture nothing, which is why they convert to this plain function
    // pointer.
    int (*ask)();
    const wchar_t* text;
  };
  const Question questions[] = {
      {"on save", L"TransferComponentsMode", [] { return theComponentManager.AskTransferNewComponents(); },
       L"Save question"},
      {"after a copy", L"TransferCopiedComponentsMode",
       [] { return theComponentManager.AskTransferCopiedComponents(); }, L"Copy question"},
  };
  struct Case {
    const char* name;
    const wchar_t* mode;
    std::vector<DialogAction> user;  // for the dialog, when the mode asks
    int answer;
    const wchar_t* modeAfter;
  };
  // Modes 0 and 1 answer by themselves. Mode 2 shows the dialog, and only Always changes the
  // stored mode, from 2 to 1.
  const Case cases[] = {
      {"never", L"0", {}, 0, L"0"},
      {"without asking", L"1", {}, 1, L"1"},
      {"asked, OK", L"2", {DialogAction::Click(IDOK)}, 1, L"2"},
      {"asked, Always", L"2", {DialogAction::Click(IDC_TRANSFERMODE_ALWAYS)}, 1, L"1"},
      {"asked, Cancel", L"2", {DialogAction::Click(IDCANCEL)}, 0, L"2"},
      {"asked, close box", L"2", {DialogAction::CloseBox()}, 0, L"2"},
  };
  for (const Question& question : questions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(question.name) + ", " + c.name);
      // The mode is set anew for each case, because an earlier Always may have left a 1 behind.
      SetMode(question.key, c.mode);
      sim::host::DialogScript user;
      user.QueueAnswer(c.user);
      EXPECT_EQ(question.ask(), c.answer);
      const registrationtest::Lines writes = RequestsHolding(L"___WriteConfiguration");
      // Always is the only row whose mode differs afterwards, so the comparison picks it out
      // without another field in the table.
      const bool always = std::wstring(c.mode) != c.modeAfter;
      ASSERT_EQ(writes.size(), always ? 1u : 0u);
      if (always) {
        EXPECT_NE(writes[0].find(L"\"Corvael " + std::wstring(question.key) + L" 1\""), std::wstring::npos)
            << writes[0];
      }
      EXPECT_EQ(ModeIn(question.key), c.modeAfter);
      // Asked again, the question comes only while the PDM still says 2;
      // the user escapes it then.
      const int again = question.ask();
      // A mode of 1 hands over without a dialog. A mode of 0 gives 0, and so does a mode of 2,
      // whose second dialog has no queued answer and ends as cancelled.
      EXPECT_EQ(again, std::wstring(c.modeAfter) == L"1" ? 1 : 0);
      const auto shown = user.Shown();
      // One dialog is counted for each of the two calls that found mode 2: OK and Cancel give 1 +
      // 1 = 2, Always gives 1 + 0 = 1, and modes 0 and 1 give none.
      const std::size_t asked = (std::wstring(c.mode) == L"2" ? 1 : 0) + (std::wstring(c.modeAfter) == L"2" ? 1 : 0);
      ASSERT_EQ(shown.size(), asked);
      for (const sim::host::ScriptedDialog& dialog : shown) {
        EXPECT_EQ(dialog.views.at(0).templateId, IDD_TRANSFERMODE);
        const sim::host::ShownControl* text = dialog.views.at(0).Find(IDC_TRANSFERMODE_QUESTION);
        ASSERT_NE(text, nullptr);
        // Both questions use the same template, so the text is what proves that the right one was
        // asked.
        EXPECT_EQ(text->text, question.text);
        EXPECT_TRUE(dialog.refusals.empty());
      }
    }
  }
}

}  // namespace
