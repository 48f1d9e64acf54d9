// The stand-in's dialog responder: it stands in for the user whenever a
// modal dialog waits, and without one a dialog ends as not shown.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <zelwin/dialogs.h>

#include <vector>

#include "../dialogs/TestDialogIds.h"

namespace {

class RecordingDialog : public CDialog {
 public:
  RecordingDialog() : CDialog(ZEL_IDD_TEST) {}
  int initialised = 0;
  int applied = 0;

 protected:
  BOOL OnInitDialog() override {
    ++initialised;
    return CDialog::OnInitDialog();
  }
  afx_msg void OnApply() { ++applied; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingDialog, CDialog)
ON_BN_CLICKED(ZEL_IDC_TEST_APPLY, &RecordingDialog::OnApply)
END_MESSAGE_MAP()

class DialogResponderTest : public ::testing::Test {
 protected:
  void TearDown() override { zelwin::ClearDialogResponder(); }
};

TEST_F(DialogResponderTest, IsAskedOnceTheDialogIsShownAndAgainAfterEachAnswer) {
  RecordingDialog dialog;
  std::vector<bool> visibleWhenAsked;
  zelwin::SetDialogResponder([&](HWND shown) {
    visibleWhenAsked.push_back(IsWindowVisible(shown) != FALSE);
    const int button = visibleWhenAsked.size() == 1 ? ZEL_IDC_TEST_APPLY : IDOK;
    SendDlgItemMessageW(shown, button, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(visibleWhenAsked, (std::vector<bool>{true, true}));
  EXPECT_EQ(dialog.applied, 1);
}

TEST_F(DialogResponderTest, MessagesWaitingOnTheThreadGoFirst) {
  RecordingDialog dialog;
  bool dispatchedFirst = false;
  zelwin::SetDialogResponder([&](HWND shown) {
    if (dialog.applied == 0) {
      PostMessageW(shown, WM_COMMAND, MAKEWPARAM(ZEL_IDC_TEST_APPLY, BN_CLICKED), 0);
      return;
    }
    dispatchedFirst = true;
    EndDialog(shown, IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(dispatchedFirst);
}

TEST_F(DialogResponderTest, AnswersADialogThatAnotherOneOpened) {
  RecordingDialog outer;
  std::vector<HWND> asked;
  INT_PTR innerResult = 0;
  zelwin::SetDialogResponder([&](HWND shown) {
    asked.push_back(shown);
    if (shown == outer.m_hWnd && asked.size() == 1) {
      RecordingDialog inner;
      innerResult = inner.DoModal();
      EndDialog(shown, IDOK);
    } else if (shown != outer.m_hWnd) {
      EndDialog(shown, 5);
    }
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(innerResult, 5);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0], asked[1]);
}

TEST_F(DialogResponderTest, WithoutAResponderTheDialogEndsAsNotShownAfterItsInitialisation) {
  RecordingDialog dialog;
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.initialised, 1);
}

}  // namespace
