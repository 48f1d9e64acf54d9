#include "pdm/automation/ZELDAutomation.h"

#include <afxwin.h>

#include "components/ComponentManager.h"
#include "core/base/ComEntry.h"
#include "components/VaripieceManager.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallback.h"
#include "pdm/automation/ZELDKestrana.h"
#include "ui/dialogs/UseJoinpinsDialog.h"
#include "zel/pending.h"
#include "zel/result.h"

namespace {

// Command ids of the server that the automation runs by name.
constexpr LONG kSwitchToKestranaCommand = 0;
constexpr LONG kSendPropertiesCommand = 6;
constexpr LONG kSyncStructureCommand = 7;
constexpr LONG kTransferComponentsCommand = 9;
constexpr LONG kSendBOMCommand = 12;
constexpr LONG kExportBOMCommand = 14;
constexpr LONG kSyncLocksCommand = 17;

// Text slots of the core object.
constexpr int kCaptionSlot = 3;
constexpr int kSwitchConfirmedSlot = 8;

constexpr wchar_t kDrawingEnvironment[] = L"DLxDrawingEnvironment";
constexpr wchar_t kAssemblyEnvironment[] = L"AMxAssemblyEnvironment";
constexpr wchar_t kWeldmentEnvironment[] = L"AMxWeldmentEnvironment";

// The internal name of the host's active environment; "" when it cannot be
// read. A failing read of the environment itself is returned.
HRESULT ActiveEnvironmentName(IDispatch* application, CString& name) {
  name.Empty();
  CComPtr<IDispatch> environment;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationActiveEnvironment, environment));
  IGNORE_RESULT(hostcall::GetText(environment, hostid::kEnvironmentInternalName, name));
  return S_OK;
}

}  // namespace

STDMETHODIMP CZELDAutomation::Initialize(IDispatch* pCallback) {
  return comentry::Run("CZELDAutomation::Initialize", [&] { return InitializeBody(pCallback); });
}

HRESULT CZELDAutomation::InitializeBody(IDispatch* callback) {
  if (callback == nullptr) return E_INVALIDARG;
  CComPtr<IQRTCallback> qrtCallback;
  // An object that is no callback leaves the add-in as it is.
  if (FAILED(callback->QueryInterface(__uuidof(IQRTCallback), reinterpret_cast<void**>(&qrtCallback)))) return S_OK;
  IGNORE_RESULT(theKestranaApp.SetCallback(qrtCallback));
  CAddInCore::GetInstance()->Initialize();
  return S_OK;
}

STDMETHODIMP CZELDAutomation::SetQRTCallback(IDispatch* pCallback) {
  return comentry::Run("CZELDAutomation::SetQRTCallback", [&] { return SetQRTCallbackBody(pCallback); });
}

HRESULT CZELDAutomation::SetQRTCallbackBody(IDispatch* callback) {
  if (callback == nullptr) return E_INVALIDARG;
  CComPtr<IQRTCallback> qrtCallback;
  if (SUCCEEDED(callback->QueryInterface(__uuidof(IQRTCallback), reinterpret_cast<void**>(&qrtCallback)))) {
    IGNORE_RESULT(theKestranaApp.SetCallback(qrtCallback));
    if (g_bSwitchedToPDMWithQuestion == 1) {
      // The designer agreed to the switch: the client's arrival confirms it,
      // once.
      CAddInCore* core = CAddInCore::GetInstance();
      CString text;
      CString caption;
      core->GetString(text, kSwitchConfirmedSlot);
      core->GetString(caption, kCaptionSlot);
      MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_OK);
      g_bSwitchedToPDMWithQuestion = 0;
    }
  }
  // Whatever was offered, the client's announced open is over.
  g_bOpenDocFromQRT = 0;
  g_bResolveThroughPDM = 0;
  return S_OK;
}

STDMETHODIMP CZELDAutomation::SetOpenDocFromQRT() {
  return comentry::Run("CZELDAutomation::SetOpenDocFromQRT", [] {
    g_bOpenDocFromQRT = 1;
    return S_OK;
  });
}

STDMETHODIMP CZELDAutomation::SetKSTFileResolution(VARIANT_BOOL bResolve) {
  return comentry::Run("CZELDAutomation::SetKSTFileResolution", [&] {
    g_bResolveThroughPDM = bResolve != 0 ? 1 : 0;
    return S_OK;
  });
}

STDMETHODIMP CZELDAutomation::SetInsertVaripieceMode(BSTR bstrMode) {
  return comentry::Run("CZELDAutomation::SetInsertVaripieceMode", [&] {
    IGNORE_RESULT(theVaripieceManager.SetInsertMode(CString(bstrMode)));
    return S_OK;
  });
}

STDMETHODIMP CZELDAutomation::SetNonEditMode(VARIANT_BOOL bNonEdit) {
  return comentry::Run("CZELDAutomation::SetNonEditMode", [&] {
    CAddInCore* core = CAddInCore::GetInstance();
    CComPtr<IDispatch> document;
    if (FAILED(core->GetActiveDocument(&document))) return S_OK;
    return core->SetDocumentNonEditMode(document, bNonEdit != 0 ? 1 : 0);
  });
}

STDMETHODIMP CZELDAutomation::PlaceComponentUsingJoinpins(BSTR bstrFullFilename) {
  return comentry::Run("CZELDAutomation::PlaceComponentUsingJoinpins", [&] {
    if (SysStringLen(bstrFullFilename) == 0) return E_INVALIDARG;
    CSettings* settings = CSettings::GetInstance();
    if (settings->m_bShowJoinpinsDialog == 1) {
      // Its answer is in the settings it may have changed.
      CUseJoinpinsDialog dialog;
      IGNORE_RESULT(dialog.DoModal());
    }
    if (settings->m_bUseJoinpins == 0) return E_FAIL;
    return theComponentManager.PlaceComponentUsingJoinpins(CString(bstrFullFilename));
  });
}

STDMETHODIMP CZELDAutomation::get_Kestrana(IZELDKestrana** pVal) {
  return comentry::Run("CZELDAutomation::get_Kestrana", [&] {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return FAILED(theKestranaObject.QueryInterface(__uuidof(IZELDKestrana), reinterpret_cast<void**>(pVal)))
               ? E_NOINTERFACE
               : S_OK;
  });
}

STDMETHODIMP CZELDAutomation::UpdateProperties(VARIANT_BOOL Recursive) {
  return comentry::Run("CZELDAutomation::UpdateProperties", [&] {
    CAddInCore* core = CAddInCore::GetInstance();
    // Only VARIANT_TRUE itself asks for the referenced documents as well.
    core->SetUpdateAllFlag(Recursive == VARIANT_TRUE ? 1 : 0);
    CComPtr<IDispatch> document;
    RETURN_IF_FAILED(core->GetActiveDocument(&document));
    return static_cast<HRESULT>(core->UpdateDocument(document));
  });
}

STDMETHODIMP CZELDAutomation::SendProperties() {
  return comentry::Run("CZELDAutomation::SendProperties", [] { return RunCommand(kSendPropertiesCommand); });
}

STDMETHODIMP CZELDAutomation::SyncStructure() {
  return comentry::Run("CZELDAutomation::SyncStructure", [] { return RunCommand(kSyncStructureCommand); });
}

STDMETHODIMP CZELDAutomation::SyncLocks() {
  return comentry::Run("CZELDAutomation::SyncLocks", [] { return RunCommand(kSyncLocksCommand); });
}

STDMETHODIMP CZELDAutomation::SendBOM() {
  return comentry::Run("CZELDAutomation::SendBOM", [] {
    return RunCommandInEnvironment(kSendBOMCommand, {kDrawingEnvironment, kAssemblyEnvironment});
  });
}

STDMETHODIMP CZELDAutomation::ExportBOM() {
  return comentry::Run("CZELDAutomation::ExportBOM",
                       [] { return RunCommandInEnvironment(kExportBOMCommand, {kDrawingEnvironment}); });
}

STDMETHODIMP CZELDAutomation::TransferComponents() {
  return comentry::Run("CZELDAutomation::TransferComponents", [] {
    return RunCommandInEnvironment(kTransferComponentsCommand, {kWeldmentEnvironment, kAssemblyEnvironment});
  });
}

STDMETHODIMP CZELDAutomation::SelectLOD(BSTR bstrFilename, BSTR* bstrFullDocumentname) {
  return comentry::Run("CZELDAutomation::SelectLOD", [&] {
    if (bstrFullDocumentname == nullptr) return E_POINTER;
    *bstrFullDocumentname = nullptr;
    CString path(bstrFilename);
    CAddInCore::GetInstance()->SelectLODForPath(path);
    *bstrFullDocumentname = path.AllocSysString();
    return S_OK;
  });
}

STDMETHODIMP CZELDAutomation::SwitchToKestrana() {
  return comentry::Run("CZELDAutomation::SwitchToKestrana", [] { return RunCommand(kSwitchToKestranaCommand); });
}

STDMETHODIMP CZELDAutomation::SetUpdatePropertiesMode(int bUpdateMode) {
  return comentry::Run("CZELDAutomation::SetUpdatePropertiesMode", [&] {
    CAddInCore::GetInstance()->SetUpdateMode(bUpdateMode);
    return S_OK;
  });
}

STDMETHODIMP CZELDAutomation::ExecuteCommand(LONG cmdId) {
  return comentry::Run("CZELDAutomation::ExecuteCommand", [&] {
    if (CAddInCore::GetInstance()->GetServer() == nullptr) return E_POINTER;
    if (cmdId < kCommandIdOffset) return E_NOTIMPL;
    return RunCommand(cmdId - kCommandIdOffset);
  });
}

STDMETHODIMP CZELDAutomation::SetLogLevel(LONG logLevel, LONG* currentLogLevel) {
  return comentry::Run("CZELDAutomation::SetLogLevel", [&] {
    if (currentLogLevel == nullptr) return E_POINTER;
    CMsgHandler* log = CMsgHandler::TheMsgHandler();
    // A negative level is as far out of range as one above the highest.
    const int stored = log->SetLevel(static_cast<unsigned>(logLevel));
    *currentLogLevel = static_cast<LONG>(log->GetLevelMask());
    return stored == -1 ? E_FAIL : S_OK;
  });
}

HRESULT CZELDAutomation::RunCommand(LONG commandId) {
  // The one server is the module's own, so the link is the server.
  auto* server = static_cast<CZELDAddInServer*>(CAddInCore::GetInstance()->GetServer());
  if (server == nullptr) return E_POINTER;
  return server->ExecuteCommand(commandId);
}

HRESULT CZELDAutomation::RunCommandInEnvironment(LONG commandId, std::initializer_list<const wchar_t*> environments) {
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  if (application == nullptr) return E_POINTER;
  CString active;
  RETURN_IF_FAILED(ActiveEnvironmentName(application, active));
  for (const wchar_t* environment : environments) {
    if (active.CompareNoCase(environment) == 0) return RunCommand(commandId);
  }
  return E_NOTIMPL;
}
