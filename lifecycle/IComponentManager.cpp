#include "lifecycle/IComponentManager.h"

#include "core/kernel/AddInCore.h"
#include "core/base/AttributeHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "zel/result.h"

namespace {

constexpr DISPID kPartComponentDefinition = 0x5000102;
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kAttributeSets = 0x7F000014;
constexpr DISPID kReferencedDocuments = 0x3000212;
constexpr DISPID kDocumentClose = 0x3000207;
constexpr wchar_t kMarkSet[] = L"ZELDKestrana";
constexpr wchar_t kMarkAttribute[] = L"ZELD_UNKNOWN";
constexpr wchar_t kMarkValue[] = L"iComponent";

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  CComVariant position(index);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position},
                                item);
}

HRESULT FullFileName(IDispatch* document, CString& name) {
  CComBSTR text;
  const HRESULT hr = hostcall::GetString(document, hostid::kDocumentFullFileName, text);
  if (SUCCEEDED(hr)) name = text.m_str;
  return hr;
}

}  // namespace

HRESULT CIComponentManager::GetDefinitionAttributeSets(IDispatch* document, CComPtr<IDispatch>& attributeSets) {
  attributeSets.Release();
  LONG type = 0;
  if (document == nullptr || FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return E_FAIL;
  DISPID definitionId = 0;
  if (type == hostid::kPartDocument) {
    definitionId = kPartComponentDefinition;
  } else if (type == hostid::kAssemblyDocument) {
    definitionId = kAssemblyComponentDefinition;
  } else {
    return E_FAIL;
  }
  CComPtr<IDispatch> definition;
  if (FAILED(hostcall::GetObject(document, definitionId, definition)) || !definition) return E_FAIL;
  return hostcall::GetObject(definition, kAttributeSets, attributeSets);
}

HRESULT CIComponentManager::MarkAsIComponent(IDispatch* document) {
  CComPtr<IDispatch> sets;
  RETURN_IF_FAILED(GetDefinitionAttributeSets(document, sets));
  const CComVariant value(kMarkValue);
  return theAttributeHelper.AddAttribute(sets, kMarkSet, kMarkAttribute, value, CAttributeHelper::kStringValueType);
}

HRESULT CIComponentManager::UnmarkIComponent(IDispatch* document) {
  CComPtr<IDispatch> sets;
  RETURN_IF_FAILED(GetDefinitionAttributeSets(document, sets));
  return theAttributeHelper.DeleteAttribute(sets, kMarkSet, kMarkAttribute);
}

BOOL CIComponentManager::IsIComponent(IDispatch* document) {
  CComPtr<IDispatch> sets;
  if (FAILED(GetDefinitionAttributeSets(document, sets)) || !sets) return FALSE;
  CComVariant value(L"");
  if (FAILED(theAttributeHelper.GetAttributeValue(sets, kMarkSet, kMarkAttribute, &value))) return FALSE;
  if (FAILED(value.ChangeType(VT_BSTR))) return FALSE;
  return CString(value.bstrVal) == kMarkValue ? TRUE : FALSE;
}

BOOL CIComponentManager::WasPresentBefore(IDispatch* document) const {
  return m_PreviousSnapshot.count(document) != 0 ? TRUE : FALSE;
}

LONGLONG CIComponentManager::GetNewDocumentCount() const {
  return static_cast<LONGLONG>(m_Snapshot.size()) - static_cast<LONGLONG>(m_PreviousSnapshot.size());
}

void CIComponentManager::TakeSnapshot() {
  m_Snapshot.clear();
  CAddInCore* core = CAddInCore::GetInstance();
  CComPtr<IDispatch> active;
  if (FAILED(core->GetActiveEditDocument(active)) || !active) return;
  CComPtr<IDispatch> references;
  if (FAILED(hostcall::GetObject(active, kReferencedDocuments, references)) || !references) return;
  LONG count = 0;
  if (FAILED(hostcall::GetLong(references, hostid::kCollectionCount, count))) return;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> document;
    if (FAILED(ItemAt(references, i, document)) || !document) continue;
    if (core->GetKeyForDocument(document).IsEmpty()) m_Snapshot[document] = CString();
  }
}

HRESULT CIComponentManager::MarkNewDocuments() {
  m_PreviousSnapshot = m_Snapshot;
  m_Snapshot.clear();
  TakeSnapshot();
  if (m_Snapshot.empty() || m_Snapshot.size() == m_PreviousSnapshot.size()) return S_OK;
  HRESULT hr = S_OK;
  for (const auto& entry : m_Snapshot) {
    IDispatch* const document = entry.first;
    if (m_PreviousSnapshot.count(document) != 0) continue;
    hr = MarkAsIComponent(document);
    CComPtr<IDispatch> broughtAlong;
    hr = hostcall::GetObject(document, hostid::kDocumentAllReferencedDocuments, broughtAlong);
    if (FAILED(hr)) return hr;
    if (!broughtAlong) continue;
    LONG count = 0;
    hr = hostcall::GetLong(broughtAlong, hostid::kCollectionCount, count);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> item;
      if (FAILED(hr = ItemAt(broughtAlong, i, item)) || !item) continue;
      CString name;
      if (FAILED(hr = FullFileName(item, name))) continue;
      IGNORE_RESULT(CAddInCore::GetInstance()->GetKeyForDocument(item));
      if (m_ChosenFiles.count(name) == 0) hr = MarkAsIComponent(item);
    }
  }
  return hr;
}

HRESULT CIComponentManager::FindDocumentByPath(const CString& path) {
  m_ChosenFiles.clear();
  if (path.IsEmpty()) return E_FAIL;
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  CComPtr<IDispatch> documents;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationDocuments, documents));
  CComPtr<IDispatch> document;
  const CComVariant name(path);
  HRESULT hr = hostcall::InvokeObject(documents, hostid::kCollectionItemByName, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                      {name}, document);
  bool openedHere = false;
  if (FAILED(hr) || !document) {
    document.Release();
    const CComVariant visible(false);
    RETURN_IF_FAILED(
        hostcall::InvokeObject(documents, hostid::kDocumentsOpen, DISPATCH_METHOD, {name, visible}, document));
    if (!document) return E_FAIL;
    openedHere = true;
  }
  CString fullName;
  if (SUCCEEDED(FullFileName(document, fullName))) m_ChosenFiles[fullName] = fullName;
  CComPtr<IDispatch> broughtAlong;
  hr = hostcall::GetObject(document, hostid::kDocumentAllReferencedDocuments, broughtAlong);
  // A file opened only to be read is closed again on every way out.
  if (FAILED(hr)) {
    if (openedHere)
      IGNORE_RESULT(hostcall::Invoke(document, kDocumentClose, DISPATCH_METHOD, {CComVariant(true)}, nullptr));
    return hr;
  }
  if (broughtAlong) {
    LONG count = 0;
    hr = hostcall::GetLong(broughtAlong, hostid::kCollectionCount, count);
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> item;
      if (FAILED(hr = ItemAt(broughtAlong, i, item)) || !item) continue;
      CString itemName;
      if (SUCCEEDED(hr = FullFileName(item, itemName))) m_ChosenFiles[itemName] = itemName;
    }
  }
  if (openedHere) hr = hostcall::Invoke(document, kDocumentClose, DISPATCH_METHOD, {CComVariant(true)}, nullptr);
  return hr;
}

void CIComponentManager::ForgetDocument(IDispatch* document) {
  m_Snapshot.erase(document);
  m_PreviousSnapshot.erase(document);
}

void CIComponentManager::Reset() {
  m_ChosenFiles.clear();
  m_Snapshot.clear();
  m_PreviousSnapshot.clear();
}
