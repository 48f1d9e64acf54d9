// The gateway's configuration requests: the settings of the host, assembly
// and common sections with their ranges and write-back, and the values
// configured per document type or document.
#include "pdm/KestranaApplication.h"

#include "pdm/PdmAnswer.h"
#include "zel/result.h"

using pdmquote::Name;
using pdmquote::Text;

namespace {

// The getters and setters below share these constants, so a setting is written under the same
// section as it is read from. The two virtual component requests spell CRV_COMMON out inside their
// expressions and do not follow a change made here.
constexpr wchar_t kHostSection[] = L"Corvael";
constexpr wchar_t kAssemblySection[] = L"QAM";
constexpr wchar_t kCommonSection[] = L"CRV_COMMON";

// The two-valued modes of a document type: 1 and 2 as given, anything else 0.
int ReadOneOrTwo(const CString& answer) {
  // The text is compared whole, so "01" or "1 " also gives 0.
  if (answer == L"1") return 1;
  if (answer == L"2") return 2;
  return 0;
}

}  // namespace

int CKestranaApplication::GetLogLevel() { return pdmanswer::ReadNumber(Ask(L"#(Appl:LogLevel)", {})); }

BOOL CKestranaApplication::IsJobServerRunning() {
  const CString answer = Ask(L"$(JobServerRunning:-0)", {});
  // An empty answer is ruled out before it is read as a number, so no answer counts as not
  // running.
  return !answer.IsEmpty() && pdmanswer::ReadNumber(answer) == 1;
}

int CKestranaApplication::GetTransferComponentsMode() {
  // The default and the fallback differ: GetIniInt is given 1 as its default, while a configured 5
  // lies outside 0 to 2 and gives 0.
  return GetIniIntInRange(kHostSection, L"TransferComponentsMode", 1, 0, 2, 0);
}

void CKestranaApplication::SetTransferComponentsMode(int value) {
  // The value goes out unchecked; the range is applied only on reading.
  WriteConfiguration(kHostSection, L"TransferComponentsMode", value);
}

int CKestranaApplication::GetTransferCopiedComponentsMode() {
  // Unlike the mode above, an out-of-range value gives 2 here, the same as the default.
  return GetIniIntInRange(kHostSection, L"TransferCopiedComponentsMode", 2, 0, 2, 2);
}

void CKestranaApplication::SetTransferCopiedComponentsMode(int value) {
  WriteConfiguration(kHostSection, L"TransferCopiedComponentsMode", value);
}

BOOL CKestranaApplication::GetTransferComponentsRecursive() {
  // Only 1 turns this on; a configured 2 reads as FALSE.
  return GetIniInt(kHostSection, L"TransferComponentsRecursive", 1) == 1;
}

BOOL CKestranaApplication::GetShowLODDialog() { return GetIniInt(kAssemblySection, L"ShowLODDialog", 1) == 1; }

void CKestranaApplication::SetShowLODDialog(int value) {
  // The getter accepts nothing but 1 as TRUE, so any nonzero value is brought to 1 first: a 5
  // written as it stands would read as off.
  WriteConfiguration(kAssemblySection, L"ShowLODDialog", value != 0 ? 1 : 0);
}

int CKestranaApplication::GetMsgForReservation() {
  return GetIniIntInRange(kCommonSection, L"MsgForReservation", 1, 0, 3, 1);
}

void CKestranaApplication::SetMsgForReservation(int value) {
  WriteConfiguration(kCommonSection, L"MsgForReservation", value);
}

BOOL CKestranaApplication::GetRespondMsgForReservation() {
  // Any nonzero number counts as TRUE here, so the setter can pass its value on without bringing
  // it to 0 or 1.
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
  // An empty section would leave a gap in the expression, so the PDM is not asked at all.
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
  // -1 means not asked yet. The first answer is kept in the member, and later calls do not ask the
  // PDM again while it holds 0 or 1. An empty answer is kept too, as 0.
  if (m_nLockAllowed == -1) m_nLockAllowed = Ask(L"#(CFGAttribute LockAllowed)", {}) == L"1" ? 1 : 0;
  return m_nLockAllowed == 1;
}

// Anything but "0" counts as yes, an empty answer included; the response setting below is the
// opposite and needs a plain "1".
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
  // Two steps: the type id is filled into the expression first, then the expression is evaluated
  // for the document. If the id may not enter the expression, the result is empty and no request
  // goes out.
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
  // The document type is asked only when the symbol is empty. A symbol holding "3" therefore still
  // wins and ends as 0, whatever the document type says.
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
  // On unless the answer is exactly "0", so an empty answer also transfers the properties.
  return GetDocumentValue(key, L"#(DTY:TransferPropertiesOnSave)") != L"0";
}

CString CKestranaApplication::GetBOMDefinitionFile(const CString& key) {
  const CString own = GetDocumentValue(key, L"#(DTY:BOMDefinitionFile)");
  // A file named for the document's type takes precedence; the common bom.ini serves only when
  // none is named.
  if (!own.IsEmpty()) return own;
  return Ask(L"$(QRTPATH:|+)Brovane\\Corvael\\bom.ini", {});
}

int CKestranaApplication::GetCheckComponentTransferBOM(const CString& key) {
  const CString mode = GetDocumentValue(key, L"#(DTY:CheckComponentTransferBOM)");
  // An answer without any of the digits 0, 1 and 2 gives 3, as "" or "5" does. Testing this before
  // the number is read keeps a missing mode apart from a configured 0.
  if (mode.FindOneOf(L"012") < 0) return 3;
  return pdmanswer::ReadNumber(mode);
}

int CKestranaApplication::GetIniIntInRange(const wchar_t* section, const wchar_t* key, int defaultValue, int low,
                                           int high, int fallback) {
  const int value = GetIniInt(section, key, defaultValue);
  // Both bounds belong to the range. A value outside is replaced by the fallback, not moved to the
  // nearer bound: 9 in a range of 0 to 3 with fallback 1 gives 1, not 3.
  return value >= low && value <= high ? value : fallback;
}

// The PDM reads the argument as section, key and value split at blanks;
// the add-in's own section and key names hold none.
void CKestranaApplication::WriteConfiguration(const wchar_t* section, const wchar_t* key, int value) {
  CString argument;
  // SetMsgForReservation(2), for example, sends "CRV_COMMON MsgForReservation 2". When the
  // argument cannot be built, nothing is written and the caller is not told.
  if (!pdmquote::Fill(argument, L"%s %s %d", {Text(section), Text(key), pdmquote::Number(value)})) return;
  // The setters return nothing, so the result of the call is dropped here.
  IGNORE_RESULT(m_CallbackHandler.Call(L"___WriteConfiguration", argument, CString()));
}
