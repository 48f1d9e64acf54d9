// Components that host commands make on their own (copying, mirroring,
// part-making from a layout, substitutes, placing, assembly copy): the
// documents that existed before the command are recorded, the ones it made
// are found afterwards and handed over to the PDM, each under the file name
// the PDM chose; the save pipeline's hand-over of new components and its
// questions; the documents behind the current selection.
#include <io.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "components/ComponentCalls.h"
#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/DocumentInfoMap.h"
#include "components/SpecialComponentManagers.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "ui/base/TransferModeDialogs.h"
#include "zel/guid.h"
#include "zel/result.h"

using componentcalls::DefinitionDocument;
using componentcalls::ItemAt;
using componentcalls::PlacedDocument;
using componentcalls::TransferBracket;

namespace {

// The host is called late-bound by these numbers, so the compiler cannot check them; a wrong one
// shows only when the call runs.
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kDefinitionOccurrences = 0x4001134;
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kOccurrenceMatrix = 0x4001336;
constexpr DISPID kOccurrenceDelete = 0x4001341;
constexpr DISPID kOccurrencesAddFromDefinition = 0x4001632;
constexpr DISPID kDocumentSelectSet = 0x300023A;
// The values that an occurrence added again takes over, in the order they
// are put on it; the last belongs to the occurrences of assemblies only.
constexpr DISPID kCopiedFlags[] = {0x4001340, 0x400133D, 0x400133E};
constexpr DISPID kOccurrenceIntegerProperty = 0x4001355;
constexpr DISPID kOccurrenceAssemblyFlag = 0x4001359;

// QueryInterface with these IIDs tells what kind of object the host handed out. The resulting
// pointer is kept as an IDispatch, so an IID put here must belong to an interface derived from
// IDispatch.
constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");
constexpr IID kOccurrenceInterface = zel::GuidFromString("5DF86020-6B16-11D3-B794-0060B0F159EF");
constexpr IID kOccurrenceProxyInterface = zel::GuidFromString("46AEA719-4302-11D4-B7AB-0060B0F159EF");
constexpr IID kComponentDefinitionInterface = zel::GuidFromString("5DF8601E-6B16-11D3-B794-0060B0F159EF");

// The key as the document's record holds it: no resolution, no new record.
CString CachedKey(IDispatch* document) {
  // A document without a record and a record without the field both give an empty string. Using
  // find rather than operator[] keeps the look-up from inserting an entry.
  const auto record = theDocumentInfoMap.find(document);
  if (record == theDocumentInfoMap.end()) return CString();
  const auto key = record->second.m_Info.m_Fields.find(L"ZELKEY");
  return key == record->second.m_Info.m_Fields.end() ? CString() : key->second;
}

// The answer of a transfer question: OK and Always hand over, Always also
// from now on without asking; Cancel not; a dialog that could not run
// hands over.
template <class Dialog, class Remember>
int AnswerOf(Dialog& dialog, Remember rememberAlways) {
  // Results other than IDCANCEL and IDOK, such as the -1 of a failed DoModal, reach the final 1.
  // The choice is remembered on IDOK alone, so a dialog that failed to open cannot change the
  // stored mode.
  const INT_PTR result = dialog.DoModal();
  if (result == IDCANCEL) return 0;
  if (result == IDOK && dialog.IsAlways()) rememberAlways();
  return 1;
}

// An occurrence of the document as it stood, with what its replacement
// takes over; a value that could not be read is not put.
struct RecordedOccurrence {
  CComPtr<IDispatch> occurrence;
  CComPtr<IDispatch> definition;
  // Definition and matrix are the two arguments of the later add, so an occurrence without a
  // matrix cannot be replaced.
  CComPtr<IDispatch> matrix;
  // Runs parallel to kCopiedFlags: flags[i] holds the value of kCopiedFlags[i]. An empty optional
  // means unread, which differs from a value read as false.
  std::optional<VARIANT_BOOL> flags[std::size(kCopiedFlags)];
  std::optional<LONG> integerProperty;
  std::optional<VARIANT_BOOL> assemblyFlag;
};

// Reads on after a failure, and each read overwrites the result of the one before: the returned
// HRESULT is that of the integer property. A missing matrix therefore shows only as a null
// recorded.matrix, which ReplaceOccurrences tests itself.
HRESULT RecordOccurrence(IDispatch* occurrence, IDispatch* definition, bool ofAssembly, RecordedOccurrence& recorded) {
  recorded.occurrence = occurrence;
  recorded.definition = definition;
  HRESULT last = hostcall::GetObject(occurrence, kOccurrenceMatrix, recorded.matrix);
  for (std::size_t i = 0; i < std::size(kCopiedFlags); ++i) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (SUCCEEDED(last = hostcall::GetBool(occurrence, kCopiedFlags[i], flag))) recorded.flags[i] = flag;
  }
  if (ofAssembly) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (SUCCEEDED(last = hostcall::GetBool(occurrence, kOccurrenceAssemblyFlag, flag))) recorded.assemblyFlag = flag;
  }
  LONG value = 0;
  if (SUCCEEDED(last = hostcall::GetLong(occurrence, kOccurrenceIntegerProperty, value)))
    recorded.integerProperty = value;
  return last;
}

HRESULT PutRecordedValues(IDispatch* added, const RecordedOccurrence& recorded) {
  HRESULT last = S_OK;
  for (std::size_t i = 0; i < std::size(kCopiedFlags); ++i) {
    // VARIANT_BOOL is a short, and CComVariant would turn a short into VT_I2; the comparison with
    // 0 makes a C++ bool, so the property receives a VT_BOOL.
    if (recorded.flags[i]) last = hostcall::PutProperty(added, kCopiedFlags[i], CComVariant(*recorded.flags[i] != 0));
  }
  if (recorded.integerProperty)
    last = hostcall::PutProperty(added, kOccurrenceIntegerProperty, CComVariant(*recorded.integerProperty));
  if (recorded.assemblyFlag)
    last = hostcall::PutProperty(added, kOccurrenceAssemblyFlag, CComVariant(*recorded.assemblyFlag != 0));
  return last;
}

// An unreadable current name stays empty and so differs from any non-empty name. Callers therefore
// rule out an empty new name before they ask. Case is ignored, as Windows does for file names.
bool DiffersFromFullFileName(IDispatch* document, const CString& name) {
  CString current;
  IGNORE_RESULT(hostcall::GetText(document, hostid::kDocumentFullFileName, current));
  return name.CompareNoCase(current) != 0;
}

}  // namespace

ULONGLONG CComponentManager::CollectNewDocuments(IDispatch* document, DocumentList& documents) {
  documents.clear();
  DocumentList gathered;
  ComponentSite().CollectReferencedDocuments(document, gathered);
  for (const CComPtr<IDispatch>& found : gathered) {
    // Starts as written, so a document whose state cannot be read is not taken for a new one.
    int state = kFileWritten;
    if (SUCCEEDED(GetFileState(found, state)) && state == kFileNotWritten) documents.push_back(found);
  }
  return documents.size();
}

// Works from the document being edited. A return of 0 covers both no edited document and nothing
// found. The map is emptied first, so a failed call also discards an earlier snapshot held in it.
ULONGLONG CComponentManager::CollectNewDocumentsWithoutKey(DocumentNames& documents) {
  documents.clear();
  CComPtr<IDispatch> edited;
  if (FAILED(ComponentSite().GetActiveEditDocument(edited)) || !edited) return 0;
  DocumentList found;
  CollectNewDocuments(edited, found);
  for (const CComPtr<IDispatch>& document : found) {
    CString name;
    // The name is stored as it stands now; a document that cannot give one is left out of the map
    // and of the count.
    if (FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, name))) continue;
    if (HasNoKey(document) == 1) documents[document] = name;
  }
  return documents.size();
}

ULONGLONG CComponentManager::CollectSavedComponents(DocumentNames& documents) {
  documents.clear();
  CComPtr<IDispatch> edited;
  if (FAILED(ComponentSite().GetActiveEditDocument(edited)) || !edited) return 0;
  if (CollectComponentsWithoutKey(edited) == 0) return 0;
  for (const auto& entry : m_RegisteredNames) {
    CString name;
    if (FAILED(hostcall::GetText(entry.first, hostid::kDocumentFullFileName, name))) continue;
    // The default is the reverse of the one in CollectNewDocuments, for the same reason: a state
    // that cannot be read must not put the document into the result.
    int state = kFileNotWritten;
    if (SUCCEEDED(GetFileState(entry.first, state)) && state == kFileWritten) documents[entry.first] = name;
  }
  return documents.size();
}

// Takes the snapshot before the host command runs, and its two readers use it in opposite ways:
// TransferCopiedComponents skips the documents in it as sources, while TransferLayoutComponents
// hands over exactly these. Taken after a copy command, it would contain the copies too and none
// would be transferred.
ULONGLONG CComponentManager::RecordNewDocumentsWithoutKey() { return CollectNewDocumentsWithoutKey(m_NewDocuments); }

// The counterpart for components already written to disk; TransferUnknownSavedComponents passes
// over whatever is in this snapshot.
ULONGLONG CComponentManager::RecordSavedComponents() { return CollectSavedComponents(m_SavedComponents); }

// Answers -1 when there is nothing to ask about, 0 for no and 1 for yes. A stored mode of 0 or 1
// settles it without a dialog; any other value asks, and Always stores 1.
int CComponentManager::AskTransferNewComponents() {
  DocumentNames found;
  if (CollectNewDocumentsWithoutKey(found) == 0) return -1;
  const int mode = theKestranaApp.GetTransferComponentsMode();
  if (mode == 0 || mode == 1) return mode;
  CTransferModeDialog dialog;
  return AnswerOf(dialog, [] { theKestranaApp.SetTransferComponentsMode(1); });
}

int CComponentManager::AskTransferCopiedComponents() {
  LONGLONG candidates = 0;
  // TransferComponentsAfterCommand sets this flag to 1 around its question, and the count then
  // comes from the component site. Otherwise the keyless new documents are collected afresh. Both
  // counts end in a signed variable, so the test below also catches negative ones.
  if (m_bOnlyNew != 1) {
    DocumentNames found;
    candidates = static_cast<LONGLONG>(CollectNewDocumentsWithoutKey(found));
  } else {
    candidates = ComponentSite().GetNewDocumentCount();
  }
  // Fewer keyless documents than before the command: none was added.
  if (candidates <= 0) return -1;
  const int mode = theKestranaApp.GetTransferCopiedComponentsMode();
  if (mode == 0 || mode == 1) return mode;
  CTransferCopyModeDialog dialog;
  return AnswerOf(dialog, [] { theKestranaApp.SetTransferCopiedComponentsMode(1); });
}

// Asks nothing itself; the question belongs to AskTransferNewComponents. The documents are
// gathered into a local map before the first registration, so the loop does not depend on members
// that registering may change. The result is 0 even when single documents fail.
int CComponentManager::TransferNewComponentsOnSave() {
  TransferBracket bracket;
  DocumentNames found;
  CollectNewDocumentsWithoutKey(found);
  for (const auto& entry : found) {
    // A special document gets its record from its own manager, with that manager's macro and
    // entity type, and must not reach RegisterDocument as well. The file name that comes back is
    // not used here.
    if (CSpecialComponentMgrBase* special = componentcalls::FindSpecialManager(entry.first)) {
      CString unused;
      special->CreatePDMDocument(unused, entry.first);
      continue;
    }
    CString name;
    // The host writes the new document under the PDM's name.
    if (RegisterDocument(entry.first, nullptr, 0, name) != 0 && !name.IsEmpty())
      IGNORE_RESULT(hostcall::PutProperty(entry.first, hostid::kDocumentFullFileName, CComVariant(name)));
  }
  return 0;
}

// For each component written during the command the order is: register, save under the PDM's name,
// swap the occurrences, delete the first file. A failure skips the later steps for that component
// only, so its first file stays on disk as long as the assembly may still use it.
HRESULT CComponentManager::TransferUnknownSavedComponents() {
  TransferBracket bracket;
  DocumentNames saved;
  CollectSavedComponents(saved);
  CComPtr<IDispatch> edited;
  HRESULT last = ComponentSite().GetActiveEditDocument(edited);
  for (const auto& [document, writtenFile] : saved) {
    // Written before the command: not one of its substitutes.
    if (m_SavedComponents.count(document) != 0) continue;
    CString name;
    if (RegisterDocument(document, nullptr, 0, name) == 0 || name.IsEmpty() || !DiffersFromFullFileName(document, name))
      continue;
    last = hostcall::Invoke(document, hostid::kDocumentSaveAs, DISPATCH_METHOD, {CComVariant(name), CComVariant(false)},
                            nullptr);
    if (FAILED(last)) continue;
    // ReplaceOccurrences takes addresses of raw pointers. These locals only borrow; the CComPtr
    // and the map key keep the objects alive during the call.
    IDispatch* assembly = edited;
    IDispatch* component = document;
    last = ReplaceOccurrences(&assembly, &component);
    if (FAILED(last)) continue;
    // writtenFile was read before the save, so it still names the old file although the document
    // has been saved under another name. A failed delete is only logged, because the swap is
    // already done.
    if (_wremove(writtenFile) != 0) {
      CMsgHandler::TheMsgHandler()->LogMessage(
          CMsgHandler::kInfo, L"TransferUnknownSavedComponents: Failed to delete the temp Corvael file: %s",
          static_cast<const wchar_t*>(writtenFile));
    }
  }
  return last;
}

// The comparison is exact: any mode but "Copy", even "copy", takes the layout path, which asks no
// question. For a copy, the answers 0 and -1 both end with S_OK and nothing transferred.
HRESULT CComponentManager::TransferCopiedComponents(const CString& mode) {
  if (mode != L"Copy") return TransferLayoutComponents();
  if (AskTransferCopiedComponents() != 1) return S_OK;
  TransferBracket bracket;
  CComPtr<IDispatch> active;
  HRESULT last = ComponentSite().GetActiveDocument(active);
  if (FAILED(last) || !active) return last;
  const auto existedBefore = [this](IDispatch* document) {
    return m_NewDocuments.count(CComPtr<IDispatch>(document)) != 0;
  };
  const auto isNew = [this](IDispatch* document) {
    int state = kFileWritten;
    return SUCCEEDED(GetFileState(document, state)) && state == kFileNotWritten;
  };
  // The active document is handled on its own because the loop below walks only the documents it
  // references. It needs no swap of occurrences.
  if (CachedKey(active).IsEmpty() && !existedBefore(active) && isNew(active)) {
    CString name;
    if (RegisterDocument(active, nullptr, 0, name) != 0 && !name.IsEmpty())
      IGNORE_RESULT(hostcall::PutProperty(active, hostid::kDocumentFullFileName, CComVariant(name)));
  }

  CComPtr<IDispatch> references;
  RETURN_IF_FAILED(hostcall::GetObject(active, hostid::kDocumentAllReferencedDocuments, references));
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(references, hostid::kCollectionCount, count));
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> document;
    // A reference that cannot be fetched is passed over, but its error stays in last until a later
    // step overwrites it.
    if (FAILED(last = ItemAt(references, i, document)) || !document) continue;
    // Only the copies: a document without key that was new before the
    // command is its source, not its result.
    if (!CachedKey(document).IsEmpty() || !isNew(document) || existedBefore(document)) continue;
    CString name;
    if (RegisterDocument(document, nullptr, 1, name) == 0 || name.IsEmpty() || !DiffersFromFullFileName(document, name))
      continue;
    last = hostcall::PutProperty(document, hostid::kDocumentFullFileName, CComVariant(name));
    if (FAILED(last)) continue;
    // The swap needs an assembly. When the active document is a part, ReplaceOccurrences fails at
    // its interface query and that error goes into last; the file name already put on the copy
    // stays.
    IDispatch* assembly = active;
    IDispatch* component = document;
    last = ReplaceOccurrences(&assembly, &component);
  }
  return last;
}

// Every recorded document is offered to the PDM: no question is asked.
HRESULT CComponentManager::TransferLayoutComponents() {
  TransferBracket bracket;
  // A copy: registering fires host events, whose handlers may note more.
  const DocumentNames recorded = m_NewDocuments;
  for (const auto& entry : recorded) {
    CString name;
    if (RegisterDocument(entry.first, nullptr, 0, name) == 0 || name.IsEmpty() ||
        !DiffersFromFullFileName(entry.first, name))
      continue;
    IGNORE_RESULT(hostcall::PutProperty(entry.first, hostid::kDocumentFullFileName, CComVariant(name)));
  }
  return S_OK;
}

// The flag must be 1 before the question, which picks its way of counting by it, and it stays 1
// during TransferComponents. There is no early return in between, so the reset is reached on a
// refusal or a failure too. The caller gets S_OK in each case.
HRESULT CComponentManager::TransferComponentsAfterCommand() {
  m_bOnlyNew = 1;
  CComPtr<IDispatch> edited;
  if (AskTransferCopiedComponents() == 1 && SUCCEEDED(ComponentSite().GetActiveEditDocument(edited)) && edited) {
    IDispatch* document = edited;
    int count = 0;
    ULONGLONG withoutKey = 0;
    IGNORE_RESULT(TransferComponents(&document, count, withoutKey));
  }
  m_bOnlyNew = 0;
  return S_OK;
}

// Puts the document's occurrences into the assembly anew, in two passes: first the matching ones
// are recorded, then each is added again and its old one deleted. Changing the collection during
// the first pass could shift the indexes: with matches at 2 and 4 of 5, deleting 2 at once could
// move the other to 3. Only the occurrences in the definition's own collection are visited. Both
// pointers are read, not replaced.
HRESULT CComponentManager::ReplaceOccurrences(IDispatch** assembly, IDispatch** document) {
  if (assembly == nullptr || *assembly == nullptr || document == nullptr || *document == nullptr) return E_POINTER;
  CComPtr<IDispatch> assemblyDocument;
  RETURN_IF_FAILED(
      (*assembly)->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assemblyDocument)));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(assemblyDocument, kAssemblyComponentDefinition, definition));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(occurrences, hostid::kCollectionCount, count));
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(*document, hostid::kDocumentType, type));

  // Holds only the latest step: a failure at occurrence 2 is overwritten when occurrence 3 is
  // read. S_OK at the end therefore does not prove that each occurrence was replaced.
  HRESULT last = S_OK;
  std::vector<RecordedOccurrence> recorded;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    CComPtr<IDispatch> placedDefinition;
    CComPtr<IDispatch> placed;
    if (FAILED(last = ItemAt(occurrences, i, occurrence)) ||
        FAILED(last = hostcall::GetObject(occurrence, kOccurrenceDefinition, placedDefinition)) ||
        FAILED(last = DefinitionDocument(placedDefinition, placed)) || placed.p != *document)
      continue;
    // The entry is created in the vector and filled in place; the reference from back() is used
    // before the vector can grow again.
    recorded.emplace_back();
    last = RecordOccurrence(occurrence, placedDefinition, type == hostid::kAssemblyDocument, recorded.back());
  }
  // Each occurrence goes only once its replacement stands: one that cannot
  // be added again (no matrix, a failed add) is kept as it is.
  for (const RecordedOccurrence& old : recorded) {
    if (!old.definition || !old.matrix) continue;
    CComPtr<IDispatch> added;
    last = hostcall::InvokeObject(occurrences, kOccurrencesAddFromDefinition, DISPATCH_METHOD,
                                  {CComVariant(old.definition), CComVariant(old.matrix)}, added);
    if (FAILED(last) || !added) continue;
    // A value that cannot be put does not stop the exchange: the old occurrence is still deleted
    // and the new one keeps the host's own value.
    IGNORE_RESULT(PutRecordedValues(added, old));
    last = hostcall::Invoke(old.occurrence, kOccurrenceDelete, DISPATCH_METHOD, {}, nullptr);
  }
  return last;
}

// An empty or unreadable selection is a success with an empty list. A component selected through
// two occurrences appears twice, since duplicates are not removed.
HRESULT CComponentManager::GetSelectedComponentDocuments(DocumentList& documents) {
  documents.clear();
  CComPtr<IDispatch> active;
  const HRESULT hr = ComponentSite().GetActiveDocument(active);
  if (FAILED(hr)) return hr;
  CComPtr<IDispatch> selectSet;
  LONG count = 0;
  if (FAILED(hostcall::GetObject(active, kDocumentSelectSet, selectSet)) || !selectSet ||
      FAILED(hostcall::GetLong(selectSet, hostid::kCollectionCount, count)) || count == 0)
    return S_OK;
  HRESULT last = S_OK;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> item;
    if (FAILED(last = ItemAt(selectSet, i, item)) || !item) continue;
    // One pointer serves all three queries: a failed QueryInterface leaves it null, which the
    // address operator of CComPtr asserts in debug builds.
    CComPtr<IDispatch> typed;
    CComPtr<IDispatch> document;
    if (SUCCEEDED(item->QueryInterface(kOccurrenceInterface, reinterpret_cast<void**>(&typed))) ||
        SUCCEEDED(item->QueryInterface(kOccurrenceProxyInterface, reinterpret_cast<void**>(&typed)))) {
      // Unlike an item of another kind, which is skipped, an item whose document cannot be
      // resolved ends the call; the list then holds the documents found up to there.
      RETURN_IF_FAILED(PlacedDocument(typed, document));
    } else if (SUCCEEDED(item->QueryInterface(kComponentDefinitionInterface, reinterpret_cast<void**>(&typed)))) {
      RETURN_IF_FAILED(DefinitionDocument(typed, document));
    } else {
      continue;
    }
    documents.push_back(document);
  }
  return last;
}
