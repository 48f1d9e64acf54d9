#include "ui/ServerInstallers.h"

#include "zel/pending.h"

HRESULT CServerInstallers::InstallAboutCommand() {
  return ZELD_PENDING("CZELDAddInServer::InstallAboutCommand", E_NOTIMPL);
}

HRESULT CServerInstallers::InstallCommands() { return ZELD_PENDING("CZELDAddInServer::InstallCommands", E_NOTIMPL); }

void CServerInstallers::UpdateCommandStates() { ZELD_PENDING_VOID("CZELDAddInServer::UpdateCommandStates"); }
