#include "components/ComponentManager.h"

#include "zel/pending.h"

HRESULT CComponentManager::PlaceComponentUsingJoinpins(const CString&) {
  return ZELD_PENDING("CComponentManager::PlaceComponentUsingJoinpins", E_NOTIMPL);
}

HRESULT CComponentManager::GetSelectedComponentDocument(CComPtr<IDispatch>& document) {
  document.Release();
  return ZELD_PENDING("CComponentManager::GetSelectedComponentDocument", E_NOTIMPL);
}
