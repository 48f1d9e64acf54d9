/*
 * Fills the about box from the core object's text slots once the dialog's window exists.
 */
#include "ui/InfoDialog.h"

#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "resource.h"

namespace {

constexpr int kTitleSlot = 0;
constexpr int kVersionLabelSlot = 1;
constexpr int kNoticeSlot = 2;

}  // namespace

InfoDialog::InfoDialog(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

BOOL InfoDialog::OnInitDialog() {
  // Has to run before the texts are set, as it completes the dialog's own initialization.
  CDialog::OnInitDialog();
  SetWindowText(CMsgHandler::TheMsgHandler()->GetCaption());
  CAddInCore* core = CAddInCore::GetInstance();
  CString text;
  core->GetString(text, kTitleSlot);
  if (!text.IsEmpty()) SetDlgItemText(IDC_ABOUT_TITLE, text);
  core->GetString(text, kVersionLabelSlot);
  if (!text.IsEmpty()) {
    CString version;
    CString thisModule;  // empty: the add-in's own module
    // Asked for only when there is a label; a label "Version" and version "1.2" show as "Version
    // 1.2".
    CAddInCore::GetModuleVersion(version, thisModule);
    SetDlgItemText(IDC_ABOUT_VERSION, text + L" " + version);
  }
  core->GetString(text, kNoticeSlot);
  if (!text.IsEmpty()) SetDlgItemText(IDC_ABOUT_NOTICE, text);
  // TRUE lets the dialog manager set the initial focus, as none was set here.
  return TRUE;
}
