#include "ui/dialogs/LODDialog.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "pdm/KestranaApplication.h"
#include "resource.h"

namespace {

constexpr wchar_t kMaster[] = L"Master";

void LabelFromPdmText(CWnd& dialog, int controlId, const wchar_t* textId) {
  const CString text = theKestranaApp.GetText(textId, 0, CString());
  if (!text.IsEmpty()) dialog.SetDlgItemText(controlId, text);
}

}  // namespace

CLODDialog::CLODDialog(CWnd* pParent) : CDialog(IDD_LODDIALOG, pParent) {}

BOOL CLODDialog::OnInitDialog() {
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  CString document;
  document.Format(L"%s: %s", static_cast<LPCWSTR>(theKestranaApp.GetText(L"CRVT242", 0, CString())),
                  static_cast<LPCWSTR>(theKestranaApp.GetMessageElementIdentifier(m_strKey)));
  SetDlgItemText(IDC_LOD_DOCUMENT, document);
  LabelFromPdmText(*this, IDC_LOD_GROUP, L"CRVT570");
  LabelFromPdmText(*this, IDC_LOD_DONT_SHOW, L"CRVT554");
  if (m_pNames == nullptr) {
    SendDlgItemMessage(IDC_LOD_NAMES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kMaster));
  } else {
    // The last entry equal to the current name, else the first.
    int selected = 0;
    for (const CString& name : *m_pNames) {
      const auto index = static_cast<int>(
          SendDlgItemMessage(IDC_LOD_NAMES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(name))));
      if (index >= 0 && name == m_strCurrent) selected = index;
    }
    SendDlgItemMessage(IDC_LOD_NAMES, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }
  return CDialog::OnInitDialog();
}

void CLODDialog::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_LOD_DONT_SHOW, m_bDontShow); }

void CLODDialog::OnOK() {
  UpdateData(TRUE);
  const auto selected = static_cast<int>(SendDlgItemMessage(IDC_LOD_NAMES, CB_GETCURSEL, 0, 0));
  if (selected != CB_ERR) {
    const auto length =
        static_cast<int>(SendDlgItemMessage(IDC_LOD_NAMES, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0));
    if (length >= 0) {
      CString text;
      SendDlgItemMessage(IDC_LOD_NAMES, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                         reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)));
      text.ReleaseBuffer();
      m_strSelected = text;
    }
  }
  CSettings::GetInstance()->SetShowLODDialog(m_bDontShow == 0 ? 1 : 0);
  EndDialog(IDOK);
}

INT_PTR CLODDialogChoice::ChooseLevelOfDetail(const CString& key, const std::vector<CString>& names,
                                              const CString& current, CString& chosen) {
  CLODDialog dialog;
  dialog.m_strKey = key;
  dialog.m_pNames = &names;
  dialog.m_strCurrent = current;
  const INT_PTR result = dialog.DoModal();
  chosen = result == IDOK ? dialog.GetSelectedLOD() : CString();
  return result;
}
