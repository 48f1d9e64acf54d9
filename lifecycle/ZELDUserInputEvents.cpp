#include "lifecycle/ZELDUserInputEvents.h"

#include "core/base/HostDispatch.h"
#include "zel/pending.h"

HRESULT CZELDUserInputEvents::OnContextMenu(LONG, IDispatch*, IDispatch*) {
  return ZELD_PENDING("CZELDUserInputEvents::OnContextMenu", E_NOTIMPL);
}

// The save steps and the application handlers ask which host command runs
// while one of its documents is saved or made. The commands' own rules come
// with the command interception.
HRESULT CZELDUserInputEvents::OnBeforeCommand(BSTR commandName, IDispatch*) {
  ZELD_PENDING_VOID("CZELDUserInputEvents::OnBeforeCommand");
  m_strCurrentCommand = hostcall::TextOf(commandName);
  return S_OK;
}

HRESULT CZELDUserInputEvents::OnAfterCommand(BSTR, IDispatch*) {
  ZELD_PENDING_VOID("CZELDUserInputEvents::OnAfterCommand");
  m_strCurrentCommand.Empty();
  return S_OK;
}

HRESULT CZELDUserInputEvents::OnCommandFinished(LONG) {
  return ZELD_PENDING("CZELDUserInputEvents::OnCommandFinished", E_NOTIMPL);
}
