#include "lifecycle/ZELDSelectEvents.h"

#include "zel/pending.h"

HRESULT CZELDSelectEvents::OnPreSelect(IDispatch*, VARIANT_BOOL*, IDispatch*, LONG, IDispatch*, IDispatch*,
                                       IDispatch*) {
  return ZELD_PENDING("CZELDSelectEvents::OnPreSelect", E_NOTIMPL);
}

HRESULT CZELDSelectEvents::OnSelect(IDispatch*, LONG, IDispatch*, IDispatch*, IDispatch*) {
  return ZELD_PENDING("CZELDSelectEvents::OnSelect", E_NOTIMPL);
}
