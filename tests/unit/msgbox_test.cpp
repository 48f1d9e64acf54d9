// The add-in's message box: the buttons its labels show, the default button
// and the focus, the choice of each button and of closing, and the answer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "addin_dialog_support.h"
#include "resource.h"
#include "ui/base/MsgBox.h"

namespace {

using sim::host::DialogAction;

// The order matters: a button's index here is the number the tests put into m_nDefaultButton and
// expect back in m_nChoice, so IDC_MSGBOX_BUTTON3 at index 2 stands for choice 2.
constexpr int kButtonIds[] = {IDC_MSGBOX_BUTTON1, IDC_MSGBOX_BUTTON2, IDC_MSGBOX_BUTTON3, IDC_MSGBOX_BUTTON4};

class MsgBoxTest : public dialogtest::AddInDialogTest {
 protected:
  // The numbers given a text here are the ones the tests pass as labels. 700 to 703 get none,
  // which the case with the template's own labels relies on.
  void SetUp() override {
    AddInDialogTest::SetUp();
    GiveText(592, L"Ja");
    GiveText(593, L"Ja, alle");
    GiveText(594, L"Nein");
    GiveText(595, L"Nein, keine");
  }
};

TEST_F(MsgBoxTest, ShowsItsTemplateWithTheCaptionAndTheText) {
  struct Placed {
    int id;
    RECT rect;
  };
  // The four buttons are 70 wide with gaps of 10: 10 to 80, 90 to 160, 170 to 240, 250 to 320. The
  // text spans the same 10 to 320, which leaves a margin of 10 in the client width of 330.
  const Placed placed[] = {{IDC_MSGBOX_TEXT, {10, 5, 320, 50}},
                           {IDC_MSGBOX_BUTTON1, {10, 56, 80, 70}},
                           {IDC_MSGBOX_BUTTON2, {90, 56, 160, 70}},
                           {IDC_MSGBOX_BUTTON3, {170, 56, 240, 70}},
                           {IDC_MSGBOX_BUTTON4, {250, 56, 320, 70}}};
  sim::host::DialogScript user;
  CMsgBox box;
  box.SetFourButtonMessage(L"Überschreiben?", 592, 593, 594, 595);
  box.DoModal();
  const sim::host::DialogView seen = Seen(user);
  EXPECT_EQ(seen.templateId, IDD_MSGBOX);
  EXPECT_EQ(seen.caption, dialogtest::kCaption);
  EXPECT_EQ(seen.clientWidth, 330);
  EXPECT_EQ(seen.clientHeight, 74);
  EXPECT_EQ(ControlIn(seen, IDC_MSGBOX_TEXT).text, L"Überschreiben?");
  for (const Placed& control : placed) {
    SCOPED_TRACE(control.id);
    const RECT rect = ControlIn(seen, control.id).rect;
    EXPECT_EQ(rect.left, control.rect.left);
    EXPECT_EQ(rect.top, control.rect.top);
    EXPECT_EQ(rect.right, control.rect.right);
    EXPECT_EQ(rect.bottom, control.rect.bottom);
  }
}

TEST_F(MsgBoxTest, LabelNumbersDecideWhichButtonsShowWhat) {
  struct Case {
    const char* name;
    std::function<void(CMsgBox&)> set;
    const wchar_t* shown[4];  // null: hidden
  };
  // Two labels go to the middle buttons, indexes 1 and 2, and the outer two stay hidden. So yes is
  // choice 1 and no is choice 2 in a two-button message, the numbers the closing and Enter tests
  // below use.
  const Case cases[] = {
      {"two buttons", [](CMsgBox& b) { b.SetTwoButtonMessage(L"?", 592, 594); }, {nullptr, L"Ja", L"Nein", nullptr}},
      {"four buttons",
       [](CMsgBox& b) { b.SetFourButtonMessage(L"?", 592, 593, 594, 595); },
       {L"Ja", L"Ja, alle", L"Nein", L"Nein, keine"}},
      {"a label without text keeps the template's",
       [](CMsgBox& b) { b.SetFourButtonMessage(L"?", 700, 701, 702, 703); },
       {L"Yes2", L"Yes", L"No", L"No2"}},
      {"label 0 hides its button",
       [](CMsgBox& b) { b.SetFourButtonMessage(L"?", 592, 0, 594, 0); },
       {L"Ja", nullptr, L"Nein", nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::DialogScript user;
    CMsgBox box;
    c.set(box);
    box.DoModal();
    const sim::host::DialogView seen = Seen(user);
    for (int index = 0; index < 4; ++index) {
      const sim::host::ShownControl button = ControlIn(seen, kButtonIds[index]);
      EXPECT_EQ(button.visible, c.shown[index] != nullptr) << kButtonIds[index];
      // The text is compared only for a button that should be visible; what a hidden one holds is
      // left open.
      if (c.shown[index]) {
        EXPECT_EQ(button.text, c.shown[index]);
      }
    }
  }
}

TEST_F(MsgBoxTest, TheDefaultButtonHasTheStyleAndTheFocus) {
  for (int defaultButton = 0; defaultButton < 4; ++defaultButton) {
    SCOPED_TRACE(defaultButton);
    sim::host::DialogScript user;
    CMsgBox box;
    box.SetFourButtonMessage(L"?", 592, 593, 594, 595);
    // The default is an index from 0, set before DoModal because the style and the focus are read
    // from the dialog as it was shown.
    box.m_nDefaultButton = defaultButton;
    box.DoModal();
    const sim::host::DialogView seen = Seen(user);
    for (int index = 0; index < 4; ++index) {
      const sim::host::ShownControl button = ControlIn(seen, kButtonIds[index]);
      // All four buttons are checked in each round, so a second button with the style or the focus
      // fails as well.
      EXPECT_EQ(button.defaultButton, index == defaultButton) << kButtonIds[index];
      EXPECT_EQ(button.focused, index == defaultButton) << kButtonIds[index];
    }
  }
}

TEST_F(MsgBoxTest, EachButtonGivesItsChoiceAndOnlyTheSecondAnswersYes) {
  // Index 0 answers IDNO although its label here is "Ja": GetAnswer gives IDYES for choice 1
  // alone. A caller that offers four buttons has to read m_nChoice to tell the other three apart.
  const int expectedAnswer[] = {IDNO, IDYES, IDNO, IDNO};
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    sim::host::DialogScript user;
    user.QueueAnswer({DialogAction::Click(kButtonIds[index])});
    CMsgBox box;
    box.SetFourButtonMessage(L"?", 592, 593, 594, 595);
    // Every button ends the dialog with IDOK, so the result only says that a button was taken, not
    // which one.
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(box.m_nChoice, index);
    EXPECT_EQ(box.GetAnswer(), expectedAnswer[index]);
  }
}

TEST_F(MsgBoxTest, ClosingGivesTheCancelChoice) {
  struct Case {
    const char* name;
    DialogAction close;
    int cancelChoice;
    int answer;
  };
  // The cancel choice decides what closing means: with 1 GetAnswer gives IDYES although DoModal
  // returned IDCANCEL, with 2 it gives IDNO. Esc and the close box have to agree.
  const Case cases[] = {
      {"Esc with the constructor's cancel choice", DialogAction::Escape(), 1, IDYES},
      {"the close box with the constructor's cancel choice", DialogAction::CloseBox(), 1, IDYES},
      {"Esc with the caller's no", DialogAction::Escape(), 2, IDNO},
      {"the close box with the caller's no", DialogAction::CloseBox(), 2, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::DialogScript user;
    user.QueueAnswer({c.close});
    CMsgBox box;
    box.SetTwoButtonMessage(L"?", 592, 594);
    box.m_nCancelChoice = c.cancelChoice;
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_EQ(box.m_nChoice, c.cancelChoice);
    EXPECT_EQ(box.GetAnswer(), c.answer);
    Seen(user);  // no refusal
  }
}

TEST_F(MsgBoxTest, EnterTakesTheDefaultButton) {
  sim::host::DialogScript user;
  user.QueueAnswer({DialogAction::Enter()});
  CMsgBox box;
  box.SetTwoButtonMessage(L"?", 592, 594);
  // Index 2 is the "Nein" button of a two-button message. Enter on it counts as a click, so the
  // result is IDOK and not IDCANCEL, while the answer is IDNO.
  box.m_nDefaultButton = 2;
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_EQ(box.m_nChoice, 2);
  EXPECT_EQ(box.GetAnswer(), IDNO);
}

}  // namespace
