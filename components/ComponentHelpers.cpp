// The small questions of the component manager about a document, and the
// PDM's copy dialog.
#include <io.h>

#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/ModalWindowGuard.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace {
constexpr DISPID kDocumentSaveCount = 0x3000216;
constexpr DISPID kReferencedDocuments = 0x3000212;
constexpr int kAccessExists = 0;
}  // namespace

// Works from the host's save count: 0 means not written, 2 or more means written with no look at
// the disk, and only at exactly 1 is the file itself looked for. A null document or an unreadable
// count leaves kFileWritten beside the error, so callers must check the HRESULT as well as the
// state.
HRESULT CComponentManager::GetFileState(IDispatch* document, int& state) {
  state = kFileWritten;
  if (document == nullptr) return E_POINTER;
  LONG saveCount = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, kDocumentSaveCount, saveCount));
  if (saveCount == 0) {
    state = kFileNotWritten;
    return S_OK;
  }
  if (saveCount != 1) return S_OK;
  // Saved once: the file may have been removed since, which makes the
  // document as good as never written. A name that cannot be read counts
  // as a missing file.
  CComBSTR name;
  // A failed read returns its error together with kFileNotWritten; TransferComponents registers
  // the top document only when the call has succeeded too.
  const HRESULT hr = hostcall::GetString(document, hostid::kDocumentFullFileName, name);
  if (FAILED(hr) || _waccess(name.m_str != nullptr ? name.m_str : L"", kAccessExists) != 0) state = kFileNotWritten;
  return hr;
}

int CComponentManager::HasNoKey(IDispatch* document) {
  if (document == nullptr) return 0;
  return ComponentSite().GetKeyForDocument(document).IsEmpty() ? 1 : 0;
}

int CComponentManager::IsExcludedFromTransfer(IDispatch* document) {
  if (document == nullptr) return 0;
  const CString fileType = ComponentSite().GetDocumentFileType(document);
  const CString setting = theKestranaApp.GetNoTransferToPDM(fileType);
  if (setting.IsEmpty()) return 0;
  // "Set.Property", or a property of the user's own set.
  CString setName = L"User Defined Properties";
  CString propertyName = setting;
  // Only the first dot separates: "Shop.Cut.Length" gives the set Shop and the property
  // Cut.Length, while "Length" alone is looked up in the user-defined set.
  const int dot = setting.Find(L'.');
  if (dot >= 0) {
    setName = setting.Left(dot);
    propertyName = setting.Mid(dot + 1);
  }
  CComVariant value;
  return SUCCEEDED(ComponentSite().GetProperty(document, setName, propertyName, &value)) ? 1 : 0;
}

int CComponentManager::PartReferencesDocuments(IDispatch* document) {
  LONG type = 0;
  if (document == nullptr || FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return 0;
  if (type != hostid::kPartDocument) return 0;
  // Varipiece members answer 0 here; RegisterDocumentTree asks for them separately and does
  // descend into them.
  if (theVaripieceManager.IsMember(document) == 1) return 0;
  CComPtr<IDispatch> references;
  if (FAILED(hostcall::GetObject(document, kReferencedDocuments, references)) || !references) return 0;
  CComPtr<IDispatch> first;
  const CComVariant index(static_cast<LONG>(1));
  // Instead of reading a count, the first item is fetched: success means at least one reference.
  return SUCCEEDED(hostcall::InvokeObject(references, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                          {index}, first))
             ? 1
             : 0;
}

// fileName is emptied before key is read, so the two must not be the same string. The dialog's own
// result is ignored: the name left in fileName is what tells the caller whether a file was made.
CString CComponentManager::RunPDMCopyDialog(CString& fileName, const CString& key, int newVersion) {
  fileName.Empty();
  if (key.IsEmpty()) return fileName;
  CModalWindowGuard guard;
  IGNORE_RESULT(theKestranaApp.CopyDocument(key, newVersion, fileName, 1));
  ComponentSite().BringCorvaelToTop();
  guard.End();
  return fileName;
}
