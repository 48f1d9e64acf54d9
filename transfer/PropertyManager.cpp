#include "transfer/PropertyManager.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "zel/pending.h"

namespace {

constexpr DISPID kDocumentPropertySets = 0x300021F;
constexpr DISPID kPropertyValue = 0x3001D03;
constexpr DISPID kPropertyDisplayName = 0x3001D06;

// The host's property sets that the add-in names, with the format
// identifier by which the host finds each whatever its display language.
struct KnownSet {
  const wchar_t* name;
  const wchar_t* formatId;
};
constexpr KnownSet kKnownSets[] = {
    {L"Summary Information", L"F29F85E0-4FF9-1068-AB91-08002B27B3D9"},
    {L"Document Summary Information", L"D5CDD502-2E9C-101B-9397-08002B2CF9AE"},
    {L"User Defined Properties", L"D5CDD505-2E9C-101B-9397-08002B2CF9AE"},
    {L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6"},
    {L"Libraxis Store Component Properties", L"B9600981-DEE8-4547-8D7C-E525B3A1727A"},
    {L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81"},
    {L"NewMundraPartProperties", L"FF805DCF-2DD7-48d4-8C04-8A10D5971C41"},
};

HRESULT ItemByName(IDispatch* collection, const CString& name, CComPtr<IDispatch>& item) {
  CComVariant key(name);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {key},
                                item);
}

}  // namespace

CPropertyManager::CPropertyManager() {
  for (const KnownSet& set : kKnownSets) {
    CString formatId;
    formatId.Format(L"{%s}", set.formatId);
    formatId.MakeUpper();
    m_SetNames[set.name] = formatId;
    m_FormatIds[formatId] = set.name;
  }
}

CString CPropertyManager::FormatIdOf(const CString& setName) const {
  const auto found = m_SetNames.find(setName);
  return found == m_SetNames.end() ? CString() : found->second;
}

HRESULT CPropertyManager::FindProperty(IDispatch* propertySet, const CString& name, CComPtr<IDispatch>& property) {
  property.Release();
  if (propertySet == nullptr) return E_POINTER;
  const HRESULT byName = ItemByName(propertySet, name, property);
  if (SUCCEEDED(byName) && property) return S_OK;
  property.Release();
  // The host shows some properties under another name than the one it
  // stores them by.
  LONG count = 0;
  if (SUCCEEDED(hostcall::GetLong(propertySet, hostid::kCollectionCount, count))) {
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> candidate;
      CComVariant index(i);
      if (FAILED(hostcall::InvokeObject(propertySet, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                        {index}, candidate)) ||
          !candidate)
        continue;
      CComBSTR displayName;
      if (FAILED(hostcall::GetString(candidate, kPropertyDisplayName, displayName))) continue;
      if (CString(displayName.m_str) == name) {
        property = candidate;
        return S_OK;
      }
    }
  }
  return FAILED(byName) ? byName : E_FAIL;
}

HRESULT CPropertyManager::GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                                      VARIANT* value) {
  if (document == nullptr) return E_POINTER;
  if (setName.IsEmpty() || propertyName.IsEmpty()) return E_FAIL;
  const CString formatId = FormatIdOf(setName);
  const CString setKey = formatId.IsEmpty() ? setName : formatId;
  CComPtr<IDispatch> sets;
  HRESULT hr = hostcall::GetObject(document, kDocumentPropertySets, sets);
  if (FAILED(hr)) return hr;
  if (!sets) return E_FAIL;
  CComPtr<IDispatch> set;
  hr = ItemByName(sets, setKey, set);
  if (FAILED(hr)) return hr;
  if (!set) return E_FAIL;
  CComPtr<IDispatch> property;
  hr = FindProperty(set, propertyName, property);
  if (FAILED(hr)) return hr;
  return hostcall::Invoke(property, kPropertyValue, DISPATCH_PROPERTYGET, {}, value);
}

BOOL CPropertyManager::IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName,
                                       const CString& text) {
  if (document == nullptr) return FALSE;
  CComVariant value;
  if (FAILED(GetProperty(document, setName, propertyName, &value))) return FALSE;
  if (value.vt == VT_BSTR && !text.IsEmpty()) return CString(value.bstrVal) == text ? TRUE : FALSE;
  return TRUE;
}

// Until the transfer sheets are read, a sheet contributes no fields: the
// new record gets only the fields its caller adds.
HRESULT CPropertyManager::BuildFieldList(IDispatch*, const CString&, CStringList*, int) {
  return ZELD_PENDING("CPropertyManager::BuildFieldList", S_OK);
}

HRESULT CPropertyManager::UpdateProperties(IDispatch*, int) {
  return ZELD_PENDING("CPropertyManager::UpdateProperties", E_NOTIMPL);
}

HRESULT CPropertyManager::UpdateDisplayNames(IDispatch*, int) {
  return ZELD_PENDING("CPropertyManager::UpdateDisplayNames", E_NOTIMPL);
}
