#include "components/ComponentManager.h"

#include "zel/pending.h"

HRESULT CComponentManager::PlaceComponentUsingJoinpins(const CString&) {
  return ZELD_PENDING("CComponentManager::PlaceComponentUsingJoinpins", E_NOTIMPL);
}
