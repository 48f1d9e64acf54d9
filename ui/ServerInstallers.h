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

  // At activation: About (with fixed texts) in the popups of the five main
  // environments and, with the ribbon, the five ribbon tabs.
  HRESULT InstallAboutCommand();
  // Makes every command object, then their buttons, the toolbar, the
  // environment popups and (with the ribbon) the ribbon panels; stops at the
  // first failure and returns it, keeping what was made.
  HRESULT InstallCommands() override;
  // Enables the commands that fit the active environment, takes the
  // commands out of the dynamic-simulation environment once per server and,
  // with the ribbon, brings the tabs and panels in line.
  HRESULT UpdateCommandStates() override;
  HRESULT RemoveCommandsFromSimulationEnvironment();
  HRESULT RemoveCommandFromEnvironment(IDispatch* environment, BSTR internalName);
  // Places the buttons on the ribbon panels; only the last placement's
  // result is returned.
  HRESULT FillRibbonPanels();
  // A split button of the definitions, in their order, on the panel.
  HRESULT AddSplitButton(const std::vector<CComPtr<IDispatch>>& definitions, IDispatch* panel, VARIANT_BOOL large,
                         VARIANT_BOOL secondFlag);

  // The ribbon: the add-in's tab on five ribbons, found or added, and its
  // twenty panels, each made once per server; which of them the active
  // environment shows.
  HRESULT CreateRibbonTabs();
  HRESULT CreateRibbonTab(BSTR ribbonName, CComPtr<IDispatch>& tab);
  HRESULT CreateRibbonPanels();
  HRESULT CreateRibbonPanel(IDispatch* tab, BSTR displayName, BSTR internalName, CComPtr<IDispatch>& panel);
  HRESULT ShowRibbonForEnvironment(BSTR environmentName);

  // The environments' popups, their submenus, the classic toolbar and the
  // assembly context menu. Every bar is found by its internal name or added
  // with the client id.
  HRESULT AddEnvironmentMenu(BSTR environmentName, CComPtr<IDispatch>& controls);
  HRESULT AddEnvironmentCommands(BSTR environmentName, IDispatch* popupControls);
  HRESULT AddPopupToControls(BSTR label, BSTR internalName, IDispatch* parentControls, CComPtr<IDispatch>& controls,
                             int beginGroup);
  HRESULT AddPopupToCommandBar(BSTR label, BSTR internalName, IDispatch* parentBar, CComPtr<IDispatch>& bar,
                               int beginGroup);
  // Deletes the control named prefix + "." + name, if there is one.
  HRESULT RemoveFromControls(BSTR prefix, BSTR name, IDispatch* controls);
  HRESULT RemoveFromCommandBar(BSTR prefix, BSTR name, IDispatch* bar);
  HRESULT CreateToolbar(BSTR displayName, BSTR internalName);
  HRESULT BuildContextMenu(IDispatch* contextMenu, int beginGroup);

  // The client id that marks what the add-in makes in the host.
  virtual HRESULT GetClientId(VARIANT* out) = 0;

  // The command object of a command id (0 to 26), or null.
  std::unique_ptr<CCmdBase>& CommandSlot(int commandId);
  // The ribbon panel of a slot (ui::RibbonPanelSlot); null until made.
  CComPtr<IDispatch>& RibbonPanel(int slot) { return m_ribbonPanels.at(static_cast<std::size_t>(slot)); }
  // The tab of a ribbon slot (ui::RibbonTabSlot); null until made.
  CComPtr<IDispatch>& RibbonTab(int slot) { return m_ribbonTabs.at(static_cast<std::size_t>(slot)); }
  // The popup controls of the environment in the slot (ui::PopupEnvironment).
  CComPtr<IDispatch>& EnvironmentPopup(int slot) { return m_environmentPopups.at(static_cast<std::size_t>(slot)); }
  CComPtr<IDispatch>& Toolbar() { return m_pToolbar; }

 protected:
  CServerInstallers() = default;
  ~CServerInstallers() = default;

  void DeleteCommands();
  // Hides the toolbar, so that the host does not keep showing the bar of an
  // add-in that is gone.
  void HideToolbar();
  // Lets the toolbar, its controls, the popups, the panels and the tabs go;
  // no host call.
  void ReleaseUserInterface();

 private:
  // Command objects in declaration order (see CommandSlot for the ids).
  std::array<std::unique_ptr<CCmdBase>, kCommandCount> m_commands;
  std::array<CComPtr<IDispatch>, kToolbarControlCount> m_toolbarControls;
  CComPtr<IDispatch> m_pToolbar;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_environmentPopups;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_ribbonTabs;
  std::array<CComPtr<IDispatch>, kRibbonPanelCount> m_ribbonPanels;
  // Set once the commands were taken out of the dynamic-simulation
  // environment; kept for the server's life, across deactivation.
  bool m_bRemovedFromSimulation = false;
};
