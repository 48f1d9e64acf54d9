/*
 * The settings seed one check box while the other starts clear; DDX carries both through the
 * members, and OnOK writes them back.
 */
#include "ui/dialogs/UseJoinpinsDialog.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "resource.h"
#include "ui/base/MessageTexts.h"

CUseJoinpinsDialog::CUseJoinpinsDialog(CWnd* pParent) : CDialog(IDD_USEJOINPINS, pParent) {}

BOOL CUseJoinpinsDialog::OnInitDialog() {
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  ui::LabelFromMessage(*this, IDC_JOINPINS_GROUP, 243);
  ui::LabelFromMessage(*this, IDC_JOINPINS_USE, 553);
  ui::LabelFromMessage(*this, IDC_JOINPINS_DONT_SHOW, 554);
  // Must precede the base call, whose UpdateData(FALSE) copies the members into the check boxes.
  m_bUseJoinpins = static_cast<int>(CSettings::GetInstance()->m_bUseJoinpins);
  return CDialog::OnInitDialog();
}

void CUseJoinpinsDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_JOINPINS_DONT_SHOW, m_bDontShow);
  DDX_Check(pDX, IDC_JOINPINS_USE, m_bUseJoinpins);
}

void CUseJoinpinsDialog::OnOK() {
  UpdateData(TRUE);
  CSettings* settings = CSettings::GetInstance();
  settings->m_bUseJoinpins = m_bUseJoinpins != 0 ? 1 : 0;
  // Stored inverted: a ticked box (1) turns the setting to 0, a clear one to 1.
  settings->m_bShowJoinpinsDialog = m_bDontShow == 0 ? 1 : 0;
  EndDialog(IDOK);
}
