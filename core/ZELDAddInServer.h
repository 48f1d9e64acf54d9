// The add-in server: the one object Corvael creates and talks to. Corvael
// activates it when the add-in loads, deactivates it when the add-in
// unloads, runs the add-in's commands through it by number and fetches the
// automation object from it.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include <array>
#include <vector>

#include "ZELDAddInInterfaces.h"
#include "core/HostIds.h"
#include "resources/resource.h"

class CCmdBase;
class CZELDUserInputEvents;

// One host event connection: the host's event source and the add-in's sink
// advised on it. InstallEventSinks fills it; Disconnect undoes it.
struct HostEventConnection {
  CComPtr<IDispatch> source;
  IUnknown* sink = nullptr;     // AddRef'd once while held
  DWORD* sinkCookie = nullptr;  // the cookie the sink keeps for its connection
  IID eventInterface = IID_NULL;

  // Unadvises the sink (failures ignored: the host may already be gone),
  // resets its cookie, releases sink and source.
  void Disconnect();
};

class ATL_NO_VTABLE CZELDAddInServer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CZELDAddInServer, &CLSID_ZELDAddInServer>,
      public IDispatchImpl<IZELDAddInServer, &IID_IZELDAddInServer, &LIBID_ZELDAddInLib> {
 public:
  static constexpr int kCommandCount = 27;
  static constexpr int kAboutCommand = 1;
  static constexpr int kEventConnectionCount = 7;
  static constexpr int kToolbarControlCount = 25;
  static constexpr int kEnvironmentCount = 5;
  static constexpr int kRibbonPanelCount = 20;

  CZELDAddInServer() = default;
  ~CZELDAddInServer();

  DECLARE_REGISTRY_RESOURCEID(IDR_ZELDADDINSERVER)
  DECLARE_NOT_AGGREGATABLE(CZELDAddInServer)

  BEGIN_COM_MAP(CZELDAddInServer)
  COM_INTERFACE_ENTRY(IZELDAddInServer)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  // IZELDAddInServer
  STDMETHOD(Activate)(IDispatch* pDisp, VARIANT_BOOL FirstTime) override;
  STDMETHOD(Deactivate)() override;
  STDMETHOD(ExecuteCommand)(LONG CommandID) override;
  STDMETHOD(get_Automation)(IDispatch** Result) override;

  // Creates the seven host event sinks and advises each on its source, in
  // the order of the connections; stops at the first failure and returns
  // it, keeping what was made before.
  HRESULT InstallEventSinks();
  HRESULT InstallAboutCommand();
  // Makes every command object, then their buttons, the toolbar, the
  // environment popups and (with the ribbon) the ribbon panels; stops at the
  // first failure and returns it, keeping what was made.
  HRESULT InstallCommands();
  HRESULT UpdateCommandStates();
  // Places the buttons on the ribbon panels; only the last placement's
  // result is returned.
  HRESULT FillRibbonPanels();
  // A split button of the definitions, in their order, on the panel.
  HRESULT AddSplitButton(const std::vector<CComPtr<IDispatch>>& definitions, IDispatch* panel, VARIANT_BOOL large,
                         VARIANT_BOOL secondFlag);
  HRESULT CreateToolbar(BSTR displayName, BSTR internalName);
  HRESULT AddEnvironmentCommands(BSTR environmentName, IDispatch* popupControls);
  HRESULT CreateRibbonPanels();
  HRESULT GetClientId(VARIANT* out);

  IDispatch* GetApplication() const { return m_pApplication; }
  bool HasAddInSite() const { return m_pAddInSite != nullptr; }
  // The ribbon panel of a slot (ui::RibbonPanelSlot); null until made.
  CComPtr<IDispatch>& RibbonPanel(int slot) { return m_ribbonPanels.at(static_cast<std::size_t>(slot)); }
  // The command object of a command id (0 to 26), or null.
  CCmdBase*& CommandSlot(int commandId);
  HostEventConnection& EventConnection(int index) { return m_eventConnections[index]; }
  // The user-input sink, whose command name other handlers read; null when
  // it is not installed. DOES NOT AddRef.
  CZELDUserInputEvents* GetUserInputEvents() const { return m_pUserInputEvents; }

 private:
  HRESULT ActivateBody(IDispatch* pDisp);
  HRESULT ExecuteCommandBody(LONG commandId);
  void DeleteCommands();
  void ReleaseUserInterface();

  CComPtr<IDispatch> m_pApplication;
  CComPtr<IHostAddInSite> m_pAddInSite;
  // Application, file-access, file-UI, user-input, representation,
  // user-interface and assembly events, in this order.
  std::array<HostEventConnection, kEventConnectionCount> m_eventConnections;
  // The sink of the user-input connection, as its own class.
  CZELDUserInputEvents* m_pUserInputEvents = nullptr;
  // Command objects in declaration order (see CommandSlot for the ids).
  std::array<CCmdBase*, kCommandCount> m_commands{};
  std::array<CComPtr<IDispatch>, kToolbarControlCount> m_toolbarControls;
  CComPtr<IDispatch> m_pToolbar;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_environmentPopups;
  DWORD m_bRemovedFromSimulation = 0;
  std::array<CComPtr<IDispatch>, kEnvironmentCount> m_ribbonTabs;
  std::array<CComPtr<IDispatch>, kRibbonPanelCount> m_ribbonPanels;
};
