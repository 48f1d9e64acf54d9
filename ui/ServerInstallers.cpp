// The add-in server's installers of the About command at activation, the
// toolbar, the environment menus, the ribbon panels and the command states,
// and the release of what they made.
#include "ui/ServerInstallers.h"

#include <algorithm>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "zel/pending.h"
#include "zel/result.h"

namespace {

// Command ids in the order in which the server declares its command members;
// deactivation deletes the commands in this order.
constexpr std::array<int, CServerInstallers::kCommandCount> kCommandDeclarationOrder = {
    0, 1, 2, 3, 4, 5, 23, 6, 24, 7, 22, 21, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 26};

}  // namespace

std::unique_ptr<CCmdBase>& CServerInstallers::CommandSlot(int commandId) {
  const auto position = std::find(kCommandDeclarationOrder.begin(), kCommandDeclarationOrder.end(), commandId);
  return m_commands[static_cast<std::size_t>(position - kCommandDeclarationOrder.begin())];
}

void CServerInstallers::DeleteCommands() {
  for (std::unique_ptr<CCmdBase>& command : m_commands) command.reset();
}

void CServerInstallers::ReleaseUserInterface() {
  for (CComPtr<IDispatch>& control : m_toolbarControls) control.Release();
  if (m_pToolbar) {
    // Hide the command bar before letting go of it, so that the host does
    // not keep showing an empty bar of an unloaded add-in.
    IGNORE_RESULT(hostcall::PutProperty(m_pToolbar, hostid::kCommandBarVisible, CComVariant(false)));
    m_pToolbar.Release();
  }
  for (CComPtr<IDispatch>& popup : m_environmentPopups) popup.Release();
  for (CComPtr<IDispatch>& panel : m_ribbonPanels) panel.Release();
  for (CComPtr<IDispatch>& tab : m_ribbonTabs) tab.Release();
}

HRESULT CServerInstallers::InstallAboutCommand() {
  return ZELD_PENDING("CZELDAddInServer::InstallAboutCommand", E_NOTIMPL);
}

HRESULT CServerInstallers::CreateToolbar(BSTR /*displayName*/, BSTR /*internalName*/) {
  return ZELD_PENDING("CZELDAddInServer::CreateToolbar", E_NOTIMPL);
}

HRESULT CServerInstallers::AddEnvironmentCommands(BSTR /*environmentName*/, IDispatch* /*popupControls*/) {
  return ZELD_PENDING("CZELDAddInServer::AddEnvironmentCommands", E_NOTIMPL);
}

HRESULT CServerInstallers::CreateRibbonPanels() {
  return ZELD_PENDING("CZELDAddInServer::CreateRibbonPanels", E_NOTIMPL);
}

HRESULT CServerInstallers::UpdateCommandStates() {
  return ZELD_PENDING("CZELDAddInServer::UpdateCommandStates", E_NOTIMPL);
}
