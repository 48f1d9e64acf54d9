// The add-in server's installers of the About command at activation, the
// toolbar, the environment menus, the ribbon panels and the command states,
// and the release of what they made.
#include "ui/ServerInstallers.h"

#include <algorithm>

#include <afxstr.h>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/ProductInfo.h"
#include "core/kernel/HostAppHelper.h"
#include "ui/CommandTable.h"
#include "ui/EnvironmentTable.h"
#include "zel/result.h"

namespace {

// Command ids in the order in which the server declares its command members;
// deactivation deletes the commands in this order.
constexpr std::array<int, CServerInstallers::kCommandCount> kCommandDeclarationOrder = {
    0, 1, 2, 3, 4, 5, 23, 6, 24, 7, 22, 21, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 26};

constexpr int kAboutCommand = 1;
constexpr UINT kAboutSmallIcon = 307;
constexpr UINT kAboutRibbonIcon = 291;
constexpr UINT kAboutClassicIcon = 308;
constexpr UINT kAboutCommandType = 2;

static_assert(ui::kPopupEnvironmentCount == CServerInstallers::kEnvironmentCount, "one popup per environment");

}  // namespace

std::unique_ptr<CCmdBase>& CServerInstallers::CommandSlot(int commandId) {
  const auto position = std::find(kCommandDeclarationOrder.begin(), kCommandDeclarationOrder.end(), commandId);
  return m_commands[static_cast<std::size_t>(position - kCommandDeclarationOrder.begin())];
}

void CServerInstallers::DeleteCommands() {
  for (std::unique_ptr<CCmdBase>& command : m_commands) command.reset();
}

void CServerInstallers::HideToolbar() {
  if (m_pToolbar) IGNORE_RESULT(hostcall::PutProperty(m_pToolbar, hostid::kCommandBarVisible, CComVariant(false)));
}

void CServerInstallers::ReleaseUserInterface() {
  for (CComPtr<IDispatch>& control : m_toolbarControls) control.Release();
  m_pToolbar.Release();
  for (CComPtr<IDispatch>& popup : m_environmentPopups) popup.Release();
  for (CComPtr<IDispatch>& panel : m_ribbonPanels) panel.Release();
  for (CComPtr<IDispatch>& tab : m_ribbonTabs) tab.Release();
}

HRESULT CServerInstallers::InstallAboutCommand() {
  // The PDM has not initialised the add-in yet: no message texts, so the
  // texts are fixed.
  CString productName;
  CProductInfo::GetInstance()->GetProductName(productName);
  CComBSTR displayName(L"About");
  CComBSTR tooltip(L"About");
  CComBSTR description(L"Information " + productName + L" Corvael Integration");
  CComBSTR internalName(L"ZELDAbout");
  const BOOL ribbon = theHostAppHelper.IsRibbonInterface();
  std::unique_ptr<CCmdBase>& about = CommandSlot(kAboutCommand);
  about.reset(ui::MakeCommand(kAboutCommand));
  IGNORE_RESULT(about->CreateButtonFromTexts(this, kAboutCommand, internalName, displayName, tooltip, description,
                                             kAboutSmallIcon, ribbon ? kAboutRibbonIcon : kAboutClassicIcon,
                                             kAboutCommandType));
  HRESULT hr = S_OK;
  for (int slot = 0; slot < ui::kPopupEnvironmentCount; ++slot) {
    CComBSTR environment(ui::PopupEnvironment(slot));
    hr = AddEnvironmentMenu(environment, m_environmentPopups[static_cast<std::size_t>(slot)]);
    RETURN_IF_FAILED(hr);
  }
  if (ribbon) return CreateRibbonTabs();
  return hr;
}
