#include "ui/base/MsgDlg.h"

#include "core/base/MsgHandler.h"
#include "core/base/MsgHandlerSite.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

namespace {

// The prompt modes as the radio buttons show them, with their labels.
struct PromptModeButton {
  int mode;
  int controlId;
  UINT label;
};
constexpr PromptModeButton kPromptModes[] = {
    {1, IDC_MSGDLG_ALWAYS, 746},
    {3, IDC_MSGDLG_ONCE_PER_OPERATION, 747},
    {2, IDC_MSGDLG_NOT_THIS_SESSION, 748},
    {0, IDC_MSGDLG_NEVER, 749},
};
constexpr int kAlwaysShow = 1;
constexpr int kNeverAgain = 0;

constexpr UINT kExpanderLabel = 745;
constexpr UINT kChoicesLabel = 751;
constexpr wchar_t kExpanderFallback[] = L"Prompts";
// The expander caption is "<< label >>": collapsed it shows the label and
// " >>", expanded "<< " and the label.
constexpr int kMarkLength = 3;

}  // namespace

BEGIN_MESSAGE_MAP(CMsgDlg, CDialog)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_MSGDLG_YES, &CMsgDlg::OnYes)
ON_BN_CLICKED(IDC_MSGDLG_NO, &CMsgDlg::OnNo)
ON_BN_CLICKED(IDC_MSGDLG_EXPAND, &CMsgDlg::OnExpand)
ON_CONTROL_RANGE(BN_CLICKED, IDC_MSGDLG_ALWAYS, IDC_MSGDLG_NEVER, &CMsgDlg::OnPromptMode)
END_MESSAGE_MAP()

CMsgDlg::CMsgDlg(CWnd* pParent) : CDialog(IDD_MSGDLG, pParent) {}

CMsgDlg::~CMsgDlg() = default;

void CMsgDlg::SetPrompt(UINT kind, const CString& text, UINT yesLabel, UINT noLabel) {
  m_nKind = kind;
  m_strPrompt = text;
  m_nYesLabel = yesLabel;
  m_nNoLabel = noLabel;
}

BOOL CMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  SetDlgItemText(IDC_MSGDLG_TEXT, m_strPrompt);
  ui::LabelFromMessage(*this, IDC_MSGDLG_YES, m_nYesLabel);
  ui::LabelFromMessage(*this, IDC_MSGDLG_NO, m_nNoLabel);

  CString expander = ui::ReadMessageText(kExpanderLabel);
  if (expander.IsEmpty()) expander = kExpanderFallback;
  m_strExpanderCaption.Format(L"<< %s >>", static_cast<LPCWSTR>(expander));
  SetDlgItemText(IDC_MSGDLG_EXPAND, m_strExpanderCaption.Mid(kMarkLength));

  ui::LabelFromMessage(*this, IDC_MSGDLG_CHOICES, kChoicesLabel);
  for (const PromptModeButton& button : kPromptModes) ui::LabelFromMessage(*this, button.controlId, button.label);

  IMsgHandlerSite* site = CMsgHandler::GetSite();
  UINT storedMode = 0;
  const BOOL known = (m_nKind == kReservationPrompt || m_nKind == kPropertyUpdatePrompt) && site != nullptr &&
                     site->GetPromptMode(m_nKind, storedMode);
  if (known) m_nPromptMode = static_cast<int>(storedMode);
  if (known && m_nKind == kPropertyUpdatePrompt) {
    // The property-update prompt has no once-per-operation mode, and no
    // close box: it is answered or escaped.
    GetDlgItem(IDC_MSGDLG_ONCE_PER_OPERATION)->EnableWindow(FALSE);
    if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  int checked = IDC_MSGDLG_ALWAYS;  // also for a mode that the dialog does not know
  for (const PromptModeButton& button : kPromptModes) {
    if (button.mode == m_nPromptMode) checked = button.controlId;
  }
  CheckRadioButton(IDC_MSGDLG_ALWAYS, IDC_MSGDLG_NEVER, checked);
  return TRUE;
}

// The dialog opens collapsed: its lower part, from the group box down, is
// cut off until the expander opens it.
void CMsgDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  RECT choices;
  GetDlgItem(IDC_MSGDLG_CHOICES)->GetWindowRect(&choices);
  GetWindowRect(&m_rectDialog);
  m_nLowerPartHeight = m_rectDialog.bottom - choices.top;
  m_rectDialog.bottom = choices.top;
  MoveWindow(&m_rectDialog);
}

void CMsgDlg::OnExpand() {
  GetWindowRect(&m_rectDialog);
  m_bExpanded = !m_bExpanded;
  const int length = m_strExpanderCaption.GetLength();
  if (m_bExpanded) {
    SetDlgItemText(IDC_MSGDLG_EXPAND, m_strExpanderCaption.Left(length - kMarkLength));
    m_rectDialog.bottom += m_nLowerPartHeight;
  } else {
    SetDlgItemText(IDC_MSGDLG_EXPAND, m_strExpanderCaption.Mid(kMarkLength));
    m_rectDialog.bottom -= m_nLowerPartHeight;
  }
  MoveWindow(&m_rectDialog, TRUE);
}

// The PDM configuration changes at the click, before the dialog closes.
// Only "never again" is stored again when it is clicked again.
void CMsgDlg::OnPromptMode(UINT id) {
  for (const PromptModeButton& button : kPromptModes) {
    if (button.controlId != static_cast<int>(id)) continue;
    if (button.mode != kNeverAgain && button.mode == m_nPromptMode) return;
    m_nPromptMode = button.mode;
    StorePromptMode();
  }
}

void CMsgDlg::OnYes() {
  StoreAnswer(1);
  EndDialog(IDOK);
}

void CMsgDlg::OnNo() {
  StoreAnswer(0);
  EndDialog(IDOK);
}

// Escaping the reservation message answers it with no; escaping the
// property-update prompt leaves its answer as it was.
void CMsgDlg::OnCancel() {
  if (m_nKind == kReservationPrompt) StoreAnswer(0);
  EndDialog(IDCANCEL);
}

void CMsgDlg::StoreAnswer(int answer) {
  IMsgHandlerSite* site = CMsgHandler::GetSite();
  if (site == nullptr || (m_nKind != kReservationPrompt && m_nKind != kPropertyUpdatePrompt)) return;
  const UINT armed = m_nPromptMode == kAlwaysShow ? 1 : 0;
  site->SetPromptAnswer(m_nKind, answer, armed);
}

void CMsgDlg::StorePromptMode() {
  IMsgHandlerSite* site = CMsgHandler::GetSite();
  if (site == nullptr || (m_nKind != kReservationPrompt && m_nKind != kPropertyUpdatePrompt)) return;
  site->SetPromptMode(m_nKind, m_nPromptMode);
}
