/*
 * Hands a document and the components below it over to the PDM. TransferComponents first fills
 * m_RegisteredNames with the documents that lack a key, then opens the transfer bracket, registers
 * the top document if it needs it, and walks the references with RegisterDocumentTree. For each
 * component the walk lets RegisterDocument find the manager that creates the record, then swaps
 * the renamed file into the parent, saves it and closes the old document. The map is both the work
 * list and the memory of names already given, so it must be filled before the walk starts.
 */
#include "components/ComponentManager.h"

#include <afxcoll.h>

#include <vector>

#include "components/ComponentSite.h"
#include "components/CorvaelSilentOperation.h"
#include "components/CustomComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/ModalWindowGuard.h"
#include "components/PdmDocumentType.h"
#include "components/SpecialComponentManagers.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "zel/pending.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentModified = 0x3000208;
constexpr DISPID kDocumentSave = 0x3000209;
constexpr DISPID kDocumentClose = 0x3000207;
constexpr DISPID kReferencedDocuments = 0x3000212;
// The PDM's answer of a creation that made the record without a file name.
constexpr int kCreatedWithoutName = 2;

// The family managers show their member notice only inside registration.
class MemberNoticeScope {
 public:
  // The destructor writes 0 and does not restore an earlier value, so a scope nested on the same
  // flag would switch the notice off for the outer one too. The flag must outlive the scope.
  explicit MemberNoticeScope(int& flag) : m_flag(flag) { m_flag = 1; }
  ~MemberNoticeScope() { m_flag = 0; }
  MemberNoticeScope(const MemberNoticeScope&) = delete;
  MemberNoticeScope& operator=(const MemberNoticeScope&) = delete;

 private:
  int& m_flag;
};

// The PDM's transfer bracket around a hand-over, closed on every way out.
class TransferBracket {
 public:
  TransferBracket() { theKestranaApp.BeginTransferComponents(); }
  ~TransferBracket() { theKestranaApp.EndTransferComponents(); }
  TransferBracket(const TransferBracket&) = delete;
  TransferBracket& operator=(const TransferBracket&) = delete;
};

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  const CComVariant position(index);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position},
                                item);
}

// A document that the host has closed meanwhile (a family manager saved it
// under its new name, swapped it and closed it) answers nothing any more:
// it must not be swapped, keyed or closed again.
bool HasBeenClosed(IDispatch* document) {
  // The type serves only as a probe: any failed read counts as closed, whatever its cause.
  LONG type = 0;
  return FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
}

CComponentManager::RegisteredNames::iterator FindEntry(CComponentManager::RegisteredNames& names, IDispatch* document) {
  return names.find(CComPtr<IDispatch>(document));
}

}  // namespace

CComponentManager::~CComponentManager() { ReleaseDocuments(); }

// Also run by the destructor, so it must stay harmless when called a second time on empty members.
void CComponentManager::ReleaseDocuments() {
  m_SavedComponents.clear();
  m_NewDocuments.clear();
  m_RegisteredNames.clear();
  m_pHighlightSet.Release();
  m_pTransferDocument.Release();
}

// The answer tells the caller whether to go on with the document: 0 means its manager has finished
// with it or no name came back. An answer of 1 does not promise a name, since a standard part
// returns 1 with fileName untouched. Records made without a name are counted in m_nCreatedCount,
// because the map of names cannot show them.
int CComponentManager::RegisterDocument(IDispatch* document, IDispatch* parent, int copy, CString& fileName) {
  IComponentSite& core = ComponentSite();
  const int library = theStdPartManager.GetLibraryNumber(document);
  if (library != 0) {
    if (theStdPartManager.CreateStdPartInPDM(document, library) == kCreatedWithoutName) ++m_nCreatedCount;
    return 1;
  }

  int kind = 0;
  if (theVaripieceManager.Classify(document, kind) != 0) {
    CString name;
    int created = 0;
    {
      // The inner block ends silent operation and the member notice as soon as creation is over,
      // before the name is evaluated.
      CCorvaelSilentOperation silent(core.GetApplication());
      MemberNoticeScope notice(theVaripieceManager.m_bShowMemberNotice);
      created = theVaripieceManager.CreatePDMDocuments(document, kind, &name, parent, 1);
    }
    if (!name.IsEmpty()) {
      fileName = name;
      // The name is stored here because the answer is 0, after which RegisterDocumentTree returns
      // without storing it; TransferComponents counts the document from this entry.
      m_RegisteredNames[document].Name = name;
    } else if (created == kCreatedWithoutName) {
      ++m_nCreatedCount;
    }
    // The Varipiece manager has saved and swapped the document itself.
    return 0;
  }

  kind = 0;
  if (theVarigroupManager.Classify(document, kind) != 0) {
    CString name;
    int created = 0;
    {
      CCorvaelSilentOperation silent(core.GetApplication());
      MemberNoticeScope notice(theVarigroupManager.m_bShowMemberNotice);
      created = theVarigroupManager.CreatePDMDocuments(document, kind, &name, parent);
    }
    if (!name.IsEmpty()) {
      fileName = name;
      // Unlike a Varipiece, a named Varigroup member is answered with 1, which leaves storing the
      // name and swapping the file to the caller.
      return 1;
    }
    if (created == kCreatedWithoutName) ++m_nCreatedCount;
    return 0;
  }

  if (theCustomComponentManager.IsCustomPart(document) != 0) {
    theCustomComponentManager.CreatePDMDocument(fileName, document);
    return 1;
  }

  CSpecialComponentMgrBase* const special[] = {&thePIPComponentManager, &theCABComponentManager,
                                               &theFUNComponentManager, &theFRMComponentManager};
  for (CSpecialComponentMgrBase* manager : special) {
    if (manager->IsSpecialDocument(document) != 0) {
      manager->CreatePDMDocument(fileName, document);
      return 1;
    }
  }

  IGNORE_RESULT(HighlightComponent(parent, document, 1));
  CreatePDMDocument(fileName, document, copy);
  IGNORE_RESULT(HighlightComponent(parent, document, 0));
  return fileName.IsEmpty() ? 0 : 1;
}

CString CComponentManager::CreatePDMDocument(CString& fileName, IDispatch* document, int copy) {
  fileName.Empty();
  if (document == nullptr) return fileName;
  CStringList fields;
  // Only copy equal to 1 selects the field list for copies; the tree walk and TransferComponents
  // both pass 0.
  IGNORE_RESULT(ComponentSite().BuildFieldList(document, copy == 1 ? L"NewCopyInKESTRANA" : L"NewDocumentInKESTRANA",
                                               &fields, 1));
  CString docType;
  CString fileType;
  // Without a PDM document type no dialog is opened, and the empty fileName tells the caller that
  // nothing was made.
  if (!GetPdmDocumentType(document, docType, fileType)) return fileName;
  CModalWindowGuard guard;
  // The hand-over goes on by the file name; a failed step of the PDM's
  // dialog is named in the log, since the PDM may still hold it open.
  const int result = theKestranaApp.NewDocument(docType, fileName, &fields, 1, fileType);
  if (result != 0) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"PDM dialog of the new document %s ended with %d",
                                             static_cast<const wchar_t*>(docType), result);
  }
  // The key can be looked up only now, since it is found through the path that the dialog has just
  // filled in.
  ComponentSite().SetKeyForDocument(document, theKestranaApp.FindKeyByPath(fileName));
  ComponentSite().BringCorvaelToTop();
  guard.End();
  return fileName;
}

// Starts a new hand-over by dropping the names of the last one. Each document without a key gets
// an entry with an empty name, and a component without key and without entry is later passed over
// by RegisterDocumentTree.
ULONGLONG CComponentManager::CollectComponentsWithoutKey(IDispatch* document) {
  m_RegisteredNames.clear();
  IComponentSite& core = ComponentSite();
  std::vector<CComPtr<IDispatch>> documents;
  core.CollectDocumentsWithKeys(document, documents);
  for (const CComPtr<IDispatch>& found : documents) {
    if (core.GetKeyForDocument(found).IsEmpty()) m_RegisteredNames[found] = RegisteredName{};
  }
  return m_RegisteredNames.size();
}

// Called for the top document with null parent and fileName, which skips registration and goes
// straight to the children. A component that already has a key skips it as well, leaving fileName
// as the caller passed it, but its own children may still be visited.
HRESULT CComponentManager::RegisterDocumentTree(IDispatch* document, IDispatch* parent, CString* fileName,
                                                int recursive) {
  if (document == nullptr) return E_POINTER;
  IComponentSite& core = ComponentSite();
  const CString key = core.GetKeyForDocument(document);
  if (parent != nullptr && fileName != nullptr && key.IsEmpty()) {
    fileName->Empty();
    IGNORE_RESULT(hostcall::PutProperty(parent, kDocumentModified, CComVariant(true)));
    auto entry = FindEntry(m_RegisteredNames, document);
    // Not part of this hand-over: neither registered nor descended into.
    if (entry == m_RegisteredNames.end()) return S_OK;
    // Met before below another parent: it has its name already.
    *fileName = entry->second.Name;
    // An excluded document keeps its empty name, so its entry is erased below and its children are
    // not visited.
    if (fileName->IsEmpty() && IsExcludedFromTransfer(document) == 0) {
      if (RegisterDocument(document, parent, 0, *fileName) == 0) return S_OK;
    }
    // Looked up again because RegisterDocument can itself write to the map, so the earlier
    // iterator must not be relied on.
    entry = FindEntry(m_RegisteredNames, document);
    if (entry == m_RegisteredNames.end()) return S_OK;
    if (fileName->IsEmpty()) {
      // Erasing the entry keeps a document that got no name from being offered again when it turns
      // up below another parent.
      m_RegisteredNames.erase(entry);
      return S_OK;
    }
    entry->second.Name = *fileName;
  }

  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  const bool hasComponents = (type == hostid::kAssemblyDocument && theVarigroupManager.IsMember(document) != 1) ||
                             PartReferencesDocuments(document) == 1 || theVaripieceManager.IsMember(document) == 1;
  // The top document is always opened, deeper ones only when recursive is 1. With Top holding A
  // and A holding B, a value of 0 registers A but never reaches B.
  if (!hasComponents || (parent != nullptr && recursive != 1)) return S_OK;

  CComPtr<IDispatch> children;
  RETURN_IF_FAILED(hostcall::GetObject(document, kReferencedDocuments, children));
  if (!children) return E_FAIL;
  int changed = 0;
  HRESULT result = S_OK;
  // The host changes the collection while children are swapped: its count
  // is read again after every item.
  for (LONG i = 1;; ++i) {
    // Items are numbered from 1. Only a failed count or passing the end stops the loop; a child
    // that fails is passed over and its siblings are still handled.
    LONG count = 0;
    if (FAILED(result = hostcall::GetLong(children, hostid::kCollectionCount, count)) || i > count) break;
    CComPtr<IDispatch> child;
    if (FAILED(result = ItemAt(children, i, child)) || !child) continue;
    if (HasBeenClosed(child)) continue;
    if (m_bOnlyNew == 1 && core.WasPresentBefore(child)) continue;
    CString name;
    result = RegisterDocumentTree(child, document, &name, recursive);
    // Asked a second time because registering the child may have let its manager swap and close
    // it.
    if (HasBeenClosed(child)) continue;
    if (FAILED(result) || name.IsEmpty()) {
      // An empty name is also what a child with a key returns, including one that received its key
      // earlier in this hand-over. Only an entry marked Replaced shows that its file was renamed,
      // and this parent then still needs the swap.
      const auto entry = FindEntry(m_RegisteredNames, child);
      if (entry == m_RegisteredNames.end() || entry->second.Replaced != 1) continue;
      // Saved under its new name during this hand-over already.
      name = theKestranaApp.GetDocumentName(core.GetKeyForDocument(child));
    }
    CComPtr<IDispatch> newDocument;
    result = ReplaceWithRegisteredFile(document, child, name, newDocument);
    if (FAILED(result) || !newDocument) continue;
    // The mark is read from the old child but removed from the new document, so this has to happen
    // while the child is still open.
    if (core.IsIComponent(child) == 1) IGNORE_RESULT(core.UnmarkIComponent(newDocument));
    changed = 1;
    // Properties and display names are brought up to date before the save, so that the saved file
    // contains them.
    IGNORE_RESULT(ComponentSite().UpdateProperties(newDocument, 0));
    IGNORE_RESULT(ComponentSite().UpdateDisplayNames(newDocument, 0));
    result = hostcall::Invoke(newDocument, kDocumentSave, DISPATCH_METHOD, {}, nullptr);
    // The old document is closed even when the save failed; the save's error then takes precedence
    // over the result of closing.
    const HRESULT closed = hostcall::Invoke(child, kDocumentClose, DISPATCH_METHOD, {CComVariant(true)}, nullptr);
    if (SUCCEEDED(result)) result = closed;
  }
  // The parent's display names are refreshed once after the loop, and only if at least one child
  // was swapped.
  if (changed == 1) IGNORE_RESULT(ComponentSite().UpdateDisplayNames(document, 0));
  return result;
}

HRESULT CComponentManager::TransferComponents(IDispatch** document, int& count, ULONGLONG& withoutKey) {
  count = 0;
  withoutKey = 0;
  m_nCreatedCount = 0;
  if (document == nullptr || *document == nullptr) return E_POINTER;
  // Holds its own reference, so the top document stays alive through the whole hand-over whatever
  // happens to the caller's pointer.
  CComPtr<IDispatch> top = *document;
  // Taken before anything is registered, so withoutKey reports what was found, not what is left
  // afterwards.
  withoutKey = CollectComponentsWithoutKey(top);
  IComponentSite& core = ComponentSite();
  TransferBracket bracket;
  if (core.GetKeyForDocument(top).IsEmpty()) {
    int state = kFileWritten;
    const HRESULT hr = GetFileState(top, state);
    if (FAILED(hr) || state != kFileNotWritten) {
      // A file already written under a name of the designer's choice cannot
      // take the PDM's name any more.
      CString text = theKestranaApp.GetText(L"CRVT689", 0, CString());
      CMsgHandler::TheMsgHandler()->ShowMessage(text, MB_ICONEXCLAMATION, ComponentSite().GetMainWindow());
    }
    if (SUCCEEDED(hr) && state == kFileNotWritten) {
      CString name;
      if (RegisterDocument(top, nullptr, 0, name) != 0) {
        // The top document has no parent into which a new file could be swapped, so it takes the
        // PDM's name directly.
        IGNORE_RESULT(hostcall::PutProperty(top, hostid::kDocumentFullFileName, CComVariant(name)));
        // Counted here because this name stays in a local variable and does not reach the map.
        ++count;
      }
    }
    // Still without a key, the top document ends the hand-over: no component is registered, and
    // the answer is S_OK.
    if (core.GetKeyForDocument(top).IsEmpty()) return S_OK;
  }
  IGNORE_RESULT(BeginHighlight(top));
  const int recursive = m_bOnlyNew == 1 ? 1 : theKestranaApp.GetTransferComponentsRecursive();
  const HRESULT result = RegisterDocumentTree(top, nullptr, nullptr, recursive);
  EndHighlight();
  // Entries whose name is still empty were not registered and do not count. A plain top document,
  // three named components and one standard part created without a name give 1 + 3 + 1 = 5.
  for (const auto& entry : m_RegisteredNames) {
    if (!entry.second.Name.IsEmpty()) ++count;
  }
  count += m_nCreatedCount;
  return result;
}

int CComponentManager::AskTransferNewComponents() {
  return ZELD_PENDING("CComponentManager::AskTransferNewComponents", -1);
}

void CComponentManager::TransferNewComponentsOnSave() {
  ZELD_PENDING_VOID("CComponentManager::TransferNewComponentsOnSave");
}

HRESULT CComponentManager::BeginHighlight(IDispatch*) {
  return ZELD_PENDING("CComponentManager::BeginHighlight", E_NOTIMPL);
}

void CComponentManager::EndHighlight() { ZELD_PENDING_VOID("CComponentManager::EndHighlight"); }

HRESULT CComponentManager::HighlightComponent(IDispatch*, IDispatch*, int) {
  return ZELD_PENDING("CComponentManager::HighlightComponent", E_NOTIMPL);
}

HRESULT CComponentManager::PlaceComponentUsingJoinpins(const CString&) {
  return ZELD_PENDING("CComponentManager::PlaceComponentUsingJoinpins", E_NOTIMPL);
}

HRESULT CComponentManager::GetSelectedComponentDocument(CComPtr<IDispatch>& document) {
  document.Release();
  return ZELD_PENDING("CComponentManager::GetSelectedComponentDocument", E_NOTIMPL);
}
