#include "ui/base/TransferModeDialogs.h"

#include "core/base/MsgHandler.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

namespace {

constexpr int kChoiceCancel = 0;
constexpr int kChoiceAlways = 1;
constexpr int kChoiceOk = 2;

constexpr UINT kSaveQuestion = 602;
constexpr UINT kCopyQuestion = 621;
constexpr UINT kOkLabel = 592;
constexpr UINT kAlwaysLabel = 622;
constexpr UINT kCancelLabel = 594;

// How the PDM's message texts mark a line break.
constexpr wchar_t kPdmLineBreak[] = L"@(\\n)";

// What both questions show: the add-in's caption, the system icon, the
// question and the buttons' labels, each text only where the PDM has one.
void ShowQuestion(CDialog& dialog, LPCWSTR systemIcon, UINT question) {
  dialog.SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  dialog.SendDlgItemMessage(IDC_TRANSFERMODE_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, systemIcon)), 0);
  CString text = ui::ReadMessageText(question);
  text.Replace(kPdmLineBreak, L"\n");
  if (!text.IsEmpty()) dialog.SetDlgItemText(IDC_TRANSFERMODE_QUESTION, text);
  ui::LabelFromMessage(dialog, IDOK, kOkLabel);
  ui::LabelFromMessage(dialog, IDC_TRANSFERMODE_ALWAYS, kAlwaysLabel);
  ui::LabelFromMessage(dialog, IDCANCEL, kCancelLabel);
}

}  // namespace

// --- CTransferModeDialog

BEGIN_MESSAGE_MAP(CTransferModeDialog, CDialog)
ON_BN_CLICKED(IDC_TRANSFERMODE_ALWAYS, &CTransferModeDialog::OnAlways)
END_MESSAGE_MAP()

CTransferModeDialog::CTransferModeDialog(CWnd* pParent) : CDialog(IDD_TRANSFERMODE, pParent) {}

CTransferModeDialog::~CTransferModeDialog() = default;

BOOL CTransferModeDialog::IsAlways() const { return m_nChoice == kChoiceAlways; }

BOOL CTransferModeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowQuestion(*this, IDI_EXCLAMATION, kSaveQuestion);
  return TRUE;
}

void CTransferModeDialog::OnOK() {
  m_nChoice = kChoiceOk;
  EndDialog(IDOK);
}

void CTransferModeDialog::OnAlways() {
  m_nChoice = kChoiceAlways;
  EndDialog(IDOK);
}

void CTransferModeDialog::OnCancel() {
  m_nChoice = kChoiceCancel;
  EndDialog(IDCANCEL);
}

// --- CTransferCopyModeDialog

BEGIN_MESSAGE_MAP(CTransferCopyModeDialog, CDialog)
ON_BN_CLICKED(IDOK, &CTransferCopyModeDialog::OnTransferNow)
ON_BN_CLICKED(IDC_TRANSFERMODE_ALWAYS, &CTransferCopyModeDialog::OnAlways)
ON_BN_CLICKED(IDCANCEL, &CTransferCopyModeDialog::OnDontTransfer)
END_MESSAGE_MAP()

CTransferCopyModeDialog::CTransferCopyModeDialog(CWnd* pParent) : CDialog(IDD_TRANSFERMODE, pParent) {}

CTransferCopyModeDialog::~CTransferCopyModeDialog() = default;

BOOL CTransferCopyModeDialog::IsAlways() const { return m_nChoice == kChoiceAlways; }

BOOL CTransferCopyModeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowQuestion(*this, IDI_QUESTION, kCopyQuestion);
  return TRUE;
}

void CTransferCopyModeDialog::OnTransferNow() {
  m_nChoice = kChoiceOk;
  EndDialog(IDOK);
}

void CTransferCopyModeDialog::OnAlways() {
  m_nChoice = kChoiceAlways;
  EndDialog(IDOK);
}

void CTransferCopyModeDialog::OnDontTransfer() {
  m_nChoice = kChoiceCancel;
  EndDialog(IDCANCEL);
}
