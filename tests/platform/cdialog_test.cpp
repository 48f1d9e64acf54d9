// CDialog of the MFC subset: DoModal runs the dialog from the module's
// template, OnInitDialog and the data exchange run, and the message map
// routes clicks, IDOK, IDCANCEL and closing to the handlers as MFC does.
// The test dialog answers itself: once shown, it runs the test's steps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/TestDialogIds.h"

namespace {

constexpr UINT kRunSteps = WM_APP + 3;

class TestDialog : public CDialog {
 public:
  explicit TestDialog(CWnd* parent = nullptr) : CDialog(ZEL_IDD_TEST, parent) {}

  std::function<void(TestDialog&)> steps = [](TestDialog& dialog) { dialog.EndDialog(IDCANCEL); };
  std::vector<std::string> log;
  CString m_name = L"initial";
  int m_remember = BST_CHECKED;
  int m_colour = 2;

 protected:
  BOOL OnInitDialog() override {
    log.push_back("init");
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, ZEL_IDC_TEST_NAME, m_name);
    DDX_Check(pDX, ZEL_IDC_TEST_REMEMBER, m_remember);
    DDX_Radio(pDX, ZEL_IDC_TEST_RED, m_colour);
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }

  afx_msg void OnApply() { log.push_back("apply"); }
  afx_msg void OnColour(UINT id) { log.push_back("colour " + std::to_string(id)); }
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialog::OnShowWindow(bShow, nStatus);
    if (bShow) PostMessage(kRunSteps);
  }
  afx_msg LRESULT OnRunSteps(WPARAM, LPARAM) {
    steps(*this);
    return 0;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_BN_CLICKED(ZEL_IDC_TEST_APPLY, &TestDialog::OnApply)
ON_CONTROL_RANGE(BN_CLICKED, ZEL_IDC_TEST_RED, ZEL_IDC_TEST_BLUE, &TestDialog::OnColour)
ON_WM_SHOWWINDOW()
ON_MESSAGE(kRunSteps, &TestDialog::OnRunSteps)
END_MESSAGE_MAP()

void Click(CWnd& dialog, int id) { dialog.SendDlgItemMessage(id, BM_CLICK); }

TEST(CDialogTest, DataExchangeFillsTheControlsAndReadsThemBackOnOk) {
  TestDialog dialog;
  CString shownName;
  UINT shownRemember = 0;
  UINT shownBlue = 0;
  dialog.steps = [&](TestDialog& d) {
    d.GetDlgItemText(ZEL_IDC_TEST_NAME, shownName);
    shownRemember = d.IsDlgButtonChecked(ZEL_IDC_TEST_REMEMBER);
    shownBlue = d.IsDlgButtonChecked(ZEL_IDC_TEST_BLUE);
    d.SetDlgItemText(ZEL_IDC_TEST_NAME, L"changed");
    Click(d, ZEL_IDC_TEST_REMEMBER);
    Click(d, ZEL_IDC_TEST_RED);
    Click(d, IDOK);
  };
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(shownName, L"initial");
  EXPECT_EQ(shownRemember, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(shownBlue, static_cast<UINT>(BST_CHECKED));
  EXPECT_STREQ(dialog.m_name, L"changed");
  EXPECT_EQ(dialog.m_remember, BST_UNCHECKED);
  EXPECT_EQ(dialog.m_colour, 0);
  EXPECT_EQ(dialog.m_hWnd, nullptr) << "the object lets go of its window when it is destroyed";
}

TEST(CDialogTest, TheMessageMapRoutesEachWayOfAnswering) {
  struct Case {
    const char* name;
    std::function<void(TestDialog&)> answer;
    INT_PTR result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"OK button", [](TestDialog& d) { Click(d, IDOK); }, IDOK, {"init", "ok"}},
      {"Cancel button", [](TestDialog& d) { Click(d, IDCANCEL); }, IDCANCEL, {"init", "cancel"}},
      {"Esc",
       [](TestDialog& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); },
       IDCANCEL,
       {"init", "cancel"}},
      {"close box", [](TestDialog& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }, IDCANCEL, {"init", "cancel"}},
      {"a button's own handler",
       [](TestDialog& d) {
         Click(d, ZEL_IDC_TEST_APPLY);
         Click(d, IDOK);
       },
       IDOK,
       {"init", "apply", "ok"}},
      {"a range handler with the control's id",
       [](TestDialog& d) {
         Click(d, ZEL_IDC_TEST_GREEN);
         d.EndDialog(7);
       },
       7,
       {"init", "colour " + std::to_string(ZEL_IDC_TEST_GREEN)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.steps = c.answer;
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.log, c.log);
  }
}

TEST(CDialogTest, WrapsItsWindowAndItsControlsWhileItRuns) {
  TestDialog dialog;
  dialog.steps = [](TestDialog& d) {
    EXPECT_EQ(CWnd::FromHandle(d.m_hWnd), &d);
    CWnd* name = d.GetDlgItem(ZEL_IDC_TEST_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(d.GetDlgItem(ZEL_IDC_TEST_NAME), name) << "one wrapper per control";
    EXPECT_EQ(name->GetDlgCtrlID(), ZEL_IDC_TEST_NAME);
    EXPECT_EQ(name->GetParent(), &d);
    EXPECT_EQ(CWnd::GetFocus(), name) << "OnInitDialog answered TRUE";
    EXPECT_EQ(d.GetDlgItem(4711), nullptr);
    name->ShowWindow(SW_HIDE);
    EXPECT_FALSE(name->IsWindowVisible());
    name->SetWindowText(L"typed");
    CString text;
    name->GetWindowText(text);
    EXPECT_STREQ(text, L"typed");
    d.EndDialog(IDOK);
  };
  dialog.DoModal();
}

TEST(CDialogTest, SetDefIdMakesAnotherButtonTheDefault) {
  TestDialog dialog;
  DWORD before = 0;
  DWORD after = 0;
  DWORD applyStyle = 0;
  dialog.steps = [&](TestDialog& d) {
    before = d.GetDefID();
    d.SetDefID(ZEL_IDC_TEST_APPLY);
    after = d.GetDefID();
    applyStyle = d.GetDlgItem(ZEL_IDC_TEST_APPLY)->GetStyle() & BS_TYPEMASK;
    d.EndDialog(IDOK);
  };
  dialog.DoModal();
  EXPECT_EQ(before, static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
  EXPECT_EQ(after, static_cast<DWORD>(MAKELONG(ZEL_IDC_TEST_APPLY, DC_HASDEFID)));
  EXPECT_EQ(applyStyle, static_cast<DWORD>(BS_DEFPUSHBUTTON));
}

TEST(CDialogTest, AnExceptionInAHandlerStaysInTheWindowProcedure) {
  class Throwing : public TestDialog {
   protected:
    void OnOK() override { throw std::runtime_error("handler failed"); }
  };
  Throwing dialog;
  dialog.steps = [](TestDialog& d) {
    Click(d, IDOK);
    Click(d, IDCANCEL);
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(CDialogTest, WithoutItsTemplateTheDialogCannotBeShown) {
  CDialog missing(4711);
  EXPECT_EQ(missing.DoModal(), -1);
}

TEST(CDialogTest, TheParentWindowOwnsTheDialog) {
  TestDialog outer;
  HWND ownerOfInner = nullptr;
  BOOL outerEnabled = TRUE;
  outer.steps = [&](TestDialog& o) {
    TestDialog inner(&o);
    inner.steps = [&](TestDialog& i) {
      ownerOfInner = GetWindow(i.m_hWnd, GW_OWNER);
      outerEnabled = o.IsWindowEnabled();
      i.EndDialog(IDOK);
    };
    EXPECT_EQ(inner.DoModal(), IDOK);
    EXPECT_TRUE(o.IsWindowEnabled());
    o.EndDialog(IDOK);
  };
  outer.DoModal();
  EXPECT_NE(ownerOfInner, nullptr);
  EXPECT_FALSE(outerEnabled);
}

}  // namespace
