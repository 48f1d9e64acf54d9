#include "ui/base/MsgBox.h"

#include "core/base/MsgHandler.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

BEGIN_MESSAGE_MAP(CMsgBox, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, IDC_MSGBOX_BUTTON1, IDC_MSGBOX_BUTTON4, &CMsgBox::OnButton)
END_MESSAGE_MAP()

CMsgBox::CMsgBox(CWnd* pParent)
    : CDialog(IDD_MSGBOX, pParent),
      m_nButtonIds{IDC_MSGBOX_BUTTON1, IDC_MSGBOX_BUTTON2, IDC_MSGBOX_BUTTON3, IDC_MSGBOX_BUTTON4} {}

CMsgBox::~CMsgBox() = default;

void CMsgBox::SetTwoButtonMessage(const CString& text, UINT firstLabel, UINT secondLabel) {
  m_strText = text;
  m_nButtonTextIds[1] = firstLabel;
  m_nButtonTextIds[2] = secondLabel;
}

void CMsgBox::SetFourButtonMessage(const CString& text, UINT label1, UINT label2, UINT label3, UINT label4) {
  m_strText = text;
  m_nButtonTextIds[0] = label1;
  m_nButtonTextIds[1] = label2;
  m_nButtonTextIds[2] = label3;
  m_nButtonTextIds[3] = label4;
}

int CMsgBox::GetAnswer() const { return m_nChoice == 1 ? IDYES : IDNO; }

void CMsgBox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MSGBOX_TEXT, m_strText);
}

BOOL CMsgBox::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  SetDlgItemText(IDC_MSGBOX_TEXT, m_strText);
  for (int index = 0; index < kButtons; ++index) {
    CWnd* button = GetDlgItem(static_cast<int>(m_nButtonIds[index]));
    if (!button) continue;
    if (index == m_nDefaultButton) {
      button->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      button->SetFocus();
    }
    if (m_nButtonTextIds[index] == 0) {
      button->ShowWindow(SW_HIDE);
      continue;
    }
    // An empty text keeps the template's label rather than hiding the button.
    const CString label = ui::ReadMessageText(m_nButtonTextIds[index]);
    if (!label.IsEmpty()) button->SetWindowText(label);
  }
  return FALSE;  // the focus is set
}

void CMsgBox::OnButton(UINT id) {
  for (int index = 0; index < kButtons; ++index) {
    if (m_nButtonIds[index] == id) m_nChoice = index;
  }
  EndDialog(IDOK);
}

void CMsgBox::OnCancel() {
  m_nChoice = m_nCancelChoice;
  EndDialog(IDCANCEL);
}
