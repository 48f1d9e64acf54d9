#include "ui/dialogs/ParaOptionDialog.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

BEGIN_MESSAGE_MAP(CParaOptionDialog, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PARAOPTION_LINK, IDC_PARAOPTION_EMBED, &CParaOptionDialog::OnModeClicked)
END_MESSAGE_MAP()

CParaOptionDialog::CParaOptionDialog(CWnd* pParent) : CDialog(IDD_PARAOPTION, pParent) {
  CSettings::GetInstance()->GetExcelOptions(m_nLinkMode, m_strStartCell);
}

BOOL CParaOptionDialog::OnInitDialog() {
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  ui::LabelFromMessage(*this, IDC_PARAOPTION_LABEL, 641);
  ui::LabelFromMessage(*this, IDC_PARAOPTION_LINK, 642);
  ui::LabelFromMessage(*this, IDC_PARAOPTION_EMBED, 643);
  ui::LabelFromMessage(*this, IDC_PARAOPTION_CELL_LABEL, 644);
  CheckRadioButton(IDC_PARAOPTION_LINK, IDC_PARAOPTION_EMBED,
                   m_nLinkMode == kLink ? IDC_PARAOPTION_LINK : IDC_PARAOPTION_EMBED);
  return CDialog::OnInitDialog();
}

void CParaOptionDialog::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_PARAOPTION_START_CELL, m_strStartCell); }

void CParaOptionDialog::OnModeClicked(UINT id) { m_nLinkMode = id == IDC_PARAOPTION_LINK ? kLink : kEmbed; }

void CParaOptionDialog::OnOK() {
  UpdateData(TRUE);
  CSettings::GetInstance()->SetExcelOptions(m_nLinkMode, m_strStartCell);
  EndDialog(IDOK);
}
