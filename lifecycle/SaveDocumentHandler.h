// The save pipeline: the state of the save event being served and the
// fourteen steps that every save of a host document runs before and after
// the host writes (register new documents and components, send structure,
// publish, transfer properties, release reservations). One object, made on
// the first save and deleted with the application sink.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

#include <array>
#include <functional>
#include <vector>

#include "core/kernel/UpperTierLinks.h"

// The one handler is also the core object's link to the running save: the
// save checks ask it for the recorded update and hand it the keys to release.
class CSaveDocumentHandler final : public ISaveOperationLink {
 public:
  static constexpr LONG kBefore = 4097;
  static constexpr LONG kAfter = 4098;
  static constexpr LONG kCancel = 515;

  static CSaveDocumentHandler* GetInstance();
  // Only the application sink's destructor ends the pipeline.
  static void DeleteInstance();

  CSaveDocumentHandler() : m_Steps(PipelineSteps()) {}
  ~CSaveDocumentHandler();
  CSaveDocumentHandler(const CSaveDocumentHandler&) = delete;
  CSaveDocumentHandler& operator=(const CSaveDocumentHandler&) = delete;

  // The event now served: its document, timing and handling code, and the
  // document's PDM key. The save-copy name and key stay as they are.
  void BeginSave(IDispatch* document, LONG timing, LONG* handlingCode);
  // The copy's full file name and its PDM key; an ordinary save (empty
  // name) clears both without asking the PDM.
  void SetSaveCopyAsName(const CString& name);
  void SetUpdateCopyFlag(ULONG value) { m_bUpdateCopy = value; }
  ULONG GetUpdateCopyFlag() const { return m_bUpdateCopy; }
  // The key against the document whose save started the running update
  // from the PDM, letter case aside: 2 / -2 while it runs, 1 / -1 once it
  // is recorded, 0 with nothing recorded.
  int MatchActiveKey(const CString& key) override;
  // A document reserved during the update, released after the save.
  void AddDocumentToUnlock(const CString& key) override { m_UnlockKeys.push_back(key); }

  // The steps in their order. Each tests the timing itself; 0 ends the
  // chain, any other answer (a failed host call's HRESULT too) goes on.
  int PrepareCustomStdPart();
  int TransferNewComponents();
  int ProcessVaripiece();
  int ProcessVarigroup();
  int ProcessStdPart();
  int RegisterMadePart();
  int RegisterDesignFiles();
  int SynchronizeStructure();
  int PublishDWFOnSave();
  int UpdateDwgFileType();
  int UpdateFromPDMBeforeSave();
  int UpdateCopyProperties();
  int PropertiesToKESTRANA();
  int RequestAutoAssignment();

  // The fourteen steps as the chain runs them.
  static constexpr int kSteps = 14;
  static constexpr int kDwgFileTypeStep = 10;
  static constexpr int kUpdateFromPDMStep = 11;
  static constexpr int kFirstGuardedStep = 8;
  using Step = std::function<int()>;
  using Steps = std::array<Step, kSteps>;
  Steps PipelineSteps();
  // Runs steps 1 to 7, then 8 to 14 with the host's windows disabled (the
  // application's, null for the core object's), leaving out the skipped
  // ones; answers the number of the step that ended the chain, 0 when all
  // went on. The windows are enabled again on every way out.
  struct ChainRun {
    bool dwgFileType = true;
    bool updateFromPDM = true;
    IDispatch* application = nullptr;
    // Says per event which steps ran and which ended the chain.
    const wchar_t* traceLabel = nullptr;
  };
  static int RunChain(const Steps& steps, const ChainRun& run);
  // The chain that the save events run: the fourteen members above. The
  // update operation is then settled: see SettleUpdateOperation.
  Steps m_Steps;
  int RunPipeline(const ChainRun& run);

  // Ends the update operation: the documents reserved for it are released
  // in the order they were reserved, and nothing stays recorded.
  void EndUpdateOperation();
  // After a chain: an operation that no later event would end is ended now
  // (a save cancelled before the write, an after event of the recording
  // document whose chain stopped before the update step).
  void SettleUpdateOperation(int endedBy, const ChainRun& run);
  // The key under which the PDM knows the file just saved: the copy's for a
  // save copy, else the document's.
  const CString& SavedFileKey() const;

  // While one save event is served another may arrive (a PDM dialog pumps
  // messages, a registration saves a component): the inner event gives the
  // outer one its fields back when it returns. Events in sequence keep the
  // fields of the last before event (an after event reads its copy name).
  class EventScope {
   public:
    explicit EventScope(CSaveDocumentHandler& handler);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    CSaveDocumentHandler& m_Handler;
    bool m_bNested;
    IDispatch* m_pDocument;
    LONG m_nTiming;
    LONG* m_pHandlingCode;
    CString m_strSaveCopyName;
    CString m_strSaveCopyKey;
    CString m_strDocumentKey;
  };

  IDispatch* m_pDocument = nullptr;
  LONG m_nTiming = 0;
  LONG* m_pHandlingCode = nullptr;
  CString m_strSaveCopyName;
  CString m_strSaveCopyKey;
  CString m_strDocumentKey;
  CString m_strActiveUpdateKey;
  ULONG m_bUpdateRunning = 0;
  ULONG m_bUpdateCopy = 0;
  std::vector<CString> m_UnlockKeys;

 private:
  int m_nEventsServed = 0;
};
