// The sink of one command's host button definition: it makes the
// definition (with the command's texts, icons and type), keeps it, enables
// and disables it, and passes the button's click to the add-in server as
// the command's id. One handler per command with a button; the command
// holds one reference, the host another while the sink is advised.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include "ZELDAddInInterfaces.h"
#include "lifecycle/base/HostEventIds.h"

class IAddInServerLink;

class ATL_NO_VTABLE CCmdHandler
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IUnknown,
      public IDispEventImpl<0, CCmdHandler, &DIID_ButtonDefinitionSink, &LIBID_Corvael, 1, 0> {
 public:
  // The style that every button of the add-in shows in the host.
  static constexpr LONG kButtonDisplayStyle = 0xA801;

  CCmdHandler();
  ~CCmdHandler() override;

  BEGIN_COM_MAP(CCmdHandler)
  COM_INTERFACE_ENTRY(IUnknown)
  END_COM_MAP()

  BEGIN_SINK_MAP(CCmdHandler)
  SINK_ENTRY_EX(0, DIID_ButtonDefinitionSink, hostevent::kButtonExecute, &CCmdHandler::OnExecute)
  END_SINK_MAP()

  // The button was clicked: the server runs the command of the handler's
  // id; S_OK without a server. The host's context argument is not read.
  virtual HRESULT OnExecute(IDispatch* context);

  void SetCommandType(UINT type) { m_nCommandType = type; }
  void SetIconIds(UINT smallIcon, UINT largeIcon) {
    m_nSmallIcon = smallIcon;
    m_nLargeIcon = largeIcon;
  }
  void SetCommandId(UINT id) { m_nCommandId = id; }
  UINT GetSmallIcon() const { return m_nSmallIcon; }
  UINT GetLargeIcon() const { return m_nLargeIcon; }
  // Not reference counted: the server outlives its commands, and a command
  // clears it before letting its handler go.
  void SetServer(IZELDAddInServer* server) { m_pServer = server; }

  // E_POINTER without definition or out pointer.
  HRESULT GetButtonDefinition(IDispatch** definition);
  HRESULT SetEnabled(VARIANT_BOOL enabled);
  // Deletes an older definition of the internal name, makes the new one
  // in the host of the server's site with the handler's type and icons and
  // advises the sink on it. The icons loaded are destroyed on every path;
  // E_FAIL when one cannot be loaded, E_POINTER without the site.
  HRESULT CreateButtonDefinition(const IAddInServerLink* server, BSTR* displayName, BSTR* internalName, BSTR* tooltip,
                                 BSTR* description);
  // Unadvises the sink and lets the definition go (the host keeps it);
  // E_INVALIDARG without definition, else the unadvise's result.
  HRESULT Disconnect();

 private:
  HRESULT MakeDefinition(IDispatch* definitions, BSTR* displayName, BSTR* internalName, BSTR* tooltip,
                         BSTR* description, VARIANT& smallPicture, VARIANT& largePicture);

  UINT m_nCommandType = 2;
  UINT m_nSmallIcon = 331;
  UINT m_nLargeIcon = 289;
  UINT m_nCommandId = 0;
  IZELDAddInServer* m_pServer = nullptr;
  CComPtr<IDispatch> m_pButtonDefinition;
};
