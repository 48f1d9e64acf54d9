#include "lifecycle/ZELDAssemblyEvents.h"

#include "zel/pending.h"

HRESULT CZELDAssemblyEvents::OnNewOccurrence(IDispatch*, IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDAssemblyEvents::OnNewOccurrence", E_NOTIMPL);
}

HRESULT CZELDAssemblyEvents::OnAssemblyChange(IDispatch*, LONG, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDAssemblyEvents::OnAssemblyChange", E_NOTIMPL);
}
