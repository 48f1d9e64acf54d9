#include "pdm/KestranaApplication.h"

#include "core/MsgHandler.h"
#include "pdm/PdmAnswer.h"
#include "zel/result.h"

using pdmquote::Key;
using pdmquote::Name;
using pdmquote::Path;
using pdmquote::Text;

namespace {

constexpr wchar_t kDocumentValue[] = L"@(Where \"db=Folder_All_Document\" \"ZELKEY=%s\" %s)";
constexpr wchar_t kPartValue[] = L"@(Where \"db=Folder_All_Part\" \"ZELKEY=%s\" %s)";
constexpr wchar_t kLinkNameEquals[] =
    L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(%c'%s')\" #ZELKEY)";
// The pattern's own "%" stands between the library folder's macro and the
// rest of the path: it matches whatever a stored link name holds there.
constexpr wchar_t kLinkNameLike[] =
    L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE UPPER(%c'%s%%%s')\" #ZELKEY)";
// The macro by which the standard-parts library folders are stored.
constexpr wchar_t kStdPartFolderMacro[] = L"##(INI:Corvael:StdPartPath_";

constexpr wchar_t kHostSection[] = L"Corvael";
constexpr wchar_t kAssemblySection[] = L"QAM";
constexpr wchar_t kCommonSection[] = L"CRV_COMMON";

// The two-valued modes of a document type: 1 and 2 as given, anything else 0.
int ReadOneOrTwo(const CString& answer) {
  if (answer == L"1") return 1;
  if (answer == L"2") return 2;
  return 0;
}

wchar_t PrefixForFieldType(const CString& fieldType) { return fieldType == L"W" ? L'N' : L' '; }

}  // namespace

HRESULT CKestranaApplication::SetCallback(IUnknown* callback) {
  m_strUserId.Empty();
  m_nLockAllowed = -1;
  return m_CallbackHandler.SetCallback(callback);
}

void CKestranaApplication::ReleaseCallback() { m_CallbackHandler.ReleaseCallback(); }

HRESULT CKestranaApplication::CheckConnection(int bSwitch, int bAsk, int bAsync) {
  return m_CallbackHandler.CheckConnection(bSwitch, bAsk, bAsync);
}

HRESULT CKestranaApplication::PrepCOM(BSTR expression, BSTR* result) {
  return m_CallbackHandler.PrepCOM(expression, result);
}

HRESULT CKestranaApplication::CallCOM(BSTR command, BSTR arg1, BSTR arg2, LONG* result) {
  return m_CallbackHandler.CallCOM(command, arg1, arg2, result);
}

CString CKestranaApplication::GetIniString(const CString& section, const CString& key, const CString& defaultValue) {
  if (section.IsEmpty() || key.IsEmpty()) return defaultValue;
  const CString answer = Ask(L"#(INI:%s:%s)", {Name(section), Name(key)});
  return answer.IsEmpty() ? defaultValue : answer;
}

int CKestranaApplication::GetIniInt(const CString& section, const CString& key, int defaultValue) {
  if (section.IsEmpty() || key.IsEmpty()) return defaultValue;
  const CString answer = Ask(L"#(INI:%s:%s)", {Name(section), Name(key)});
  return answer.IsEmpty() ? defaultValue : pdmanswer::ReadNumber(answer);
}

int CKestranaApplication::GetLogLevel() { return pdmanswer::ReadNumber(Ask(L"#(Appl:LogLevel)", {})); }

BOOL CKestranaApplication::IsJobServerRunning() {
  const CString answer = Ask(L"$(JobServerRunning:-0)", {});
  return !answer.IsEmpty() && pdmanswer::ReadNumber(answer) == 1;
}

int CKestranaApplication::GetTransferComponentsMode() {
  return GetIniIntInRange(kHostSection, L"TransferComponentsMode", 1, 0, 2, 0);
}

void CKestranaApplication::SetTransferComponentsMode(int value) {
  WriteConfiguration(kHostSection, L"TransferComponentsMode", value);
}

int CKestranaApplication::GetTransferCopiedComponentsMode() {
  return GetIniIntInRange(kHostSection, L"TransferCopiedComponentsMode", 2, 0, 2, 2);
}

void CKestranaApplication::SetTransferCopiedComponentsMode(int value) {
  WriteConfiguration(kHostSection, L"TransferCopiedComponentsMode", value);
}

BOOL CKestranaApplication::GetTransferComponentsRecursive() {
  return GetIniInt(kHostSection, L"TransferComponentsRecursive", 1) == 1;
}

BOOL CKestranaApplication::GetShowLODDialog() { return GetIniInt(kAssemblySection, L"ShowLODDialog", 1) == 1; }

void CKestranaApplication::SetShowLODDialog(int value) {
  WriteConfiguration(kAssemblySection, L"ShowLODDialog", value != 0 ? 1 : 0);
}

int CKestranaApplication::GetMsgForReservation() {
  return GetIniIntInRange(kCommonSection, L"MsgForReservation", 1, 0, 3, 1);
}

void CKestranaApplication::SetMsgForReservation(int value) {
  WriteConfiguration(kCommonSection, L"MsgForReservation", value);
}

BOOL CKestranaApplication::GetRespondMsgForReservation() {
  return GetIniInt(kCommonSection, L"RespondMsgForReservation", 1) != 0;
}

void CKestranaApplication::SetRespondMsgForReservation(int value) {
  WriteConfiguration(kCommonSection, L"RespondMsgForReservation", value);
}

int CKestranaApplication::GetPromptPropUpdateMode() {
  return GetIniIntInRange(kCommonSection, L"PromptPropUpdateMode", 1, 0, 3, 1);
}

void CKestranaApplication::SetPromptPropUpdateMode(int value) {
  WriteConfiguration(kCommonSection, L"PromptPropUpdateMode", value);
}

BOOL CKestranaApplication::GetRespondPromptPropUpdate() {
  return GetIniInt(kCommonSection, L"RespondPromptPropUpdate", 1) != 0;
}

void CKestranaApplication::SetRespondPromptPropUpdate(int value) {
  WriteConfiguration(kCommonSection, L"RespondPromptPropUpdate", value);
}

BOOL CKestranaApplication::GetXLSCompsInStructure() {
  return GetIniInt(kCommonSection, L"XLSCompsInStructure", 0) == 1;
}

CString CKestranaApplication::GetTransferDataFile(const CString& section) {
  if (section.IsEmpty()) return CString();
  return Ask(L"#(INI:%s:TransferDataFile)", {Name(section)});
}

CString CKestranaApplication::GetVirtualComponentTransferDataFile(const CString& partKey) {
  return GetPartValue(partKey, L"#(INI:CRV_COMMON:TransferDataFileForVirtualComponent)");
}

CString CKestranaApplication::GetVirtualComponentBrowserName(const CString& partKey) {
  return GetPartValue(partKey, L"#(INI:CRV_COMMON:BrowserNameForVirtualComponent)");
}

BOOL CKestranaApplication::IsLockAllowed() {
  if (m_nLockAllowed == -1) m_nLockAllowed = Ask(L"#(CFGAttribute LockAllowed)", {}) == L"1" ? 1 : 0;
  return m_nLockAllowed == 1;
}

BOOL CKestranaApplication::GetMsgForNoPermission() { return Ask(L"#(CFGAttribute MsgForNoPermission)", {}) != L"0"; }

BOOL CKestranaApplication::GetMsgForNoPermissionResponse() {
  return Ask(L"#(CFGAttribute MsgForNoPermissionResponse)", {}) == L"1";
}

CString CKestranaApplication::GetHeadline() { return Ask(L"$KESTRANA_Headline_0", {}); }

BOOL CKestranaApplication::GetRefCompsInStructure(const CString& docTypeId) {
  if (docTypeId.IsEmpty()) return FALSE;
  return Ask(L"#(DTYID:%s:RefCompsInStructure)", {Name(docTypeId)}) == L"1";
}

CString CKestranaApplication::GetNoTransferToPDM(const CString& docTypeId) {
  if (docTypeId.IsEmpty()) return CString();
  return Ask(L"#(DTYID:%s:NoTransferToKESTRANA)", {Name(docTypeId)});
}

int CKestranaApplication::GetNonEditMode(const CString& docTypeId) {
  if (docTypeId.IsEmpty()) return 0;
  return ReadOneOrTwo(Ask(L"#(DTYID:%s:NonEditMode)", {Name(docTypeId)}));
}

CString CKestranaApplication::GetAttachmentStartKey(const CString& key, const CString& docTypeId) {
  if (docTypeId.IsEmpty()) return CString();
  CString expression;
  if (!pdmquote::Fill(expression, L"#(DTYID:%s:AttachmentStartKey)", {Name(docTypeId)})) return CString();
  return GetDocumentValue(key, expression);
}

CString CKestranaApplication::GetDocTypesForExtension(const CString& extension) {
  return Ask(L"#(DTYDocTypes:Ext0=%s)", {Name(extension)});
}

CString CKestranaApplication::GetBrowserNamePattern(const CString& key) {
  return GetDocumentValue(key, L"@(DTY:BROWSERNAMEPATTERN)");
}

CString CKestranaApplication::GetMessageElementIdentifier(const CString& key) {
  return GetDocumentValue(key, L"@(DTY:MessageElementIdentifier)");
}

BOOL CKestranaApplication::GetUpdateDocumentDisplayName(const CString& key) {
  return GetDocumentValue(key, L"#(DTY:UpdateDocumentDisplayName)") == L"1";
}

CString CKestranaApplication::GetLayoutTitle(const CString& key) {
  return GetDocumentValue(key, L"@(DTY:LayoutTitle)");
}

CString CKestranaApplication::GetShrinkwrapTitle(const CString& key) {
  return GetDocumentValue(key, L"@(DTY:ShrinkwrapTitle)");
}

CString CKestranaApplication::GetSubstituteTitle(const CString& key) {
  return GetDocumentValue(key, L"@(DTY:SubstituteTitle)");
}

CString CKestranaApplication::GetContainerAutoDWF(const CString& key) {
  return GetDocumentValue(key, L"#(DTY:ContainerAutoDWF)");
}

CString CKestranaApplication::GetJobDWFCreation(const CString& key) {
  return GetDocumentValue(key, L"#(DTY:JobDWFCreation)");
}

int CKestranaApplication::GetPublishDWFMode(const CString& key) {
  CString mode = Ask(L"$(CrvTmpPublishDWFMode:-)", {});
  if (mode.IsEmpty()) mode = GetDocumentValue(key, L"#(DTY:PublishDWFMode)");
  return ReadOneOrTwo(mode);
}

int CKestranaApplication::GetPromptPropUpdate(const CString& key) {
  return pdmanswer::ReadNumber(GetDocumentValue(key, L"#(DTY:PromptPropUpdate)"));
}

int CKestranaApplication::GetAutomaticPropertyUpdate(const CString& key) {
  return pdmanswer::ReadNumber(GetDocumentValue(key, L"#(DTY:AutomaticPropertyUpdate)"));
}

int CKestranaApplication::GetAutomaticBrowserNameUpdate(const CString& key) {
  return pdmanswer::ReadNumber(GetDocumentValue(key, L"#(DTY:AutomaticBrowserNameUpdate)"));
}

BOOL CKestranaApplication::GetTransferPropertiesOnSave(const CString& key) {
  return GetDocumentValue(key, L"#(DTY:TransferPropertiesOnSave)") != L"0";
}

CString CKestranaApplication::GetBOMDefinitionFile(const CString& key) {
  const CString own = GetDocumentValue(key, L"#(DTY:BOMDefinitionFile)");
  if (!own.IsEmpty()) return own;
  return Ask(L"$(QRTPATH:|+)Brovane\\Corvael\\bom.ini", {});
}

int CKestranaApplication::GetCheckComponentTransferBOM(const CString& key) {
  const CString mode = GetDocumentValue(key, L"#(DTY:CheckComponentTransferBOM)");
  if (mode.FindOneOf(L"012") < 0) return 3;
  return pdmanswer::ReadNumber(mode);
}

CString CKestranaApplication::GetDocumentValue(const CString& key, const CString& expression) {
  return AskValue(kDocumentValue, key, expression);
}

CString CKestranaApplication::GetPartValue(const CString& key, const CString& expression) {
  return AskValue(kPartValue, key, expression);
}

CString CKestranaApplication::GetText(const CString& textId, int evaluate, const CString& key) {
  CString text;
  m_CallbackHandler.Utex(text, textId);
  if (evaluate != 1) return text;
  CString evaluated;
  if (!key.IsEmpty()) {
    evaluated = GetDocumentValue(key, text);
  } else {
    m_CallbackHandler.Prep(evaluated, text);
  }
  return evaluated.IsEmpty() ? text : evaluated;
}

CString CKestranaApplication::FindKeyByPath(const CString& path) {
  return pdmanswer::ReadKey(Ask(L"@(ZELKEYfromPath \"%s\")", {Path(path)}));
}

CString CKestranaApplication::FindKeyByLinkName(const CString& linkName) {
  if (m_chLiteralPrefix == 0) {
    // Only an answer fixes the prefix: without a connected client the
    // column's type is unknown, not narrow.
    const CString fieldType = AskFieldType(L"Folder_All_Document", L"FILE_LINKNAME");
    if (!fieldType.IsEmpty()) m_chLiteralPrefix = PrefixForFieldType(fieldType);
  }
  const wchar_t prefix = m_chLiteralPrefix != 0 ? m_chLiteralPrefix : L' ';
  CString answer;
  if (linkName.Find(kStdPartFolderMacro) >= 0) {
    const int macroEnd = linkName.Find(L')') + 1;
    const CString head = linkName.Left(macroEnd);
    CString tail = linkName.Mid(macroEnd);
    if (tail.Left(1) == L"\\") tail = tail.Mid(1);
    answer = Ask(kLinkNameLike, {pdmquote::Char(prefix), pdmquote::LikePath(head), pdmquote::LikePath(tail)});
  } else {
    answer = Ask(kLinkNameEquals, {pdmquote::Char(prefix), Path(linkName)});
  }
  return pdmanswer::ReadKey(answer);
}

wchar_t CKestranaApplication::GetLiteralPrefix(const CString& folder, const CString& field) {
  return PrefixForFieldType(AskFieldType(folder, field));
}

CString CKestranaApplication::GetSymbol(const CString& name) {
  if (name.IsEmpty()) return CString();
  return Ask(L"$(%s:-)", {Text(name)});
}

void CKestranaApplication::SetSymbol(const CString& name, const CString& value) {
  if (name.IsEmpty()) return;
  CString assignment;
  if (!pdmquote::Fill(assignment, L"%s=%s", {Text(name), Text(value)})) return;
  IGNORE_RESULT(m_CallbackHandler.Call(L"___Environment", assignment, CString()));
}

void CKestranaApplication::ResetSymbol(const CString& name, const CString& afterValue) {
  CString assignment;
  if (name.IsEmpty() || !pdmquote::Fill(assignment, L"%s=%s", {Text(name), Text(afterValue)})) return;
  if (m_CallbackHandler.Call(L"___Environment", assignment, CString()) == 0) return;
  // Left set, the symbol would change what the PDM does in the next
  // protocol; the call layer sends it before the next request.
  m_CallbackHandler.KeepPendingAssignment(assignment);
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                           L"PDM symbol %s not reset to \"%s\", sent again before the next request",
                                           static_cast<const wchar_t*>(name), static_cast<const wchar_t*>(afterValue));
}

std::vector<CString> CKestranaApplication::PendingSymbolResets() const {
  return m_CallbackHandler.PendingAssignments();
}

CString CKestranaApplication::GetWorkspacePath() {
  if (m_strWorkspacePath.IsEmpty()) m_strWorkspacePath = Ask(L"$(WSPATH:|+)", {});
  return m_strWorkspacePath;
}

CString CKestranaApplication::GetWorkspaceDir() { return Ask(L"$WSPATH", {}); }

CString CKestranaApplication::GetDataPath() {
  if (m_strDataPath.IsEmpty()) {
    m_strDataPath = Ask(L"$(DATPATH:|-)", {});
    m_strDataPath.MakeUpper();
  }
  return m_strDataPath;
}

CString CKestranaApplication::GetUserId() {
  if (m_strUserId.IsEmpty()) m_strUserId = Ask(L"$(USERID)", {});
  return m_strUserId;
}

CString CKestranaApplication::GetClientProgramPath() { return Ask(L"$(KSTEXE:|+)", {}); }

CString CKestranaApplication::GetStdPartsConfigPath() {
  return Ask(L"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini", {});
}

int CKestranaApplication::ChangeField(const CString& key, const CString& field, const CString& value) {
  if (field.IsEmpty()) return -1;
  CString argument;
  if (!pdmquote::Fill(argument, L"db=Folder_All_Document ZELKEY=%s ___ChangeField '%s=%s'",
                      {Key(key), Name(field), Text(value)}))
    return -1;
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

void CKestranaApplication::SetFileType(const CString& key, const CString& fileType) {
  if (fileType.IsEmpty()) return;
  IGNORE_RESULT(ChangeField(key, L"FILE_TYPE", fileType));
}

CString CKestranaApplication::GetFileType(const CString& key) {
  return Ask(L"@(Where \"db=Folder_All_Document\" \"ZELKEY = '%s'\" #FILE_TYPE)", {Key(key)});
}

CString CKestranaApplication::GetDocumentName(const CString& key) { return GetDocumentValue(key, L"#DOCNAME0"); }

void CKestranaApplication::NotifySaveFile(const CString& path) {
  if (path.IsEmpty()) return;
  Notify(L"OnAppSaveFile", path);
}

void CKestranaApplication::NotifyCloseFile(const CString& path) {
  if (path.IsEmpty()) return;
  Notify(L"OnAppCloseFile", path);
}

void CKestranaApplication::SyncSelection() {
  IGNORE_RESULT(m_CallbackHandler.Call(L"___DbUtils", L"sync;selection", CString()));
}

void CKestranaApplication::SyncCurrent() {
  IGNORE_RESULT(m_CallbackHandler.Call(L"___DbUtils", L"sync;current", CString()));
}

int CKestranaApplication::OpenHelpFile() {
  return m_CallbackHandler.Call(L"___Shell", L"Shellexecute(open '$HELPFILE_CRV')", CString());
}

int CKestranaApplication::RunSaveCounter(const CString& path) {
  CString argument;
  if (!pdmquote::Fill(argument, L"ZELDSaveCounter \"%s\"", {Path(path)})) return -1;
  return m_CallbackHandler.Call(L"ApplCall", argument, CString());
}

int CKestranaApplication::RunUpdateProps2(const CString& path) {
  if (path.IsEmpty()) return -1;
  CString argument;
  if (!pdmquote::Fill(argument, L"ZELDUpdateProps2 \"%s\"", {Path(path)})) return -1;
  return m_CallbackHandler.Call(L"ApplCall", argument, CString());
}

// A job for no document would reach the PDM as one on an empty key.
int CKestranaApplication::CreateJob(const CString& jobName, const CString& key) {
  CString argument;
  if (!pdmquote::Fill(argument, L"db=Folder_EngineeringDocument ZELKEY=%s ___JobCreate %s -Silent",
                      {Key(key), Text(jobName)}))
    return -1;
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

BOOL CKestranaApplication::IsJobServer() { return Ask(L"#(=isJobServer())", {}) == L"TRUE"; }

int CKestranaApplication::ShowElementDetails(const CString& key) {
  CString argument;
  if (!pdmquote::Fill(argument, L"db=Folder_All_Document ZELKEY=%s ShowElementDetails", {Key(key)})) return 0;
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

int CKestranaApplication::SetProperties(const CString& key, const std::vector<PropertyEntry>* entries) {
  if (entries == nullptr || pdmanswer::ReadKey(key).IsEmpty()) return -1;
  int result = 0;
  for (const PropertyEntry& entry : *entries) result = SetProperty(key, entry);
  return result;
}

int CKestranaApplication::SetProperties(const CString& key, CStringList* entries) {
  if (entries == nullptr) return -1;
  std::vector<PropertyEntry> unmarked;
  for (POSITION position = entries->GetHeadPosition(); position != nullptr;)
    unmarked.push_back(PropertyEntry{entries->GetNext(position)});
  return SetProperties(key, &unmarked);
}

CString CKestranaApplication::FindCurrentRevision(const CString& key) {
  const CString answer = Ask(L"#(call FindCurrentRevision %s)", {Key(key)});
  if (answer.IsEmpty() || answer == L"0") return answer;
  return GetDocumentValue(answer, L"#(DOCNAME0)");
}

CString CKestranaApplication::GetHighestVersion(const CString& key) {
  CString argument;
  if (!pdmquote::Fill(argument, L"db=Folder_All_Document ZELKEY=%s GetHighestVersion \"tempRevision\" ", {Key(key)}))
    return CString();
  IGNORE_RESULT(m_CallbackHandler.Call(L"___Environment", L"tempRevision=", CString()));
  IGNORE_RESULT(m_CallbackHandler.Call(L"___ForRela", argument, CString()));
  CString highest = Ask(L"$tempRevision", {});
  if (!highest.IsEmpty() && highest == GetDocumentValue(key, L"#REVISION")) highest.Empty();
  ResetSymbol(L"tempRevision", CString());
  return highest;
}

int CKestranaApplication::ReportObsoleteDocuments(const CString& key, int bOnOpen) {
  if (bOnOpen != 0 && Ask(L"#(DTY:ReportObsoleteDocumentsOnOpen)", {}) != L"1") return 0;
  if (key.IsEmpty()) return m_CallbackHandler.Call(L"m_ReportObsoleteDocuments", CString(), CString());
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s m_ReportObsoleteDocuments", key);
}

// The pattern's own "%" ends the relationship id's prefix.
BOOL CKestranaApplication::IsReferenced(const CString& key) {
  return Ask(L"#(=chkexist(\"db=XREF_ELEMENT CHILD_ZELKEY=%s AND RELATIONSHIP_ID like 'ZEL.XREF.DOC.ENG%%'\"))",
             {Key(key)}) == L"TRUE";
}

void CKestranaApplication::LockDocument(const CString& key) {
  IGNORE_RESULT(CallWithHookDisabled(L"DisablePreLock", L"db=Folder_All_Document ZELKEY=%s ___Lock", key));
}

BOOL CKestranaApplication::UnlockDocument(const CString& key) {
  return CallWithHookDisabled(L"DisablePreUnLock", L"db=Folder_All_Document ZELKEY=%s ___UnLock", key) == 0;
}

void CKestranaApplication::LockDocumentOnOpen(const CString& key) {
  IGNORE_RESULT(CallForDocument(L"db=Folder_All_Document ZELKEY=%s LockOnOpen", key));
}

void CKestranaApplication::ForceUnlockDocument(const CString& key) {
  IGNORE_RESULT(CallForDocument(L"db=Folder_All_Document ZELKEY=%s ApplForceUnlockDocument", key));
}

CString CKestranaApplication::GetLockUser(const CString& key) { return GetDocumentValue(key, L"#(LockUser)"); }

BOOL CKestranaApplication::HasWriteRight(const CString& key) {
  return GetDocumentValue(key, L"#(=crdynamic(\"W\"))") == L"TRUE";
}

BOOL CKestranaApplication::HasStaticRight(const CString& key, const CString& right) {
  CString expression;
  if (!pdmquote::Fill(expression, L"#(==crstatic(\"%s\"))", {Text(right)})) return FALSE;
  return GetDocumentValue(key, expression) == L"TRUE";
}

BOOL CKestranaApplication::IsMarkupGroupMember(const CString& key) {
  const CString answer = GetDocumentValue(key, L"#(=isMemberOfGroup(\"#(CFGAttribute MarkupGroups)\"))");
  return !answer.IsEmpty() && answer != L"FALSE";
}

BOOL CKestranaApplication::IsStatusForNewVersion(const CString& key) {
  const CString framedStatus = GetDocumentValue(key, L".#(status:id).");
  const CString statuses = GetDocumentValue(key, L"#(CFGAttribute StatusForNewVersion)");
  // ".." frames no id: a document without status is no entry of the list.
  if (framedStatus.GetLength() <= 2 || statuses.IsEmpty()) return FALSE;
  return statuses.Find(framedStatus) >= 0;
}

CString CKestranaApplication::Ask(const wchar_t* templ, std::initializer_list<pdmquote::Arg> args) {
  CString request;
  CString answer;
  if (pdmquote::Fill(request, templ, args)) m_CallbackHandler.Prep(answer, request);
  return answer;
}

CString CKestranaApplication::AskValue(const wchar_t* templ, const CString& key, const CString& expression) {
  if (key.IsEmpty()) return CString();
  return pdmanswer::ReadValue(Ask(templ, {Key(key), Text(expression)}));
}

int CKestranaApplication::GetIniIntInRange(const wchar_t* section, const wchar_t* key, int defaultValue, int low,
                                           int high, int fallback) {
  const int value = GetIniInt(section, key, defaultValue);
  return value >= low && value <= high ? value : fallback;
}

// The PDM reads the argument as section, key and value split at blanks;
// the add-in's own section and key names hold none.
void CKestranaApplication::WriteConfiguration(const wchar_t* section, const wchar_t* key, int value) {
  CString argument;
  if (!pdmquote::Fill(argument, L"%s %s %d", {Text(section), Text(key), pdmquote::Number(value)})) return;
  IGNORE_RESULT(m_CallbackHandler.Call(L"___WriteConfiguration", argument, CString()));
}

int CKestranaApplication::SetProperty(const CString& key, const PropertyEntry& entry) {
  CString text = entry.text;
  if (text.Left(1) == L"\"") text = text.Mid(1);
  if (!text.IsEmpty() && text.Right(1) == L"\"") text = text.Left(text.GetLength() - 1);
  // The PDM reads numbers with a decimal point; only the template's own
  // function text is meant for it, so only there do commas become points.
  if (entry.isExpression && text.Find(L"=#(=") >= 0) {
    text.Replace(L",", L".");
    const CString evaluated = Ask(L"%s", {Text(text)});
    if (!evaluated.IsEmpty()) text = evaluated;
  }
  const int equals = text.Find(L'=');
  // A transfer file's name may end in the blank before its "=".
  CString name = equals >= 0 ? text.Left(equals) : CString();
  name.TrimRight(L' ');
  const CString value = equals >= 0 ? text.Mid(equals + 1) : text;
  CString argument;
  if (!pdmquote::Fill(argument, L"%s %s \"%s\"", {Key(key), Name(name), Text(value)})) return -1;
  return m_CallbackHandler.Call(L"SetProperty", argument, CString());
}

void CKestranaApplication::Notify(const wchar_t* command, const CString& path) {
  CString argument;
  if (!pdmquote::Fill(argument, L"%s", {Path(path)})) return;
  IGNORE_RESULT(m_CallbackHandler.Call(command, argument, CString()));
}

int CKestranaApplication::CallForDocument(const wchar_t* templ, const CString& key,
                                          std::initializer_list<pdmquote::Arg> values) {
  std::vector<pdmquote::Arg> args{Key(key)};
  args.insert(args.end(), values.begin(), values.end());
  CString argument;
  if (!pdmquote::Fill(argument, templ, args)) return -1;
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

int CKestranaApplication::CallWithHookDisabled(const wchar_t* symbol, const wchar_t* templ, const CString& key) {
  CString argument;
  if (!pdmquote::Fill(argument, templ, {Key(key)})) return -1;
  const CPdmSymbolScope disabled(*this, symbol, L"1", L"");
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

CString CKestranaApplication::AskFieldType(const CString& folder, const CString& field) {
  return Ask(L"#(where db=%s \"ZELKEY=#ZELKEY\" #(=fieldtype(\"%s\")))", {Text(folder), Text(field)});
}
