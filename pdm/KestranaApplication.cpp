// The gateway's frame: the connection, configuration values by section and
// key, document and part values, texts, keys by path and link name, symbols
// and the client's folders, with the request helpers every family uses.
#include "pdm/KestranaApplication.h"

#include "core/base/MsgHandler.h"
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
// rest of the path: it matches whatever a stored link name holds there. The
// rest of the pattern goes as the name holds it, apostrophes doubled: the
// PDM speaks to more than one database, and a LIKE escape is not portable.
constexpr wchar_t kLinkNameLike[] =
    L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE UPPER(%c'%s%%%s')\" #ZELKEY)";
// The macro by which the standard-parts library folders are stored.
constexpr wchar_t kStdPartFolderMacro[] = L"##(INI:Corvael:StdPartPath_";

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

CString CKestranaApplication::GetDocumentValue(const CString& key, const CString& expression) {
  return AskValue(kDocumentValue, key, expression);
}

CString CKestranaApplication::GetPartValue(const CString& key, const CString& expression) {
  return AskValue(kPartValue, key, expression);
}

CString CKestranaApplication::GetElementShortDescription(const CString& key) {
  return Ask(L"#(where DB=ELEMENT ZELKEY=%s #SHORT_DESC)", {Key(key)});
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
  if (m_chLiteralPrefix == 0 && m_CallbackHandler.HasCallback()) {
    // What a connected client answers is kept, an empty answer as ' '.
    // Without a client (none held, or it went while it was asked) the
    // column's type is unknown, not narrow, and is asked again next time.
    const wchar_t prefix = GetLiteralPrefix(L"Folder_All_Document", L"FILE_LINKNAME");
    if (m_CallbackHandler.HasCallback()) m_chLiteralPrefix = prefix;
  }
  const wchar_t prefix = m_chLiteralPrefix != 0 ? m_chLiteralPrefix : L' ';
  CString answer;
  if (linkName.Find(kStdPartFolderMacro) >= 0) {
    const int macroEnd = linkName.Find(L')') + 1;
    const CString head = linkName.Left(macroEnd);
    CString tail = linkName.Mid(macroEnd);
    if (tail.Left(1) == L"\\") tail = tail.Mid(1);
    answer = Ask(kLinkNameLike, {pdmquote::Char(prefix), Path(head), Path(tail)});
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

CString CKestranaApplication::AskFieldType(const CString& folder, const CString& field) {
  return Ask(L"#(where db=%s \"ZELKEY=#ZELKEY\" #(=fieldtype(\"%s\")))", {Text(folder), Text(field)});
}
