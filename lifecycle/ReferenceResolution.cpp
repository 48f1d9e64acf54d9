// Reference resolution while a document opened from the PDM loads: a
// referenced file the host cannot find is looked up in the PDM when the
// designer agrees; right after a DWF markup was opened from the PDM its
// reference is bound to the active drawing instead.
#include "components/ModalWindowGuard.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/ActiveCommand.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "pdm/KestranaApplication.h"

namespace {

constexpr LONG kAfter = 4098;
constexpr LONG kHandled = 513;
constexpr LONG kNotHandled = 514;
constexpr int kCaptionSlot = 3;

void SetFileName(BSTR* fileName, const CString& name) {
  SysFreeString(*fileName);
  *fileName = name.AllocSysString();
}

CString MessageText(int number) {
  CString text;
  CAddInCore::GetInstance()->GetMessageText(text, number, FALSE, CString());
  return text;
}

}  // namespace

void CZELDFileAccessEvents::CheckDirectReference(IDispatch* context, BSTR* fullFileName, LONG* handlingCode) {
  CComPtr<IDispatch> active;
  if (FAILED(CAddInCore::GetInstance()->GetActiveDocument(&active)) || !active) return;
  CString documentName;
  IGNORE_RESULT(hostcall::GetText(active, hostid::kDocumentFullFileName, documentName));
  CString reference;
  IGNORE_RESULT(filedialog::ReadContextText(context, L"DirectReferencingFileName", reference));
  // Only three characters of the extension take part in the comparison.
  const int dot = reference.ReverseFind(L'.');
  if (dot >= 0 && reference.GetLength() - dot - 1 > 3) reference = reference.Left(dot + 4);
  if (reference == documentName) return;
  if (CMsgHandler::TheMsgHandler()->ShowMessageBox(theKestranaApp.GetText(L"CRVT633", 1, CString()), IDYES,
                                                   MB_YESNO | MB_ICONEXCLAMATION, nullptr) == IDYES) {
    SetFileName(fullFileName, documentName);
    *handlingCode = kHandled;
  }
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
}

HRESULT CZELDFileAccessEvents::OnFileResolution(BSTR relativeFileName, BSTR libraryName, VARIANT, LONG timing,
                                                IDispatch* context, BSTR* fullFileName, LONG* handlingCode) {
  if (theIComponentManager.m_bAssemblyCopyRunning == 1) return S_OK;
  if (fullFileName == nullptr || handlingCode == nullptr) return E_POINTER;
  if (timing != kAfter || g_bResolveThroughPDM != 1) return S_OK;
  CFileDialogState* state = CFileDialogState::GetInstance();
  if (state->GetMarkupOpened() != 0) {
    // The first resolution after a markup open is its drawing's, the second
    // ends the markup's episode.
    if (state->GetReferenceAnswered() == 0) {
      CheckDirectReference(context, fullFileName, handlingCode);
      state->SetReferenceAnswered(1);
    } else {
      state->SetReferenceAnswered(0);
      state->SetMarkupOpened(0);
    }
    return S_OK;
  }
  const CString file(relativeFileName);
  const CString extension = file.Mid(file.ReverseFind(L'.') + 1);
  CString internalName;
  if (!filedialog::ReadContextText(context, L"InternalName", internalName) &&
      (extension.CompareNoCase(L"qam") == 0 || extension.CompareNoCase(L"qpt") == 0))
    return S_OK;

  CString caption;
  CAddInCore::GetInstance()->GetString(caption, kCaptionSlot);
  CString title;
  title.Format(L"%s: %s", static_cast<const wchar_t*>(caption), static_cast<const wchar_t*>(MessageText(563)));
  CString question;
  question.Format(L"%s:\n\n%s: %s, %s: %s\n\n%s", static_cast<const wchar_t*>(MessageText(564)),
                  static_cast<const wchar_t*>(MessageText(565)), static_cast<const wchar_t*>(file),
                  static_cast<const wchar_t*>(MessageText(566)), static_cast<const wchar_t*>(CString(libraryName)),
                  static_cast<const wchar_t*>(MessageText(567)));
  if (MessageBoxW(theHostAppHelper.GetMainWindow(), question, title, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    // The host resolves the rest of this open alone.
    g_bResolveThroughPDM = 0;
    return S_OK;
  }
  CModalWindowGuard windows;
  CString found;
  const int result =
      theKestranaApp.SelectDocument(L"#Txcrvt563", theKestranaApp.GetDocTypesForExtension(extension), found);
  if (result == 0 && !found.IsEmpty()) {
    SetFileName(fullFileName, found);
    *handlingCode = kHandled;
  } else {
    *handlingCode = kNotHandled;
  }
  windows.End();
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  return S_OK;
}
