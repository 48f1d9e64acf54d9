// The gateway's document requests: fields, file type, notifications,
// the client's selection and help, jobs, properties, revisions and versions,
// reservations and rights.
#include "pdm/KestranaApplication.h"

#include "pdm/PdmAnswer.h"
#include "zel/result.h"

using pdmquote::Key;
using pdmquote::Name;
using pdmquote::Path;
using pdmquote::Text;

namespace {

// The field change's argument; false when a text may not enter it.
bool FieldChange(CString& argument, const CString& key, const CString& field, const pdmquote::Arg& value) {
  if (field.IsEmpty()) return false;
  return pdmquote::Fill(argument, L"db=Folder_All_Document ZELKEY=%s ___ChangeField '%s=%s'",
                        {Key(key), Name(field), value});
}

}  // namespace

int CKestranaApplication::ChangeField(const CString& key, const CString& field, const CString& value) {
  CString argument;
  if (!FieldChange(argument, key, field, Text(value))) return -1;
  return m_CallbackHandler.Call(L"___ForRela", argument, CString());
}

int CKestranaApplication::ChangePathField(const CString& key, const CString& field, const CString& path) {
  CString argument;
  if (!FieldChange(argument, key, field, Path(path))) return -1;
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

// A drawing without model still asks: the PDM reads the empty place after
// the blank as "no model".
int CKestranaApplication::RequestAutoAssignment(const CString& key, const CString& modelKey) {
  CString argument;
  if (!pdmquote::Fill(argument, L"DB=Folder_EngineeringDocument  ZELKEY=%s AutoAssignment %s",
                      {Key(key), modelKey.IsEmpty() ? Text(CString()) : Key(modelKey)}))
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

int CKestranaApplication::LockDocument(const CString& key) {
  return CallWithHookDisabled(L"DisablePreLock", L"db=Folder_All_Document ZELKEY=%s ___Lock", key);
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

// Only a plain "FALSE" refuses: the PDM checks the group again when it
// makes the markup, so an empty answer does not stop the designer here.
BOOL CKestranaApplication::IsMarkupGroupMember(const CString& key) {
  return GetDocumentValue(key, L"#(=isMemberOfGroup(\"#(CFGAttribute MarkupGroups)\"))") != L"FALSE";
}

// The dots make an id match only a whole entry of the list. An empty first
// answer occurs in any list, so it allows the new version, which the PDM
// checks again when it makes it.
BOOL CKestranaApplication::IsStatusForNewVersion(const CString& key) {
  const CString framedStatus = GetDocumentValue(key, L".#(status:id).");
  const CString statuses = GetDocumentValue(key, L"#(CFGAttribute StatusForNewVersion)");
  return statuses.Find(framedStatus) >= 0;
}

// An entry in apostrophes ('NAME=value', its inner apostrophes doubled) is
// the form a value with a double quote takes: it is read as one entry and
// its value sent in apostrophes again, as the PDM reads field entries;
// any other entry goes in the double quotes of the request.
int CKestranaApplication::SetProperty(const CString& key, const PropertyEntry& entry) {
  CString text = entry.text;
  const bool apostrophed = text.GetLength() >= 2 && text[0] == L'\'' && text[text.GetLength() - 1] == L'\'';
  if (apostrophed) {
    text = text.Mid(1, text.GetLength() - 2);
    text.Replace(L"''", L"'");
  } else {
    if (text.Left(1) == L"\"") text = text.Mid(1);
    if (!text.IsEmpty() && text.Right(1) == L"\"") text = text.Left(text.GetLength() - 1);
  }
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
  if (!pdmquote::Fill(argument, apostrophed ? L"%s %s '%s'" : L"%s %s \"%s\"", {Key(key), Name(name), Text(value)}))
    return -1;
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
