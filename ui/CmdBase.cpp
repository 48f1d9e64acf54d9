#include "ui/base/CmdBase.h"

#include <atlcom.h>

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/ServerLink.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "ui/CmdHandler.h"
#include "ui/CommandTable.h"
#include "ui/base/MessageTexts.h"
#include "zel/result.h"

namespace {

constexpr wchar_t kAboutInternalName[] = L"ZELDAbout";

CString TextOrFallback(UINT message, const wchar_t* fallback, UINT commandId) {
  CString text = ui::ReadMessageText(message);
  if (text.IsEmpty()) text.Format(fallback, commandId);
  return text;
}

CComVariant BoolVariant(VARIANT_BOOL value) {
  CComVariant variant;
  variant.vt = VT_BOOL;
  variant.boolVal = value;
  return variant;
}

// Looks a control up by name in a collection; a failure leaves `control`
// null.
HRESULT FindByName(IDispatch* collection, BSTR name, CComPtr<IDispatch>& control) {
  const HRESULT hr = hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                            {CComVariant(name)}, control);
  if (FAILED(hr)) control.Release();
  return hr;
}

void WriteBeginsGroup(IDispatch* control, int beginGroup) {
  IGNORE_RESULT(hostcall::PutProperty(control, hostid::kControlBeginsGroup,
                                      BoolVariant(beginGroup == 1 ? VARIANT_TRUE : VARIANT_FALSE)));
}

}  // namespace

CCmdBase::~CCmdBase() {
  if (m_pHandler == nullptr) return;
  // A handler that the host keeps advised (its unadvise refused) must not
  // reach a server that may be gone by the next click.
  m_pHandler->SetServer(nullptr);
  IGNORE_RESULT(m_pHandler->Disconnect());
  m_pHandler->Release();
  m_pHandler = nullptr;
}

void CCmdBase::BreakIntoTwoLines(CString& label) {
  const int length = label.GetLength();
  const int half = length / 2;
  const int after = label.Find(L' ', half);
  if (after >= 0) {
    label.SetAt(after, L'\n');
    return;
  }
  const int before = label.Left(half).ReverseFind(L' ');
  if (before >= 1) label.SetAt(before, L'\n');
}

HRESULT CCmdBase::CreateButton(IAddInServerLink* server, UINT commandId, BSTR internalName, UINT nameMessage,
                               UINT tooltipMessage, UINT descriptionMessage, UINT smallIcon, UINT largeIcon,
                               UINT commandType) {
  CString displayName = ui::ReadMessageText(nameMessage);
  if (displayName.IsEmpty()) {
    displayName.Format(L"Command %d", commandId);
  } else if (theHostAppHelper.IsRibbonInterface() && ui::IsLargeRibbonButton(static_cast<int>(commandId))) {
    BreakIntoTwoLines(displayName);
  }
  const CString tooltip = TextOrFallback(tooltipMessage, L"Tooltip %d", commandId);
  const CString description = TextOrFallback(descriptionMessage, L"Description %d", commandId);
  CComBSTR display(displayName);
  CComBSTR tip(tooltip);
  CComBSTR text(description);
  return CreateButtonFromTexts(server, commandId, internalName, display, tip, text, smallIcon, largeIcon, commandType);
}

HRESULT CCmdBase::CreateButtonFromTexts(IAddInServerLink* server, UINT commandId, BSTR internalName, BSTR displayName,
                                        BSTR tooltip, BSTR description, UINT smallIcon, UINT largeIcon,
                                        UINT commandType) {
  RETURN_IF_FAILED(CreateHandler(server, commandId, smallIcon, largeIcon, commandType));
  return m_pHandler->CreateButtonDefinition(server, &displayName, &internalName, &tooltip, &description);
}

HRESULT CCmdBase::CreateHandler(IAddInServerLink* server, UINT commandId, UINT smallIcon, UINT largeIcon,
                                UINT commandType) {
  if (m_pHandler != nullptr) {
    // A second button for the same command replaces the first handler.
    m_pHandler->SetServer(nullptr);
    IGNORE_RESULT(m_pHandler->Disconnect());
    m_pHandler->Release();
    m_pHandler = nullptr;
  }
  CComObject<CCmdHandler>* handler = nullptr;
  RETURN_IF_FAILED(CComObject<CCmdHandler>::CreateInstance(&handler));
  handler->AddRef();
  m_pHandler = handler;
  m_pHandler->SetCommandType(commandType);
  m_pHandler->SetIconIds(smallIcon, largeIcon);
  m_pHandler->SetCommandId(commandId);
  m_pHandler->SetServer(server != nullptr ? server->GetAddInServer() : nullptr);
  return S_OK;
}

HRESULT CCmdBase::SetEnabled(VARIANT_BOOL enabled) {
  if (m_pHandler == nullptr) return E_POINTER;
  return m_pHandler->SetEnabled(enabled);
}

HRESULT CCmdBase::GetDefinitionAndName(CComPtr<IDispatch>& definition, CComBSTR& name) {
  RETURN_IF_FAILED(m_pHandler->GetButtonDefinition(&definition));
  return hostcall::GetString(definition, hostid::kDefinitionInternalName, name);
}

CComPtr<IDispatch> CCmdBase::GetControlDefinition() {
  CComPtr<IDispatch> found;
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  if (m_pHandler == nullptr || application == nullptr) return found;
  CComPtr<IDispatch> definition;
  CComBSTR name;
  CComPtr<IDispatch> commandManager;
  CComPtr<IDispatch> definitions;
  if (FAILED(GetDefinitionAndName(definition, name)) ||
      FAILED(hostcall::GetObject(application, hostid::kCommandManager, commandManager)) ||
      FAILED(hostcall::GetObject(commandManager, hostid::kControlDefinitions, definitions)) ||
      FAILED(FindByName(definitions, name, found))) {
    found.Release();
  }
  return found;
}

HRESULT CCmdBase::AddToRibbonPanel(IDispatch* panel, VARIANT_BOOL large, VARIANT_BOOL secondFlag) {
  if (m_pHandler == nullptr || panel == nullptr) return E_POINTER;
  CComPtr<IDispatch> definition;
  CComBSTR name;
  RETURN_IF_FAILED(GetDefinitionAndName(definition, name));
  CComPtr<IDispatch> controls;
  RETURN_IF_FAILED(hostcall::GetObject(panel, hostid::kPanelCommandControls, controls));
  CComPtr<IDispatch> existing;
  const HRESULT lookup = FindByName(controls, name, existing);
  if (existing) return lookup;
  CComPtr<IDispatch> added;
  return hostcall::InvokeObject(controls, hostid::kCommandControlsAddButton, DISPATCH_METHOD,
                                {CComVariant(static_cast<IDispatch*>(definition)), BoolVariant(large),
                                 BoolVariant(secondFlag), CComVariant(L""), BoolVariant(VARIANT_FALSE)},
                                added);
}

HRESULT CCmdBase::AddToMenu(IDispatch* bar, CComPtr<IDispatch>& control, int beginGroup) {
  if (m_pHandler == nullptr || bar == nullptr) return E_POINTER;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(m_pHandler->GetButtonDefinition(&definition));
  CComBSTR name;
  IGNORE_RESULT(hostcall::GetString(definition, hostid::kDefinitionInternalName, name));
  control.Release();
  HRESULT hr = S_OK;
  CComPtr<IDispatch> controls;
  if (SUCCEEDED(hostcall::GetObject(bar, hostid::kCommandBarControls, controls)) && controls) {
    hr = FindByName(controls, name, control);
  } else {
    hr = E_FAIL;
  }
  if (!control) {
    controls.Release();
    RETURN_IF_FAILED(hostcall::GetObject(bar, hostid::kCommandBarControls, controls));
    hr = hostcall::InvokeObject(controls, hostid::kControlsAddButton, DISPATCH_METHOD,
                                {CComVariant(static_cast<IDispatch*>(definition)), CComVariant(static_cast<LONG>(0))},
                                control);
  }
  if (control) WriteBeginsGroup(control, beginGroup);
  return hr;
}

HRESULT CCmdBase::AddToBar(IDispatch* controls, int beginGroup) {
  if (m_pHandler == nullptr || controls == nullptr) return E_POINTER;
  CComPtr<IDispatch> definition;
  CComBSTR name;
  RETURN_IF_FAILED(GetDefinitionAndName(definition, name));
  CComPtr<IDispatch> existing;
  const HRESULT lookup = FindByName(controls, name, existing);
  if (existing) {
    if (CString(name) != kAboutInternalName) return lookup;
    IGNORE_RESULT(hostcall::Invoke(existing, hostid::kControlDelete, DISPATCH_METHOD, {}, nullptr));
  }
  CComPtr<IDispatch> added;
  RETURN_IF_FAILED(hostcall::InvokeObject(
      controls, hostid::kControlsAddButton, DISPATCH_METHOD,
      {CComVariant(static_cast<IDispatch*>(definition)), CComVariant(static_cast<LONG>(0))}, added));
  if (added) WriteBeginsGroup(added, beginGroup);
  return S_OK;
}
