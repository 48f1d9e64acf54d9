#include "lifecycle/ZELDApplicationEvents.h"

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/PlaceFromPDMState.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "pdm/KestranaApplication.h"
#include "zel/pending.h"

namespace {

constexpr LONG kReleaseBefore = 4097;
constexpr LONG kSaveBefore = CSaveDocumentHandler::kBefore;
constexpr LONG kCancel = CSaveDocumentHandler::kCancel;
constexpr LONG kDrawing = 12292;
constexpr DISPID kDocumentDirty = 0x3000208;
constexpr DISPID kNameValueMapValue = 0x3004C02;
constexpr int kClientGoneSlot = 9;
constexpr int kWriteRefusedMessage = 538;
constexpr UINT kWarning = 0x30;

// The full file name of the copy that the host writes; "" for an ordinary
// save, and for a context that holds no text under the name.
CString SaveCopyNameOf(IDispatch* context) {
  if (context == nullptr) return CString();
  CComVariant value;
  CComVariant name(L"SaveCopyAsFileName");
  if (FAILED(hostcall::Invoke(context, kNameValueMapValue, DISPATCH_PROPERTYGET, {name}, &value)) ||
      value.vt != VT_BSTR || value.bstrVal == nullptr)
    return CString();
  return CString(value.bstrVal);
}

// Whether the designer may not write the dirty document: no write right
// while its file could be written, or a drawing saved in place that nobody
// holds although the configuration wants locks.
bool IsWriteRefused(IDispatch* document, const CString& key, const CString& saveCopyName) {
  if (!theKestranaApp.HasWriteRight(key) && theHostAppHelper.IsDocumentFileWritable(document) == 1) return true;
  return saveCopyName.IsEmpty() && CZELDApplicationEvents::GetDocumentType(document) == kDrawing &&
         theKestranaApp.IsLockAllowed() && theKestranaApp.GetLockUser(key).IsEmpty();
}

// The answer of an event that the add-in does not serve.
HRESULT NotServed(const LONG* handlingCode) { return handlingCode != nullptr ? E_NOTIMPL : E_POINTER; }

}  // namespace

CZELDApplicationEvents::~CZELDApplicationEvents() {
  // The save pipeline lives from the first save after activation until the
  // application sink goes.
  CSaveDocumentHandler::DeleteInstance();
}

HRESULT CZELDApplicationEvents::OnNewDocument(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnNewDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnOpenDocument(IDispatch*, BSTR, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnOpenDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnSaveDocument(IDispatch* document, LONG timing, IDispatch* context,
                                               LONG* handlingCode) {
  if (handlingCode == nullptr || document == nullptr) return E_POINTER;
  // A file chosen in the PDM is being placed: its save is the host's own.
  if (GetPlaceFromPDMState()->m_bPlacingChosenFile == 1) return S_OK;
  CAddInCore* core = CAddInCore::GetInstance();
  if (timing == kSaveBefore && FAILED(theKestranaApp.CheckConnection(0, 1, 1))) {
    CString text;
    core->GetString(text, kClientGoneSlot);
    if (!text.IsEmpty()) IGNORE_RESULT(CMsgHandler::TheMsgHandler()->ShowMessageBox(text, 1, kWarning, nullptr));
    *handlingCode = kCancel;
    return S_OK;
  }
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  const CSaveDocumentHandler::EventScope scope(*handler);
  handler->BeginSave(document, timing, handlingCode);
  const CString saveCopyName = SaveCopyNameOf(context);
  if (timing == kSaveBefore) {
    handler->SetSaveCopyAsName(saveCopyName);
    VARIANT_BOOL dirty = VARIANT_FALSE;
    if (SUCCEEDED(hostcall::GetBool(document, kDocumentDirty, dirty)) && dirty == VARIANT_TRUE) {
      const CString key = core->GetKeyForDocument(document);
      if (!key.IsEmpty() && IsWriteRefused(document, key, saveCopyName)) {
        CString text;
        core->GetMessageText(text, kWriteRefusedMessage, TRUE, key);
        CMsgHandler::TheMsgHandler()->ShowMessage(text, kWarning, nullptr);
        *handlingCode = kCancel;
        handler->SettleUpdateOperation(0, CSaveDocumentHandler::ChainRun());
        return S_OK;
      }
    }
  }
  CSaveDocumentHandler::ChainRun run;
  run.dwgFileType = saveCopyName.IsEmpty();
  run.updateFromPDM = theIComponentManager.m_bCreateSubstitutesRunning != 1;
  run.application = core->GetApplication();
  run.traceLabel = timing == kSaveBefore ? L"before" : L"after";
  IGNORE_RESULT(handler->RunPipeline(run));
  return S_OK;
}

HRESULT CZELDApplicationEvents::OnCloseDocument(IDispatch*, BSTR, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnCloseDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnFinishOpenDocument(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnFinishOpenDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnEvent615(IDispatch*, LONG, IDispatch*, LONG* handlingCode) {
  return NotServed(handlingCode);
}

HRESULT CZELDApplicationEvents::OnEvent61A(LONG, IDispatch*, LONG* handlingCode) { return NotServed(handlingCode); }

HRESULT CZELDApplicationEvents::OnApplyEditMode(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnApplyEditMode", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnEvent61C(VARIANT_BOOL, IDispatch*, BSTR, LONG, IDispatch*, LONG* handlingCode) {
  return NotServed(handlingCode);
}

HRESULT CZELDApplicationEvents::OnDocumentChange(IDispatch*, LONG, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnDocumentChange", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnReleaseDocument(IDispatch* document, IDispatch*, LONG timing, LONG*) {
  // The document's cached key and kinds go with its record; a later lookup
  // of the same pointer starts afresh. A document without record gets none.
  if (timing == kReleaseBefore) {
    const auto found = theDocumentInfoMap.find(document);
    if (found != theDocumentInfoMap.end()) theDocumentInfoMap.erase(found);
    // The host may make a new document at the same address: it must not
    // count as one that was there before a command.
    theIComponentManager.ForgetDocument(document);
  }
  return S_OK;
}

HRESULT CZELDApplicationEvents::OnPrepareDeferredUpdate(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnPrepareDeferredUpdate", E_NOTIMPL);
}

LONG CZELDApplicationEvents::GetDocumentType(IDispatch* document) {
  LONG type = 0;
  if (document == nullptr || FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return 0;
  return type;
}

CString CZELDApplicationEvents::GetCurrentCommandName() {
  const IAddInServerLink* server = CAddInCore::GetInstance()->GetServer();
  const CZELDUserInputEvents* userInput = server != nullptr ? server->GetUserInputEvents() : nullptr;
  return userInput != nullptr ? userInput->GetCurrentCommand() : CString();
}

BOOL CZELDApplicationEvents::IsNotShrinkwrapCommand() {
  return GetCurrentCommandName().CompareNoCase(L"AssemblyCreateShrinkwrapCmd") != 0;
}
