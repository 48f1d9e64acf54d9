// The add-in server's installers of the About command at activation, the
// toolbar, the environment menus, the ribbon panels and the command states.
#include "core/ZELDAddInServer.h"
#include "zel/pending.h"

HRESULT CZELDAddInServer::InstallAboutCommand() {
  return ZELD_PENDING("CZELDAddInServer::InstallAboutCommand", E_NOTIMPL);
}

HRESULT CZELDAddInServer::CreateToolbar(BSTR /*displayName*/, BSTR /*internalName*/) {
  return ZELD_PENDING("CZELDAddInServer::CreateToolbar", E_NOTIMPL);
}

HRESULT CZELDAddInServer::AddEnvironmentCommands(BSTR /*environmentName*/, IDispatch* /*popupControls*/) {
  return ZELD_PENDING("CZELDAddInServer::AddEnvironmentCommands", E_NOTIMPL);
}

HRESULT CZELDAddInServer::CreateRibbonPanels() {
  return ZELD_PENDING("CZELDAddInServer::CreateRibbonPanels", E_NOTIMPL);
}

HRESULT CZELDAddInServer::UpdateCommandStates() {
  return ZELD_PENDING("CZELDAddInServer::UpdateCommandStates", E_NOTIMPL);
}
