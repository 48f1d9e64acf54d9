#include "lifecycle/ZELDUserInputEvents.h"

#include "zel/pending.h"

HRESULT CZELDUserInputEvents::OnContextMenu(LONG, IDispatch*, IDispatch*) {
  return ZELD_PENDING("CZELDUserInputEvents::OnContextMenu", E_NOTIMPL);
}

HRESULT CZELDUserInputEvents::OnBeforeCommand(BSTR, IDispatch*) {
  return ZELD_PENDING("CZELDUserInputEvents::OnBeforeCommand", E_NOTIMPL);
}

HRESULT CZELDUserInputEvents::OnAfterCommand(BSTR, IDispatch*) {
  return ZELD_PENDING("CZELDUserInputEvents::OnAfterCommand", E_NOTIMPL);
}

HRESULT CZELDUserInputEvents::OnCommandFinished(LONG) {
  return ZELD_PENDING("CZELDUserInputEvents::OnCommandFinished", E_NOTIMPL);
}
