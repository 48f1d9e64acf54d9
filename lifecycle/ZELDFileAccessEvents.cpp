#include "lifecycle/ZELDFileAccessEvents.h"

#include "zel/pending.h"

HRESULT CZELDFileAccessEvents::OnFileWriteAccess(BSTR, LONG, IDispatch*, VARIANT_BOOL, IDispatch*, LONG, BSTR, LONG*) {
  return ZELD_PENDING("CZELDFileAccessEvents::OnFileWriteAccess", E_NOTIMPL);
}
