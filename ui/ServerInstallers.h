// The add-in server's installers of its buttons, menus and ribbon, with the
// update of its command states, and what they make: the command objects,
// the toolbar and its controls, the environments' popups, the ribbon tabs
// and panels. A base of CZELDAddInServer, so that the commands' side of the
// server lives with the commands, and the core object reaches it through
// the server's link without including the module.
#pragma once

#include <atlbase.h>
#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "core/kernel/ServerLink.h"
#include "ui/base/CmdBase.h"

class CServerInstallers : public IAddInServerLink {
 public:
  static constexpr int kCommandCount = 27;
  static constexpr int kToolbarControlCount = 25;
  static constexpr int kEnvironmentCount = 5;
  static constexpr int kRibbonPanelCount = 20;

  HRESULT InstallAboutCommand();
  // Makes every command object, then their buttons, the toolbar, the
  // environment popups and (with the ribbon) the ribbon panels; stops at the
  // first failure and returns it, keeping what was made.
  HRESULT InstallCommands() override;
  HRESULT UpdateCommandStates() override;
  // Places the buttons on the ribbon panels; only the last placement's
  // result is returned.
  HRESULT FillRibbonPanels();
  // A split button of the definitions, in their order, on the panel.
  HRESULT AddSplitButton(const std::vector<CComPtr<IDispatch>>& definitions, IDispatch* panel, VARIANT_BOOL large,
                         VARIANT_BOOL secondFlag);
  HRESULT CreateToolbar(BSTR displayName, BSTR internalName);
  HRESULT AddEnvironmentCommands(BSTR environmentName, IDispatch* popupControls);
  HRESULT CreateRibbonPanels();

  // The command object of a command id (0 to 26), or null.
  std::unique_ptr<CCmdBase>& CommandSlot(int commandId);
  // The ribbon panel of a slot (ui::RibbonPanelSlot); null until made.
  CComPtr<IDispatch>& RibbonPanel(int slot) { return m_ribbonPanels.at(static_cast<std::size_t>(slot)); }

 protected:
  CServerInstallers() = default;
  ~CServerInstallers() = default;

  void DeleteCommands();
  // Lets the toolbar (hidden first), its controls, the popups, the panels
  // and the tabs go.
  void ReleaseUserInterface();

 private:
  // Command objects in declaration order (see CommandSlot for the ids).
  std::array<std::unique_ptr<CCmdBase>, kCommandCount> m_commands;
  std::array<CComPtr<IDispatch>, kToolbarControlCount> m_toolbarControls;
  CComPtr<IDispatch> m_pToolbar;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_environmentPopups;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_ribbonTabs;
  std::array<CComPtr<IDispatch>, kRibbonPanelCount> m_ribbonPanels;
};
