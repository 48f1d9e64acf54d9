// The add-in server's installers of buttons, menus and ribbon.
#include "core/module/ZELDAddInServer.h"
#include "zel/pending.h"

HRESULT CZELDAddInServer::InstallAboutCommand() {
  return ZELD_PENDING("CZELDAddInServer::InstallAboutCommand", E_NOTIMPL);
}

HRESULT CZELDAddInServer::InstallCommands() { return ZELD_PENDING("CZELDAddInServer::InstallCommands", E_NOTIMPL); }

void CZELDAddInServer::UpdateCommandStates() { ZELD_PENDING_VOID("CZELDAddInServer::UpdateCommandStates"); }
