// A registered component saved under the file name the PDM gave it and
// swapped into its parent, and the hand-over's names.
#include "components/ComponentManager.h"
#include "components/ComponentCalls.h"
#include "components/ComponentSite.h"
#include "components/CustomComponentManager.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "ui/base/MessageTexts.h"
#include "ui/base/MsgBox.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

// Parts and assemblies expose their component definition under different ids, so the document type
// has to be known before one is chosen. From the definition on, one id reads the occurrences for
// both kinds.
constexpr DISPID kPartComponentDefinition = 0x5000102;
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kDefinitionOccurrences = 0x4001134;
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kOccurrenceReplace = 0x4001342;
constexpr DISPID kOccurrenceContainingDefinition = 0x4001332;
constexpr DISPID kOccurrenceParent = 0x4001334;
constexpr DISPID kOccurrenceSubOccurrences = 0x4001335;
constexpr DISPID kDocumentSave = 0x3000209;
constexpr DISPID kDocumentModified = 0x3000208;
constexpr DISPID kDocumentSaveAs = 0x300020A;
constexpr DISPID kDocumentFile = 0x300024C;
constexpr DISPID kDocumentKindNumber = 0x300025E;
constexpr DISPID kFileReferences = 0x3012703;
constexpr DISPID kFileReferenceReplace = 0x3012906;
constexpr DISPID kFileManagerFileOperation = 0x300B601;
// A document of this kind is only marked modified: the host writes it
// with its parent.
constexpr LONG kModifiedOnlyKind = 0x10C02;

constexpr IID kPartDocumentInterface = zel::GuidFromString("29F0D463-C114-11D2-B77F-0060B0F159EF");
constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");

using componentcalls::ItemAt;
using componentcalls::PlacedDocument;

// Looks the path up in the application's Documents collection. No open call is made here, so the
// result depends on what the host finds under that name. The pointer is released first, so an
// early failure leaves it empty.
HRESULT OpenDocumentNamed(const CString& path, CComPtr<IDispatch>& document) {
  document.Release();
  CComPtr<IDispatch> documents;
  RETURN_IF_FAILED(hostcall::GetObject(ComponentSite().GetApplication(), hostid::kApplicationDocuments, documents));
  const CComVariant name(path);
  return hostcall::InvokeObject(documents, hostid::kCollectionItemByName, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {name}, document);
}

// The parent file's reference to the child's file, found by its full name.
HRESULT FileReferenceTo(IDispatch* parent, IDispatch* child, CComPtr<IDispatch>& reference) {
  // The reference is looked up by the full name the child has at the moment of the call, so it
  // matters whether a caller saves the child before or after asking.
  CComBSTR childName;
  RETURN_IF_FAILED(hostcall::GetString(child, hostid::kDocumentFullFileName, childName));
  CComPtr<IDispatch> file;
  RETURN_IF_FAILED(hostcall::GetObject(parent, kDocumentFile, file));
  CComPtr<IDispatch> references;
  RETURN_IF_FAILED(hostcall::GetObject(file, kFileReferences, references));
  return hostcall::InvokeObject(references, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {CComVariant(childName)}, reference);
}

// The question whether every occurrence of the component is replaced, and
// its two answers.
constexpr UINT kAllOccurrencesQuestion = 278;
constexpr UINT kAllOccurrencesQuestionDetail = 279;
constexpr UINT kAllOccurrencesLabel = 291;
constexpr UINT kThisOccurrenceLabel = 292;
// A question with Yes and No, No the default button.
constexpr UINT kYesNoDefaultNo = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

// Whether the designer wants another new version beside the highest one
// there is; an empty text, or no box allowed, answers No.
bool AskForVersionBesideHighest(const CString& key, const CString& highest) {
  CString text;
  {
    // The scope object lives only for the text lookup and is destroyed before the message box
    // opens, so the symbol is not left set while the designer thinks about the answer.
    const CPdmSymbolScope revision(theKestranaApp, L"tempREVISION", highest, CString());
    text = theKestranaApp.GetText(L"MSG1756", 1, key);
  }
  if (text.IsEmpty()) return false;
  return CMsgHandler::TheMsgHandler()->ShowMessageBox(text, IDNO, kYesNoDefaultNo, ComponentSite().GetMainWindow()) ==
         IDYES;
}

// Decides whether a freshly saved child also goes through InvokeFileManagerOnFile. Either test is
// enough, and the custom part test runs only when the first one does not answer exactly 1.
bool NeedsFileManager(IDispatch* child) {
  return ComponentSite().IsIComponent(child) == 1 || theCustomComponentManager.IsCustomPart(child) != 0;
}

}  // namespace

// A varigroup member is generated by its manager, which is not given newFileName. For such a child
// a success therefore says nothing about a file of that name; only the SaveAs branch uses it.
HRESULT CComponentManager::SaveUnderNewName(IDispatch* child, const CString& newFileName) {
  if (theVarigroupManager.IsMember(child) == 1) return theVarigroupManager.GenerateMember(child);
  return hostcall::Invoke(child, kDocumentSaveAs, DISPATCH_METHOD, {CComVariant(newFileName), CComVariant(true)},
                          nullptr);
}

// Works in two stages. It first walks the parent's occurrences for one that places the child,
// saves the child if that is still due, and swaps the occurrence. If that stage does not return, a
// parent that holds documents by file reference gets its reference redirected instead.
HRESULT CComponentManager::ReplaceWithRegisteredFile(IDispatch* parent, IDispatch* child, const CString& newFileName,
                                                     CComPtr<IDispatch>& newDocument) {
  // Emptied up front because some successful paths never set it, such as the one that only marks
  // the child modified. A caller has to test the pointer as well as the HRESULT.
  newDocument.Release();
  if (parent == nullptr || child == nullptr || newFileName.IsEmpty()) return E_FAIL;
  LONG parentType = 0;
  RETURN_IF_FAILED(hostcall::GetLong(parent, hostid::kDocumentType, parentType));
  // Interface and definition id are chosen as a pair, because the id is invoked on the interface
  // queried here. Any other document type fails before anything is saved.
  const IID* kindInterface = nullptr;
  DISPID definitionId = 0;
  if (parentType == hostid::kPartDocument) {
    kindInterface = &kPartDocumentInterface;
    definitionId = kPartComponentDefinition;
  } else if (parentType == hostid::kAssemblyDocument) {
    kindInterface = &kAssemblyDocumentInterface;
    definitionId = kAssemblyComponentDefinition;
  } else {
    return E_FAIL;
  }
  CComPtr<IDispatch> kindDocument;
  RETURN_IF_FAILED(parent->QueryInterface(*kindInterface, reinterpret_cast<void**>(&kindDocument)));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(kindDocument, definitionId, definition));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  if (!occurrences) return E_FAIL;

  HRESULT last = S_OK;
  LONG count = 0;
  // Occurrences that cannot be read are skipped without changing this value. When none matches and
  // the parent takes no file references, the result of this count is what the caller gets.
  last = hostcall::GetLong(occurrences, hostid::kCollectionCount, count);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    CComPtr<IDispatch> placed;
    // The match compares raw pointers, so child must be the same interface pointer that
    // PlacedDocument delivers for the occurrence.
    if (FAILED(ItemAt(occurrences, i, occurrence)) || FAILED(PlacedDocument(occurrence, placed)) || placed.p != child)
      continue;
    // The save fires the host's save events, whose handlers may refill the
    // map: the entry is looked up again after it rather than held.
    if (m_RegisteredNames[child].Replaced == 0) {
      LONG kind = 0;
      // If the kind cannot be read, the child is treated as an ordinary document and saved. On the
      // modified-only path Replaced stays 0, so a call for another parent marks the document
      // again.
      if (SUCCEEDED(hostcall::GetLong(child, kDocumentKindNumber, kind)) && kind == kModifiedOnlyKind)
        return hostcall::PutProperty(child, kDocumentModified, CComVariant(true));
      last = SaveUnderNewName(child, newFileName);
      if (FAILED(last)) break;
      // Set before the file manager runs, so that a failure there does not make the next call
      // write the file a second time.
      m_RegisteredNames[child].Replaced = 1;
      if (NeedsFileManager(child) && FAILED(last = InvokeFileManagerOnFile(child))) break;
    }
    // The key belongs to the new file's path, not to the child, and the unlock also runs when an
    // earlier call has already done the save.
    theKestranaApp.ForceUnlockDocument(theKestranaApp.FindKeyByPath(newFileName));
    // A varipiece factory in an assembly is swapped by redirecting the parent's file reference,
    // which is not tied to a single occurrence, so the loop looks for no further match.
    if (parentType == hostid::kAssemblyDocument && theVaripieceManager.IsFactory(child) == 1) {
      last = ReplaceFileReference(parent, child, newFileName, newDocument);
      break;
    }
    // The second argument is the switch that CopyReplaceComponent fills from the designer's answer
    // about all occurrences. It is true here, so a child placed three times needs one call, and
    // the loop can end at the first match.
    last = hostcall::Invoke(occurrence, kOccurrenceReplace, DISPATCH_METHOD,
                            {CComVariant(newFileName), CComVariant(true)}, nullptr);
    if (FAILED(last)) break;
    CComPtr<IDispatch> replaced;
    // The new document is read back through the same occurrence, because child still points to the
    // document that was placed before the swap.
    RETURN_IF_FAILED(PlacedDocument(occurrence, replaced));
    newDocument = replaced;
    return S_OK;
  }

  // Parts that take other documents in, and family members, refer to them
  // by file reference rather than by occurrence.
  if (PartReferencesDocuments(parent) != 1 && theVaripieceManager.IsMember(parent) != 1 &&
      theVarigroupManager.IsMember(parent) != 1)
    return last;
  CComPtr<IDispatch> reference;
  // Fetched before the save, so that the lookup uses the child's name as the parent still records
  // it.
  RETURN_IF_FAILED(FileReferenceTo(parent, child, reference));
  if (m_RegisteredNames[child].Replaced == 0) {
    if (SUCCEEDED(SaveUnderNewName(child, newFileName))) {
      // The entry is fetched only after the save, since the save's event handlers may refill the
      // map and a reference taken earlier could dangle.
      RegisteredName& entry = m_RegisteredNames[child];
      entry.Replaced = 1;
      // From here on GetRegisteredName answers with this file name for the child.
      entry.Name = newFileName;
      // Here the file manager's failure does not stop the swap, unlike in the occurrence loop,
      // where it ends the walk.
      if (NeedsFileManager(child)) IGNORE_RESULT(InvokeFileManagerOnFile(child));
      RETURN_IF_FAILED(
          hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
    }
  } else {
    // The file was already written for another parent, so only this parent's reference is
    // redirected.
    RETURN_IF_FAILED(
        hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
  }
  return OpenDocumentNamed(newFileName, newDocument);
}

// Expects the new file to exist already, since it saves nothing itself. It redirects the parent's
// reference and then hands out the document found under the new name.
HRESULT CComponentManager::ReplaceFileReference(IDispatch* parent, IDispatch* child, const CString& newFileName,
                                                CComPtr<IDispatch>& newDocument) {
  CComPtr<IDispatch> reference;
  RETURN_IF_FAILED(FileReferenceTo(parent, child, reference));
  RETURN_IF_FAILED(
      hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
  return OpenDocumentNamed(newFileName, newDocument);
}

CString CComponentManager::GetRegisteredName(CString& name, IDispatch* document) {
  name.Empty();
  if (document == nullptr) return name;
  // Uses find rather than the index operator, so asking about an unregistered document adds no
  // entry and simply yields an empty name.
  const auto found = m_RegisteredNames.find(CComPtr<IDispatch>(document));
  if (found != m_RegisteredNames.end()) name = found->second.Name;
  return name;
}

// Hands the file manager the document's full name rather than its pointer, so the operation
// concerns the file the document is bound to at that moment. A missing application or file manager
// is E_FAIL, while an unreadable name returns its own error.
HRESULT CComponentManager::InvokeFileManagerOnFile(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  IDispatch* application = ComponentSite().GetApplication();
  if (application == nullptr) return E_FAIL;
  CComPtr<IDispatch> fileManager;
  if (FAILED(hostcall::GetObject(application, hostid::kApplicationFileManager, fileManager)) || !fileManager)
    return E_FAIL;
  CComBSTR name;
  RETURN_IF_FAILED(hostcall::GetString(document, hostid::kDocumentFullFileName, name));
  return hostcall::Invoke(fileManager, kFileManagerFileOperation, DISPATCH_METHOD,
                          {CComVariant(name), CComVariant(static_cast<LONG>(1))}, nullptr);
}

// Accepts only a document that has no key and whose file is not yet written; anything else,
// including an unreadable file state, returns 0. Remembering the same document again overwrites
// its file name.
int CComponentManager::RememberNewDocument(IDispatch* document, const CString& fileName) {
  if (document == nullptr || HasNoKey(document) != 1) return 0;
  int state = kFileWritten;
  if (FAILED(GetFileState(document, state)) || state != kFileNotWritten) return 0;
  m_NewDocuments[CComPtr<IDispatch>(document)] = fileName;
  return 1;
}

// Counts the occurrences in the containing definition that share this occurrence's definition, the
// given one included, so 1 means it is the only placement. The HRESULT is that of the last item
// looked at, and items that cannot be read are not counted.
HRESULT CComponentManager::CountOccurrencesOfDefinition(IDispatch* occurrence, int& count, int stopAtTwo) {
  count = 0;
  if (occurrence == nullptr) return E_POINTER;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition));
  CComPtr<IDispatch> containing;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceContainingDefinition, containing));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(containing, kDefinitionOccurrences, occurrences));
  LONG total = 0;
  HRESULT last = hostcall::GetLong(occurrences, hostid::kCollectionCount, total);
  for (LONG i = 1; i <= total; ++i) {
    CComPtr<IDispatch> other;
    CComPtr<IDispatch> otherDefinition;
    if (FAILED(last = ItemAt(occurrences, i, other)) ||
        FAILED(last = hostcall::GetObject(other, kOccurrenceDefinition, otherDefinition)))
      continue;
    if (otherDefinition.p == definition.p) ++count;
    // Enough for a caller that only asks whether there is more than one: with five placements the
    // count ends at 2 when stopAtTwo is 1, and at 5 otherwise.
    if (stopAtTwo == 1 && count > 1) break;
  }
  return last;
}

// Exchanges an occurrence seen through a subassembly for the one in the subassembly's own
// definition. The occurrence parameter is both input and output. If it is third among the parent's
// suboccurrences, it becomes item 3 of the definition's occurrences.
HRESULT CComponentManager::ResolveNativeOccurrence(IDispatch* parentOccurrence, CComPtr<IDispatch>& occurrence) {
  if (parentOccurrence == nullptr || !occurrence) return E_FAIL;
  CComPtr<IDispatch> subOccurrences;
  RETURN_IF_FAILED(hostcall::GetObject(parentOccurrence, kOccurrenceSubOccurrences, subOccurrences));
  LONG count = 0;
  HRESULT last = hostcall::GetLong(subOccurrences, hostid::kCollectionCount, count);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> seen;
    if (FAILED(last = ItemAt(subOccurrences, i, seen)) || seen.p != occurrence.p) continue;
    // Positions below an occurrence match those in its definition.
    CComPtr<IDispatch> definition;
    RETURN_IF_FAILED(hostcall::GetObject(parentOccurrence, kOccurrenceDefinition, definition));
    CComPtr<IDispatch> natives;
    RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, natives));
    CComPtr<IDispatch> native;
    const HRESULT hr = ItemAt(natives, i, native);
    occurrence = native;
    return hr;
  }
  // An empty occurrence is the sign that nothing matched. The HRESULT can still be a success, so
  // callers have to check both.
  occurrence.Release();
  return last;
}

// The first test that applies decides the reason. A standard part without a key, for example, is
// reported as kReplaceNoKey. The kind that Classify fills in is not used, only its return value.
int CComponentManager::ReplaceRefusal(IDispatch* document, const CString& key) {
  if (key.IsEmpty()) return kReplaceNoKey;
  if (theStdPartManager.GetLibraryNumber(document) != 0) return kReplaceStandardPart;
  int kind = 0;
  if (theVaripieceManager.Classify(document, kind) == 1) return kReplaceVaripiece;
  kind = 0;
  if (theVarigroupManager.Classify(document, kind) == 1) return kReplaceVarigroup;
  if (componentcalls::FindSpecialManager(document) != nullptr) return kReplaceSpecialDocument;
  if (!ComponentSite().DocumentFileExists(document)) return kReplaceFileMissing;
  return kReplaceNoReason;
}

// An empty result means that nothing is to be replaced. A reason is set only where there is one to
// report; a declined question leaves it as the caller set it.
CString CComponentManager::NewFileForReplacement(const CString& key, int mode, int& reason) {
  CString newFile;
  if (mode == kReplaceNewestVersion) {
    newFile = theKestranaApp.FindCurrentRevision(key);
    // This test has to stay ahead of the "0" case, which also empties newFile. Otherwise a
    // document that is already the newest version would be reported as having none.
    if (newFile.IsEmpty()) reason = kReplaceNoNewestVersion;
    // "0": the document is the newest version already.
    if (newFile == L"0") newFile.Empty();
    return newFile;
  }
  if (mode == kReplaceNewVersion) {
    if (!theKestranaApp.IsStatusForNewVersion(key)) {
      reason = kReplaceNoNewVersionStatus;
      return newFile;
    }
    const CString highest = theKestranaApp.GetHighestVersion(key);
    // Without a highest version there is nothing to ask about, and the copy dialog opens directly.
    if (!highest.IsEmpty() && !AskForVersionBesideHighest(key, highest)) return newFile;
    return RunPDMCopyDialog(newFile, key, 1);
  }
  return RunPDMCopyDialog(newFile, key, 0);
}

// Runs all refusals and dialogs before the host is asked to replace anything. Up to that call
// every exit leaves the assembly as it was.
HRESULT CComponentManager::CopyReplaceComponent(IDispatch* occurrence, int mode, int& reason) {
  reason = kReplaceNoReason;
  if (occurrence == nullptr) return E_POINTER;
  CComPtr<IDispatch> document;
  RETURN_IF_FAILED(PlacedDocument(occurrence, document));
  IComponentSite& core = ComponentSite();
  const CString key = core.GetKeyForDocument(document);
  const int refusal = ReplaceRefusal(document, key);
  if (refusal != kReplaceNoReason) {
    reason = refusal;
    return E_FAIL;
  }

  // An occurrence picked inside a subassembly is replaced in the
  // subassembly's own definition.
  CComPtr<IDispatch> parentOccurrence;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceParent, parentOccurrence));
  // Two occurrences are kept apart from here: replaced is the one that gets swapped, while
  // occurrence stays the picked one and later leads to the new document.
  CComPtr<IDispatch> replaced = occurrence;
  if (parentOccurrence) {
    const HRESULT hr = ResolveNativeOccurrence(parentOccurrence, replaced);
    // Nothing found is no success: nothing is replaced.
    if (FAILED(hr) || !replaced) return FAILED(hr) ? hr : E_FAIL;
  }

  const CString newFile = NewFileForReplacement(key, mode, reason);
  // The reason tells the cases apart: if it is still kReplaceNoReason, there was no error to
  // explain, for instance because the document is the newest version already.
  if (newFile.IsEmpty()) return E_FAIL;

  bool all = false;
  int count = 0;
  // Counted for the resolved occurrence, so inside a subassembly its own placements decide. If the
  // count fails, no question is asked and only this occurrence is replaced.
  if (SUCCEEDED(CountOccurrencesOfDefinition(replaced, count, 1)) && count >= 2) {
    CString question;
    question.Format(L"%s\n%s", static_cast<const wchar_t*>(ui::ReadMessageText(kAllOccurrencesQuestion)),
                    static_cast<const wchar_t*>(ui::ReadMessageText(kAllOccurrencesQuestionDetail)));
    CMsgBox box(nullptr);
    box.SetTwoButtonMessage(question, kAllOccurrencesLabel, kThisOccurrenceLabel);
    IGNORE_RESULT(box.DoModal());
    // Any answer other than IDYES means this occurrence only; the box offers no way to call off
    // the replacement.
    all = box.GetAnswer() == IDYES;
  }
  const HRESULT result = hostcall::Invoke(replaced, kOccurrenceReplace, DISPATCH_METHOD,
                                          {CComVariant(newFile), CComVariant(all)}, nullptr);
  if (FAILED(result)) return result;

  CComPtr<IDispatch> newDocument;
  // The swap is done by now, so nothing that fails from here on changes the result.
  if (FAILED(PlacedDocument(occurrence, newDocument))) return result;
  const CString newKey = core.GetKeyForDocument(newDocument);
  if (core.CheckWritePermission(newDocument, newKey, L"CComponentManager::CopyReplaceComponent()") == TRUE) {
    // Properties and display names are updated before the save so that the written file contains
    // them.
    IGNORE_RESULT(core.UpdateProperties(newDocument, 0));
    IGNORE_RESULT(core.UpdateDisplayNames(newDocument, 0));
    IGNORE_RESULT(hostcall::Invoke(newDocument, kDocumentSave, DISPATCH_METHOD, {}, nullptr));
  }
  return result;
}
