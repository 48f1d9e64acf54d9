/*
 * Keeps the single save handler, the fields of the save event it serves and the loop that runs the
 * numbered steps. GetInstance makes the handler and links it to the core object; DeleteInstance
 * ends a running update, cuts the link and deletes the handler, in that order. An EventScope has
 * to be made before BeginSave overwrites the fields, or a nested event could not give them back.
 * RunPipeline runs the steps over those fields and then settles the update operation by the step
 * that ended the chain.
 */
#include "lifecycle/SaveDocumentHandler.h"

#include <windows.h>

#include "components/ModalWindowGuard.h"
#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"

namespace {

CSaveDocumentHandler* g_pSaveDocumentHandler = nullptr;

}  // namespace

CSaveDocumentHandler* CSaveDocumentHandler::GetInstance() {
  if (g_pSaveDocumentHandler == nullptr) {
    g_pSaveDocumentHandler = new CSaveDocumentHandler();
    corelinks::SetSaveOperation(g_pSaveDocumentHandler);
  }
  return g_pSaveDocumentHandler;
}

void CSaveDocumentHandler::DeleteInstance() {
  // The sink goes at the deactivation while the PDM's callback is still
  // held: a running update's reservations are released then or never.
  if (g_pSaveDocumentHandler != nullptr) g_pSaveDocumentHandler->EndUpdateOperation();
  corelinks::SetSaveOperation(nullptr);
  delete g_pSaveDocumentHandler;
  g_pSaveDocumentHandler = nullptr;
}

CSaveDocumentHandler::~CSaveDocumentHandler() { m_UnlockKeys.clear(); }

void CSaveDocumentHandler::BeginSave(IDispatch* document, LONG timing, LONG* handlingCode) {
  // The document and handling code pointers are kept as given, with no reference taken, so they
  // are good only while the host's event lasts.
  m_pDocument = document;
  m_nTiming = timing;
  m_pHandlingCode = handlingCode;
  m_strDocumentKey = CAddInCore::GetInstance()->GetKeyForDocument(document);
}

void CSaveDocumentHandler::SetSaveCopyAsName(const CString& name) {
  m_strSaveCopyName = name;
  // No PDM record without a path may lend an ordinary save its key.
  m_strSaveCopyKey = name.IsEmpty() ? CString() : theKestranaApp.FindKeyByPath(name);
}

int CSaveDocumentHandler::MatchActiveKey(const CString& key) {
  // A positive answer means the same document in either state. With "K1" recorded and the update
  // running, "k1" gives 2 and "K2" gives -2.
  if (m_bUpdateRunning == 1) return key.CompareNoCase(m_strActiveUpdateKey) == 0 ? 2 : -2;
  if (m_strActiveUpdateKey.IsEmpty()) return 0;
  return key.CompareNoCase(m_strActiveUpdateKey) == 0 ? 1 : -1;
}

CSaveDocumentHandler::EventScope::EventScope(CSaveDocumentHandler& handler)
    : m_Handler(handler),
      m_bNested(handler.m_nEventsServed > 0),
      m_pDocument(handler.m_pDocument),
      m_nTiming(handler.m_nTiming),
      m_pHandlingCode(handler.m_pHandlingCode),
      m_strSaveCopyName(handler.m_strSaveCopyName),
      m_strSaveCopyKey(handler.m_strSaveCopyKey),
      m_strDocumentKey(handler.m_strDocumentKey) {
  ++m_Handler.m_nEventsServed;
}

CSaveDocumentHandler::EventScope::~EventScope() {
  --m_Handler.m_nEventsServed;
  if (!m_bNested) return;
  m_Handler.m_pDocument = m_pDocument;
  m_Handler.m_nTiming = m_nTiming;
  m_Handler.m_pHandlingCode = m_pHandlingCode;
  m_Handler.m_strSaveCopyName = m_strSaveCopyName;
  m_Handler.m_strSaveCopyKey = m_strSaveCopyKey;
  m_Handler.m_strDocumentKey = m_strDocumentKey;
}

CSaveDocumentHandler::Steps CSaveDocumentHandler::PipelineSteps() {
  // Step n sits at index n - 1, and the step constants in the header count on this order. The
  // lambdas hold this, so they serve only the handler that made them.
  return {[this] { return PrepareCustomStdPart(); },    [this] { return TransferNewComponents(); },
          [this] { return ProcessVaripiece(); },        [this] { return ProcessVarigroup(); },
          [this] { return ProcessStdPart(); },          [this] { return RegisterMadePart(); },
          [this] { return RegisterDesignFiles(); },     [this] { return SynchronizeStructure(); },
          [this] { return PublishDWFOnSave(); },        [this] { return UpdateDwgFileType(); },
          [this] { return UpdateFromPDMBeforeSave(); }, [this] { return UpdateCopyProperties(); },
          [this] { return PropertiesToKESTRANA(); },    [this] { return RequestAutoAssignment(); }};
}

int CSaveDocumentHandler::RunPipeline(const ChainRun& run) {
  const int endedBy = RunChain(m_Steps, run);
  SettleUpdateOperation(endedBy, run);
  return endedBy;
}

int CSaveDocumentHandler::RunChain(const Steps& steps, const ChainRun& run) {
  CString ran;
  int endedBy = 0;
  // True means go on. A skipped step counts as passed and stays out of the trace; a step answering
  // 0 is traced, and its number ends the chain.
  auto runStep = [&](int number) {
    if (number == kDwgFileTypeStep && !run.dwgFileType) return true;
    if (number == kUpdateFromPDMStep && !run.updateFromPDM) return true;
    ran.AppendFormat(L" %d", number);
    if (steps[number - 1]() != 0) return true;
    endedBy = number;
    return false;
  };
  int number = 1;
  while (number < kFirstGuardedStep && runStep(number)) ++number;
  // Reached with number at 8 when no earlier step ended the chain; otherwise the host's windows
  // are never disabled. The guard's block closes before the trace is written.
  if (endedBy == 0) {
    CModalWindowGuard guard(run.application);
    while (number <= kSteps && runStep(number)) ++number;
  }
  if (run.traceLabel != nullptr) {
    CString trace;
    trace.Format(L"save pipeline %s: steps%s", run.traceLabel, static_cast<const wchar_t*>(ran));
    if (endedBy != 0) trace.AppendFormat(L", ended by %d", endedBy);
    OutputDebugStringW(trace);
  }
  return endedBy;
}
