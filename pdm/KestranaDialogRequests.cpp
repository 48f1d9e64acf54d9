// The gateway's requests that open the PDM client's own dialogs: the
// new-document and new-attachment protocol, copies and new versions, the
// selection dialogs and the three smaller dialogs.
#include <optional>

#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

using pdmquote::Key;
using pdmquote::Text;

namespace {

struct VerbSet {
  const wchar_t* start;
  const wchar_t* set;
  const wchar_t* confirm;
};
constexpr VerbSet kDocumentVerbs{L"StartNewModal", L"SetNewModal", L"ConfirmNewModal"};
constexpr VerbSet kAttachmentVerbs{L"StartNewAttachmentModal", L"SetNewAttachmentModal", L"ConfirmNewAttachmentModal"};

constexpr wchar_t kEnvironment[] = L"___Environment";
constexpr wchar_t kNoDialogConfirm[] = L"SaveNewModalNoDialog";
constexpr wchar_t kConfirmDialog[] = L"@(=calldbpproc(\"%s\", \"NewModalFileName\", \"$(NewModalFileName)\"))";
constexpr wchar_t kSelectDialog[] = L"@(=calldbpproc(\"%s\", \"'%s' %s\", \"$(choosenDocument)\"))";
constexpr wchar_t kSelectAttachmentOfParent[] =
    L"@(=calldbpproc(\"___ForRela\", \"db=Folder_EngineeringDocument ZELKEY=%s SelectAttachmentDocument '%s' %s\", "
    L"\"$(choosenDocument)\"))";
constexpr wchar_t kParentAssignment[] = L"attachment_parent_zelkey=%s";
// The start step's answer when the PDM refuses a new document and has a
// message of its own for it.
constexpr int kRefusedWithMessage = -100;

// An empty dialog answer, or one beginning with "!", is no file: the
// designer cancelled or the PDM refused.
bool IsCancelled(const CString& answer) { return answer.IsEmpty() || answer[0] == L'!'; }

bool HoldsGenericOrStandardType(const CString& entityType) {
  return entityType.Find(L"ZEL.DOC.ENG.GEN") >= 0 || entityType.Find(L"ZEL.DOC.ENG.STD") >= 0;
}

}  // namespace

int CKestranaApplication::RunNewDocumentDialog(const CString& docType, CString& newFileName, CStringList* fields,
                                               int withDialog, const CString& fileType, int attachment,
                                               const CString& parentKey) {
  newFileName.Empty();
  if (attachment != 1) return RunNewDocumentSteps(attachment, docType, newFileName, fields, withDialog, fileType);

  // The extension belongs to this request whatever becomes of it: a later
  // attachment must not inherit it.
  const CString extension = m_strNewFileExtension;
  m_strNewFileExtension.Empty();
  // Without a parent the symbol is cleared and the PDM decides; a text that
  // is no key must not reach it.
  CString parentAssignment = L"attachment_parent_zelkey=";
  if (!parentKey.IsEmpty() && !pdmquote::Fill(parentAssignment, kParentAssignment, {Key(parentKey)})) return -1;
  IGNORE_RESULT(m_CallbackHandler.Call(kEnvironment, parentAssignment, CString()));
  SetSymbol(L"folderAttachment", CString());
  // A list of extensions (one holding a blank) names no one extension and
  // is not sent.
  if (extension.Find(L' ') < 0) SetSymbol(L"fileExt", extension);
  SetSymbol(L"ActivatedBy", L"NEWATTACHMENT");
  SetSymbol(L"folderAttachment",
            docType.CompareNoCase(L"DWF_MARKUP") == 0 ? L"Folder_Attachment_Markup" : L"Folder_Attachment");

  const int result = RunNewDocumentSteps(attachment, docType, newFileName, fields, withDialog, fileType);

  // Cleared on every way out: left set, they would make the PDM treat the
  // next new document as an attachment of this parent.
  ResetSymbol(L"folderAttachment", CString());
  ResetSymbol(L"fileExt", CString());
  ResetSymbol(L"ActivatedBy", CString());
  ResetSymbol(L"attachment_parent_zelkey", CString());
  return result;
}

int CKestranaApplication::RunNewDocumentSteps(int attachment, const CString& docType, CString& newFileName,
                                              CStringList* fields, int withDialog, const CString& fileType) {
  const VerbSet& verbs = attachment == 1 ? kAttachmentVerbs : kDocumentVerbs;
  CString step;
  IGNORE_RESULT(pdmquote::Fill(step, L"%s", {Text(docType)}));
  int result = m_CallbackHandler.Call(verbs.start, step, CString());
  if (result == kRefusedWithMessage) {
    CMsgHandler::TheMsgHandler()->ShowMessage(GetText(L"ZELS549", 0, CString()), MB_OK, nullptr);
    return 0;
  }
  if (result != 0) return result;

  CString recordFileType = fileType;
  if (recordFileType.IsEmpty()) {
    const int blank = docType.Find(L' ');
    recordFileType = blank >= 0 ? docType.Left(blank) : docType;
  }
  IGNORE_RESULT(pdmquote::Fill(step, L"FILE_TYPE=%s", {Text(recordFileType)}));
  if ((result = m_CallbackHandler.Call(verbs.set, step, CString())) != 0) return result;
  // Only a plain document names its extension: any other attachment value
  // sends none, as an attachment does.
  if (!fileType.IsEmpty() && attachment == 0) {
    IGNORE_RESULT(pdmquote::Fill(step, L"FILE_EXT=%s", {Text(fileType)}));
    if ((result = m_CallbackHandler.Call(verbs.set, step, CString())) != 0) return result;
  }
  IGNORE_RESULT(m_CallbackHandler.Call(verbs.set, L"Symbol:UpdatePropsInApp=TRUE", CString()));

  bool namesEntityType = false;
  if (fields != nullptr) {
    for (POSITION position = fields->GetHeadPosition(); position != nullptr;) {
      const CString& entry = fields->GetNext(position);
      if ((result = m_CallbackHandler.Call(verbs.set, pdmquote::ReadyFieldEntry(entry), CString())) != 0) return result;
      if (entry.Find(L"ENTITY_TYPE") >= 0) namesEntityType = true;
    }
  }
  // A document made from a generic or standard-part document becomes a
  // plain engineering document unless the caller named its type.
  if (fields != nullptr && attachment != 1 && !namesEntityType) {
    CString entityType;
    m_CallbackHandler.Prep(entityType, L"#(ENTITY_TYPE)");
    if (HoldsGenericOrStandardType(entityType))
      IGNORE_RESULT(m_CallbackHandler.Call(verbs.set, L"ENTITY_TYPE=ZEL.DOC.ENG", CString()));
  }

  CString saveAll;
  m_CallbackHandler.Prep(saveAll, L"$CrvSaveAll");
  SetSymbol(L"NewModalFileName", CString());
  const bool silently = saveAll == L"1" || withDialog != 1;
  const CString answer = ConfirmNewDocument(silently ? kNoDialogConfirm : verbs.confirm, !silently);
  if (IsCancelled(answer)) return 0;
  newFileName = answer;
  // A file whose key the PDM does not give has no record to update.
  IGNORE_RESULT(CallForDocument(L"db=Folder_All_Document ZELKEY=%s UpdateUserDateAndName", FindKeyByPath(answer)));
  return 0;
}

CString CKestranaApplication::ConfirmNewDocument(const wchar_t* procedure, bool offerSaveAll) {
  CString expression;
  CString answer;
  if (!pdmquote::Fill(expression, kConfirmDialog, {Text(procedure)})) return answer;
  // The button must not stay offered for dialogs outside the transfer.
  std::optional<CPdmSymbolScope> saveAllButton;
  if (offerSaveAll && m_bTransferComponents == 1) saveAllButton.emplace(*this, L"CrvSaveAllButton", L"TRUE", L"FALSE");
  if (!m_CallbackHandler.PrepWithModalDialog(answer, expression)) return answer;
  // The answer was lost on its way back, after the dialog may have made the
  // document: the symbol that the dialog fills holds its file name then, or
  // the cancel.
  m_CallbackHandler.Prep(answer, L"$(NewModalFileName)");
  if (answer.IsEmpty()) {
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError, L"PDM dialog %s gave no answer: a document that it made is not known to the add-in",
        procedure);
  }
  return answer;
}

int CKestranaApplication::NewDocument(const CString& docType, CString& newFileName, CStringList* fields, int withDialog,
                                      const CString& fileType) {
  return RunNewDocumentDialog(docType, newFileName, fields, withDialog, fileType, 0, CString());
}

int CKestranaApplication::NewAttachment(const CString& docType, CString& newFileName, CStringList* fields,
                                        int withDialog, const CString& fileType, const CString& parentKey) {
  return RunNewDocumentDialog(docType, newFileName, fields, withDialog, fileType, 1, parentKey);
}

void CKestranaApplication::SetNewFileExtension(const CString& extension) { m_strNewFileExtension = extension; }

int CKestranaApplication::CopyDocument(const CString& key, int newVersion, CString& newFileName, int withDialog) {
  newFileName.Empty();
  CString argument;
  if (!pdmquote::Fill(argument, L"%s", {Key(key)})) return 0;
  const int result =
      m_CallbackHandler.Call(newVersion == 1 ? L"StartNewVersionModal" : L"StartCopyModal", argument, CString());
  if (result != 0) return result;
  // Reset after the failure's log line, on every way out.
  const CPdmSymbolScope pseudoModal(*this, L"CRV_PSEUDO_MODAL", L"1", L"0");
  try {
    IGNORE_RESULT(m_CallbackHandler.Call(L"SetNewModal", L"Symbol:UpdatePropsInApp=TRUE", CString()));
    SetSymbol(L"NewModalFileName", CString());
    const CString answer = withDialog != 1 ? ConfirmNewDocument(kNoDialogConfirm, false)
                                           : ConfirmNewDocument(kDocumentVerbs.confirm, true);
    if (!IsCancelled(answer)) newFileName = answer;
  } catch (...) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"CKestranaApplication::CopyDocument() failed");
  }
  return 0;
}

int CKestranaApplication::RunSelectDocumentDialog(const CString& title, const CString& docTypes, CString& selected,
                                                  int mode, const CString& parentKey) {
  selected.Empty();
  const bool ofParent = mode == 1 && !parentKey.IsEmpty();
  const wchar_t* procedure = mode == 1   ? L"SelectAttachmentDocument"
                             : mode == 2 ? L"SelectRelatedDrawing"
                             : mode == 3 ? L"SelectDocumentFromAll"
                                         : L"SelectDocument";
  // Built first: a request that cannot be sent must not leave the symbols
  // half set.
  CString expression;
  CString parentAssignment;
  const bool built =
      ofParent ? pdmquote::Fill(expression, kSelectAttachmentOfParent,
                                {Key(parentKey), Text(title), pdmquote::Names(docTypes)}) &&
                     pdmquote::Fill(parentAssignment, kParentAssignment, {Key(parentKey)})
               : pdmquote::Fill(expression, kSelectDialog, {Text(procedure), Text(title), pdmquote::Names(docTypes)});
  if (!built) return -1;

  const int result = m_CallbackHandler.Call(kEnvironment, L"choosenDocument=", CString());
  if (result != 0) return result;
  if (ofParent) IGNORE_RESULT(m_CallbackHandler.Call(kEnvironment, parentAssignment, CString()));
  CString answer;
  m_CallbackHandler.PrepWithModalDialog(answer, expression);
  if (!IsCancelled(answer)) selected = answer;
  ResetSymbol(L"attachment_parent_zelkey", CString());
  return 0;
}

int CKestranaApplication::SelectDocument(const CString& title, const CString& docTypes, CString& selected) {
  return RunSelectDocumentDialog(title, docTypes, selected, 0, CString());
}

int CKestranaApplication::SelectAttachmentDocument(const CString& title, const CString& docTypes, CString& selected,
                                                   const CString& parentKey) {
  return RunSelectDocumentDialog(title, docTypes, selected, 1, parentKey);
}

int CKestranaApplication::SelectRelatedDrawing(const CString& title, const CString& docTypes, CString& selected) {
  return RunSelectDocumentDialog(title, docTypes, selected, 2, CString());
}

int CKestranaApplication::SelectDocumentFromAll(const CString& title, const CString& docTypes, CString& selected) {
  return RunSelectDocumentDialog(title, docTypes, selected, 3, CString());
}

int CKestranaApplication::OpenChangeDialog(const CString& key) {
  if (key.IsEmpty()) return 1;
  CString expression;
  if (pdmquote::Fill(expression,
                     L"@(=calldbpproc(\"___ForRela\", \"db=Folder_All_Document ZELKEY=%s ChangeModal\", \"\"))",
                     {Key(key)})) {
    CString ignored;
    m_CallbackHandler.PrepWithModalDialog(ignored, expression);
  }
  return 1;
}

// A cancel is no item: "!" would otherwise reach the caller as the chosen
// item's key.
int CKestranaApplication::SelectItem(const CString& argument, CString& result) {
  result.Empty();
  CString expression;
  if (!pdmquote::Fill(expression, L"#(call SelectItem \"'%s'\")", {Text(argument)})) return 0;
  CString answer;
  m_CallbackHandler.PrepWithModalDialog(answer, expression);
  if (!IsCancelled(answer)) result = answer;
  return 0;
}

BOOL CKestranaApplication::OpenMissingItemDialog() {
  CString answer;
  m_CallbackHandler.PrepWithModalDialog(answer, L"#(call OpenMissingItemDialog)");
  return answer != L"0";
}
