// The add-in server: the one object Corvael creates and talks to. Corvael
// activates it when the add-in loads, deactivates it when the add-in
// unloads, runs the add-in's commands through it by number and fetches the
// automation object from it.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include <array>

#include "ZELDAddInInterfaces.h"
#include "core/base/HostIds.h"
#include "resources/resource.h"
#include "ui/ServerInstallers.h"

class CZELDUserInputEvents;

// One host event connection: the host's event source and the add-in's sink
// advised on it. InstallEventSinks fills it; Disconnect undoes it.
struct HostEventConnection {
  CComPtr<IDispatch> source;
  CComPtr<IUnknown> sink;
  DWORD* sinkCookie = nullptr;  // the cookie the sink keeps for its connection
  IID eventInterface = IID_NULL;

  // Unadvises the sink (failures ignored: the host may already be gone),
  // resets its cookie, releases sink and source.
  void Disconnect();
};

class ATL_NO_VTABLE CZELDAddInServer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CZELDAddInServer, &CLSID_ZELDAddInServer>,
      public IDispatchImpl<IZELDAddInServer, &IID_IZELDAddInServer, &LIBID_ZELDAddInLib>,
      public CServerInstallers {
 public:
  static constexpr int kAboutCommand = 1;
  static constexpr int kEventConnectionCount = 7;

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
  // the order of the connections; stops at the first failure, which it logs
  // with the sink's name and returns, keeping what was made before.
  HRESULT InstallEventSinks() override;
  HRESULT GetClientId(VARIANT* out) override;

  IDispatch* GetApplication() const override { return m_pApplication; }
  bool HasAddInSite() const override { return m_pAddInSite != nullptr; }
  IZELDAddInServer* GetAddInServer() override { return this; }
  HostEventConnection& EventConnection(int index) { return m_eventConnections[index]; }
  // The user-input sink, whose command name other handlers read; null when
  // it is not installed. DOES NOT AddRef.
  CZELDUserInputEvents* GetUserInputEvents() const override { return m_pUserInputEvents; }

 private:
  HRESULT ActivateBody(IDispatch* pDisp);
  HRESULT ExecuteCommandBody(LONG commandId);

  CComPtr<IDispatch> m_pApplication;
  CComPtr<IHostAddInSite> m_pAddInSite;
  // Application, file-access, file-UI, user-input, representation,
  // user-interface and assembly events, in this order.
  std::array<HostEventConnection, kEventConnectionCount> m_eventConnections;
  // The sink of the user-input connection, as its own class.
  CZELDUserInputEvents* m_pUserInputEvents = nullptr;
  DWORD m_bRemovedFromSimulation = 0;
};
