#include "ui/dialogs/PreFileDialog.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

namespace {
constexpr int kPdmDialog = 513;
constexpr int kHostDialog = 514;
}  // namespace

BEGIN_MESSAGE_MAP(CPreFileDialog, CDialog)
ON_BN_CLICKED(IDC_PREFILE_PDM, &CPreFileDialog::OnPdmDialog)
ON_BN_CLICKED(IDC_PREFILE_HOST, &CPreFileDialog::OnHostDialog)
END_MESSAGE_MAP()

CPreFileDialog::CPreFileDialog(CWnd* pParent) : CDialog(IDD_PREFILEDIALOG, pParent) {}

BOOL CPreFileDialog::OnInitDialog() {
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  ui::LabelFromMessage(*this, IDCANCEL, 210);
  ui::LabelFromMessage(*this, IDC_PREFILE_DONT_SHOW, 240);
  ui::LabelFromMessage(*this, IDC_PREFILE_QUESTION, static_cast<UINT>(m_nMessageId));
  ui::LabelFromMessage(*this, IDC_PREFILE_USING, 241);
  return CDialog::OnInitDialog();
}

void CPreFileDialog::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_PREFILE_DONT_SHOW, m_bDontShow); }

void CPreFileDialog::OnPdmDialog() { Choose(kPdmDialog); }

void CPreFileDialog::OnHostDialog() { Choose(kHostDialog); }

// The flag lives in memory only: the settings dialog can switch the
// question on again.
void CPreFileDialog::Choose(int handlingCode) {
  UpdateData(TRUE);
  if (m_bDontShow == 1) CSettings::GetInstance()->m_bShowPreFileDialog = 0;
  m_nResult = handlingCode;
  EndDialog(IDOK);
}
