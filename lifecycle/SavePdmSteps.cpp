// Save steps 8, 9, 10 and 14, after the host wrote the file: the PDM learns
// the saved document's structure and that it was saved, gets its DWF file
// (or the job that makes it), sees a drawing's file type set right and is
// asked to assign the engineering document. A save copy is told to the PDM
// under the copy's key.
#include <windows.h>

#include "components/DocumentStructure.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace {

constexpr LONG kThirdAfterTiming = 4099;

// The key of a drawing's or presentation's model: that of the last document
// it references; "" for other types and when there is none.
CString ModelKeyOf(IDispatch* document) {
  const LONG type = CZELDApplicationEvents::GetDocumentType(document);
  if (type != hostid::kDrawingDocument && type != hostid::kPresentationDocument) return CString();
  CComPtr<IDispatch> references;
  LONG count = 0;
  if (FAILED(hostcall::GetObject(document, hostid::kDocumentReferencedDocuments, references)) || !references ||
      FAILED(hostcall::GetLong(references, hostid::kCollectionCount, count)) || count < 1)
    return CString();
  CComPtr<IDispatch> model;
  if (FAILED(hostcall::InvokeObject(references, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                    {CComVariant(count)}, model)) ||
      !model)
    return CString();
  return CAddInCore::GetInstance()->GetKeyForDocument(model);
}

}  // namespace

const CString& CSaveDocumentHandler::SavedFileKey() const {
  return m_strSaveCopyKey.IsEmpty() ? m_strDocumentKey : m_strSaveCopyKey;
}

int CSaveDocumentHandler::SynchronizeStructure() {
  if (m_nTiming != kAfter) return 1;
  CAddInCore* core = CAddInCore::GetInstance();
  CString key;
  if (!m_strSaveCopyKey.IsEmpty()) {
    key = m_strSaveCopyKey;
    // The copy's record may still be held from the copy's creation.
    theKestranaApp.ForceUnlockDocument(key);
  } else {
    key = m_strDocumentKey;
    core->CheckSyncLocks(m_pDocument);
  }
  if (key.IsEmpty()) return 0;
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  log->LogMessage(CMsgHandler::kPerfStart, L"Start synchronizing structure for  ZELKEY: %s",
                  static_cast<const wchar_t*>(key));
  CString status;
  core->GetMessageTextByKey(status, L"CRVT550", FALSE, CString());
  theHostAppHelper.SetStatusText(status);
  CDocumentStructure structure(key);
  if (FAILED(structure.Collect(m_pDocument))) return 0;
  // A structure the PDM refused leaves its previous one in place: the
  // designer's log must say so, the save itself stands.
  const int sent = structure.Send();
  if (sent != 0)
    log->LogMessage(CMsgHandler::kError, L"Failed to send the structure for ZELKEY: %s (result %d)",
                    static_cast<const wchar_t*>(key), sent);
  log->LogMessage(CMsgHandler::kPerfEnd, L"End synchronizing structure for  ZELKEY: %s",
                  static_cast<const wchar_t*>(key));
  theKestranaApp.NotifySaveFile(key);
  return 1;
}

int CSaveDocumentHandler::PublishDWFOnSave() {
  if (m_nTiming != kAfter && m_nTiming != kThirdAfterTiming) return 1;
  const CString key = SavedFileKey();
  if (theKestranaApp.GetPublishDWFMode(key) != 1 || theKestranaApp.IsJobServer()) return 1;
  const CString jobName = theKestranaApp.GetJobDWFCreation(key);
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  if (!jobName.IsEmpty())
    log->LogMessage(CMsgHandler::kPerfStart, L"Start publishing DWF on save for ZELKEY: %s",
                    static_cast<const wchar_t*>(key));
  CString text;
  CAddInCore* core = CAddInCore::GetInstance();
  core->GetMessageTextByKey(text, L"CRVT582", FALSE, CString());
  CString status;
  status.Format(L"%s ...", static_cast<const wchar_t*>(text));
  theHostAppHelper.SetStatusText(status);
  const HRESULT published = core->PublishDWF(m_pDocument, m_strSaveCopyName);
  if (!jobName.IsEmpty()) {
    if (SUCCEEDED(published)) theKestranaApp.SyncCurrent();
    log->LogMessage(CMsgHandler::kPerfEnd, L"End publishing DWF on save for ZELKEY: %s",
                    static_cast<const wchar_t*>(key));
  }
  return 1;
}

int CSaveDocumentHandler::UpdateDwgFileType() {
  if (m_nTiming != kAfter) return 1;
  if (m_strDocumentKey.IsEmpty()) return 0;
  if (theKestranaApp.GetFileType(m_strDocumentKey) == L"A") theKestranaApp.SetFileType(m_strDocumentKey, L"CRVDWG");
  return 1;
}

int CSaveDocumentHandler::RequestAutoAssignment() {
  if (m_nTiming != kAfter && m_nTiming != kThirdAfterTiming) return 1;
  const CString key = SavedFileKey();
  if (key.IsEmpty()) return 1;
  IGNORE_RESULT(theKestranaApp.RequestAutoAssignment(key, ModelKeyOf(m_pDocument)));
  return 1;
}
