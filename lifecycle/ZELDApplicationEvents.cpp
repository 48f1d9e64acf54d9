#include "lifecycle/ZELDApplicationEvents.h"

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "zel/pending.h"

namespace {

constexpr LONG kReleaseBefore = 4097;

// The answer of an event that the add-in does not serve.
HRESULT NotServed(const LONG* handlingCode) { return handlingCode != nullptr ? E_NOTIMPL : E_POINTER; }

}  // namespace

CZELDApplicationEvents::~CZELDApplicationEvents() {
  // The save pipeline lives from the first save after activation until the
  // application sink goes.
  ZELD_PENDING_VOID("CSaveDocumentHandler: deleted with the application sink");
}

HRESULT CZELDApplicationEvents::OnNewDocument(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnNewDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnOpenDocument(IDispatch*, BSTR, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnOpenDocument", E_NOTIMPL);
}

HRESULT CZELDApplicationEvents::OnSaveDocument(IDispatch*, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDApplicationEvents::OnSaveDocument", E_NOTIMPL);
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
