// The one object through which every subsystem reaches the add-in server,
// the host Application and its active documents, the PDM's message texts,
// the title and question texts, the update-mode mask and the documents whose
// PDM reservation is released when they close. Created on first use,
// deleted by the server's Deactivate.
#pragma once

#include <afxstr.h>
#include <atlbase.h>

#include <vector>

#include "core/kernel/HostAppHelper.h"
#include "core/kernel/ServerLink.h"

class CSettings;

class CAddInCore {
 public:
  static constexpr int kTextSlots = 10;
  static constexpr int kDefaultUpdateMode = 3;

  static CAddInCore* GetInstance();
  // Deletes the one object; only the server's Deactivate calls it.
  static void DeleteInstance();

  CAddInCore();
  ~CAddInCore();
  CAddInCore(const CAddInCore&) = delete;
  CAddInCore& operator=(const CAddInCore&) = delete;

  void Initialize();
  int IsInitialized() const { return m_bInitialized; }

  // Host access. Pointers are not AddRef'd; nothing is cached here.
  IAddInServerLink* GetServer() const;
  void SetServer(IAddInServerLink* server);
  IDispatch* GetApplication() const;
  HRESULT GetActiveDocument(IDispatch** doc) const;
  HRESULT GetActiveEditDocument(CComPtr<IDispatch>& doc) const;
  BOOL IsActiveDocument(const CString& path) const;
  void UpdateCommandStates();

  // Texts.
  void GetMessageText(CString& text, int number, BOOL evaluate, const CString& docKey) const;
  void GetMessageTextByKey(CString& text, const CString& key, BOOL evaluate, const CString& docKey) const;
  void GetString(CString& text, int slot) const;
  void LoadStringSlot(int slot, int number);

  // Update mode.
  void SetUpdateMode(int mask) { m_nUpdateMode = mask; }
  int GetUpdateMode() const { return m_nUpdateMode; }
  void SetUpdateAllFlag(int on);
  void ResetUpdateMode() { m_nUpdateMode = kDefaultUpdateMode; }

  // Documents the PDM reserved during a save check while its job server runs.
  void AddLockedDocument(const CString& key);
  // A release that fails keeps the key listed for the next release point,
  // with an error line; one that fails at the deactivation is named in one.
  void ReleaseLockedDocument(const CString& key);
  const std::vector<CString>& LockedDocuments() const { return m_lockedDocuments; }
  // Releases every key still in the list, each once, in list order, and
  // empties the list: the server's Deactivate calls it while the PDM
  // callback is still held, so that no reservation outlives the add-in.
  // Nothing asks the designer meanwhile (see MayOfferSwitchToPDM).
  void ReleaseAllLockedDocuments();
  // Whether a PDM request that fails may offer the switch to the PDM
  // client; not while the add-in releases its reservations on the way out.
  BOOL MayOfferSwitchToPDM() const { return !m_bReleasingLocks; }

  // Document services.
  // The document's PDM key (ZELKEY), or "" when it has none; a null
  // document stands for the active one. A key found is kept in the
  // document's record and ends every later resolution; a document without
  // key is asked of the PDM again next time.
  CString GetKeyForDocument(IDispatch* document);
  // The keys of many documents with one PDM query by file name; a document
  // left without key is resolved on its next single request.
  void GetKeysForDocuments(const ReferencedDocumentMap& documents);
  // Keeps the key (also an empty one) in the document's record; nothing for
  // a null document.
  void SetKeyForDocument(IDispatch* document, const CString& key);
  // The values of the expressions for every document with a key, with one
  // PDM query, kept in the records under the expression's text.
  void QueryDocumentsByKey(const ReferencedDocumentMap& documents, const std::vector<CString>& expressions);
  // The key of a file that need not be open; nothing is kept.
  CString GetKeyForPath(const CString& path);
  // Holds the document in the PDM client's non-edit mode (on 1) or lets it
  // go (on 0). E_FAIL for a null document.
  HRESULT SetDocumentNonEditMode(IDispatch* document, int on);

  // Save checks. Before the host writes an existing file: reserves the
  // document or asks about the missing write right; 515 in the handling
  // code cancels the write. E_POINTER for a null document or code.
  HRESULT CheckBeforeSave(IDispatch* document, LONG* handlingCode);
  // Before the add-in changes a document for the PDM: file writable and
  // write right granted; a refusal is an error line naming the caller.
  BOOL CheckWritePermission(IDispatch* document, const CString& key, const CString& caller);
  void CheckSyncLocks(IDispatch* document);
  // Dirty for a DWF publication: a part, assembly or presentation only with
  // changes that its file would show.
  HRESULT IsDocumentDirty(IDispatch* document, VARIANT_BOOL& dirty);

  // Update workflows. Properties and display names from the PDM, each pass
  // in a host transaction, with the host windows disabled: mode 0 skips a
  // pass, 1 the document, 2 also everything it references. The result of
  // the last pass run, 0 when none ran; E_POINTER for a null document.
  int UpdatePropertiesAndNames(IDispatch* document, int propertyMode, int nameMode);
  // Updates the document from the PDM as the update mode says, then sets
  // the mode back; the result of the last update that ran, 0 without key.
  int UpdateDocument(IDispatch* document);
  // The host's own pending update of the document and, for assemblies,
  // drawings and presentations, of everything it references.
  void UpdateReferencedDocuments(IDispatch* document);
  // Switches the PDM file type of a part (assembly) that became (toFamily
  // 1) or stopped being (0) a family factory, and follows the PDM's new
  // document name with the file.
  void UpdateVaripieceFileType(IDispatch* document, int toFamily);
  void UpdateVarigroupFileType(IDispatch* document, int toFamily);
  // May add the level of detail that the designer chooses for an assembly.
  void SelectLODForPath(CString& path);

  // The PDM client. The drawing that the PDM relates to the selected
  // component or the active model, chosen by the designer among several.
  HRESULT FindRelatedDrawing(CString& path);
  // Publishes the document's DWF file where the PDM keeps it for its type,
  // or leaves the work to a PDM job.
  HRESULT PublishDWF(IDispatch* document, const CString& filePath);
  BOOL IsDWFUpToDate(const CString& documentFile, const CString& dwfFile);
  void CreatePDMJob(const CString& jobName, const CString& key);
  // 1 for an ordinary PDM document whose file exists; else 0 with the
  // reason the PDM cannot copy it.
  int GetComponentKindText(IDispatch* document, CString& text);

  // Shared services.
  int DdeExecute(const CString& service, const CString& topic, const CString& command, int timeout, BOOL async);
  void GetDWFLibraryPath(CString& path) const;
  // Brings the active document up in the PDM client over DDE, asking the
  // designer first when ask is 1; ddeMode 1 does not wait for the client.
  void SwitchToPDM(int ask, int ddeMode);
  static void GetModuleVersion(CString& version, CString& moduleName);

  static CAddInCore* m_pInstance;

 private:
  void ReserveForWrite(IDispatch* document, const CString& key, CSettings& settings, LONG& handlingCode);
  void AskWriteWithoutPermission(IDispatch* document, const CString& key, CSettings& settings, LONG& handlingCode);
  // The two family file-type switches, by the family's table row.
  struct FamilyFileTypes;
  void UpdateFamilyFileType(IDispatch* document, int toFamily, const FamilyFileTypes& family);
  // One of the two update passes, in its transaction.
  int RunUpdatePass(IDispatch* document, int mode, const wchar_t* statusKey, const wchar_t* transaction,
                    ULONGLONG total, HRESULT (*pass)(IDispatch*, int));

  // One log line for each of the host's add-ins, with its activated state.
  static void LogHostAddIns(IDispatch* application);

  CComPtr<IAddInServerLink> m_pServer;
  int m_bInitialized = 0;
  // True while the start-up runs.
  bool m_bStarting = false;
  CString m_strTexts[kTextSlots];
  int m_nUpdateMode = kDefaultUpdateMode;
  std::vector<CString> m_lockedDocuments;
  bool m_bReleasingLocks = false;
};
