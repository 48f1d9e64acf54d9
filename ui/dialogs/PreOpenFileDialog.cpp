#include "ui/dialogs/PreOpenFileDialog.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "lifecycle/FileDialogState.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

namespace {
constexpr wchar_t kPdmLineBreak[] = L"@(\\n)";
}  // namespace

BEGIN_MESSAGE_MAP(CPreOpenFileDialog, CDialog)
ON_BN_CLICKED(IDC_PREOPEN_HOST_DOCUMENT, &CPreOpenFileDialog::OnHostDocument)
ON_BN_CLICKED(IDC_PREOPEN_MARKUP, &CPreOpenFileDialog::OnMarkup)
END_MESSAGE_MAP()

CPreOpenFileDialog::CPreOpenFileDialog(CWnd* pParent) : CDialog(IDD_PREOPENFILEDIALOG, pParent) {
  if (CSettings::GetInstance()->m_bShowPreOpenDialog == 1) m_bApplyToAll = 0;
}

BOOL CPreOpenFileDialog::OnInitDialog() {
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  SendDlgItemMessage(IDC_PREOPEN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
  CString question = ui::ReadMessageText(625);
  if (!question.IsEmpty()) {
    question.Replace(kPdmLineBreak, L"\n");
    SetDlgItemText(IDC_PREOPEN_QUESTION, question);
  }
  ui::LabelFromMessage(*this, IDC_PREOPEN_HOST_DOCUMENT, 627);
  ui::LabelFromMessage(*this, IDC_PREOPEN_MARKUP, 628);
  ui::LabelFromMessage(*this, IDC_PREOPEN_APPLY_TO_ALL, 626);
  return CDialog::OnInitDialog();
}

void CPreOpenFileDialog::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_PREOPEN_APPLY_TO_ALL, m_bApplyToAll); }

void CPreOpenFileDialog::OnHostDocument() {
  UpdateData(TRUE);
  StoreChoice(CFileDialogState::kOpenHostDocument);
  m_bMarkup = 0;
  EndDialog(IDOK);
}

void CPreOpenFileDialog::OnMarkup() {
  UpdateData(TRUE);
  StoreChoice(CFileDialogState::kOpenMarkup);
  m_bMarkup = 1;
  EndDialog(IDOK);
}

void CPreOpenFileDialog::OnCancel() {
  UpdateData(TRUE);
  EndDialog(IDCANCEL);
}

// A standing choice stops the question until the add-in is unloaded.
void CPreOpenFileDialog::StoreChoice(int choice) {
  CFileDialogState* state = CFileDialogState::GetInstance();
  if (m_bApplyToAll != 1) {
    state->m_nMarkupChoice = CFileDialogState::kNoStandingChoice;
    return;
  }
  state->m_nMarkupChoice = static_cast<UINT>(choice);
  CSettings::GetInstance()->m_bShowPreOpenDialog = 0;
}
