/*
 * Passes each call on to one of four shared objects: the add-in core, the host helper, the
 * property manager or the component manager. No method here keeps state of its own, so what a
 * setter changes lives in the shared object and outlasts the call. Most results come back as the
 * shared object gives them. The two collecting methods do more: they turn a map of documents into
 * a plain list and drop the HRESULT of the walk.
 */
#include "lifecycle/ComponentSiteLink.h"

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/IComponentManager.h"
#include "transfer/PropertyManager.h"
#include "zel/result.h"

IDispatch* CComponentSiteLink::GetApplication() { return CAddInCore::GetInstance()->GetApplication(); }

HRESULT CComponentSiteLink::GetActiveEditDocument(CComPtr<IDispatch>& document) {
  return CAddInCore::GetInstance()->GetActiveEditDocument(document);
}

HRESULT CComponentSiteLink::GetActiveDocument(CComPtr<IDispatch>& document) {
  // The core writes through a raw out pointer. Without this release the reference already held
  // would be overwritten and leaked, and CComPtr's operator& asserts on a non-null pointer in
  // debug builds.
  document.Release();
  return CAddInCore::GetInstance()->GetActiveDocument(&document);
}

CString CComponentSiteLink::GetKeyForDocument(IDispatch* document) {
  return CAddInCore::GetInstance()->GetKeyForDocument(document);
}

void CComponentSiteLink::SetKeyForDocument(IDispatch* document, const CString& key) {
  CAddInCore::GetInstance()->SetKeyForDocument(document, key);
}

void CComponentSiteLink::CollectDocumentsWithKeys(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) {
  documents.clear();
  ReferencedDocumentMap found;
  // A failed walk is not reported: the caller gets the entries the map holds by then, perhaps
  // none.
  IGNORE_RESULT(theHostAppHelper.CollectReferencedDocuments(document, found, CHostAppHelper::kAllReferences));
  // Has to run between the walk and the copy, because it works on the map itself and the list is
  // made from what the map holds afterwards.
  CAddInCore::GetInstance()->GetKeysForDocuments(found);
  // Only the document half of each entry is copied. Each list element holds its own reference, so
  // the documents stay valid once the local map is gone.
  for (const auto& entry : found) documents.push_back(entry.first);
}

BOOL CComponentSiteLink::BringCorvaelToTop() { return theHostAppHelper.BringCorvaelToTop(); }

HWND CComponentSiteLink::GetMainWindow() { return theHostAppHelper.GetMainWindow(); }

HRESULT CComponentSiteLink::PickObject(int selectionFilter, CComPtr<IDispatch>& selected, const CString& prompt) {
  return theHostAppHelper.PickObject(selectionFilter, selected, prompt);
}

CString CComponentSiteLink::GetDocumentFileType(IDispatch* document) {
  CString fileType;
  // The text handed back is the helper's return value; the local only serves as its first
  // argument.
  return theHostAppHelper.GetDocumentFileType(fileType, document);
}

HRESULT CComponentSiteLink::GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                                        VARIANT* value) {
  return thePropertyManager.GetProperty(document, setName, propertyName, value);
}

BOOL CComponentSiteLink::IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName,
                                         const CString& text) {
  return thePropertyManager.IsPropertyEqual(document, setName, propertyName, text);
}

HRESULT CComponentSiteLink::BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields,
                                           int shortDescFallback) {
  return thePropertyManager.BuildFieldList(document, sheetName, fields, shortDescFallback);
}

HRESULT CComponentSiteLink::UpdateProperties(IDispatch* document, int recursive) {
  return thePropertyManager.UpdateProperties(document, recursive);
}

HRESULT CComponentSiteLink::UpdateDisplayNames(IDispatch* document, int recursive) {
  return thePropertyManager.UpdateDisplayNames(document, recursive);
}

CString CComponentSiteLink::GetKeyForPath(const CString& path) {
  return CAddInCore::GetInstance()->GetKeyForPath(path);
}

BOOL CComponentSiteLink::CheckWritePermission(IDispatch* document, const CString& key, const CString& caller) {
  return CAddInCore::GetInstance()->CheckWritePermission(document, key, caller);
}

HRESULT CComponentSiteLink::SetDisplayNameFromFile(IDispatch* document, const CString& fileName) {
  return thePropertyManager.SetDisplayNameFromFile(document, fileName);
}
// The value stays on the shared property manager until it is set again, so it also holds for later
// callers.
void CComponentSiteLink::SetWriteRefused(int refused) { thePropertyManager.m_bWriteRefused = refused; }

BOOL CComponentSiteLink::IsIComponent(IDispatch* document) { return theIComponentManager.IsIComponent(document); }

HRESULT CComponentSiteLink::UnmarkIComponent(IDispatch* document) {
  return theIComponentManager.UnmarkIComponent(document);
}

BOOL CComponentSiteLink::WasPresentBefore(IDispatch* document) {
  return theIComponentManager.WasPresentBefore(document);
}

// The same walk as in CollectDocumentsWithKeys, but without the key lookup. The caller's old list
// is dropped even when nothing is found.
void CComponentSiteLink::CollectReferencedDocuments(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) {
  documents.clear();
  ReferencedDocumentMap found;
  IGNORE_RESULT(theHostAppHelper.CollectReferencedDocuments(document, found, CHostAppHelper::kAllReferences));
  for (const auto& entry : found) documents.push_back(entry.first);
}

BOOL CComponentSiteLink::DocumentFileExists(IDispatch* document) {
  return theHostAppHelper.DocumentFileExists(document);
}

LONGLONG CComponentSiteLink::GetNewDocumentCount() { return theIComponentManager.GetNewDocumentCount(); }
