#include "core/module/ZELDAddInServer.h"

#include <afxwin.h>
#include <ocidl.h>

#include <new>

#include "components/ComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "core/base/ComEntry.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDAssemblyEvents.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "lifecycle/ZELDRepresentationEvents.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "lifecycle/ZELDUserInterfaceEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm/automation/ZELDAutomation.h"
#include "ui/base/CmdBase.h"
#include "zel/result.h"

namespace {

constexpr DWORD kUnadvisedCookie = 0xFEFEFEFE;

// Makes one sink, holds it in the connection, reads its event source from
// the host Application through `path` (the intermediate objects are let go
// at once) and advises the sink on it.
template <class Sink>
HRESULT MakeAndAdviseSink(IDispatch* application, std::initializer_list<DISPID> path, HostEventConnection& connection,
                          Sink** made) {
  CComObject<Sink>* sink = nullptr;
  RETURN_IF_FAILED(CComObject<Sink>::CreateInstance(&sink));
  connection.sink = sink->GetUnknown();
  connection.sinkCookie = &sink->m_dwEventCookie;
  connection.eventInterface = sink->m_iid;
  if (made != nullptr) *made = sink;

  CComPtr<IDispatch> source = application;
  for (const DISPID property : path) {
    CComPtr<IDispatch> next;
    RETURN_IF_FAILED(hostcall::GetObject(source, property, next));
    source = next;
  }
  connection.source = source;
  return sink->DispEventAdvise(connection.source);
}

// As MakeAndAdviseSink; a sink that cannot be made or advised is named in
// the log with its HRESULT, since the host's events of that kind then reach
// no add-in code.
template <class Sink>
HRESULT ConnectSink(const wchar_t* name, IDispatch* application, std::initializer_list<DISPID> path,
                    HostEventConnection& connection, Sink** made = nullptr) {
  const HRESULT hr = MakeAndAdviseSink(application, path, connection, made);
  if (FAILED(hr)) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"Event sink %s not installed (hr = %X)", name,
                                             static_cast<unsigned>(hr));
  }
  return hr;
}
constexpr wchar_t kServerProgId[] = L"ZELDAddIn15.ZELDAddInServer.1";

}  // namespace

void HostEventConnection::Disconnect() {
  if (sink == nullptr) return;
  if (source) {
    CComQIPtr<IConnectionPointContainer> container(source);
    CComPtr<IConnectionPoint> point;
    if (container && SUCCEEDED(container->FindConnectionPoint(eventInterface, &point)) && point &&
        sinkCookie != nullptr) {
      IGNORE_RESULT(point->Unadvise(*sinkCookie));
    }
  }
  if (sinkCookie != nullptr) *sinkCookie = kUnadvisedCookie;
  sinkCookie = nullptr;
  sink.Release();
  source.Release();
}

CZELDAddInServer::~CZELDAddInServer() {
  ReleaseUserInterface();
  for (HostEventConnection& connection : m_eventConnections) connection.source.Release();
  m_pAddInSite.Release();
  m_pApplication.Release();
}

STDMETHODIMP CZELDAddInServer::Activate(IDispatch* pDisp, VARIANT_BOOL /*FirstTime*/) {
  return comentry::Run("CZELDAddInServer::Activate", [&] { return ActivateBody(pDisp); });
}

HRESULT CZELDAddInServer::ActivateBody(IDispatch* pDisp) {
  if (pDisp == nullptr) return E_INVALIDARG;
  m_pAddInSite.Release();
  RETURN_IF_FAILED(pDisp->QueryInterface(__uuidof(IHostAddInSite), reinterpret_cast<void**>(&m_pAddInSite)));
  RETURN_IF_FAILED(hostcall::GetObject(m_pAddInSite, hostid::kAddInSiteApplication, m_pApplication));

  CAddInCore::GetInstance()->SetServer(this);
  theHostAppHelper.Init(m_pApplication);
  IGNORE_RESULT(InstallAboutCommand());
  return S_OK;
}

STDMETHODIMP CZELDAddInServer::Deactivate() {
  // Every step runs whatever the previous ones did; deactivation never fails.
  return comentry::Run("CZELDAddInServer::Deactivate", [&] {
    m_pAddInSite.Release();
    m_pApplication.Release();
    for (HostEventConnection& connection : m_eventConnections) connection.Disconnect();
    m_pUserInputEvents = nullptr;
    DeleteCommands();
    HideToolbar();
    ReleaseUserInterface();
    // Reservations taken for saves while the job server ran would otherwise
    // stay in the PDM after the add-in is gone.
    if (CAddInCore::m_pInstance != nullptr) CAddInCore::m_pInstance->ReleaseAllLockedDocuments();
    CAddInCore::DeleteInstance();
    theKestranaApp.ReleaseCallback();
    // The component manager's maps hold host documents too, and the
    // tracker's snapshots name documents the host may free once the add-in
    // is gone.
    theComponentManager.ReleaseDocuments();
    theIComponentManager.Reset();
    theDocumentInfoMap.RemoveAll();
    return S_OK;
  });
}

STDMETHODIMP CZELDAddInServer::ExecuteCommand(LONG CommandID) {
  return comentry::Run("CZELDAddInServer::ExecuteCommand", [&] { return ExecuteCommandBody(CommandID); });
}

HRESULT CZELDAddInServer::ExecuteCommandBody(LONG commandId) {
  HRESULT check = S_OK;
  if (commandId != kAboutCommand) {
    check = theKestranaApp.CheckConnection(1, 1, 1);
    if (check < 0) return check;
  }
  if (static_cast<ULONG>(commandId) < static_cast<ULONG>(kCommandCount)) {
    CCmdBase* command = CommandSlot(commandId).get();
    // A slot stays empty until its command is installed: that command did
    // not run, so it must not be reported as done.
    return command != nullptr ? command->Execute() : E_NOTIMPL;
  }

  CString productName;
  CProductInfo::GetInstance()->GetProductName(productName);
  CString text;
  text.Format(productName + L": Command %d not implemented yet", commandId);
  CString caption;
  CAddInCore::GetInstance()->GetString(caption, 3);
  MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_ICONEXCLAMATION);
  return check;
}

STDMETHODIMP CZELDAddInServer::get_Automation(IDispatch** Result) {
  return comentry::Run("CZELDAddInServer::get_Automation", [&] {
    if (Result == nullptr) return E_POINTER;
    *Result = nullptr;
    // The reference handed out locks the module while the client holds it.
    return FAILED(theAutomationObject.QueryInterface(__uuidof(IZELDAutomation), reinterpret_cast<void**>(Result)))
               ? E_NOINTERFACE
               : S_OK;
  });
}

HRESULT CZELDAddInServer::InstallEventSinks() {
  IDispatch* application = m_pApplication;
  RETURN_IF_FAILED(ConnectSink<CZELDApplicationEvents>(L"CZELDApplicationEvents", application,
                                                       {hostid::kApplicationEvents}, m_eventConnections[0]));
  RETURN_IF_FAILED(ConnectSink<CZELDFileAccessEvents>(L"CZELDFileAccessEvents", application,
                                                      {hostid::kFileAccessEvents}, m_eventConnections[1]));
  RETURN_IF_FAILED(ConnectSink<CZELDFileUIEvents>(L"CZELDFileUIEvents", application, {hostid::kFileUIEvents},
                                                  m_eventConnections[2]));
  RETURN_IF_FAILED(ConnectSink<CZELDUserInputEvents>(L"CZELDUserInputEvents", application,
                                                     {hostid::kCommandManager, hostid::kUserInputEvents},
                                                     m_eventConnections[3], &m_pUserInputEvents));
  RETURN_IF_FAILED(ConnectSink<CZELDRepresentationEvents>(L"CZELDRepresentationEvents", application,
                                                          {hostid::kRepresentationEvents}, m_eventConnections[4]));
  RETURN_IF_FAILED(ConnectSink<CZELDUserInterfaceEvents>(L"CZELDUserInterfaceEvents", application,
                                                         {hostid::kUserInterfaceManager, hostid::kUserInterfaceEvents},
                                                         m_eventConnections[5]));
  return ConnectSink<CZELDAssemblyEvents>(L"CZELDAssemblyEvents", application, {hostid::kAssemblyEvents},
                                          m_eventConnections[6]);
}

HRESULT CZELDAddInServer::GetClientId(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  RETURN_IF_FAILED(VariantClear(out));
  CLSID clsid{};
  RETURN_IF_FAILED(CLSIDFromProgID(kServerProgId, &clsid));
  constexpr int kGuidTextLength = 39;  // braces, 36 characters and the terminator
  wchar_t text[kGuidTextLength] = {};
  StringFromGUID2(clsid, text, kGuidTextLength);
  BSTR copy = SysAllocString(text);
  if (copy == nullptr) throw std::bad_alloc();
  out->vt = VT_BSTR;
  out->bstrVal = copy;
  return S_OK;
}
