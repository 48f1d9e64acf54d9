#include "lifecycle/ZELDUserInputEvents.h"

#include "core/base/HostDispatch.h"
#include "zel/pending.h"

HRESULT CZELDUserInputEvents::OnContextMenu(LONG, IDispatch*, IDispatch*) {
  return ZELD_PENDING("CZELDUserInputEvents::OnContextMenu", E_NOTIMPL);
}

// The save steps and the application handlers ask which host command runs
// while one of its documents is saved or made.
HRESULT CZELDUserInputEvents::OnBeforeCommand(BSTR commandName, IDispatch*) {
  m_strCurrentCommand = hostcall::TextOf(commandName);
  return S_OK;
}

HRESULT CZELDUserInputEvents::OnAfterCommand(BSTR, IDispatch*) {
  m_strCurrentCommand.Empty();
  return S_OK;
}

HRESULT CZELDUserInputEvents::OnCommandFinished(LONG) {
  return ZELD_PENDING("CZELDUserInputEvents::OnCommandFinished", E_NOTIMPL);
}
