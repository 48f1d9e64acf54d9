// The Kestrana gateway: every PDM request of the add-in is a method of this
// one object (theKestranaApp). A method builds its request from a fixed
// template (text from outside enters through pdmquote), hands it to the call
// layer, and reads the answer by the fixed rules of pdmanswer. Failures
// reach the caller only as the method's result for no answer; the gateway
// shows nothing, and logs only what a failure would otherwise hide: a symbol
// reset that it keeps for the next request, a dialog answer that was lost.
//
// The methods are defined by request family, one file each:
//   KestranaApplication.cpp            the frame: connection, configuration
//                                      values by section and key, document
//                                      and part values, texts, keys by path
//                                      and link name, symbols, the client's
//                                      folders, and the request helpers
//   KestranaConfigurationRequests.cpp  the host, assembly and common settings
//                                      with their write-back, the settings
//                                      per document type and per document
//   KestranaDocumentRequests.cpp       fields and file type, notifications,
//                                      client utilities and jobs, properties,
//                                      revisions, reservations and rights
//   KestranaStructureRequests.cpp      structures, bills of materials,
//                                      registered files, transfer bracket
//   KestranaDialogRequests.cpp         the PDM client's own dialogs
//   KestranaMultiValueQueries.cpp      values of many documents in two requests
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <windows.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "pdm/PdmQuote.h"
#include "pdm/QRTCallbackHandler.h"

class CKestranaApplication {
 public:
  CKestranaApplication() = default;
  virtual ~CKestranaApplication() = default;
  CKestranaApplication(const CKestranaApplication&) = delete;
  CKestranaApplication& operator=(const CKestranaApplication&) = delete;

  // The connection. SetCallback first forgets what belongs to the previous
  // connection (the user id and the LockAllowed setting), whatever the call
  // layer then decides about the offered callback.
  HRESULT SetCallback(IUnknown* callback);
  void ReleaseCallback();
  // Whether a PDM client's callback is held, so that requests can be sent.
  bool HasCallback() const { return m_CallbackHandler.HasCallback(); }
  // Probes the PDM client; when none answers, drops the callback and, with
  // bSwitch, offers to switch to the client. Negative when not connected.
  HRESULT CheckConnection(int bSwitch, int bAsk, int bAsync);
  // The PDM facade of the automation side: the callback's HRESULT and BSTRs.
  HRESULT PrepCOM(BSTR expression, BSTR* result);
  HRESULT CallCOM(BSTR command, BSTR arg1, BSTR arg2, LONG* result);

  // Configuration values: the default when section or key is empty (nothing
  // is sent) or when the PDM gives no answer.
  CString GetIniString(const CString& section, const CString& key, const CString& defaultValue);
  int GetIniInt(const CString& section, const CString& key, int defaultValue);
  // The log's level mask as configured in the PDM; 0 without an answer.
  int GetLogLevel();
  // Whether the PDM's job server runs, so that nobody answers boxes.
  BOOL IsJobServerRunning();

  // Configuration values of the host, assembly and common sections, each
  // with its default for no answer and its range (a number outside it gives
  // the fallback), and their write-back through "___WriteConfiguration".
  // A failed write is not reported.
  int GetTransferComponentsMode();
  void SetTransferComponentsMode(int value);
  int GetTransferCopiedComponentsMode();
  void SetTransferCopiedComponentsMode(int value);
  BOOL GetTransferComponentsRecursive();
  BOOL GetShowLODDialog();
  void SetShowLODDialog(int value);
  int GetMsgForReservation();
  void SetMsgForReservation(int value);
  BOOL GetRespondMsgForReservation();
  void SetRespondMsgForReservation(int value);
  int GetPromptPropUpdateMode();
  void SetPromptPropUpdateMode(int value);
  BOOL GetRespondPromptPropUpdate();
  void SetRespondPromptPropUpdate(int value);
  BOOL GetXLSCompsInStructure();
  // The property transfer files and the display name of a virtual
  // component: "" for an empty section or key (nothing is sent).
  CString GetTransferDataFile(const CString& section);
  CString GetVirtualComponentTransferDataFile(const CString& partKey);
  CString GetVirtualComponentBrowserName(const CString& partKey);

  // The client's configuration attributes. LockAllowed is asked once per
  // connection; without an answer the designer hears of a missing write
  // permission and the answer given for it is no.
  BOOL IsLockAllowed();
  BOOL GetMsgForNoPermission();
  BOOL GetMsgForNoPermissionResponse();
  CString GetHeadline();

  // Settings of a document type by its id: nothing is sent for an empty id.
  BOOL GetRefCompsInStructure(const CString& docTypeId);
  CString GetNoTransferToPDM(const CString& docTypeId);
  int GetNonEditMode(const CString& docTypeId);
  CString GetAttachmentStartKey(const CString& key, const CString& docTypeId);
  // The PDM's document types for files with the extension.
  CString GetDocTypesForExtension(const CString& extension);

  // Settings of the document type of one document, by its key: each is
  // what an empty answer gives for an empty key and the answer "!".
  CString GetBrowserNamePattern(const CString& key);
  CString GetMessageElementIdentifier(const CString& key);
  BOOL GetUpdateDocumentDisplayName(const CString& key);
  CString GetLayoutTitle(const CString& key);
  CString GetShrinkwrapTitle(const CString& key);
  CString GetSubstituteTitle(const CString& key);
  CString GetContainerAutoDWF(const CString& key);
  CString GetJobDWFCreation(const CString& key);
  // A temporary PDM symbol overrides the document type's publish mode.
  int GetPublishDWFMode(const CString& key);
  int GetPromptPropUpdate(const CString& key);
  int GetAutomaticPropertyUpdate(const CString& key);
  int GetAutomaticBrowserNameUpdate(const CString& key);
  BOOL GetTransferPropertiesOnSave(const CString& key);
  // The document type's bill-of-materials file, else the default one.
  CString GetBOMDefinitionFile(const CString& key);
  // 3 when the setting holds no 0, 1 or 2 at all.
  int GetCheckComponentTransferBOM(const CString& key);

  // The expression evaluated for one document or part: "" for a text that
  // is no key (nothing is sent) and when the document has no such value.
  CString GetDocumentValue(const CString& key, const CString& expression);
  CString GetPartValue(const CString& key, const CString& expression);
  // The short description of the PDM element of the key: "" for a text
  // that is no key (nothing is sent).
  CString GetElementShortDescription(const CString& key);
  // The PDM message text of textId; with evaluate == 1 the text is
  // evaluated as a PDM expression, for the document key when given, and a
  // non-empty evaluation replaces it.
  CString GetText(const CString& textId, int evaluate, const CString& key);

  // The key of the document stored under the path (in the caller's letter
  // case), or whose link name equals the name without regard to case; ""
  // when the PDM gives no key.
  CString FindKeyByPath(const CString& path);
  CString FindKeyByLinkName(const CString& linkName);
  // The prefix for SQL string literals of a column: 'N' for a wide column,
  // else ' '.
  wchar_t GetLiteralPrefix(const CString& folder, const CString& field);

  // PDM symbols: "" for an unset symbol; nothing is sent for an empty name;
  // an empty value clears the symbol.
  CString GetSymbol(const CString& name);
  void SetSymbol(const CString& name, const CString& value);
  // Sets the symbol back to the value it has outside a protocol. A reset
  // that fails or cannot be sent (no client) is logged and kept: it goes out
  // before the next request, also through a later client's callback.
  void ResetSymbol(const CString& name, const CString& afterValue);
  // The resets kept so far, as "NAME=value".
  std::vector<CString> PendingSymbolResets() const;

  // PDM folders and user. The workspace and data folders are kept once the
  // PDM named them (the data folder in upper case); the user id until the
  // next SetCallback.
  CString GetWorkspacePath();
  CString GetWorkspaceDir();
  CString GetDataPath();
  CString GetUserId();
  CString GetClientProgramPath();
  CString GetStdPartsConfigPath();

  // A document's fields and file type. ChangeField answers the call's
  // result, -1 for an empty field or a text that is no key (nothing sent);
  // an empty value is sent. SetFileType sends nothing without key or type.
  int ChangeField(const CString& key, const CString& field, const CString& value);
  // The same for a field whose value is a file path, which enters the
  // request as a path does.
  int ChangePathField(const CString& key, const CString& field, const CString& path);
  void SetFileType(const CString& key, const CString& fileType);
  // "" for a text that is no key (nothing sent).
  CString GetFileType(const CString& key);
  CString GetDocumentName(const CString& key);

  // The host saved or closed the file: nothing is sent without a name.
  void NotifySaveFile(const CString& path);
  void NotifyCloseFile(const CString& path);

  // Client utilities and jobs: each answers the call's result, -1 where a
  // text from outside is refused (nothing sent). The selection syncs send
  // also without anything to sync; a job is created only for a key.
  void SyncSelection();
  void SyncCurrent();
  int OpenHelpFile();
  int RunSaveCounter(const CString& path);
  // -1 for an empty name (nothing sent).
  int RunUpdateProps2(const CString& path);
  int CreateJob(const CString& jobName, const CString& key);
  // Asks the PDM to assign the engineering document automatically, with the
  // key of its model ("" for none: sent empty). -1 for a text that is no key
  // (nothing sent).
  int RequestAutoAssignment(const CString& key, const CString& modelKey);
  // Whether the add-in runs inside the PDM's job server.
  BOOL IsJobServer();
  // 0 for a text that is no key (nothing sent).
  int ShowElementDetails(const CString& key);
  // The PDM's report of obsolete documents, for the document or, without a
  // key, for none; on opening only when its document type asks for it (else
  // 0). -1 for a text that is no key (nothing sent).
  int ReportObsoleteDocuments(const CString& key, int bOnOpen);
  // Whether an engineering reference has the document as its child; FALSE
  // for a text that is no key (nothing sent).
  BOOL IsReferenced(const CString& key);

  // The structure of a saved document: one start record, one element record
  // per child document with its number of occurrences, one end record. Each
  // answers the call's result (0 success), -1 for a key or child that is no
  // key (nothing sent). Only the start record is sent also without key.
  int BeginDocumentStructure(const CString& key);
  int AddDocumentStructureElement(const CString& parentKey, const CString& childKey, int count);
  int EndDocumentStructure(const CString& parentKey, int number, const CString& text);

  // The bill of materials, record by record: StartBom; per element
  // StartBomElement, one AddBomElementInfo per field, EndBomElement; EndBom.
  // A status of 1 is sent as "1", any other as "0". Each answers the call's
  // result: 0 without key, -1 for a text that is no key or a value that
  // cannot enter the request (nothing sent).
  int StartBom(const CString& key);
  int StartBomElement(const CString& key);
  int AddBomElementInfo(const CString& key, const CString& field, const CString& value);
  int EndBomElement(const CString& key, int status);
  int EndBom(const CString& key, int status);
  // Whether the document has a part; FALSE without key or answer.
  BOOL HasPart(const CString& key);
  // The missing-item check of one component: -1 for a text that is no key.
  int FillMissingItemLinkMap(const CString& key);
  // Files registered with a document: an exported bill of materials, an
  // attachment (with the document type's start key; the second flag is sent
  // inverted, so 1 and 1 send 1 and 0). 0 without key; -1 for a text that
  // is no key or a path that cannot enter the request (nothing sent).
  int RegisterExternBom(const CString& key, const CString& path);
  int AddAttachmentFile(const CString& key, const CString& path, const CString& startKey, int first, int second);
  // The PDM's check of a markup file for the document; when it answers 0,
  // the markup file number and then the file name that it left behind fill
  // the outs, which otherwise stay as they were. -1 for a text that is no
  // key or a path that cannot enter the request (nothing sent).
  int PreCheckMarkupFile(const CString& path, CString& fileName, CString& markupFileNum, const CString& key);

  // The transfer of several components: the flag is set before the PDM
  // hears of it, so it holds even when the PDM cannot be reached. The
  // bracket does not count: the first end leaves it, and hands the PDM's
  // save-all choice back (CrvSaveAll=0) so that it lasts one transfer.
  void BeginTransferComponents();
  void EndTransferComponents();
  bool IsTransferringComponents() const { return m_bTransferComponents != 0; }

  // One property for the PDM, "NAME=value" (optionally in one pair of double
  // quotes). Only an entry whose transfer-file template asked for it is
  // evaluated as a PDM expression: host text never is.
  struct PropertyEntry {
    CString text;
    bool isExpression = false;
  };
  // One "SetProperty" per entry, in order; a failing entry does not stop the
  // rest. The last entry's result; 0 for no entries; -1 for a null list or a
  // text that is no key (nothing sent). The CStringList form marks no entry.
  int SetProperties(const CString& key, const std::vector<PropertyEntry>* entries);
  int SetProperties(const CString& key, CStringList* entries);

  // Revisions, "" for a text that is no key (nothing sent). The current
  // revision is "0" when the PDM answers so, else the name of the document
  // it names. The highest version's revision is "" when it is the
  // document's own; the PDM symbol that carries it is cleared before and
  // after.
  CString FindCurrentRevision(const CString& key);
  CString GetHighestVersion(const CString& key);

  // Reservations. The PDM's own pre-lock and pre-unlock hooks are disabled
  // for exactly the lock or unlock procedure, whatever it returns. Nothing
  // is sent for a text that is no key (-1). LockDocument answers the lock
  // procedure's result (0 reserved). The unlock tells whether the PDM
  // released the reservation (its procedure answered 0), so that a holder
  // can keep it for a later release.
  int LockDocument(const CString& key);
  BOOL UnlockDocument(const CString& key);
  void LockDocumentOnOpen(const CString& key);
  void ForceUnlockDocument(const CString& key);
  // The user who holds the document's reservation, "" when none.
  CString GetLockUser(const CString& key);

  // The designer's rights on a document: a failed or empty answer never
  // grants, nor does a text that is no key.
  BOOL HasWriteRight(const CString& key);
  BOOL HasStaticRight(const CString& key, const CString& right);
  // Checks that the PDM makes again when it makes the markup or the new
  // version. Every answer but "FALSE" is a member, an empty one too (also
  // without client or key). The status allows a new version when its framed
  // id occurs in the client's StatusForNewVersion list: an empty first
  // answer occurs in any list, an empty list holds no real status.
  BOOL IsMarkupGroupMember(const CString& key);
  BOOL IsStatusForNewVersion(const CString& key);

  // The PDM client's own dialogs, shown in place of the host's. Each dialog
  // step runs on the call layer's worker thread while this thread pumps
  // messages; the callers keep the host's windows disabled meanwhile.
  //
  // A new document or attachment: a start step, set steps that pre-fill the
  // record (field entries as the caller built them, quotes included),
  // and the confirm dialog, which names the new file. 0 when the protocol
  // ran (whether a file was made is told by newFileName alone, "" when the
  // designer cancelled) or when the PDM refused with its own message; else
  // the first failing step's result, -1 without client or for a parent given
  // that is no key (an empty parent is sent as none). The attachment settings
  // are cleared on every way out, and the extension set for it serves this
  // one request.
  int RunNewDocumentDialog(const CString& docType, CString& newFileName, CStringList* fields, int withDialog,
                           const CString& fileType, int attachment, const CString& parentKey);
  int NewDocument(const CString& docType, CString& newFileName, CStringList* fields, int withDialog,
                  const CString& fileType);
  int NewAttachment(const CString& docType, CString& newFileName, CStringList* fields, int withDialog,
                    const CString& fileType, const CString& parentKey);
  void SetNewFileExtension(const CString& extension);
  // A copy, or with newVersion 1 a new version, of the document: the start
  // step's failure, else 0 with newFileName ("" when cancelled); 0 and
  // nothing sent for a text that is no key.
  int CopyDocument(const CString& key, int newVersion, CString& newFileName, int withDialog);
  // The selection dialogs; mode 1 the parent's attachments, 2 related
  // drawings, 3 all documents, any other the documents. The title goes
  // between apostrophes, the document types follow bare. 0 with selected
  // ("" when cancelled), else the failing first step's result; -1 (nothing
  // sent) for a title or types that cannot enter the request or a parent
  // that is no key.
  int RunSelectDocumentDialog(const CString& title, const CString& docTypes, CString& selected, int mode,
                              const CString& parentKey);
  int SelectDocument(const CString& title, const CString& docTypes, CString& selected);
  int SelectAttachmentDocument(const CString& title, const CString& docTypes, CString& selected,
                               const CString& parentKey);
  int SelectRelatedDrawing(const CString& title, const CString& docTypes, CString& selected);
  int SelectDocumentFromAll(const CString& title, const CString& docTypes, CString& selected);
  // The PDM's change dialog for the document; always 1.
  int OpenChangeDialog(const CString& key);
  // The chosen item, "" when cancelled; always 0.
  int SelectItem(const CString& argument, CString& result);
  // Whether the designer stopped at the list of missing items: TRUE for
  // every answer but "0", so also without client.
  BOOL OpenMissingItemDialog();

  // Several values of one or many documents in two requests: a procedure
  // collects one group " <key|value|...>" per document in a PDM symbol and
  // one expression reads the symbol. A group whose number of values is not
  // the number of expressions is dropped with a log line (a value holding
  // "|" or ">" would shift the rest under the wrong names); an empty last
  // value counts. So is a group of a key that was not asked for (a value
  // holding "> <" would plant values under it). A query started while
  // another one that fills the same symbol still waits for the PDM (a
  // re-entering call) answers nothing and logs it.
  using ValuesByKey = std::map<CString, std::vector<CString>>;
  // Appends the document's values in expression order; key stays as it was
  // passed. The number of values afterwards. 0 without any request for an
  // empty or refused key or no expressions.
  int GetValuesForDocument(std::vector<CString>& values, CString& key, const std::vector<CString>& expressions);
  // Appends to values[k] the values of each document whose keyColumn holds
  // k, exactly as asked (several documents append one after the other); the
  // map's size afterwards. 0 without any request for an empty map, column
  // or list.
  int GetValuesForDocuments(ValuesByKey& values, const CString& keyColumn, const std::vector<CString>& expressions);
  // The keys of the drawings that reference the model, in reply order;
  // nothing is sent for an empty or refused key.
  std::vector<CString> GetRelatedDrawingKeys(const CString& key);

 private:
  // The confirm dialog of a new document or copy, inside a component
  // transfer with the PDM's save-all button offered.
  CString ConfirmNewDocument(const wchar_t* procedure, bool offerSaveAll);
  int RunNewDocumentSteps(int attachment, const CString& docType, CString& newFileName, CStringList* fields,
                          int withDialog, const CString& fileType);
  // One expression request; "" when the quoting refuses an argument.
  CString Ask(const wchar_t* templ, std::initializer_list<pdmquote::Arg> args);
  CString AskValue(const wchar_t* templ, const CString& key, const CString& expression);
  CString AskFieldType(const CString& folder, const CString& field);
  int SetProperty(const CString& key, const PropertyEntry& entry);
  // A notification with a file path as its argument text.
  void Notify(const wchar_t* command, const CString& path);
  // One "___ForRela" procedure on a document: templ holds the key's place
  // first, then the values'. -1 when the key or a value is refused (nothing
  // is sent).
  int CallForDocument(const wchar_t* templ, const CString& key, std::initializer_list<pdmquote::Arg> values = {});
  // The procedure between the symbol's set and clear; nothing at all is sent
  // for a refused key (-1). The procedure's result.
  int CallWithHookDisabled(const wchar_t* symbol, const wchar_t* templ, const CString& key);
  // The configuration value read as a number, or fallback when it lies
  // outside [low, high].
  int GetIniIntInRange(const wchar_t* section, const wchar_t* key, int defaultValue, int low, int high, int fallback);
  void WriteConfiguration(const wchar_t* section, const wchar_t* key, int value);

  QRTCallbackHandler m_CallbackHandler;
  CString m_strWorkspacePath;
  CString m_strDataPath;
  // The extension of the next new attachment, and whether a component
  // transfer is open: kept here for the document requests of the dialogs.
  CString m_strNewFileExtension;
  int m_bTransferComponents = 0;
  CString m_strUserId;
  // -1 until asked, then 0 or 1, until the next SetCallback.
  int m_nLockAllowed = -1;
  // 0 until a connected PDM answered for the link-name column's type, then
  // 'N' or ' ' for the object's life.
  wchar_t m_chLiteralPrefix = 0;
};

// A PDM symbol set for the time of one protocol step: set when made, reset
// to its after-value on every way out (a return, a failed request, an
// exception), through the gateway's kept resets when the client fails.
class CPdmSymbolScope {
 public:
  CPdmSymbolScope(CKestranaApplication& gateway, const CString& name, const CString& value, const CString& afterValue)
      : m_gateway(gateway), m_name(name), m_afterValue(afterValue) {
    m_gateway.SetSymbol(m_name, value);
  }
  ~CPdmSymbolScope() { m_gateway.ResetSymbol(m_name, m_afterValue); }
  CPdmSymbolScope(const CPdmSymbolScope&) = delete;
  CPdmSymbolScope& operator=(const CPdmSymbolScope&) = delete;

 private:
  CKestranaApplication& m_gateway;
  const CString m_name;
  const CString m_afterValue;
};

extern CKestranaApplication theKestranaApp;
