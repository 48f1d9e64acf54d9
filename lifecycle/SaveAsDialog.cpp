// The save-as, save-copy and export dialog: the PDM makes the new document
// record and names its file, which the host then saves under; the special
// host commands, drawings, markups, attachments and secondary documents take
// their own roads.
#include <algorithm>

#include "components/ComponentManager.h"
#include "components/CustomComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/ModalWindowGuard.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/ActiveCommand.h"
#include "lifecycle/DialogHooks.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/base/PressButtonHook.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"
#include "transfer/PropertyManager.h"

namespace {

constexpr DISPID kNameValueMapValue = 0x3004C02;
constexpr DISPID kDwgDrawing = 0x7000114;
constexpr DISPID kSaveDrawingCopy = 0x7000115;
// The IID that QueryInterface asks for to tell a drawing from other documents; the pointer it
// yields also takes the two drawing DISPIDs above.
constexpr IID kDrawingInterface = zel::GuidFromString("29F0D467-C114-11D2-B77F-0060B0F159EF");
constexpr wchar_t kNewDocumentSheet[] = L"NewDocumentInKESTRANA";
constexpr wchar_t kExportFileName[] = L"AttTemp.xxx";
constexpr int kCaptionSlot = 3;
constexpr UINT kInformation = 0x40;
constexpr UINT kYesNoQuestion = 0x24;
constexpr UINT kExclamation = 0x30;

// The document the context names as "TopLevelDocument", or null.
CComPtr<IDispatch> TopLevelDocumentOf(IDispatch* context) {
  CComPtr<IDispatch> document;
  if (context == nullptr) return document;
  CComVariant value;
  CComVariant name(L"TopLevelDocument");
  // A failed call, a value that is no object and a null object all count as no document, so
  // callers need only test for null.
  if (FAILED(hostcall::Invoke(context, kNameValueMapValue, DISPATCH_PROPERTYGET, {name}, &value)) ||
      value.vt != VT_DISPATCH || value.pdispVal == nullptr)
    return document;
  // The query takes its own reference, so the document outlives the variant, which drops its
  // reference on return. An object that is no host document gives null.
  CComPtr<IHostDocument> hostDocument;
  if (SUCCEEDED(value.pdispVal->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&hostDocument))))
    document = hostDocument;
  return document;
}

// A plain substring test that minds letter case: "VB" is found in "RULEKITVB" as well.
bool Contains(const CString& text, const wchar_t* part) { return text.Find(part) >= 0; }

bool EndsWithNoCase(const CString& text, const wchar_t* ending) {
  // The ending has to fit exactly: for "a.dwfx" and ".dwf" the last four characters are "dwfx",
  // which differ, so .dwfx needs a test of its own.
  const int length = static_cast<int>(wcslen(ending));
  return text.GetLength() >= length && text.Right(length).CompareNoCase(ending) == 0;
}

CString EvaluatedText(int number, const CString& key) {
  CString text;
  CAddInCore::GetInstance()->GetMessageText(text, number, TRUE, key);
  return text;
}

void Show(const CString& text, UINT icon) {
  CMsgHandler::TheMsgHandler()->ShowMessage(text, icon, theHostAppHelper.GetMainWindow());
}

void SetFileName(BSTR* fileName, const CString& name) {
  // The string belongs to the host's in-out argument, so the old one is freed before it is
  // replaced. AllocSysString makes a copy, which lets the caller's CString go and allows a second
  // call with a corrected name.
  SysFreeString(*fileName);
  *fileName = name.AllocSysString();
}

// A road that hands the PDM's file straight to the host: its failure lets
// the host show its dialog, an empty name (the designer left the PDM's
// dialog) cancels.
LONG CodeOfDirectRoad(int result, const CString& newFile) {
  if (result != 0) return CZELDFileUIEvents::kNotHandled;
  return newFile.IsEmpty() ? CZELDFileUIEvents::kCancel : CZELDFileUIEvents::kHandled;
}

// What the source document is to the PDM's new record.
struct SourceKinds {
  // At most one of the two factory flags is true, because KindsOf asks about a varigroup only when
  // the document is no varipiece factory.
  bool varipieceFactory = false;
  bool varigroupFactory = false;
  CComPtr<IDispatch> drawing;  // the drawing interface of a drawing
  // Can be true only when drawing is set, as the question is put to that interface.
  bool dwg = false;
};

SourceKinds KindsOf(IDispatch* source) {
  SourceKinds kinds;
  if (source == nullptr) return kinds;
  int kind = 0;
  kinds.varipieceFactory = theVaripieceManager.Classify(source, kind) != 0 && kind == 1;
  // Reset so that a 1 left by the varipiece question can't pass for the varigroup's answer.
  kind = 0;
  kinds.varigroupFactory = !kinds.varipieceFactory && theVarigroupManager.Classify(source, kind) != 0 && kind == 1;
  if (SUCCEEDED(source->QueryInterface(kDrawingInterface, reinterpret_cast<void**>(&kinds.drawing))) && kinds.drawing) {
    VARIANT_BOOL dwg = VARIANT_FALSE;
    kinds.dwg = SUCCEEDED(hostcall::GetBool(kinds.drawing, kDwgDrawing, dwg)) && dwg != VARIANT_FALSE;
  }
  return kinds;
}

CString FileTypeOf(const SourceKinds& kinds) {
  // The factory kinds win over the drawing kinds. A source that is none of these, or no source at
  // all, gives an empty type.
  if (kinds.varipieceFactory) return L"VARIPIECE";
  if (kinds.varigroupFactory) return L"VARIGROUP";
  if (kinds.drawing) return kinds.dwg ? L"CRVDWG" : L"QDW";
  return CString();
}

}  // namespace

// The outcome travels in the handling code: kHandled gives the host the name in fileName,
// kNotHandled leaves it to its own dialog, kCancel drops the save. Special commands are settled
// first, then the questions about the source document, then one branch chosen by type or command
// has the PDM make the record. A branch either answers at once through answerDirectly or falls
// through to the common ending, which sets the type, lock, name and key.
HRESULT CZELDFileUIEvents::OnFileSaveAsDialog(VARIANT fileTypes, VARIANT_BOOL saveCopyAs, LONG parentWindow,
                                              BSTR* fileName, IDispatch* context, LONG* handlingCode) {
  if (fileName == nullptr || handlingCode == nullptr) return E_POINTER;
  // A lost connection is only logged here; the dialog goes on, and the later PDM calls report
  // their own failures.
  if (theKestranaApp.CheckConnection(1, 0, 0) < 0) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo,
                                             L"connection lost and connect to kestrana in backgroud:'%s'",
                                             static_cast<const wchar_t*>(CString(*fileName)));
  }
  if (g_bButtonPressed == 1) {
    *handlingCode = CreateVaripieceMember(fileName);
    return S_OK;
  }
  CAddInCore* core = CAddInCore::GetInstance();
  IDispatch* application = core->GetApplication();
  if (application == nullptr) return E_POINTER;
  // Only a plain array of strings is taken; with anything else the type list is built from null
  // filters.
  SAFEARRAY* filters = (fileTypes.vt == (VT_ARRAY | VT_BSTR)) ? fileTypes.parray : nullptr;
  const HWND parent = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentWindow));
  const bool copy = saveCopyAs != VARIANT_FALSE;

  CString command;
  const bool commandKnown = filedialog::ReadActiveCommand(application, command);
  CString types;
  if (commandKnown) {
    IGNORE_RESULT(BuildDocTypeList(filters, types, FALSE, kExcludedOnOpen, 0));
    // The whole list must be the one type, so a list that offers several types doesn't count as a
    // model.
    const bool modelTypes = types == L"QPT" || types == L"QAM";
    if (command.CompareNoCase(L"InteractionEvents") == 0 && types == L"QPT") {
      *handlingCode = kNotHandled;
      return S_OK;
    }
    // These commands need the context to name a document when a part or assembly is saved. The
    // active document is not used in its place, since that fallback comes only further down.
    if ((command.Left(3) == L"AFG" || command.CompareNoCase(L"AppSelectNorthwestArrowCmd") == 0) && modelTypes &&
        !TopLevelDocumentOf(context)) {
      Show(theKestranaApp.GetText(L"CRVT688", 1, CString()), 0);
      *handlingCode = kCancel;
      return S_OK;
    }
    const bool makePart = command.CompareNoCase(L"PartMakePartCmd") == 0;
    if (makePart || command.CompareNoCase(L"PartMakeComponentsCmd") == 0) {
      // PartMakePartCmd has a text each for QPT and QAM. Every other case, PartMakeComponentsCmd
      // with QPT included, gets CRVT664.
      const wchar_t* text = makePart && types == L"QPT"   ? L"CRVT667"
                            : makePart && types == L"QAM" ? L"CRVT668"
                                                          : L"CRVT664";
      Show(theKestranaApp.GetText(text, 1, CString()), kInformation);
      *handlingCode = kCancel;
      return S_OK;
    }
  }

  if (m_pPendingExportCommand != nullptr) {
    // The export-attachment command saves through the host's own dialog,
    // under a temporary name in the workspace that the hook forces in.
    m_pPendingExportCommand = nullptr;
    IGNORE_RESULT(InstallSaveAsDialogHook());
    // The file of the previous export has to go before its path is overwritten below, as nothing
    // here would know it afterwards.
    if (!g_strForcedSaveFileName.IsEmpty()) DeleteFileW(g_strForcedSaveFileName);
    // The name is joined without a separator, so the workspace path must end in one.
    g_strForcedSaveFileName = theKestranaApp.GetWorkspacePath() + kExportFileName;
    *handlingCode = kNotHandled;
    return S_OK;
  }

  CComPtr<IDispatch> source = TopLevelDocumentOf(context);
  // Source may still be null after this, which is why the uses below test it.
  if (!source) IGNORE_RESULT(core->GetActiveEditDocument(source));
  const CString key = source ? core->GetKeyForDocument(source) : CString();
  // The question comes only when the PDM denies the write right and the file isn't writable
  // either. Without a source or a key there is no right to ask about, and the dialog goes on.
  if (source && !key.IsEmpty() && !theKestranaApp.HasWriteRight(key) &&
      !theHostAppHelper.IsDocumentFileWritable(source)) {
    CString question;
    question.Format(L"%s\n%s", static_cast<const wchar_t*>(EvaluatedText(538, key)),
                    static_cast<const wchar_t*>(EvaluatedText(539, CString())));
    if (CMsgHandler::TheMsgHandler()->ShowMessageBox(question, IDNO, kYesNoQuestion,
                                                     theHostAppHelper.GetMainWindow()) == IDNO) {
      *handlingCode = kCancel;
      return S_OK;
    }
  }

  *handlingCode = RunPreSelectionDialog(248, parent);
  // From here on the code is kHandled. The common ending relies on that: it writes only the other
  // outcomes and leaves this one standing.
  if (*handlingCode != kHandled) return S_OK;

  // Made after the pre-selection dialog has closed, and held until the function returns by
  // whichever way.
  CModalWindowGuard guard;
  // Built again because the first list exists only when the active command could be read.
  IGNORE_RESULT(BuildDocTypeList(filters, types, FALSE, kExcludedOnOpen, 0));
  if (types == L"QDE") {
    *handlingCode = kNotHandled;
    return S_OK;
  }

  CStringList fields;
  const SourceKinds kinds = KindsOf(source);
  if (source) IGNORE_RESULT(thePropertyManager.BuildFieldList(source, kNewDocumentSheet, &fields, 1));
  CString fileType = FileTypeOf(kinds);
  // Only an original drawing is narrowed; a copy may still choose among all the types offered.
  if (!copy && kinds.drawing) {
    CString fullName;
    IGNORE_RESULT(hostcall::GetText(source, hostid::kDocumentFullFileName, fullName));
    // A drawing without a file yet is offered just its own kind.
    if (fullName.IsEmpty()) {
      types = kinds.dwg ? L"DTY:CRVDWG" : L"DTY:QDW";
    } else if (const int dwg = types.Find(L"DWG "); dwg >= 0) {
      // Takes out the entry with its blank: "DWG QDW" becomes "QDW".
      types.Delete(dwg, 4);
    }
  }

  CString newFile;
  int result = 0;
  bool ordinary = false;
  // The PDM call is the argument, so it has run and filled newFile before this body reads it.
  // fileName changes only on kHandled, and the lock, file type and key work of the common ending
  // is skipped.
  const auto answerDirectly = [&](int made) {
    *handlingCode = CodeOfDirectRoad(made, newFile);
    if (*handlingCode == kHandled) SetFileName(fileName, newFile);
    IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
    return S_OK;
  };
  if (Contains(types, L"TXT") || Contains(types, L"RULEKITVB") || Contains(types, L"VB")) {
    fields.AddTail(L"SHORT_DESC=");
    result = theKestranaApp.NewDocument(types, newFile, &fields, 1, fileType);
  } else if (command == L"AssemblyBonusTools_AddPartCmd" || command == L"AssemblyBonusTools_AddAssemblyCmd" ||
             command == L"AssemblyBonusTools_DeriveComponentCmd") {
    // The new component's record gets an empty field list, so no property of the source document
    // goes into it.
    CStringList none;
    return answerDirectly(theKestranaApp.NewDocument(L"DTY:" + types, newFile, &none, 1, CString()));
  } else if (command == L"AssemblyBonusTools_SaveAndReplaceComponentCmd") {
    CComPtr<IDispatch> component;
    RETURN_IF_FAILED(theComponentManager.GetSelectedComponentDocument(component));
    CString kindText;
    // The call's answer decides, not the text: a special kind may come with an empty text, and the
    // message then ends after its first sentence.
    if (component && core->GetComponentKindText(component, kindText)) {
      // A component of a special kind is not copied.
      CString text;
      core->GetMessageText(text, 502, FALSE, CString());
      CString message;
      if (kindText.IsEmpty()) {
        message.Format(L"%s.", static_cast<const wchar_t*>(text));
      } else {
        message.Format(L"%s,\n%s", static_cast<const wchar_t*>(text), static_cast<const wchar_t*>(kindText));
      }
      CString caption;
      core->GetString(caption, kCaptionSlot);
      MessageBoxW(theHostAppHelper.GetMainWindow(), message, caption, MB_OK | kInformation);
      *handlingCode = kCancel;
      return S_OK;
    }
    const CString componentKey = component ? core->GetKeyForDocument(component) : CString();
    return answerDirectly(theKestranaApp.CopyDocument(componentKey, 0, newFile, 1));
  } else if (command == L"AEC_Exchange_Command_Export") {
    return answerDirectly(theKestranaApp.NewDocument(L"DTY:A", newFile, &fields, 1, L"DWG"));
  } else if (command == L"AEC_Exchange:Command:ShareDesignPackage") {
    return answerDirectly(theKestranaApp.NewDocument(types, newFile, &fields, 1, L"BRVN"));
  } else if (Contains(types, L"XML")) {
    // An attachment hangs on the source document's record, so without a key there is nothing to
    // attach it to.
    if (key.IsEmpty()) {
      CString text;
      core->GetMessageText(text, 320, FALSE, CString());
      CString caption;
      core->GetString(caption, kCaptionSlot);
      MessageBoxW(parent, text, caption, MB_OK | kExclamation);
      *handlingCode = kCancel;
      return S_OK;
    }
    static const wchar_t* const kDesignAccelerators[] = {L"FDBoltConButton", L"FDShaftButton", L"FDGearSpurButton",
                                                         L"FDVBeltsButton", L"FDCamDiscButton"};
    if (std::any_of(std::begin(kDesignAccelerators), std::end(kDesignAccelerators),
                    [&](const wchar_t* name) { return command == name; }))
      fields.RemoveAll();
    // The extension is set before the attachment is made, and the other attachment branches keep
    // the same order.
    theKestranaApp.SetNewFileExtension(types);
    result = theKestranaApp.NewAttachment(types, newFile, &fields, 1, fileType, key);
  } else if (Contains(types, L"RTD")) {
    theKestranaApp.SetNewFileExtension(types);
    const CString description = theKestranaApp.GetDocumentValue(key, L"#SHORT_DESC #(SYSDATE:D10)");
    // The PDM's answer is outside text: the field-entry form keeps it one value.
    if (!description.IsEmpty()) fields.AddTail(pdmquote::FieldEntry(L"SHORT_DESC", description));
    result = theKestranaApp.NewAttachment(types, newFile, &fields, 1, fileType, key);
    IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  } else if (!Contains(types, L"QAA") && !Contains(types, L"AVI") && !Contains(types, L"LST") &&
             !Contains(types, L"DSDB")) {
    if (command == L"AppSelectNorthwestArrowCmd" && types.Left(3) == L"DWF") {
      // Lowered in a copy, so that types keeps its own spelling.
      CString lower = types;
      lower.MakeLower();
      theKestranaApp.SetNewFileExtension(lower);
      result = CFileDialogState::GetInstance()->NewMarkupAttachment(L"DWF_MARKUP", newFile, fields, fileType);
    } else {
      // Marks the one road on which the source document may take over the new record's key, or the
      // copy flag is set, in the common ending.
      ordinary = true;
      result = theKestranaApp.NewDocument(types, newFile, &fields, 1, fileType);
    }
  } else {
    // QAA, AVI, LST and DSDB arrive here, since the condition above excludes them.
    theKestranaApp.SetNewFileExtension(types);
    result = theSecondaryDocumentHelper.CreateSecondaryDocument(newFile, types, &fields, 1, key);
    if (result == 0 && source) {
      const CString newKey = theKestranaApp.FindKeyByPath(newFile);
      // Counts the secondary document under the source's entry by its PDM key; a file whose key
      // isn't found is left out.
      if (!newKey.IsEmpty()) ++theDocumentInfoMap[source].m_SecondaryKeys[newKey];
    }
  }

  if (result != 0) {
    *handlingCode = kNotHandled;
  } else if (newFile.IsEmpty()) {
    *handlingCode = kCancel;
  } else {
    // Looked up by the full path from the PDM, before name may change to the document name.
    const CString newKey = theKestranaApp.FindKeyByPath(newFile);
    // A new drawing is locked only when the right is there, locking is allowed and nobody holds
    // the lock already.
    if (kinds.drawing && theKestranaApp.HasStaticRight(newKey, L"L") && theKestranaApp.IsLockAllowed() &&
        theKestranaApp.GetLockUser(newKey).IsEmpty())
      IGNORE_RESULT(theKestranaApp.LockDocument(newKey));
    const bool dwfOrDwg =
        EndsWithNoCase(newFile, L".dwf") || EndsWithNoCase(newFile, L".dwfx") || EndsWithNoCase(newFile, L".dwg");
    // Stays empty for other endings, so the CRVDWG test below can hold only for these three.
    const CString pdmType = dwfOrDwg ? theKestranaApp.GetFileType(newKey) : CString();
    CString name = newFile;
    const bool part = EndsWithNoCase(newFile, L".qpt");
    if (part || EndsWithNoCase(newFile, L".qam")) {
      // Each factory flag counts only for its own ending: a varipiece factory saved as .qam is
      // recorded as QAM.
      theKestranaApp.SetFileType(newKey, part ? (kinds.varipieceFactory ? L"VARIPIECE" : L"QPT")
                                              : (kinds.varigroupFactory ? L"VARIGROUP" : L"QAM"));
      // Without a name from the PDM the file keeps the one the PDM made.
      const CString documentName = theKestranaApp.GetDocumentName(newKey);
      if (!documentName.IsEmpty()) name = documentName;
    }
    SetFileName(fileName, name);
    if (copy && pdmType == L"CRVDWG" && kinds.drawing) {
      // Set before the copy is written, because UpdateCopyProperties tests it after the write. The
      // drawing saves the copy itself, and kCancel then keeps the host from saving again.
      CSaveDocumentHandler::GetInstance()->SetUpdateCopyFlag(1);
      CComVariant copyName(name);
      CComVariant always(true);
      IGNORE_RESULT(hostcall::Invoke(kinds.drawing, kSaveDrawingCopy, DISPATCH_METHOD, {copyName, always}, nullptr));
      *handlingCode = kCancel;
    } else if (*handlingCode != kCancel && ordinary) {
      if (!copy && !newKey.IsEmpty()) {
        // The save events that follow work with the new document.
        core->SetKeyForDocument(source, newKey);
        IGNORE_RESULT(thePropertyManager.UpdateProperties(source, 0));
        IGNORE_RESULT(thePropertyManager.UpdateDisplayNames(source, 0));
        const CString current = core->GetKeyForDocument(source);
        if (!current.IsEmpty()) core->SetKeyForDocument(source, current);
      } else if (copy) {
        // A copy leaves the source its own key; only the flag tells the later save step to update
        // the copy's properties.
        CSaveDocumentHandler::GetInstance()->SetUpdateCopyFlag(1);
      }
    }
    // With no dot ReverseFind gives -1, so Mid starts at 0 and the whole name is compared.
    const CString extension = name.Mid(name.ReverseFind(L'.') + 1);
    static const wchar_t* const kLowerCaseExtensions[] = {L"xml", L"bmp", L"gif", L"png", L"tiff"};
    if (std::any_of(std::begin(kLowerCaseExtensions), std::end(kLowerCaseExtensions),
                    [&](const wchar_t* lower) { return extension.CompareNoCase(lower) == 0; })) {
      CString lower = extension;
      lower.MakeLower();
      name.Replace(extension, lower);
      // The host's string still holds the old letter case from the first call, so it is replaced
      // again.
      SetFileName(fileName, name);
    }
  }
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  return S_OK;
}
