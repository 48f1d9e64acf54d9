// The gateway's record-like traffic: document structures, bills of
// materials, registered files and the component-transfer bracket.
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

using pdmquote::Key;
using pdmquote::Path;
using pdmquote::Text;

namespace {

// A closing record's status: only 1 tells the PDM of a fault.
pdmquote::Arg StatusText(int status) { return Text(status == 1 ? L"1" : L"0"); }

}  // namespace

// A document without key gets its start record all the same: the PDM
// answers it, and the records that would name no parent are not sent.
int CKestranaApplication::BeginDocumentStructure(const CString& key) {
  CString argument;
  if (!key.IsEmpty() && !pdmquote::Fill(argument, L"%s", {Key(key)})) return -1;
  return m_CallbackHandler.Call(L"DocumentStructureStart", argument, CString());
}

// Without a parent the PDM would read the child as the parent and the count
// as the child: such a record is not sent.
int CKestranaApplication::AddDocumentStructureElement(const CString& parentKey, const CString& childKey, int count) {
  CString argument;
  if (!pdmquote::Fill(argument, L"%s %s %d", {Key(parentKey), Key(childKey), pdmquote::Number(count)})) return -1;
  return m_CallbackHandler.Call(L"DocumentStructureElement", argument, CString());
}

int CKestranaApplication::EndDocumentStructure(const CString& parentKey, int number, const CString& text) {
  CString argument;
  if (!pdmquote::Fill(argument, L"%s %d %s", {Key(parentKey), pdmquote::Number(number), Text(text)})) return -1;
  return m_CallbackHandler.Call(L"DocumentStructureEnd", argument, CString());
}

// The records of a document without key are not sent and answer 0; a text
// that is no key, or a value that the quoting refuses, answers -1.
int CKestranaApplication::StartBom(const CString& key) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s BomStart", key);
}

int CKestranaApplication::StartBomElement(const CString& key) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s BomElementStart", key);
}

// A value that cannot enter the request answers -1, so that the caller marks
// the element as faulty instead of taking it for handed over.
int CKestranaApplication::AddBomElementInfo(const CString& key, const CString& field, const CString& value) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s BomElementInfo %s \"%s\"", key,
                         {pdmquote::Name(field), Text(value)});
}

int CKestranaApplication::EndBomElement(const CString& key, int status) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s BomElementEnd %s", key, {StatusText(status)});
}

int CKestranaApplication::EndBom(const CString& key, int status) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s BomEnd %s", key, {StatusText(status)});
}

BOOL CKestranaApplication::HasPart(const CString& key) { return GetDocumentValue(key, L"#(HasPart)") == L"1"; }

int CKestranaApplication::FillMissingItemLinkMap(const CString& key) {
  CString argument;
  if (!pdmquote::Fill(argument, L"%s", {Key(key)})) return -1;
  return m_CallbackHandler.Call(L"FillMissingItemLinkMap", argument, CString());
}

int CKestranaApplication::RegisterExternBom(const CString& key, const CString& path) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(L"db=Folder_All_Document ZELKEY=%s NewExternBom \"%s\" 1", key, {Path(path)});
}

int CKestranaApplication::AddAttachmentFile(const CString& key, const CString& path, const CString& startKey, int first,
                                            int second) {
  if (key.IsEmpty()) return 0;
  return CallForDocument(
      L"db=Folder_All_Document ZELKEY=%s NewAttachmentFile \"%s\" \"%s\" %d %d", key,
      {Path(path), Text(startKey), pdmquote::Number(first == 1 ? 1 : 0), pdmquote::Number(second == 1 ? 0 : 1)});
}

int CKestranaApplication::PreCheckMarkupFile(const CString& path, CString& fileName, CString& markupFileNum,
                                             const CString& key) {
  const int result = CallForDocument(L"db=Folder_All_Document ZELKEY=%s PreCheckMarkupFile '%s'", key, {Path(path)});
  if (result != 0) return result;
  // The procedure leaves its answers in two symbols.
  m_CallbackHandler.Prep(markupFileNum, L"$markupFileNum");
  m_CallbackHandler.Prep(fileName, L"$fileName");
  return result;
}

void CKestranaApplication::BeginTransferComponents() {
  m_bTransferComponents = 1;
  SetSymbol(L"CrvTransferComponentsMode", L"TRUE");
}

void CKestranaApplication::EndTransferComponents() {
  m_bTransferComponents = 0;
  ResetSymbol(L"CrvTransferComponentsMode", L"FALSE");
  ResetSymbol(L"CrvSaveAll", L"0");
}
