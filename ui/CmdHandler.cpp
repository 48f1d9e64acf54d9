#include "ui/CmdHandler.h"

#include <afxwin.h>
#include <olectl.h>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/kernel/ServerLink.h"
#include "zel/result.h"

namespace {

constexpr int kSmallIconSide = 16;
constexpr int kLargeIconSide = 32;

// The two icons of a button, destroyed when the scope ends: the host copies
// the pictures when the definition is made, so nothing needs them after.
class ButtonIcons {
 public:
  ButtonIcons() = default;
  ButtonIcons(const ButtonIcons&) = delete;
  ButtonIcons& operator=(const ButtonIcons&) = delete;
  ~ButtonIcons() { Destroy(); }

  void Destroy() {
    if (m_hSmall != nullptr) DestroyIcon(m_hSmall);
    if (m_hLarge != nullptr) DestroyIcon(m_hLarge);
    m_hSmall = nullptr;
    m_hLarge = nullptr;
  }

  HRESULT Load(UINT smallId, UINT largeId) {
    const HINSTANCE module = AfxGetResourceHandle();
    m_hSmall = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(smallId), IMAGE_ICON, kSmallIconSide, kSmallIconSide, LR_DEFAULTCOLOR));
    if (m_hSmall == nullptr) return E_FAIL;
    m_hLarge = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(largeId), IMAGE_ICON, kLargeIconSide, kLargeIconSide, LR_DEFAULTCOLOR));
    return m_hLarge == nullptr ? E_FAIL : S_OK;
  }

  HICON Small() const { return m_hSmall; }
  HICON Large() const { return m_hLarge; }

 private:
  HICON m_hSmall = nullptr;
  HICON m_hLarge = nullptr;
};

// A picture of the icon that does not own it, as a VT_DISPATCH.
HRESULT MakePicture(HICON icon, CComVariant& picture) {
  PICTDESC description{};
  description.cbSizeofstruct = sizeof description;
  description.picType = PICTYPE_ICON;
  description.icon.hicon = icon;
  CComPtr<IPictureDisp> made;
  RETURN_IF_FAILED(OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, reinterpret_cast<void**>(&made)));
  picture = static_cast<IDispatch*>(made);
  return S_OK;
}

}  // namespace

CCmdHandler::CCmdHandler() = default;

CCmdHandler::~CCmdHandler() = default;

HRESULT CCmdHandler::OnExecute(IDispatch* /*context*/) {
  if (m_pServer == nullptr) return S_OK;
  return m_pServer->ExecuteCommand(static_cast<LONG>(m_nCommandId));
}

HRESULT CCmdHandler::GetButtonDefinition(IDispatch** definition) {
  if (definition == nullptr || !m_pButtonDefinition) return E_POINTER;
  *definition = m_pButtonDefinition;
  (*definition)->AddRef();
  return S_OK;
}

HRESULT CCmdHandler::SetEnabled(VARIANT_BOOL enabled) {
  if (!m_pButtonDefinition) return E_POINTER;
  CComVariant value;
  value.vt = VT_BOOL;
  value.boolVal = enabled;
  return hostcall::PutProperty(m_pButtonDefinition, hostid::kDefinitionEnabled, value);
}

HRESULT CCmdHandler::CreateButtonDefinition(const IAddInServerLink* server, BSTR* displayName, BSTR* internalName,
                                            BSTR* tooltip, BSTR* description) {
  if (server == nullptr || !server->HasAddInSite()) return E_POINTER;
  ButtonIcons icons;
  RETURN_IF_FAILED(icons.Load(m_nSmallIcon, m_nLargeIcon));
  CComVariant smallPicture;
  CComVariant largePicture;
  RETURN_IF_FAILED(MakePicture(icons.Small(), smallPicture));
  RETURN_IF_FAILED(MakePicture(icons.Large(), largePicture));

  IDispatch* application = server->GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> commandManager;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kCommandManager, commandManager));
  CComPtr<IDispatch> definitions;
  RETURN_IF_FAILED(hostcall::GetObject(commandManager, hostid::kControlDefinitions, definitions));
  const HRESULT made =
      MakeDefinition(definitions, displayName, internalName, tooltip, description, smallPicture, largePicture);
  icons.Destroy();
  RETURN_IF_FAILED(made);
  return DispEventAdvise(m_pButtonDefinition);
}

HRESULT CCmdHandler::MakeDefinition(IDispatch* definitions, BSTR* displayName, BSTR* internalName, BSTR* tooltip,
                                    BSTR* description, VARIANT& smallPicture, VARIANT& largePicture) {
  const CComVariant name(*internalName);
  // An earlier installation (an earlier run of the host, or the About
  // button made at activation) left a definition of the name; the host
  // refuses a second one, and what the delete answers shows in the add.
  CComPtr<IDispatch> older;
  if (SUCCEEDED(hostcall::InvokeObject(definitions, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                       {name}, older)) &&
      older) {
    IGNORE_RESULT(hostcall::Invoke(older, hostid::kDefinitionDelete, DISPATCH_METHOD, {}, nullptr));
  }
  const CComVariant display(*displayName);
  const CComVariant type(static_cast<LONG>(m_nCommandType));
  const CComVariant clientId;  // left empty: the client id marks bars, tabs and panels only
  const CComVariant descriptionText(*description);
  const CComVariant tooltipText(*tooltip);
  const CComVariant style(kButtonDisplayStyle);
  m_pButtonDefinition.Release();
  return hostcall::InvokeObject(
      definitions, hostid::kAddButtonDefinition, DISPATCH_METHOD,
      {display, name, type, clientId, descriptionText, tooltipText, smallPicture, largePicture, style},
      m_pButtonDefinition);
}

HRESULT CCmdHandler::Disconnect() {
  HRESULT hr = E_INVALIDARG;
  if (m_pButtonDefinition) hr = DispEventUnadvise(m_pButtonDefinition);
  m_dwEventCookie = kNotConnected;
  m_pButtonDefinition.Release();
  return hr;
}
