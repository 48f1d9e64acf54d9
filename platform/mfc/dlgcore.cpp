// CDialog: modal dialogs from the module's dialog templates.

#include "afxwin.h"
#include "zel/result.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
  const HINSTANCE resources = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(resources, m_lpszTemplateName, RT_DIALOG);
  const HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
  const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(loaded ? LockResource(loaded) : nullptr);
  if (!dialogTemplate) return -1;
  const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : GetActiveWindow();
  const INT_PTR result = DialogBoxIndirectParamW(AfxGetInstanceHandle(), dialogTemplate, owner, AfxDlgProc,
                                                 reinterpret_cast<LPARAM>(this));
  AfxFreeDeadTemporaries();
  return result;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntryWith("dialog initialisation", INT_PTR{FALSE}, [&]() -> INT_PTR {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog->SubclassWindow(hWnd)) return FALSE;
    return dialog->OnInitDialog();
  });
}
