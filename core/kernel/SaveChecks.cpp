// Whether the designer may change a PDM document: before the host writes a
// file (reservation and write right, with the remembered answers of the
// settings), before the add-in changes a document for the PDM, and two small
// document states beside them (dirty before DWF publishing, the PDM client's
// non-edit mode).
#include "components/DocumentInfoMap.h"
#include "components/StdPartManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "pdm/KestranaApplication.h"

namespace {

constexpr LONG kCancelWrite = 515;
constexpr int kReservationPrompt = 0;
constexpr LONG kNonEditState = 57;
constexpr LONG kChangesThatCount = 0x01 | 0x20 | 0x40;
// Labels of the reservation question and of the no-permission questions.
constexpr int kReserveLabel = 592;
constexpr int kCancelReservationLabel = 683;
constexpr int kYesLabel = 592;
constexpr int kYesToAllLabel = 593;
constexpr int kNoLabel = 594;
constexpr int kNoToAllLabel = 595;
constexpr int kNoPermissionHint = 540;
// A save operation's update of another document is running.
constexpr int kOtherDocumentUpdating = -2;

CString FullFileName(IDispatch* document) {
  CComBSTR name;
  if (FAILED(hostcall::GetString(document, hostid::kDocumentFullFileName, name))) return CString();
  return CString(name.m_str);
}

// Whether the reservation holds after the lock request: the PDM answered
// the request, and the user it names as holder is the designer.
bool IsReservedByDesigner(int lockAnswer, const CString& key) {
  if (lockAnswer != 0) return false;
  const CString holder = theKestranaApp.GetLockUser(key);
  return !holder.IsEmpty() && holder.CompareNoCase(theKestranaApp.GetUserId()) == 0;
}

// The no-permission text: reserved by another user, or any other case,
// with the hint on the second line.
CString NoPermissionText(const CAddInCore& core, const CString& key, bool reservedByOther) {
  const CString question = theKestranaApp.GetText(reservedByOther ? L"CRVT584" : L"CRVT590", 1, key);
  CString hint;
  core.GetMessageText(hint, kNoPermissionHint, FALSE, CString());
  CString text;
  text.Format(L"%s\n%s", static_cast<const wchar_t*>(question), static_cast<const wchar_t*>(hint));
  return text;
}

bool IsReservedByOtherUser(const CString& key) {
  const CString holder = theKestranaApp.GetLockUser(key);
  return !holder.IsEmpty() && holder.CompareNoCase(theKestranaApp.GetUserId()) != 0;
}

}  // namespace

HRESULT CAddInCore::CheckBeforeSave(IDispatch* document, LONG* handlingCode) {
  if (document == nullptr || handlingCode == nullptr) return E_POINTER;
  CString key = GetKeyForDocument(document);
  if (FAILED(theKestranaApp.CheckConnection(1, 0, 0)) && key.IsEmpty())
    key = theKestranaApp.FindKeyByPath(FullFileName(document));
  if (key.IsEmpty()) return S_OK;
  // The save event refuses a write of its own when the client cannot be
  // reached (its before-write probe); the file-access event lets it through.
  if (FAILED(theKestranaApp.CheckConnection(1, 1, 1))) return S_OK;
  CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return S_OK;

  const LONG announced = *handlingCode;
  if (theKestranaApp.HasWriteRight(key)) {
    ReserveForWrite(document, key, *settings, *handlingCode);
  } else {
    AskWriteWithoutPermission(document, key, *settings, *handlingCode);
  }
  if (*handlingCode == kCancelWrite && announced != kCancelWrite) corelinks::SetWriteRefused(1);
  return S_OK;
}

void CAddInCore::ReserveForWrite(IDispatch* document, const CString& key, CSettings& settings, LONG& handlingCode) {
  const bool reservable = theKestranaApp.HasStaticRight(key, L"L") && theKestranaApp.IsLockAllowed() &&
                          theKestranaApp.GetLockUser(key).IsEmpty() &&
                          theStdPartManager.GetLibraryNumber(document) == 0;
  if (!reservable) return;
  const int match = corelinks::MatchActiveKey(key);
  if (settings.m_bReservationPromptArmed == 1 && match >= 0) {
    const CString question = theKestranaApp.GetText(L"CRVT585", 1, key);
    if (CMsgHandler::TheMsgHandler()->ShowPromptDialog(kReservationPrompt, question, 1, kReserveLabel,
                                                       kCancelReservationLabel) == 0) {
      handlingCode = kCancelWrite;
    }
  }
  if (handlingCode == kCancelWrite) return;
  if (settings.m_bJobServerRunning == 0 && settings.m_bRespondMsgForReservation != 1) {
    handlingCode = kCancelWrite;
    return;
  }
  const int lockAnswer = theKestranaApp.LockDocument(key);
  if (!IsReservedByDesigner(lockAnswer, key)) {
    // Written unreserved, the designer's changes would meet another user's:
    // the write is refused as without permission.
    const bool reservedByOther = IsReservedByOtherUser(key);
    // A lost answer or a failed read-back may hide a reservation that the
    // PDM did take: the log names it for whoever releases it there.
    if (!reservedByOther) {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                               L"Reservation of ZELKEY = %s not confirmed, the PDM may hold it",
                                               static_cast<const wchar_t*>(key));
    }
    CMsgHandler::TheMsgHandler()->ShowMessage(NoPermissionText(*this, key, reservedByOther), MB_ICONEXCLAMATION,
                                              theHostAppHelper.GetMainWindow());
    handlingCode = kCancelWrite;
    return;
  }
  // The job server's reservations are released when the add-in goes; a
  // failed probe does not stop a job server that the settings know of.
  if (theKestranaApp.IsJobServerRunning() || settings.m_bJobServerRunning != 0) AddLockedDocument(key);
  if (match == kOtherDocumentUpdating) corelinks::AddDocumentToUnlock(key);
}

void CAddInCore::AskWriteWithoutPermission(IDispatch* document, const CString& key, CSettings& settings,
                                           LONG& handlingCode) {
  if (!theHostAppHelper.IsDocumentFileWritable(document)) return;
  if (settings.m_bMsgForNoPermission == 0) {
    if (settings.m_bMsgForNoPermissionResponse == 0) handlingCode = kCancelWrite;
    return;
  }
  const bool reservedByOther = IsReservedByOtherUser(key);
  UINT& toAllState = reservedByOther ? settings.m_nToAllAnswer1 : settings.m_nToAllAnswer2;
  int state = static_cast<int>(toAllState);
  const int answer = CMsgHandler::TheMsgHandler()->AskYesNoToAll(
      NoPermissionText(*this, key, reservedByOther), IDNO, kYesLabel, kYesToAllLabel, kNoLabel, kNoToAllLabel, &state);
  toAllState = static_cast<UINT>(state);
  if (answer == IDNO) handlingCode = kCancelWrite;
}

BOOL CAddInCore::CheckWritePermission(IDispatch* document, const CString& key, const CString& caller) {
  if (document == nullptr || key.IsEmpty()) return FALSE;
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  CString holder;
  if (!theHostAppHelper.IsDocumentFileWritable(document, &holder)) {
    const CString file = FullFileName(document);
    if (holder.IsEmpty()) {
      log->LogMessage(CMsgHandler::kError, L"%s: No write permission for the file %s",
                      static_cast<const wchar_t*>(caller), static_cast<const wchar_t*>(file));
    } else {
      log->LogMessage(CMsgHandler::kError, L"%s: No write permission. File %s is reserved by %s",
                      static_cast<const wchar_t*>(caller), static_cast<const wchar_t*>(file),
                      static_cast<const wchar_t*>(holder));
    }
    return FALSE;
  }
  if (!theKestranaApp.HasWriteRight(key)) {
    CString product;
    CProductInfo::GetInstance()->GetProductName(product);
    log->LogMessage(CMsgHandler::kError, L"%s: No write permission for the document in %s: ZELKEY = %s",
                    static_cast<const wchar_t*>(caller), static_cast<const wchar_t*>(product),
                    static_cast<const wchar_t*>(key));
    return FALSE;
  }
  return TRUE;
}

void CAddInCore::CheckSyncLocks(IDispatch*) {
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo, L"CheckSyncLocks(): Not supported for Corvael %d",
                                           theHostAppHelper.m_nMajorVersion);
}

HRESULT CAddInCore::IsDocumentDirty(IDispatch* document, VARIANT_BOOL& dirty) {
  dirty = VARIANT_FALSE;
  if (document == nullptr) return E_POINTER;
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  RETURN_IF_FAILED(hostcall::GetBool(document, hostid::kDocumentDirty, dirty));
  if (type == hostid::kDrawingDocument || dirty != VARIANT_TRUE) return S_OK;
  LONG changes = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentChangeFlags, changes));
  if ((changes & kChangesThatCount) == 0) dirty = VARIANT_FALSE;
  return S_OK;
}

HRESULT CAddInCore::SetDocumentNonEditMode(IDispatch* document, int on) {
  if (document == nullptr) return E_FAIL;
  DocumentInfo& record = theDocumentInfoMap[document];
  if (on == 1 && !record.GetNonEditMode()) {
    LONG state = 0;
    if (FAILED(hostcall::GetLong(document, hostid::kDocumentEditState, state))) state = 0;
    IGNORE_RESULT(hostcall::PutProperty(document, hostid::kDocumentEditState, CComVariant(kNonEditState)));
    record.SetNonEditMode(TRUE, state);
  } else if (on == 0 && record.GetNonEditMode()) {
    IGNORE_RESULT(
        hostcall::PutProperty(document, hostid::kDocumentEditState, CComVariant(LONG{record.GetSavedEditProperty()})));
    record.SetNonEditMode(FALSE, 0);
  }
  return S_OK;
}
