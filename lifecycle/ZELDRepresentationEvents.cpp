#include "lifecycle/ZELDRepresentationEvents.h"

#include "zel/pending.h"

HRESULT CZELDRepresentationEvents::OnRepresentationChange(IDispatch*, IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDRepresentationEvents::OnRepresentationChange", E_NOTIMPL);
}
