#include "lifecycle/FileDialogState.h"

#include <windows.h>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"

namespace {

constexpr wchar_t kNoMarkup[] = L"0";
constexpr wchar_t kOneMarkup[] = L"1";

// Whether the exact file is on disk.
bool FileExists(const CString& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

CString PdmText(const wchar_t* id) { return theKestranaApp.GetText(id, 1, CString()); }

}  // namespace

CFileDialogState* CFileDialogState::GetInstance() {
  if (g_pFileDialogState == nullptr) g_pFileDialogState = new CFileDialogState;
  return g_pFileDialogState;
}

void CFileDialogState::DeleteInstance() {
  delete g_pFileDialogState;
  g_pFileDialogState = nullptr;
}

BOOL CFileDialogState::GetActiveDocumentKey(CString& key) const {
  key.Empty();
  CComPtr<IDispatch> document;
  CAddInCore* core = CAddInCore::GetInstance();
  if (FAILED(core->GetActiveDocument(&document)) || !document) return FALSE;
  key = core->GetKeyForDocument(document);
  return key.IsEmpty() ? FALSE : TRUE;
}

BOOL CFileDialogState::IsActiveDocumentDrawing() const {
  CComPtr<IDispatch> document;
  if (FAILED(CAddInCore::GetInstance()->GetActiveDocument(&document)) || !document) return FALSE;
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return FALSE;
  return type == hostid::kDrawingDocument ? TRUE : FALSE;
}

// The box appears even while the PDM's job server runs: the file dialogs
// show plain boxes.
BOOL CFileDialogState::CheckRight(const CString& key, int mode) const {
  const BOOL granted =
      mode == kWriteRight ? theKestranaApp.HasWriteRight(key) : theKestranaApp.IsMarkupGroupMember(key);
  if (granted) return TRUE;
  const CString text = theKestranaApp.GetText(L"ZELS549", 0, CString());
  const CString caption = theKestranaApp.GetHeadline();
  MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

// The parent's description is outside text: it takes the field-entry form,
// so that a quote in it cannot end the entry.
void CFileDialogState::SetShortDescField(CStringList& fields, const CString& key) const {
  fields.RemoveAll();
  fields.AddTail(pdmquote::FieldEntry(L"SHORT_DESC", theKestranaApp.GetDocumentValue(key, L"#SHORT_DESC")));
}

int CFileDialogState::PreCheckMarkup(const CString& docTypes, CString& count) {
  CString key;
  if (!GetActiveDocumentKey(key)) return -1;
  const int result = theKestranaApp.PreCheckMarkupFile(docTypes, m_strMarkupFile, m_strMarkupCount, key);
  if (result == 0) count = m_strMarkupCount;
  return result;
}

int CFileDialogState::SelectMarkupToOpen(const CString& caption, const CString& docTypes, CString& file) {
  CString key;
  if (!GetActiveDocumentKey(key)) return -1;
  if (!CheckRight(key, kWriteRight)) return 0;
  if (!IsActiveDocumentDrawing()) return 0;
  // The pre-check's results serve one selection.
  file = m_strMarkupFile;
  const CString count = m_strMarkupCount;
  m_strMarkupCount = kNoMarkup;
  m_strMarkupFile.Empty();
  if (count == kNoMarkup) {
    CMsgHandler::TheMsgHandler()->ShowMessage(PdmText(L"CRVT632"), MB_ICONERROR, theHostAppHelper.GetMainWindow());
    return 0;
  }
  if (count == kOneMarkup && !file.IsEmpty()) {
    // A single markup at hand opens without the PDM's dialog.
    if (FileExists(file)) return 0;
    CMsgHandler::TheMsgHandler()->ShowMessage(PdmText(L"CRVT157"), MB_ICONINFORMATION,
                                              theHostAppHelper.GetMainWindow());
    file.Empty();
    return 0;
  }
  return theKestranaApp.SelectAttachmentDocument(caption, docTypes, file, key);
}

int CFileDialogState::NewMarkupAttachment(const CString& docType, CString& newFile, CStringList& fields,
                                          const CString& fileType) {
  CString key;
  if (!GetActiveDocumentKey(key)) return -1;
  if (!CheckRight(key, kMarkupGroupMember)) return 0;
  SetShortDescField(fields, key);
  return theKestranaApp.NewAttachment(docType, newFile, &fields, 1, fileType, key);
}
